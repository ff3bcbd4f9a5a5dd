// Watches the folder device files appear in (/dev) for hidraw nodes coming, going or changing
// their access rights. The kernel creates and removes the files itself (devtmpfs), so this works
// where no device manager announces anything: in containers and on minimal systems.
#pragma once

#include <memory>
#include <string>

namespace quorvel::devbridge {

class NodeFolderWatch {
public:
    /// The watch on `folder`, or nullptr when it cannot be set up.
    static std::unique_ptr<NodeFolderWatch> Open(const std::string& folder);

    ~NodeFolderWatch();

    NodeFolderWatch(const NodeFolderWatch&) = delete;
    NodeFolderWatch& operator=(const NodeFolderWatch&) = delete;

    /// A descriptor that becomes readable when events wait.
    int Fd() const { return fd; }

    /// Takes every waiting event. Returns 1 when one concerned a hidraw node (or events were lost),
    /// 0 when none did, a negative value when the watch no longer works (the folder went).
    int Take();

private:
    explicit NodeFolderWatch(int fd);

    int fd;
};

} // namespace quorvel::devbridge
