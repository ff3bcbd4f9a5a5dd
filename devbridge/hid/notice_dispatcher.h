// The thread that runs the callbacks. Readers and the hot-plug watch only queue notices here, so
// a slow callback never holds up the I/O of a node, and a callback may call into the library.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "registry.h"

namespace quorvel::devbridge {

struct Notice {
    std::uint32_t kind = DEVBRIDGE_NOTICE_COUNT;
    UnitKind unit = UnitKind::Command;
    /// Kind 0: the new keyboard count. Kind 1: unused (the length of `bytes` counts).
    std::uint32_t count = 0;
    /// Kind 1: the report as read from the node, its report id first when the node numbers them.
    std::vector<std::uint8_t> bytes;
    /// Kind 1: where the report's data starts after the report id (consumer events are delivered
    /// from there).
    std::size_t dataOffset = 0;
};

class NoticeDispatcher {
public:
    explicit NoticeDispatcher(const Registry& registry);
    ~NoticeDispatcher();

    NoticeDispatcher(const NoticeDispatcher&) = delete;
    NoticeDispatcher& operator=(const NoticeDispatcher&) = delete;

    void Start();

    /// Drops the notices not delivered yet and waits for the callback running now to return.
    void Stop();

    void Post(Notice notice);

private:
    void Run();
    void Deliver(const Notice& notice) const;

    const Registry& registry;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Notice> queue;
    bool stopping = false;
    std::thread thread;
};

} // namespace quorvel::devbridge
