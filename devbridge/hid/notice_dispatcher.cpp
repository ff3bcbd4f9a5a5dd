#include "notice_dispatcher.h"

#include <algorithm>

#include "diagnostics.h"

namespace quorvel::devbridge {

namespace {

// A callback that stops returning must not let the queue eat the process's memory: past this
// many waiting notices new reports are dropped (count changes are always kept).
constexpr std::size_t MAX_QUEUED = 4096;

// The program reads a consumer report's first two bytes without looking at its length; short
// reports are delivered with zero bytes after them so that read stays inside the buffer.
constexpr std::size_t TAIL_PADDING = 8;

} // namespace

NoticeDispatcher::NoticeDispatcher(const Registry& registry)
    : registry(registry) {}

NoticeDispatcher::~NoticeDispatcher() {
    Stop();
}

void NoticeDispatcher::Start() {
    std::lock_guard guard(lock);
    if (thread.joinable()) {
        return;
    }
    stopping = false;
    thread = std::thread([this] { Run(); });
}

void NoticeDispatcher::Stop() {
    {
        std::lock_guard guard(lock);
        stopping = true;
        queue.clear();
    }
    wake.notify_all();
    if (thread.joinable()) {
        thread.join();
    }
}

void NoticeDispatcher::Post(Notice notice) {
    {
        std::lock_guard guard(lock);
        if (stopping || (notice.kind == DEVBRIDGE_NOTICE_DATA && queue.size() >= MAX_QUEUED)) {
            return;
        }
        queue.push_back(std::move(notice));
    }
    wake.notify_one();
}

void NoticeDispatcher::Run() {
    MarkLibraryThread("devbridge-call");
    std::unique_lock guard(lock);
    for (;;) {
        wake.wait(guard, [this] { return stopping || !queue.empty(); });
        if (stopping) {
            return;
        }
        Notice notice = std::move(queue.front());
        queue.pop_front();
        guard.unlock();
        Deliver(notice);
        guard.lock();
    }
}

void NoticeDispatcher::Deliver(const Notice& notice) const {
    std::vector<std::uint8_t> padded;
    if (notice.kind == DEVBRIDGE_NOTICE_DATA) {
        padded.reserve(notice.bytes.size() + TAIL_PADDING);
        padded.assign(notice.bytes.begin(), notice.bytes.end());
        padded.resize(notice.bytes.size() + TAIL_PADDING, 0);
    }
    for (const Registration& registration : registry.On(notice.unit)) {
        // A registration cancelled after the notice was queued, possibly by an earlier callback
        // of this very notice, hears nothing more.
        if (!registry.Contains(registration.id)) {
            continue;
        }
        DeviceReportRecord reportRecord{};
        DeviceRequestRecord request{};
        request.tag = registration.tag;
        if (notice.kind == DEVBRIDGE_NOTICE_DATA && notice.unit == UnitKind::Consumer) {
            // An event goes out as its code alone, without the report id, the form the simulated
            // keyboard delivers too.
            const std::size_t skip = std::min(notice.dataOffset, notice.bytes.size());
            request.count = static_cast<std::uint32_t>(notice.bytes.size() - skip);
            request.data = padded.data() + skip;
            reportRecord.consumerReport = request.data;
            request.report = &reportRecord;
        } else if (notice.kind == DEVBRIDGE_NOTICE_DATA) {
            // Answers keep their report id: the program finds the command at byte 3.
            request.count = static_cast<std::uint32_t>(notice.bytes.size());
            request.data = padded.data();
        } else {
            request.count = notice.count;
        }
        DeviceNotice deviceNotice{};
        deviceNotice.kind = notice.kind;
        deviceNotice.request = &request;
        registration.callback(&deviceNotice);
    }
}

} // namespace quorvel::devbridge
