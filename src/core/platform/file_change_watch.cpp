#include "platform/file_change_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string_view>
#include <thread>
#include <utility>

namespace quorvel {

namespace fs = std::filesystem;

namespace {

// What changes a watched file: written, replaced, renamed, removed, its mode or owner changed; and
// the folder itself going away.
constexpr std::uint32_t FOLDER_MASK = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                      IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_EXCL_UNLINK | IN_ONLYDIR;
// A folder above one that is missing: only something appearing in it, or it going away, matters.
constexpr std::uint32_t WAITING_MASK = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Looks at a missing folder's way before its watch is given up as racing its making.
constexpr int ARM_ATTEMPTS = 16;

bool Matches(const FileChangeWatch::Names& names, std::string_view name) {
    return name.size() >= names.prefix.size() + names.suffix.size() && name.starts_with(names.prefix) &&
           name.ends_with(names.suffix);
}

} // namespace

struct FileChangeWatch::State {
    struct Entry {
        Names names;
        int descriptor = -1;
        /// True while `descriptor` watches a folder above the missing one.
        bool waiting = false;
    };

    std::vector<Entry> entries;
    int inotify = -1;
    int stop = -1;
    std::thread thread;

    ~State() {
        for (int fd : {inotify, stop}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    /// Watches the entry's folder, or the nearest existing one above it. False when the kernel refuses.
    bool Arm(Entry& entry) {
        entry.descriptor = -1;
        // A folder on the way may appear between the look and the watch: then the look is made again.
        for (int attempt = 0; attempt < ARM_ATTEMPTS; ++attempt) {
            // Several entries may share a folder (and so a descriptor): masks are added, never replaced.
            int descriptor = inotify_add_watch(inotify, entry.names.folder.c_str(), FOLDER_MASK | IN_MASK_ADD);
            if (descriptor >= 0) {
                entry.descriptor = descriptor;
                entry.waiting = false;
                return true;
            }
            fs::path above = entry.names.folder;
            fs::path below;
            while (errno == ENOENT || errno == ENOTDIR) {
                if (above.empty() || above == above.root_path()) {
                    return false; // not even the root could be watched
                }
                below = above;
                above = above.parent_path();
                descriptor =
                    inotify_add_watch(inotify, above.empty() ? "/" : above.c_str(), WAITING_MASK | IN_MASK_ADD);
                if (descriptor >= 0) {
                    break;
                }
            }
            if (descriptor < 0) {
                return false;
            }
            entry.descriptor = descriptor;
            entry.waiting = true;
            // What appeared before the watch was there was not told: only when nothing did is it done.
            std::error_code error;
            if (!fs::exists(below, error)) {
                return true;
            }
        }
        return entry.descriptor >= 0;
    }

    /// Takes the events read into `buffer`; true when one concerns a watched file (or may have).
    bool Take(const char* buffer, std::size_t length, bool& failed) {
        bool changed = false;
        for (std::size_t at = 0; at + sizeof(inotify_event) <= length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += sizeof(inotify_event) + event->len;
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                changed = true; // events were lost: anything may have changed
                continue;
            }
            const std::string_view name = event->len > 0 ? std::string_view(event->name) : std::string_view();
            for (Entry& entry : entries) {
                if (entry.descriptor != event->wd) {
                    continue;
                }
                const bool folderGone = (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0;
                if (entry.waiting || folderGone) {
                    // Something appeared above a missing folder, or the folder went: watch what is
                    // there now. Files may have come or gone with the folder.
                    const bool wasWaiting = entry.waiting;
                    if (!Arm(entry)) {
                        failed = true;
                    }
                    changed = changed || folderGone || (wasWaiting && !entry.waiting);
                } else if (Matches(entry.names, name)) {
                    changed = true;
                }
            }
        }
        return changed;
    }
};

FileChangeWatch::FileChangeWatch(std::vector<Names> watched)
    : state(std::make_unique<State>()) {
    state->inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    state->stop = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (state->inotify < 0 || state->stop < 0) {
        return;
    }
    for (Names& names : watched) {
        state->entries.push_back({std::move(names), -1, false});
    }
    for (State::Entry& entry : state->entries) {
        if (!state->Arm(entry)) {
            return;
        }
    }
    active.store(true, std::memory_order_release);
    state->thread = std::thread([this] { Run(); });
}

FileChangeWatch::~FileChangeWatch() {
    if (state->thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(state->stop, &one, sizeof one);
        state->thread.join();
    }
}

void FileChangeWatch::Run() {
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        pollfd waits[2] = {{state->inotify, POLLIN, 0}, {state->stop, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (waits[1].revents != 0) {
            return;
        }
        bool changed = false;
        bool failed = false;
        for (;;) {
            const ssize_t got = ::read(state->inotify, buffer, sizeof buffer);
            if (got <= 0) {
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                break;
            }
            changed = state->Take(buffer, static_cast<std::size_t>(got), failed) || changed;
        }
        if (failed) {
            // A folder that can no longer be watched: the owner looks at its files itself from now on.
            active.store(false, std::memory_order_release);
        }
        if (changed || failed) {
            changes.fetch_add(1, std::memory_order_acq_rel);
        }
        if (failed) {
            return;
        }
    }
    active.store(false, std::memory_order_release);
}

} // namespace quorvel
