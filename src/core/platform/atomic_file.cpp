/*
 * Replaces a file by filling a hidden sibling and renaming it over the target, so the old content
 * stays in place until the new is complete. A save runs Open, then Write as often as needed, then
 * Commit; a failure in Open or Write sets a flag that makes Commit discard the temporary.
 * Temporary names carry the process id, by which a later Open tells leftovers of ended processes
 * from saves still running.
 */
#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/write_target.h"

namespace quorvel {

namespace fs = std::filesystem;

namespace {

// Shared by the writers of this process, so two saves of one target never pick the same temporary
// name.
std::atomic<unsigned> temporaryCounter{0};

// Puts the rename itself on disk, since syncing a file does not cover its folder entry. Errors are
// ignored because the target has already been replaced by then.
void SyncFolder(const fs::path& folder) {
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

std::string TemporaryPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".tmp-";
}

/// The process id in a temporary file's name "PREFIX<pid>-<n>"; 0 when the name is not of that form.
pid_t WriterOf(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix)) {
        return 0;
    }
    name.remove_prefix(prefix.size());
    // For the target a.ini, ".a.ini.tmp-412-7" leaves "412-7" here: the dash is at 3, the pid is
    // 412 and the counter 7. "412x-7" is rejected because the number must reach the dash.
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size()) {
        return 0;
    }
    pid_t pid = 0;
    const auto [pidEnd, pidError] = std::from_chars(name.data(), name.data() + dash, pid);
    unsigned long long counter = 0;
    const auto [end, error] = std::from_chars(name.data() + dash + 1, name.data() + name.size(), counter);
    if (pidError != std::errc{} || pidEnd != name.data() + dash || error != std::errc{} ||
        end != name.data() + name.size() || pid <= 0) {
        return 0;
    }
    return pid;
}

/// Removes the temporary files of earlier saves of `target` whose process has ended.
void RemoveLeftovers(const fs::path& target) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    const std::string prefix = TemporaryPrefix(target);
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t writer = WriterOf(entry->d_name, prefix);
        // Signal 0 only probes for the process. EPERM means it exists under another user, so ESRCH
        // alone proves that it ended. Our own pid is skipped because another writer here may be
        // using the file.
        if (writer == 0 || writer == ::getpid() || ::kill(writer, 0) == 0 || errno != ESRCH) {
            continue; // not such a file, or its save may still be running
        }
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid()) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const fs::path& path, unsigned newMode)
    : newFileMode(newMode) {
    const WriteTarget resolved = ResolveWriteTarget(path);
    target = resolved.path;
    refused = resolved.refused;
}

AtomicFileWriter::~AtomicFileWriter() {
    Abandon();
}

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
    // Renaming needs write permission on the folder only, so without this check a read-only file
    // would be replaced.
    if (exists && (!S_ISREG(existing.st_mode) || ::access(target.c_str(), W_OK) != 0)) {
        failed = true;
        return 0;
    }
    RemoveLeftovers(target);
    const fs::path folder = target.parent_path();
    // O_EXCL refuses a name that already exists; only that error moves on to the next number, any
    // other ends the attempts.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        const std::string name =
            TemporaryPrefix(target) + std::to_string(::getpid()) + "-" + std::to_string(temporaryCounter.fetch_add(1));
        const fs::path candidate = folder / name;
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(newFileMode));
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
    // The kernel may take fewer bytes than offered: if 4 of 10 are written, the next call offers
    // the 6 from offset 4.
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
    // The content must reach the disk before the rename, or a crash could leave the target's name
    // on incomplete data.
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // Cleared even when close failed, so that Abandon does not close a number that may since
    // belong to another file.
    fd = -1;
    if (!synced || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
        Abandon();
        return 0;
    }
    // The temporary name is gone after the rename; forgetting it leaves the destructor nothing to
    // unlink.
    temporary.clear();
    SyncFolder(target.parent_path());
    return 1;
}

} // namespace quorvel
