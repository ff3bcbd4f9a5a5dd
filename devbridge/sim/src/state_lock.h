// The lock that lets one process at a time use a keyboard whose state file several processes
// share. It is a lock file beside the state file, not the state file itself: every save renames a
// new file over the state file, and a lock on the old one would guard nothing.
#pragma once

#include <chrono>
#include <string>

namespace quorvel::sim {

class StateLock {
public:
    StateLock() = default;
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;
    ~StateLock() { Close(); }

    // Opens (or makes) the lock file of the state file `statePath`; false when it cannot be opened.
    bool Open(const std::string& statePath);
    // Lets go of the lock, if held, and closes the file.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    enum class Take { Held, Busy, Failed };
    // Waits at most `wait` for the other processes to let go. Held at once when already held.
    Take Acquire(std::chrono::milliseconds wait);
    void Release();
    bool Held() const { return held_; }

    // The lock file of a state file.
    static std::string PathFor(const std::string& statePath) { return statePath + ".lock"; }

private:
    int fd_ = -1;
    bool held_ = false;
};

} // namespace quorvel::sim
