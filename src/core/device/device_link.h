#pragma once

// The transaction layer: the program's readers on the keyboard, one 64-byte request and answer at
// a time, the LED status that carries the G-key bank, and the dispatch of the library's notices.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

#include "devbridge.h"
#include "device/device_lock.h"
#include "device/device_observer.h"
#include "device/serial_worker.h"

namespace quorvel {

class DeviceServiceApi;

inline constexpr std::uint32_t TAG_CONS = DEVBRIDGE_TAG_CONS;
inline constexpr std::uint32_t TAG_CTRL = DEVBRIDGE_TAG_CTRL;
inline constexpr std::uint32_t TAG_LED = DEVBRIDGE_TAG_LED;

/// Event codes the keyboard raises on its consumer collection.
inline constexpr std::uint16_t EVENT_BANK_SWITCH = 0x02FF;
inline constexpr std::uint16_t EVENT_LIGHTING_CHANGED = 0x0401;
inline constexpr std::uint16_t EVENT_ICON_NORMAL = 0x1810;
inline constexpr std::uint16_t EVENT_ICON_ALTERNATE = 0x1811;

/// `ledStatus` at start: bit 0 of byte 1 is the G-key bank (0 = A, 1 = B).
inline constexpr std::array<std::uint8_t, 2> LED_STATUS_START = {0x05, 0x02};

/**
 * The link to the keyboard over a bound device service library.
 *
 * The library keeps one state for the whole process and its callback carries no context, so one
 * link at a time receives its notices: the one whose `RegisterReaders` succeeded last, until it is
 * destroyed. Everything else is per object, so a fresh link starts from the start state.
 *
 * Locks: the transaction mutex is held for the whole of `TransactReport` and nothing of the rest
 * of the program is locked under it (callers may hold `workingLock` and `appliedLock` around it).
 */
class DeviceLink {
public:
    static constexpr std::chrono::milliseconds ANSWER_TIMEOUT{1000};
    static constexpr std::chrono::milliseconds RETRY_PAUSE{10};
    static constexpr std::chrono::milliseconds BUSY_PAUSE{1001};
    static constexpr int TRIES = 3;

    /// `api` must be bound and outlive the link. `answerTimeout` is how long each try waits for its
    /// answer: ANSWER_TIMEOUT for a keyboard; tests that lose answers on purpose wait less.
    explicit DeviceLink(const DeviceServiceApi& api, std::chrono::milliseconds answerTimeout = ANSWER_TIMEOUT);
    /// Cancels the link's registrations, ends a waiting transaction with 0 and stops the change
    /// worker (a handling in progress is finished first).
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    /// Sets who receives what the notices set off; nullptr stops it. Waits for a post in progress.
    void SetObserver(DeviceObserver* observer);

    /**
     * Registers the CONS reader, then the CTRL reader (each after cancelling its previous
     * registration). Returns 1, or 0 without registering when another link receives the
     * library's notices. The library's own results are not checked.
     */
    int RegisterReaders();

    /// Keyboards present on the command collection; 0 = none (also when the library refuses).
    int DeviceCount() const;

    /**
     * Sends one request (cut or zero-filled to 64 bytes) and waits for its answer.
     * `answer.size()` is the answer capacity (64 in this program); an answer too short to hold
     * the command and status bytes does not fit and counts as a failed try. Returns 1 answered (also for a refusal that
     * lasted three tries; the status byte tells), 0 no keyboard or the wait ended, -1 the library did not accept the
     * report, -2 no fitting answer after three tries. `receivedLength` is the number of answer bytes copied (0 unless
     * the result is 1).
     */
    int TransactReport(std::span<const std::uint8_t> request, std::span<std::uint8_t> answer,
                       std::size_t& receivedLength);

    /// The keyboard's lock for the operations on this link (see DeviceLock).
    KeyboardLock& Lock() { return keyboardLock; }

    /// Sends `ledStatus` to the keyboard's LED collection. Result not checked.
    void WriteLedStatus();

    std::array<std::uint8_t, 2> LedStatus() const;
    /// The G-key bank shown by the LEDs: 0 = A, 1 = B.
    int Bank() const;

    /// Queues one handling of a keyboard count (the count taken at start); handlings run one at a
    /// time, in order, on the change worker.
    void PostDeviceChange(int count);

    /// The library's notice, dispatched by tag and kind. Always returns 1.
    int DeviceCallback(const DeviceNotice* notice);

private:
    void StoreAnswer(const std::uint8_t* data, std::uint32_t count);
    void HandleConsumerEvent(std::uint16_t code);
    void RunDeviceChange(int count);
    void Disarm();

    const DeviceServiceApi& api;
    const std::chrono::milliseconds answerTimeout;

    // Transactions: one at a time; the slot below is shared with the library's thread.
    std::mutex transactionLock;
    std::mutex slotLock;
    std::condition_variable answerEvent;
    bool answerSignalled = false;
    bool transactionBusy = false;
    bool stopping = false;
    std::uint8_t* answerDestination = nullptr;
    std::size_t answerCapacity = 0;
    std::size_t receivedLength = 0;

    // Registrations and the LED status.
    mutable std::mutex registrationLock;
    std::uint32_t consRequestId = 0;
    std::uint32_t ctrlRequestId = 0;
    std::uint32_t ledRequestId = 0;
    std::array<std::uint8_t, 2> ledStatus = LED_STATUS_START;

    std::mutex observerLock;
    DeviceObserver* observer = nullptr;

    KeyboardLock keyboardLock;

    SerialWorker changeWorker;
};

} // namespace quorvel
