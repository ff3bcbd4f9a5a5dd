/*
 * Exchanges reports with the keyboard through the device library, whose answers arrive by
 * callback. TransactReport() arms an answer slot, writes the request and waits; DeviceCallback()
 * sorts notices by tag and kind and passes command answers to StoreAnswer(), which fills the slot
 * and wakes the waiter. RegisterReaders() has to run first, since it attaches the link and asks
 * for the reads. `transactionLock` admits one transaction at a time, `slotLock` guards the slot,
 * `registrationLock` the request ids and LED bytes, and `observerLock` the observer pointer.
 */
#include "device/device_link.h"

#include <algorithm>
#include <thread>

#include "device/device_report.h"
#include "device/device_service_api.h"

namespace quorvel {

namespace {

/*
 * The library's callback carries no context, so its notices reach the link through this one
 * record. It is never freed: the library is never told to end and its threads may still deliver a
 * notice while the process winds down.
 */
struct ActiveLink {
    std::mutex lock;
    std::condition_variable idle;
    DeviceLink* link = nullptr;
    // Callbacks that have picked up `link` and not yet finished with it; the link must not be
    // destroyed while this is above 0.
    int inFlight = 0;
};

ActiveLink& Active() {
    static ActiveLink* const active = new ActiveLink();
    return *active;
}

extern "C" int32_t DeviceCallbackTrampoline(const DeviceNotice* notice) {
    ActiveLink& active = Active();
    DeviceLink* link = nullptr;
    {
        std::lock_guard lock(active.lock);
        link = active.link;
        // Without an attached link the notice is dropped, but still answered with 1.
        if (link == nullptr) {
            return 1;
        }
        ++active.inFlight;
    }
    // Called without the record's lock, so that handling one notice does not hold up others. The
    // count taken above keeps the link alive meanwhile.
    link->DeviceCallback(notice);
    {
        std::lock_guard lock(active.lock);
        --active.inFlight;
    }
    active.idle.notify_all();
    return 1;
}

bool Attach(DeviceLink* link) {
    ActiveLink& active = Active();
    std::lock_guard lock(active.lock);
    // One link at a time can receive notices. Attaching the same link again succeeds, which lets
    // RegisterReaders() be repeated.
    if (active.link != nullptr && active.link != link) {
        return false;
    }
    active.link = link;
    return true;
}

/// Stops notices reaching `link` and waits until none is being handled.
void Detach(DeviceLink* link) {
    ActiveLink& active = Active();
    std::unique_lock lock(active.lock);
    if (active.link != link) {
        return;
    }
    // Clearing the pointer first turns new notices away, and the wait gives up the lock so that
    // running callbacks can count themselves out. Calling this from inside a callback would wait
    // for itself forever.
    active.link = nullptr;
    active.idle.wait(lock, [&] { return active.inFlight == 0; });
}

// Covers the same unit, callback and tag that are passed to requestAsyncRead(), so the two must be
// changed together.
uint32_t ReaderChecksum(const DeviceUnit& unit, uint32_t tag) {
    return DevBridgeCallChecksum(&unit, DeviceCallbackTrampoline, tag, nullptr, 0);
}

// Where the answer's command byte and status byte were never received, the answer cannot be told
// to fit; bytes left over in the caller's buffer must not be read as an answer.
constexpr std::size_t FITTING_ANSWER_MIN = REPORT_STATUS_OFFSET + 1;

} // namespace

DeviceLink::DeviceLink(const DeviceServiceApi& api, std::chrono::milliseconds answerTimeout)
    : api(api)
    , answerTimeout(answerTimeout)
    , keyboardLock(api)
    , changeWorker([this](int count) { RunDeviceChange(count); }) {}

DeviceLink::~DeviceLink() {
    // Comes first, so that no callback is using the link while the rest is taken down.
    Detach(this);
    {
        std::lock_guard lock(registrationLock);
        for (uint32_t* id : {&consRequestId, &ctrlRequestId, &ledRequestId}) {
            if (*id != 0) {
                api.deleteRequestFromUnitId(*id);
                *id = 0;
            }
        }
    }
    {
        std::lock_guard slot(slotLock);
        // Set under the slot lock, so a waiter cannot miss it between testing its condition and
        // going to sleep.
        stopping = true;
    }
    answerEvent.notify_all();
    // A transaction still running on another thread ends at its wait; wait for it to leave.
    std::lock_guard transaction(transactionLock);
}

void DeviceLink::SetObserver(DeviceObserver* newObserver) {
    std::lock_guard lock(observerLock);
    observer = newObserver;
}

int DeviceLink::RegisterReaders() {
    if (!Attach(this)) {
        return 0;
    }
    std::lock_guard lock(registrationLock);
    // The former request is dropped before its id is overwritten, so registering again does not
    // leave the old reader behind.
    api.deleteRequestFromUnitId(consRequestId);
    api.requestAsyncRead(&UNIT_CONSUMER, DeviceCallbackTrampoline, TAG_CONS, ReaderChecksum(UNIT_CONSUMER, TAG_CONS),
                         &consRequestId);
    api.deleteRequestFromUnitId(ctrlRequestId);
    api.requestAsyncRead(&UNIT_COMMAND, DeviceCallbackTrampoline, TAG_CTRL, ReaderChecksum(UNIT_COMMAND, TAG_CTRL),
                         &ctrlRequestId);
    return 1;
}

int DeviceLink::DeviceCount() const {
    const uint32_t checksum = DevBridgeCallChecksum(&UNIT_COMMAND, nullptr, 0, nullptr, 0);
    const int32_t count = api.requestGetDeviceCount(&UNIT_COMMAND, nullptr, 0, checksum, nullptr);
    // A negative count from the library is treated as no keyboard.
    return std::max<int32_t>(count, 0);
}

// The caller holds `slotLock`. From here on StoreAnswer() drops whatever arrives until the slot is
// armed again.
void DeviceLink::Disarm() {
    transactionBusy = false;
    answerDestination = nullptr;
    answerCapacity = 0;
}

int DeviceLink::TransactReport(std::span<const std::uint8_t> request, std::span<std::uint8_t> answer,
                               std::size_t& received) {
    std::lock_guard transaction(transactionLock);
    received = 0;
    {
        std::lock_guard slot(slotLock);
        if (stopping) {
            return RESULT_NO_DEVICE;
        }
    }
    // Asked before each transaction, so a missing keyboard is reported at once and not after the
    // answer timeouts.
    if (DeviceCount() == 0) {
        std::lock_guard slot(slotLock);
        transactionBusy = false;
        return RESULT_NO_DEVICE;
    }

    DeviceReport local{};
    // A short request is filled up with zeros and a long one cut at REPORT_BYTES; the checksum is
    // taken over this copy, which is what goes out.
    std::copy_n(request.begin(), std::min(request.size(), REPORT_BYTES), local.begin());
    const uint32_t checksum =
        DevBridgeCallChecksum(&UNIT_COMMAND, nullptr, 0, local.data(), static_cast<uint32_t>(local.size()));

    int tries = 0;
    for (;;) {
        std::unique_lock slot(slotLock);
        if (transactionBusy) {
            // Another transaction holds the slot; the transaction lock keeps this from happening,
            // but a slot left taken must not block the keyboard for good.
            slot.unlock();
            std::this_thread::sleep_for(BUSY_PAUSE);
            slot.lock();
            transactionBusy = false;
        }
        // The slot is armed before the write because the answer can arrive before
        // requestWriteOne() returns. The lock is released for the call, since StoreAnswer() needs
        // it to deliver.
        answerDestination = answer.data();
        answerCapacity = answer.size();
        receivedLength = 0;
        answerSignalled = false;
        transactionBusy = true;
        slot.unlock();

        const int32_t accepted = api.requestWriteOne(&UNIT_COMMAND, nullptr, 0, local.data(),
                                                     static_cast<uint32_t>(local.size()), checksum, nullptr);
        slot.lock();
        if (accepted <= 0) {
            Disarm();
            return RESULT_NOT_ACCEPTED;
        }
        // The condition also holds for an answer that came during the write, so that one is taken
        // without waiting.
        const bool woken = answerEvent.wait_for(slot, answerTimeout, [this] { return answerSignalled || stopping; });
        // Woken without an answer means that the link is being destroyed. If an answer came as
        // well, it is still used.
        if (woken && !answerSignalled) {
            Disarm();
            return RESULT_NO_DEVICE;
        }
        // The length is tested first, so the command and status bytes are compared only when this
        // try received them.
        const bool fitting = woken && receivedLength >= FITTING_ANSWER_MIN &&
                             answer[REPORT_COMMAND_OFFSET] == local[REPORT_COMMAND_OFFSET];
        const bool refused = fitting && (answer[REPORT_STATUS_OFFSET] == STATUS_REFUSED_FF ||
                                         answer[REPORT_STATUS_OFFSET] == STATUS_REFUSED_FE);
        if (fitting && !refused) {
            received = receivedLength;
            Disarm();
            return RESULT_DONE;
        }
        ++tries;
        // The last try decides. A refusal then counts as RESULT_DONE with the answer kept, so that
        // the caller can read its status byte; a refusal followed by a timeout on the last try
        // gives RESULT_NO_ANSWER.
        if (tries == TRIES) {
            if (refused) {
                received = receivedLength;
            }
            Disarm();
            return refused ? RESULT_DONE : RESULT_NO_ANSWER;
        }
        // Left disarmed during the pause, so a late answer to the failed try is dropped.
        Disarm();
        slot.unlock();
        std::this_thread::sleep_for(RETRY_PAUSE);
    }
}

void DeviceLink::StoreAnswer(const std::uint8_t* data, std::uint32_t count) {
    {
        std::lock_guard slot(slotLock);
        // Only a waiting transaction takes an answer, and only the first one: an answer that
        // arrives after its transaction gave up finds the slot disarmed and is dropped.
        if (!transactionBusy || answerSignalled || answerDestination == nullptr) {
            return;
        }
        // Null data counts as an empty answer: it still wakes the waiter, which finds it too short
        // to fit and tries again. Data beyond the caller's buffer is cut off.
        const std::size_t n = data == nullptr ? 0 : std::min<std::size_t>(count, answerCapacity);
        std::copy_n(data, n, answerDestination);
        receivedLength = n;
        answerSignalled = true;
    }
    answerEvent.notify_one();
}

void DeviceLink::WriteLedStatus() {
    std::lock_guard lock(registrationLock);
    api.deleteRequestFromUnitId(ledRequestId);
    const uint32_t checksum = DevBridgeCallChecksum(&UNIT_LED, DeviceCallbackTrampoline, TAG_LED, ledStatus.data(),
                                                    static_cast<uint32_t>(ledStatus.size()));
    api.requestStatusWrite(&UNIT_LED, DeviceCallbackTrampoline, TAG_LED, ledStatus.data(),
                           static_cast<uint32_t>(ledStatus.size()), checksum, &ledRequestId);
}

std::array<std::uint8_t, 2> DeviceLink::LedStatus() const {
    std::lock_guard lock(registrationLock);
    return ledStatus;
}

int DeviceLink::Bank() const {
    return LedStatus()[1] & 0x01;
}

void DeviceLink::PostDeviceChange(int count) {
    changeWorker.Post(count);
}

void DeviceLink::RunDeviceChange(int count) {
    DeviceObserver* target = nullptr;
    {
        // The pointer is copied and the lock released before the call, so a long change handler
        // does not block consumer events. The observer must therefore outlive a change that is
        // still running.
        std::lock_guard lock(observerLock);
        target = observer;
    }
    if (target != nullptr) {
        target->DeviceChangeThread(count);
    }
}

void DeviceLink::HandleConsumerEvent(std::uint16_t code) {
    // Held through the whole event, so once SetObserver() returns no consumer event is still using
    // the former observer.
    std::lock_guard lock(observerLock);
    switch (code) {
    case EVENT_BANK_SWITCH: {
        int bank = 0;
        {
            std::lock_guard registration(registrationLock);
            // The event carries no bank number, so the bank is tracked by flipping bit 0 of the
            // second LED byte; the other bits stay.
            ledStatus[1] ^= 0x01;
            bank = ledStatus[1] & 0x01;
        }
        // WriteLedStatus() takes `registrationLock` itself, which is why the block above has
        // already released it.
        WriteLedStatus();
        if (observer != nullptr) {
            observer->PostBankSwitched(bank);
        }
        break;
    }
    case EVENT_LIGHTING_CHANGED:
        if (observer != nullptr) {
            observer->PostLightingReread();
        }
        break;
    case EVENT_ICON_NORMAL:
    case EVENT_ICON_ALTERNATE:
        if (observer != nullptr) {
            // Both icon codes share this call; the argument is true for the alternate icon and
            // false for the normal one.
            observer->PostAlternateIcon(code == EVENT_ICON_ALTERNATE);
        }
        break;
    default:
        // 0x1801..0x1804 and every other code change nothing.
        break;
    }
}

int DeviceLink::DeviceCallback(const DeviceNotice* notice) {
    // Checked before anything is read from the notice, as the tag that sorts it lies in the
    // request record.
    if (notice == nullptr || notice->request == nullptr) {
        return 1;
    }
    const DeviceRequestRecord& request = *notice->request;
    if (request.tag == TAG_CTRL && notice->kind == DEVBRIDGE_NOTICE_DATA) {
        StoreAnswer(request.data, request.count);
    } else if (request.tag == TAG_CTRL && notice->kind == DEVBRIDGE_NOTICE_COUNT) {
        changeWorker.Post(static_cast<int>(request.count));
    } else if (request.tag == TAG_CONS && notice->kind == DEVBRIDGE_NOTICE_DATA) {
        const DeviceReportRecord* report = request.report;
        if (report != nullptr && report->consumerReport != nullptr) {
            const std::uint8_t* bytes = report->consumerReport;
            // The code arrives low byte first: bytes 0x01 and 0x18 make 0x1801.
            HandleConsumerEvent(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
        }
    }
    return 1;
}

} // namespace quorvel
