/*
 * Plays the keyboard's answers for the library tests, records what their callbacks hear and makes
 * library calls with matching checksums. CallbackA and CallbackB hand their notices to the one
 * NoticeLog, where Record copies them under the lock and wakes a test blocked in WaitFor. The call
 * wrappers compute the checksum from the same arguments they pass on. HidLibraryTest ends the
 * library before it resets the fake and clears the log, both before and after a test.
 */
#include "keyboard_fixture.h"

#include <filesystem>
#include <fstream>

namespace quorvel::devbridge::test {

void AnswerCommandsAfter(std::chrono::microseconds delay) {
    // The delay is captured by value because the responder runs after this call has returned. A
    // request must hold at least its id byte.
    FakeHid::Instance().SetResponder([delay](FakeNodeEnd& end, const std::vector<std::uint8_t>& request) {
        if (request[0] == 4) {
            end.Send(request, delay);
        }
    });
}

std::map<pid_t, std::string> LibraryThreads() {
    std::map<pid_t, std::string> threads;
    std::error_code error;
    // With the error code passed in, a folder that cannot be opened gives an end iterator, and the
    // map comes back empty.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream commFile(task.path() / "comm");
        std::string comm;
        std::getline(commFile, comm);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. A thread that is gone before its name is read leaves the name empty and is
        // skipped.
        if (comm.rfind("devbridge-", 0) == 0) {
            threads[static_cast<pid_t>(std::stol(task.path().filename().string()))] = comm;
        }
    }
    return threads;
}

NoticeLog& NoticeLog::Instance() {
    static NoticeLog instance;
    return instance;
}

void NoticeLog::Clear() {
    std::lock_guard guard(lock);
    notices.clear();
    hook = nullptr;
}

std::vector<SeenNotice> NoticeLog::All() const {
    std::lock_guard guard(lock);
    return notices;
}

bool NoticeLog::WaitFor(const std::function<bool(const std::vector<SeenNotice>&)>& done,
                        std::chrono::milliseconds timeout) {
    std::unique_lock guard(lock);
    // The predicate runs with the lock held, so it must use the list it is given: calling All()
    // from it would deadlock. On time-out the result is the predicate's last value.
    return changed.wait_for(guard, timeout, [&] { return done(notices); });
}

void NoticeLog::SetHook(std::function<void(const SeenNotice&)> newHook) {
    std::lock_guard guard(lock);
    hook = std::move(newHook);
}

void NoticeLog::Record(int callback, const DeviceNotice* notice) {
    SeenNotice seen;
    seen.callback = callback;
    seen.thread = std::this_thread::get_id();
    seen.kind = notice->kind;
    const DeviceRequestRecord* request = notice->request;
    seen.tag = request->tag;
    seen.count = request->count;
    if (notice->kind == DEVBRIDGE_NOTICE_DATA && request->data != nullptr) {
        seen.data.assign(request->data, request->data + request->count);
    }
    if (request->report != nullptr && request->report->consumerReport != nullptr) {
        const std::uint8_t* code = request->report->consumerReport;
        seen.hasReport = true;
        // Low byte first: the bytes FF 02 give 0x02FF.
        seen.consumerCode = static_cast<std::uint16_t>(code[0] | (code[1] << 8));
    }
    // The hook is copied out under the lock and run after the lock is released, so it can call
    // All() or SetHook() without deadlock.
    std::function<void(const SeenNotice&)> run;
    {
        std::lock_guard guard(lock);
        notices.push_back(seen);
        if (callback == 'A') {
            run = hook;
        }
    }
    changed.notify_all();
    if (run) {
        run(seen);
    }
}

extern "C" int32_t CallbackA(const DeviceNotice* notice) {
    NoticeLog::Instance().Record('A', notice);
    return 1;
}

extern "C" int32_t CallbackB(const DeviceNotice* notice) {
    NoticeLog::Instance().Record('B', notice);
    return 1;
}

std::size_t CountOf(const std::vector<SeenNotice>& notices, std::uint32_t kind, std::uint32_t tag) {
    return static_cast<std::size_t>(std::count_if(notices.begin(), notices.end(), [&](const SeenNotice& notice) {
        return notice.kind == kind && notice.tag == tag;
    }));
}

int32_t Count(const DeviceUnit& unit) {
    return RequestGetDeviceCount(&unit, nullptr, 0, DevBridgeCallChecksum(&unit, nullptr, 0, nullptr, 0), nullptr);
}

int32_t AsyncRead(const DeviceUnit& unit, DeviceCallbackFn callback, std::uint32_t tag, std::uint32_t* requestId) {
    return RequestAsyncRead(&unit, callback, tag, DevBridgeCallChecksum(&unit, callback, tag, nullptr, 0), requestId);
}

int32_t WriteOne(const DeviceUnit& unit, std::span<const std::uint8_t> data) {
    const auto length = static_cast<std::uint32_t>(data.size());
    return RequestWriteOne(&unit, nullptr, 0, data.data(), length,
                           DevBridgeCallChecksum(&unit, nullptr, 0, data.data(), length), nullptr);
}

int32_t StatusWrite(const DeviceUnit& unit, DeviceCallbackFn callback, std::uint32_t tag,
                    std::span<const std::uint8_t> data, std::uint32_t* requestId) {
    const auto length = static_cast<std::uint32_t>(data.size());
    return RequestStatusWrite(&unit, callback, tag, data.data(), length,
                              DevBridgeCallChecksum(&unit, callback, tag, data.data(), length), requestId);
}

void HidLibraryTest::SetUp() {
    End();
    fake.Reset();
    log.Clear();
}

void HidLibraryTest::TearDown() {
    End();
    log.Clear();
    fake.Reset();
}

} // namespace quorvel::devbridge::test
