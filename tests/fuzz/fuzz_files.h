#pragma once

// What the fuzz targets of file readers share: a folder of their own for the run, and the input
// written into a file there before each reading.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "temp_folder.h"

namespace quorvel::fuzz {

/// A temporary folder for the whole run, removed at its end; the run ends without one.
class FuzzFolder : public test::TempFolder {
public:
    FuzzFolder()
        : test::TempFolder("quorvel-fuzz") {}
};

/// Replaces `file` with the input bytes; aborts the run when that fails.
inline void WriteInput(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::abort();
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(fd, data + done, size - done);
        if (written <= 0) {
            std::abort();
        }
        done += static_cast<std::size_t>(written);
    }
    ::close(fd);
}

} // namespace quorvel::fuzz
