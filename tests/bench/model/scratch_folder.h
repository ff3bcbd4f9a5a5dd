#pragma once

// A temporary folder for the files a benchmark writes, removed with them at the end.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace quorvel::bench {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            folder = pattern;
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path Path(const char* name) const { return folder / name; }

private:
    std::filesystem::path folder;
};

} // namespace quorvel::bench
