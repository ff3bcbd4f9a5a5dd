/*
 * Keeps a fixed-size memory image in one file and handles it only as a whole. Loading checks type
 * and size first and hands out the image after a full read. Both writers get a synced temporary
 * file from WriteTemporary and differ in how it takes its final name: SaveStateFile renames it
 * over the old file, CreateStateFile links it so that an existing file stands.
 */
#include "state_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvel::sim {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int Get() const { return fd_; }
    // Clears fd_ before closing, so the destructor cannot close the same number again. Unlike the
    // destructor, it reports an error from close().
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// A read may return less than asked for, so the loop goes on from where it stopped: 30000 of 36736
// bytes leave 6736 for the next turn. The end of the file before `size` bytes is a failure.
bool ReadAll(int fd, std::uint8_t* to, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::read(fd, to, size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        to += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const std::uint8_t* from, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, from, size);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        from += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

} // namespace

StateLoad LoadStateFile(const std::string& path, StateImage& image) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        // Only a path that does not exist counts as Missing; a file that denies access, for
        // example, is Unusable.
        return errno == ENOENT ? StateLoad::Missing : StateLoad::Unusable;
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the file checked is the file read even if another
    // is renamed over it meanwhile.
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != static_cast<off_t>(kStateBytes)) {
        return StateLoad::Unusable;
    }
    // Read into a local image first: the caller's image stays untouched when the read fails.
    StateImage loaded{};
    if (!ReadAll(file.Get(), loaded.data(), loaded.size())) {
        return StateLoad::Unusable;
    }
    image = loaded;
    return StateLoad::Loaded;
}

namespace {

// A complete copy of `image` in a new file beside `path`; its name, or nothing when it failed.
std::optional<std::vector<char>> WriteTemporary(const std::string& path, const StateImage& image) {
    // mkostemp() fills in the name in place, so it needs a writable, terminated buffer. The name
    // starts with the full path, which puts the file in the same directory, as rename() and link()
    // cannot cross file systems.
    std::vector<char> temp(path.begin(), path.end());
    const char suffix[] = ".XXXXXX";
    temp.insert(temp.end(), suffix, suffix + sizeof suffix); // with the terminator
    FileDescriptor file(::mkostemp(temp.data(), O_CLOEXEC));
    if (file.Get() < 0) {
        return std::nullopt;
    }
    // Synced before the file gets its final name; otherwise a crash could leave that name on
    // incomplete content.
    const bool written = WriteAll(file.Get(), image.data(), image.size()) && ::fsync(file.Get()) == 0;
    // Close() stands first so that it runs even after a failed write.
    if (!file.Close() || !written) {
        ::unlink(temp.data());
        return std::nullopt;
    }
    return temp;
}

} // namespace

bool SaveStateFile(const std::string& path, const StateImage& image) {
    const auto temp = WriteTemporary(path, image);
    if (!temp) {
        return false;
    }
    if (::rename(temp->data(), path.c_str()) != 0) {
        ::unlink(temp->data());
        return false;
    }
    return true;
}

StateCreate CreateStateFile(const std::string& path, const StateImage& image) {
    const auto temp = WriteTemporary(path, image);
    if (!temp) {
        return StateCreate::Failed;
    }
    // link() never replaces a file, where rename() would.
    if (::link(temp->data(), path.c_str()) == 0) {
        ::unlink(temp->data());
        return StateCreate::Created;
    }
    if (errno == EEXIST) {
        ::unlink(temp->data());
        return StateCreate::Exists;
    }
    // A file system without hard links: a rename, which leaves a moment for another creator.
    struct stat info {};
    // lstat() does not follow a symbolic link, so a dangling link at `path` also counts as
    // existing.
    if (::lstat(path.c_str(), &info) == 0) {
        ::unlink(temp->data());
        return StateCreate::Exists;
    }
    if (::rename(temp->data(), path.c_str()) != 0) {
        ::unlink(temp->data());
        return StateCreate::Failed;
    }
    return StateCreate::Created;
}

} // namespace quorvel::sim
