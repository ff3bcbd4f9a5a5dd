#pragma once

// Writing a file the user cares about without ever truncating it first: the new content goes to a
// temporary file beside it, which replaces the old file only once it is complete and on disk.

#include <cstdint>
#include <filesystem>
#include <span>

namespace quorvel {

class AtomicFileWriter {
public:
    /// A symbolic link is written through to its target, unless ResolveWriteTarget() refuses it. A new
    /// file gets `newFileMode` less the user's umask; a replaced file keeps its mode.
    explicit AtomicFileWriter(const std::filesystem::path& target, unsigned newFileMode = 0666);
    /// Removes the temporary file unless Commit() succeeded.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    /**
     * Creates the temporary file `.NAME.tmp-PID-N` beside the target, first removing such files that
     * a save of the same target left behind when its process was killed (only the user's own, and
     * only those whose process has ended). Returns 1, or 0 when the folder is not writable, the
     * existing file is not a regular file or may not be written (a read-only file stays as it is), or
     * the path runs through a link that may not be followed.
     */
    int Open();
    /// Appends bytes. Returns 1, or 0 once any write has failed (a full disk, a size limit).
    int Write(std::span<const std::uint8_t> bytes);
    /// Flushes the temporary file to disk and renames it over the target. Returns 1, or 0 after any
    /// failure, in which case the target is untouched.
    int Commit();

    /// Whether the path runs through a symbolic link that a save may not follow.
    bool Refused() const { return refused; }
    /// The file that Commit() replaces (links resolved); empty when refused.
    const std::filesystem::path& Target() const { return target; }

private:
    void Abandon();

    std::filesystem::path target;
    std::filesystem::path temporary;
    int fd = -1;
    unsigned newFileMode = 0666;
    bool failed = false;
    bool refused = false;
};

} // namespace quorvel
