#include "state_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace quorvel::sim {
namespace {

// flock() cannot wait for a while and then give up, so a waiting process looks again this often.
constexpr std::chrono::milliseconds kRetryPause{2};

} // namespace

bool StateLock::Open(const std::string& statePath) {
    Close();
    // Readable and writable by whoever may share the state file (the umask has its say).
    fd_ = ::open(PathFor(statePath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    return fd_ >= 0;
}

void StateLock::Close() {
    Release();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

StateLock::Take StateLock::Acquire(std::chrono::milliseconds wait) {
    if (fd_ < 0) {
        return Take::Failed;
    }
    if (held_) {
        return Take::Held;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return Take::Held;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            return Take::Failed;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return Take::Busy;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
}

void StateLock::Release() {
    if (held_) {
        ::flock(fd_, LOCK_UN);
        held_ = false;
    }
}

} // namespace quorvel::sim
