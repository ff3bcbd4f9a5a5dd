// Whether anybody may have changed the keyboard through its node while this process did not hold
// it. Every opening of a hidraw node and every write to it shows as an inotify event on the device
// file, whichever process makes it; the process's own writes while it holds the keyboard are taken
// away as it lets go.
#pragma once

#include <string>

namespace quorvel::devbridge {

class NodeChangeWatch {
public:
    NodeChangeWatch() = default;
    ~NodeChangeWatch();

    NodeChangeWatch(const NodeChangeWatch&) = delete;
    NodeChangeWatch& operator=(const NodeChangeWatch&) = delete;

    /**
     * True when the node at `path` may have been opened or written since the last Settle(): events
     * on it, a node not watched before (another keyboard, the first hold) or one that cannot be
     * watched. Watches `path` from now on.
     */
    bool ChangedSinceSettled(const std::string& path);

    /// What happened to the node so far was this process's own doing.
    void Settle();

    /// Stops watching: the next ChangedSinceSettled() is true.
    void Close();

private:
    /// Takes every waiting event; true when there was one or the watch no longer works.
    bool Drain();

    int fd = -1;
    std::string watched;
};

} // namespace quorvel::devbridge
