#pragma once

// Learning from the kernel that files changed, instead of looking at them before every use.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {

/**
 * Watches files of a few folders with inotify, on a thread of its own that sleeps in poll() until
 * the kernel reports something: nothing wakes while nothing changes.
 *
 * Folders are watched rather than files, since a file replaced by a rename (every atomic save) is a
 * new file that a watch on the old one would never see. A folder that does not exist yet is waited
 * for through the nearest folder above it that does; one that goes away is waited for again.
 *
 * Changes() grows after the kernel has told of a change; a reader that compares it with the value it
 * saw last knows whether to look at its files again. The notice comes a moment after the change
 * (the watch's thread has to run), never before it.
 */
class FileChangeWatch {
public:
    /// The files of interest in one folder: those whose names begin with `prefix` and end with
    /// `suffix` ("Lang", ".ini"); a whole name as prefix with an empty suffix names one file.
    struct Names {
        std::filesystem::path folder;
        std::string prefix;
        std::string suffix;
    };

    explicit FileChangeWatch(std::vector<Names> watched);
    ~FileChangeWatch();
    FileChangeWatch(const FileChangeWatch&) = delete;
    FileChangeWatch& operator=(const FileChangeWatch&) = delete;

    /// Whether changes are reported: false when the kernel refused the watch (no inotify, or the
    /// user's limit of watches reached), and then a change may pass unnoticed; the owner must look at
    /// the files itself.
    bool Active() const { return active.load(std::memory_order_acquire); }

    /// A count that grows after every reported change of a watched file (also of a folder appearing
    /// or going away, and of an overflow of the kernel's queue, when anything may have changed).
    std::uint64_t Changes() const { return changes.load(std::memory_order_acquire); }

private:
    struct State;

    void Run();

    std::unique_ptr<State> state;
    std::atomic<bool> active{false};
    std::atomic<std::uint64_t> changes{0};
};

} // namespace quorvel
