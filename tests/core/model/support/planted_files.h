#pragma once

// Files and paths that somebody else could leave where the program reads and writes: links planted
// in shared folders, FIFOs, huge files, the temporary file of a save that was killed. Header only,
// on POSIX alone.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace quorvel::test {

/// A user id that is not the test's (the tests make such files only when they run as root).
inline constexpr uid_t OTHER_USER = 65534;

/// Makes `folder` a folder like /tmp: everybody may write to it, and its sticky bit is set.
inline bool MakeStickyFolder(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return ::chmod(folder.c_str(), 01777) == 0;
}

/// A symbolic link at `link` to `target` that belongs to OTHER_USER; false when it cannot be made (the
/// test does not run as root).
inline bool MakeForeignSymlink(const std::filesystem::path& target, const std::filesystem::path& link) {
    return ::symlink(target.c_str(), link.c_str()) == 0 && ::lchown(link.c_str(), OTHER_USER, OTHER_USER) == 0;
}

inline bool MakeFifo(const std::filesystem::path& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

/// A file of `bytes` bytes that takes no room on disk: a hole of zeros.
inline bool MakeHugeFile(const std::filesystem::path& path, off_t bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool made = fd >= 0 && ::ftruncate(fd, bytes) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return made;
}

/// The id of a process that has ended (a child that exited at once and was waited for).
inline pid_t EndedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

/// The name a save of `target` gives its temporary file in process `pid`.
inline std::filesystem::path TemporaryOfSave(const std::filesystem::path& target, pid_t pid, int n = 0) {
    return target.parent_path() /
           ("." + target.filename().string() + ".tmp-" + std::to_string(pid) + "-" + std::to_string(n));
}

} // namespace quorvel::test
