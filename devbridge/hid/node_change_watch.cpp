/*
 * An inotify watch on one device file answers whether it was opened or modified since its event
 * queue was last emptied. The first query for a path sets the watch and reports a change; later
 * ones drain the queue and report what was in it. Settling drains too but discards the answer, so
 * it belongs after the caller's own accesses.
 */
#include "node_change_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorvel::devbridge {

NodeChangeWatch::~NodeChangeWatch() {
    Close();
}

void NodeChangeWatch::Close() {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
    watched.clear();
}

bool NodeChangeWatch::ChangedSinceSettled(const std::string& path) {
    if (fd >= 0 && path == watched) {
        return Drain();
    }
    // A new inotify instance also discards events still queued for the previous path.
    Close();
    fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd >= 0 && inotify_add_watch(fd, path.c_str(), IN_OPEN | IN_MODIFY) < 0) {
        // Leaves no descriptor, so the next query tries again and reports a change meanwhile.
        Close();
    }
    if (fd >= 0) {
        watched = path;
    }
    return true; // nothing is known of the time before
}

void NodeChangeWatch::Settle() {
    if (fd >= 0) {
        Drain();
    }
}

bool NodeChangeWatch::Drain() {
    alignas(inotify_event) char buffer[4096];
    bool seen = false;
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            return seen;
        }
        if (n <= 0) {
            Close();
            return true;
        }
        for (ssize_t at = 0; at < n;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            at += static_cast<ssize_t>(sizeof event + event.len);
            // The node went (or was replaced): whatever comes in its place is not known.
            if ((event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_UNMOUNT)) != 0) {
                Close();
                return true;
            }
            seen = true; // an opening, a write, or events lost (IN_Q_OVERFLOW)
        }
    }
}

} // namespace quorvel::devbridge
