#pragma once

// Writing a file the user cares about without ever truncating it first: the new content goes to a
// temporary file beside it, which replaces the old file only once it is complete and on disk.

#include <cstdint>
#include <filesystem>
#include <span>

namespace quorvel {

class AtomicFileWriter {
public:
    /// A symbolic link is written through to its target.
    explicit AtomicFileWriter(const std::filesystem::path& target);
    /// Removes the temporary file unless Commit() succeeded.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    /// Creates the temporary file. Returns 1, or 0 when the folder is not writable or the existing
    /// file may not be written (a read-only file stays as it is).
    int Open();
    /// Appends bytes. Returns 1, or 0 once any write has failed (a full disk, a size limit).
    int Write(std::span<const std::uint8_t> bytes);
    /// Flushes the temporary file to disk and renames it over the target. Returns 1, or 0 after any
    /// failure, in which case the target is untouched.
    int Commit();

private:
    void Abandon();

    std::filesystem::path target;
    std::filesystem::path temporary;
    int fd = -1;
    bool failed = false;
};

} // namespace quorvel
