/*
 * Replaces a file by filling a temporary one in the same folder and renaming it over the target.
 * Open() must come first, then the Write() calls, then Commit(). A failure is remembered until the
 * next Open(), so Commit() refuses incomplete content, and a temporary file not committed is
 * removed at the latest by the destructor.
 */
#include "profiles/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

namespace quorvel {

namespace fs = std::filesystem;

namespace {

// Tells writers of one process apart; the process id in the name separates processes.
std::atomic<unsigned> temporaryCounter{0};

// Flushes the folder entry so that the rename itself lasts through a crash. The outcome is not
// reported, as the target is already replaced by then.
void SyncFolder(const fs::path& folder) {
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const fs::path& path)
    : target(path) {
    std::error_code error;
    if (fs::is_symlink(target, error)) {
        const fs::path resolved = fs::canonical(target, error);
        if (!error) {
            target = resolved;
        }
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    Abandon();
}

// Resets what it releases, so it can run repeatedly and does nothing after a successful commit.
void AtomicFileWriter::Abandon() {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (!temporary.empty()) {
        ::unlink(temporary.c_str());
        temporary.clear();
    }
}

int AtomicFileWriter::Open() {
    Abandon();
    failed = target.empty();
    if (failed) {
        return 0;
    }
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    // A rename needs write permission on the folder only, so a read-only file has to be turned
    // away here.
    if (exists && (!S_ISREG(existing.st_mode) || ::access(target.c_str(), W_OK) != 0)) {
        failed = true;
        return 0;
    }
    const fs::path folder = target.parent_path();
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // For "a.ini", process 4321 and counter 0 this gives ".a.ini.tmp-4321-0"; a name already
        // taken moves on to the next count.
        const std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(temporaryCounter.fetch_add(1));
        const fs::path candidate = folder / name;
        // 0666 lets the user's umask decide the mode of a new file.
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temporary = candidate;
        } else if (errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        failed = true;
        return 0;
    }
    // With umask 022 the new file starts as 0644, so a private 0600 file would otherwise become
    // readable by others.
    if (exists) {
        // The replacement keeps the permissions of the file it replaces.
        ::fchmod(fd, existing.st_mode & 07777);
    }
    return 1;
}

int AtomicFileWriter::Write(std::span<const std::uint8_t> bytes) {
    if (failed || fd < 0) {
        failed = true;
        return 0;
    }
    std::size_t done = 0;
    // A write may take only part: if 4 of 10 bytes go out, the next round sends the remaining 6.
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            failed = true;
            return 0;
        }
        done += static_cast<std::size_t>(written);
    }
    return 1;
}

int AtomicFileWriter::Commit() {
    if (failed || fd < 0) {
        Abandon();
        return 0;
    }
    // Synced before the rename, so the target's name does not come to stand for content that is
    // not yet on disk.
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    fd = -1;
    if (!synced || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
        Abandon();
        return 0;
    }
    temporary.clear();
    SyncFolder(target.parent_path());
    return 1;
}

} // namespace quorvel
