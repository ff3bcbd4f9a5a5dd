/*
 * A non-blocking inotify watch on a folder turns its events into one verdict per call: a relevant
 * change, none, or a dead watch. Opening yields an object only once the watch is in place, and the
 * object owns the descriptor until destruction.
 */
#include "node_folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace quorvel::devbridge {

namespace {

constexpr std::string_view NODE_PREFIX = "hidraw";

// Creation, removal (also by renaming) and changed rights or ACLs, which is how the seat's access
// reaches a node that already exists.
constexpr std::uint32_t EVENTS = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;

} // namespace

std::unique_ptr<NodeFolderWatch> NodeFolderWatch::Open(const std::string& folder) {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    if (inotify_add_watch(fd, folder.c_str(), EVENTS | IN_ONLYDIR) < 0) {
        close(fd);
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<NodeFolderWatch>(new NodeFolderWatch(fd));
}

NodeFolderWatch::NodeFolderWatch(int fd)
    : fd(fd) {}

NodeFolderWatch::~NodeFolderWatch() {
    close(fd);
}

int NodeFolderWatch::Take() {
    alignas(inotify_event) char buffer[4096];
    int changed = 0;
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // EAGAIN means the queue is empty, the normal way out of the loop.
            return errno == EAGAIN ? changed : -1;
        }
        if (n == 0) {
            return -1;
        }
        for (ssize_t at = 0; at < n;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            // The name is padded and counted in `len`: "hidraw3" takes 16 bytes after the 16-byte
            // header, so the next event starts 32 bytes on.
            at += static_cast<ssize_t>(sizeof event + event.len);
            if ((event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_UNMOUNT)) != 0) {
                return -1;
            }
            if ((event.mask & IN_Q_OVERFLOW) != 0) {
                // An overflow event carries no name, so it has to be recognised before the prefix
                // test.
                changed = 1;
            } else if (event.len > 0 && std::string_view(name).starts_with(NODE_PREFIX)) {
                changed = 1;
            }
        }
    }
}

} // namespace quorvel::devbridge
