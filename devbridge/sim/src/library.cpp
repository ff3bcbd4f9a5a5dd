/*
 * Runs the keyboard's session and connects its memory to the state file, the lock between
 * processes, the fault queue, the trace and the dispatcher that delivers notices. A report enters
 * through WriteCommand, may meet a fault, is handled by the keyboard, and its answer is queued
 * with a due time. Init reads the settings from the environment and starts the dispatcher; End
 * saves what is this process's to save and stops it. Where both mutexes are needed, lockMutex_ is
 * taken before mutex_, and no wait for another process happens under mutex_.
 */
#include "library.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "factory.h"
#include "state_file.h"

namespace quorvel::sim {
namespace {

// Bounds the buffer that Post allocates for each answer.
constexpr std::uint32_t kMaxAnswerLength = 4096;

void Warn(const char* what, const char* detail) {
    std::fprintf(stderr, "libDevBridgeSim: %s%s\n", what, detail);
}

// A decimal number from the environment within [0, max]; false when unset, malformed or too large
// (a malformed value is reported and ignored).
bool EnvironmentNumber(const char* name, unsigned long max, unsigned long& value) {
    const char* text = std::getenv(name);
    if (text == nullptr) {
        return false;
    }
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so an old error would look
    // like a new one.
    errno = 0;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    // An empty text would otherwise pass as 0, and strtoul accepts a minus sign and wraps the
    // value. A text such as "12x" stops at the x and fails the end check. On failure the caller's
    // value is left as it was.
    if (*text == '\0' || *text == '-' || *end != '\0' || errno != 0 || parsed > max) {
        std::fprintf(stderr, "libDevBridgeSim: ignoring %s=\"%s\" (expected 0..%lu)\n", name, text, max);
        return false;
    }
    value = parsed;
    return true;
}

// Unset and empty give the same result, which the callers take as the feature being off.
std::string EnvironmentPath(const char* name) {
    const char* text = std::getenv(name);
    return text == nullptr ? std::string{} : std::string(text);
}

} // namespace

// Built on the first call, which the language makes safe between threads, and destroyed at exit or
// unload, when the destructor ends a session still running.
Library& Library::Instance() {
    static Library library;
    return library;
}

// The dispatcher's function uses trace_, which is declared earlier and so outlives the dispatcher.
Library::Library()
    : macroUnits_(kDefaultMacroUnits)
    , dispatcher_([this](std::span<const std::uint8_t> answer) { trace_.Bytes('R', answer); }) {}

Library::~Library() {
    End();
}

// Returns the previous level. Without a session it returns 0 and leaves the level unchanged.
int32_t Library::Debug(int32_t level) {
    std::lock_guard lock(mutex_);
    if (!initialized_) {
        return 0;
    }
    return std::exchange(debugLevel_, level);
}

// The macro units must be read before OpenStateFile, which applies them to the memory. Unset
// variables leave the attached count and latency as they were, so values set through the control
// calls before Init survive.
void Library::ReadEnvironment() {
    unsigned long number = 0;
    if (EnvironmentNumber("DEVBRIDGE_SIM_ATTACHED", 1, number)) {
        attached_ = static_cast<int32_t>(number);
    }
    if (EnvironmentNumber("DEVBRIDGE_SIM_LATENCY_US", UINT32_MAX, number)) {
        latencyUs_ = static_cast<std::uint32_t>(number);
    }
    if (const char* faults = std::getenv("DEVBRIDGE_SIM_FAULTS"); faults != nullptr && !faults_.Parse(faults)) {
        std::fprintf(stderr,
                     "libDevBridgeSim: ignoring DEVBRIDGE_SIM_FAULTS=\"%s\" (expected KIND:N or KIND:N@M,... with KIND "
                     "one of drop, echo, ff, fe, reject, ignore; or unplug, unplug@M)\n",
                     faults);
    }
    macroUnitsSet_ = false;
    if (EnvironmentNumber("DEVBRIDGE_SIM_MACRO_UNITS", 255, number)) {
        macroUnits_ = static_cast<std::uint8_t>(number);
        macroUnitsSet_ = true;
    }
    statePath_ = EnvironmentPath("DEVBRIDGE_SIM_STATE");
    OpenStateFile();
    // OpenStateFile clears the path of an unusable file, so no lock is opened for one. A lock that
    // cannot be opened is reported and the session goes on.
    if (!statePath_.empty() && !stateLock_.Open(statePath_)) {
        Warn("cannot open the lock file, so other processes are not kept out: ",
             StateLock::PathFor(statePath_).c_str());
    }
    unsigned long tagged = 0;
    trace_.TagWithProcess(EnvironmentNumber("DEVBRIDGE_SIM_TRACE_PID", 1, tagged) && tagged == 1);
    if (const std::string trace = EnvironmentPath("DEVBRIDGE_SIM_TRACE"); !trace.empty() && !trace_.Open(trace)) {
        Warn("cannot open the trace file ", trace.c_str());
    }
}

void Library::ApplyMacroUnits() {
    // The macro area size is what the keyboard is: the variable wins over the stored block.
    if (macroUnitsSet_) {
        keyboard_.Image()[AreaOf(SIM_AREA_INFO).offset + kInfoMacroUnits] = macroUnits_;
    }
}

void Library::OpenStateFile() {
    if (statePath_.empty()) {
        ApplyMacroUnits();
        return;
    }
    // Goes round again when another process creates the file between the failed load and the
    // attempt to create it; the second load then picks up that file.
    for (;;) {
        switch (LoadStateFile(statePath_, keyboard_.Image())) {
        case StateLoad::Loaded:
            // Taken before the macro units are applied. If the variable changes the size byte,
            // memory and savedImage_ differ, and the next SaveIfChanged writes the new size.
            savedImage_ = keyboard_.Image();
            ApplyMacroUnits();
            return;
        case StateLoad::Missing:
            // From the memory this library holds: factory state unless changed beforehand.
            ApplyMacroUnits();
            switch (CreateStateFile(statePath_, keyboard_.Image())) {
            case StateCreate::Created:
                savedImage_ = keyboard_.Image();
                return;
            case StateCreate::Exists:
                continue; // another process made it a moment ago: its file is the keyboard
            // The path stays set, so a later save tries the file again.
            case StateCreate::Failed:
                Warn("cannot write the state file ", statePath_.c_str());
                return;
            }
            return;
        case StateLoad::Unusable:
            // Whatever that file is, it is not ours to overwrite.
            Warn("state file unreadable or not 36736 bytes, keeping memory only: ", statePath_.c_str());
            // With an empty path, SaveState and ReloadState do nothing, which keeps the file as it
            // is.
            statePath_.clear();
            ApplyMacroUnits();
            return;
        }
    }
}

bool Library::ReloadState() {
    if (statePath_.empty()) {
        return false;
    }
    switch (LoadStateFile(statePath_, keyboard_.Image())) {
    case StateLoad::Loaded: {
        // Compared before the macro units are applied, so this process's own override is not taken
        // for a change made elsewhere.
        const bool changed = keyboard_.Image() != savedImage_;
        savedImage_ = keyboard_.Image();
        ApplyMacroUnits();
        return changed;
    }
    case StateLoad::Missing:
        SaveState(); // removed meanwhile: the memory is all that is left of it
        return false;
    case StateLoad::Unusable:
        Warn("state file became unreadable or not 36736 bytes, keeping memory only: ", statePath_.c_str());
        statePath_.clear();
        return false;
    }
    return false;
}

// Callers hold mutex_. savedImage_ moves on only after a successful save, so after a failure
// SaveIfChanged still sees the difference and tries again.
void Library::SaveState() {
    if (statePath_.empty()) {
        return;
    }
    if (SaveStateFile(statePath_, keyboard_.Image())) {
        savedImage_ = keyboard_.Image();
    } else {
        Warn("cannot write the state file ", statePath_.c_str());
    }
}

void Library::SaveIfChanged() {
    if (keyboard_.Image() != savedImage_) {
        SaveState();
    }
}

// The lock is borrowed when a lock file is open and this process does not hold it yet. In the
// other cases the action works on the memory directly, with no load or save around it. The wait of
// up to 10 seconds comes before mutex_ is taken, so commands from other threads are not held up by
// it.
template <typename Action>
int32_t Library::OnSharedState(bool writes, Action action) {
    std::lock_guard serial(lockMutex_);
    const bool borrowed = stateLock_.IsOpen() && !stateLock_.Held();
    if (borrowed && stateLock_.Acquire(kControlWait) != StateLock::Take::Held) {
        return 0;
    }
    int32_t result = 0;
    {
        std::lock_guard lock(mutex_);
        if (borrowed && ReloadState()) {
            changedElsewhere_ = true;
        }
        result = action();
        if (borrowed) {
            SaveIfChanged();
        }
    }
    // Changed by someone other than the program holding the keyboard: the holder is told next time.
    if (writes && result == 1 && !holding_) {
        changedElsewhere_ = true;
    }
    // Released after the save, so the next process to take the lock loads the finished change.
    if (borrowed) {
        stateLock_.Release();
    }
    return result;
}

// A second call without End returns 1 and changes nothing. Attached count, latency, answer length
// and debug level are not reset here. initialized_ is set last because Unregister and
// UnregisterCallback test it without mutex_ and then use the dispatcher.
int32_t Library::Init() {
    std::lock_guard serial(lockMutex_);
    std::lock_guard lock(mutex_);
    if (initialized_) {
        return 1;
    }
    ReadEnvironment();
    holding_ = false;
    changedElsewhere_ = false;
    keyboard_.CloseBracket();
    commandReports_ = 0;
    ledWrites_ = 0;
    lastLed_ = {};
    dispatcher_.Start();
    initialized_ = true;
    return 1;
}

int32_t Library::End() {
    // Moved out of the locked block so that the join happens with both mutexes free. A callback
    // still running may be waiting for one of them, and joining while holding it would deadlock.
    std::thread delivery;
    {
        std::lock_guard serial(lockMutex_);
        std::lock_guard lock(mutex_);
        // Makes a repeated End harmless, including the one from the destructor after the program
        // has already ended the session.
        if (!initialized_) {
            return 0;
        }
        initialized_ = false;
        keyboard_.CloseBracket();
        // Only what this process changed while it held the keyboard is its to keep; a save of the
        // whole memory now would undo what other processes did since.
        if (stateLock_.Held()) {
            SaveIfChanged();
        }
        stateLock_.Close();
        holding_ = false;
        // Cleared after the save above, which needs the path. Until the next Init sets one,
        // changes stay in memory.
        statePath_.clear();
        trace_.Close();
        delivery = dispatcher_.Halt();
    }
    if (delivery.joinable()) {
        // From inside a callback the thread cannot wait for itself; it ends when the callback returns.
        if (delivery.get_id() == std::this_thread::get_id()) {
            delivery.detach();
        } else {
            delivery.join();
        }
    }
    return 1;
}

int32_t Library::DeviceCount() {
    std::lock_guard lock(mutex_);
    return initialized_ ? attached_ : 0;
}

// The answer is cut or padded with zeros to answerLength_: 16 keeps the first 16 bytes, 100 gives
// the 64 bytes and 36 zeros. The due time counts from when the report was accepted, so time spent
// handling or saving is part of the latency, not added to it.
void Library::Post(const Report& answer, Clock::time_point accepted) {
    Notice notice;
    notice.kind = Notice::Kind::Answer;
    notice.bytes.assign(answerLength_, 0);
    std::copy_n(answer.begin(), std::min<std::size_t>(answerLength_, answer.size()), notice.bytes.begin());
    dispatcher_.Post(std::move(notice), accepted + std::chrono::microseconds(latencyUs_));
}

// Returns 1 once the report is accepted, even if the keyboard refuses it; the refusal travels in
// the answer. A return of 0 means no answer will follow.
int32_t Library::WriteCommand(std::span<const std::uint8_t, kReportBytes> report, Clock::time_point accepted) {
    std::lock_guard lock(mutex_);
    if (!initialized_ || attached_ == 0) {
        return 0;
    }
    // Asked after the attached check, so reports sent to an unplugged keyboard do not reach the
    // fault queue.
    const auto fault = faults_.Next();
    if (fault && fault->kind == FaultKind::Unplug) {
        ChangeAttached(0);
        return 0;
    }
    if (fault && fault->kind == FaultKind::Reject) {
        return 0;
    }
    // Comes after the two faults that return 0, so the count and the trace hold accepted reports,
    // including those dropped below.
    ++commandReports_;
    trace_.Bytes('W', report);

    if (fault) {
        switch (fault->kind) {
        // The caller sees success, but the keyboard is not run and no answer comes.
        case FaultKind::Drop:
            return 1;
        case FaultKind::Echo: {
            Report request{};
            std::ranges::copy(report, request.begin());
            // Flips the top bit of the command, so 0x05 is answered as 0x85. AnswerTo makes the
            // checksum afterwards, so the answer is valid but belongs to no command that was sent.
            request[3] ^= 0x80;
            Post(AnswerTo(request, kStatusDone), accepted);
            return 1;
        }
        // The keyboard is not run: memory stays as it was, and a CMD_BEGIN answered this way opens
        // no bracket.
        case FaultKind::Status:
            Post(AnswerTo(report, fault->status), accepted);
            return 1;
        case FaultKind::Ignore:
            // The answer of a command done, with no data: a write is not stored, a read gives zeros.
            Post(AnswerTo(report, kStatusDone), accepted);
            return 1;
        // Neither gets here, as both returned 0 above.
        case FaultKind::Reject:
        case FaultKind::Unplug:
            break;
        }
    }

    const CommandOutcome outcome = keyboard_.Handle(report);
    if (outcome.refusal != nullptr && debugLevel_ > 0) {
        std::fprintf(stderr, "libDevBridgeSim: refused command 0x%02X (length %u, address %u): %s\n", report[3],
                     report[4], report[5] | (report[6] << 8), outcome.refusal);
    }
    // Saved before the answer is queued, so by the time the host sees a CMD_END answered, the save
    // has been attempted.
    if (outcome.persist) {
        SaveState();
    }
    Post(outcome.answer, accepted);
    return 1;
}

// The status must hold at least two bytes, the size of lastLed_. A callback passed without
// requestId is not registered, though the write still counts and returns 1.
int32_t Library::WriteLed(std::span<const std::uint8_t> status, DeviceCallbackFn callback, std::uint32_t tag,
                          std::uint32_t* requestId) {
    std::lock_guard lock(mutex_);
    if (!initialized_ || attached_ == 0) {
        return 0;
    }
    std::ranges::copy(status.first(lastLed_.size()), lastLed_.begin());
    ++ledWrites_;
    trace_.Bytes('L', status);
    if (callback != nullptr && requestId != nullptr) {
        *requestId = dispatcher_.Register(UnitKind::Led, callback, tag);
    }
    return 1;
}

// Returns the number of bytes copied, which is 2, or 0 when out is too small. Before the first LED
// write of a session the bytes are zero.
int32_t Library::ReadLed(std::span<std::uint8_t> out) {
    std::lock_guard lock(mutex_);
    if (!initialized_ || attached_ == 0 || out.size() < lastLed_.size()) {
        return 0;
    }
    std::ranges::copy(lastLed_, out.begin());
    return static_cast<int32_t>(lastLed_.size());
}

int32_t Library::Register(UnitKind unit, DeviceCallbackFn callback, std::uint32_t tag, std::uint32_t* requestId) {
    std::lock_guard lock(mutex_);
    if (!initialized_) {
        return 0;
    }
    const std::uint32_t id = dispatcher_.Register(unit, callback, tag);
    // The dispatcher's id 0 means failure; requestId is then left untouched.
    if (id == 0) {
        return 0;
    }
    if (requestId != nullptr) {
        *requestId = id;
    }
    return 1;
}

int32_t Library::Unregister(std::uint32_t id) {
    // Not under mutex_: this may wait for a callback that itself calls into the library.
    if (!initialized_ || id == 0) {
        return 0;
    }
    return dispatcher_.Unregister(id) ? 1 : 0;
}

int32_t Library::UnregisterCallback(DeviceCallbackFn callback) {
    // Runs without mutex_ for the same reason as Unregister; initialized_ is atomic, so it can be
    // tested here.
    if (!initialized_ || callback == nullptr) {
        return 0;
    }
    return static_cast<int32_t>(dispatcher_.UnregisterCallback(callback));
}

// Returns 1 when the keyboard is held, 2 when it is held and was changed elsewhere, 0 when another
// process kept it past the timeout, and -1 without a session or when locking fails. A repeated
// call while holding returns 1 and reloads nothing.
int32_t Library::LockDevice(std::uint32_t timeoutMs) {
    std::lock_guard serial(lockMutex_);
    if (!initialized_) {
        return -1;
    }
    if (holding_) {
        return 1;
    }
    // Without a lock file the keyboard lives in this process's memory only: nobody else can reach it.
    if (stateLock_.IsOpen()) {
        switch (stateLock_.Acquire(std::chrono::milliseconds(timeoutMs))) {
        case StateLock::Take::Busy:
            return 0;
        case StateLock::Take::Failed:
            return -1;
        case StateLock::Take::Held:
            break;
        }
        std::lock_guard lock(mutex_);
        if (ReloadState()) {
            changedElsewhere_ = true; // another process saved a change since this one last looked
        }
    }
    holding_ = true;
    // Reading the flag also clears it, so each change is reported once: after a WriteArea made
    // outside a hold, the next call returns 2 and the one after that 1, unless something changed
    // again.
    return std::exchange(changedElsewhere_, false) ? 2 : 1;
}

int32_t Library::UnlockDevice() {
    std::lock_guard serial(lockMutex_);
    if (!holding_) {
        return 0;
    }
    holding_ = false;
    // The save comes before the release, so the next holder loads this process's changes.
    if (stateLock_.Held()) {
        {
            std::lock_guard lock(mutex_);
            SaveIfChanged();
        }
        stateLock_.Release();
    }
    return 1;
}

int32_t Library::SetAttached(int32_t count) {
    if (count != 0 && count != 1) {
        return 0;
    }
    std::lock_guard lock(mutex_);
    ChangeAttached(count);
    return 1;
}

// An unchanged count returns early, so no second notice is sent. Plugging in closes the bracket as
// unplugging does. Without a session the count is stored but not announced; the notice is due at
// once, whatever the latency.
void Library::ChangeAttached(int32_t count) {
    if (attached_ == count) {
        return;
    }
    attached_ = count;
    keyboard_.CloseBracket();
    if (initialized_) {
        if (count == 0) {
            dispatcher_.DropDeviceNotices();
        }
        Notice notice;
        notice.kind = Notice::Kind::Count;
        notice.count = static_cast<std::uint32_t>(count);
        dispatcher_.Post(std::move(notice), Clock::now());
    }
}

// The code is sent low byte first, so 0x0123 becomes 0x23, 0x01. It is due at once, as latencyUs_
// applies to command answers.
int32_t Library::RaiseConsumerEvent(std::uint16_t code) {
    std::lock_guard lock(mutex_);
    if (!initialized_ || attached_ == 0) {
        return 0;
    }
    trace_.Event(code);
    Notice notice;
    notice.kind = Notice::Kind::Consumer;
    notice.bytes = {static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code >> 8)};
    dispatcher_.Post(std::move(notice), Clock::now());
    return 1;
}

int32_t Library::SetFaults(const char* faults) {
    if (faults == nullptr) {
        return 0;
    }
    std::lock_guard lock(mutex_);
    return faults_.Parse(faults) ? 1 : 0;
}

int32_t Library::SetLatencyUs(std::uint32_t microseconds) {
    std::lock_guard lock(mutex_);
    latencyUs_ = microseconds;
    return 1;
}

// Counts from the next Post; answers already queued keep the length they were built with.
int32_t Library::SetAnswerLength(std::uint32_t length) {
    if (length == 0 || length > kMaxAnswerLength) {
        return 0;
    }
    std::lock_guard lock(mutex_);
    answerLength_ = length;
    return 1;
}

// Works on the full area, so macro bytes beyond the size set in the information block can be
// reached too. The sum is made in 64 bits, as offset 0xFFFFFFFF plus length 1 would wrap to 0 in
// 32. A null buffer is accepted for length 0.
int32_t Library::ReadArea(int32_t area, std::uint32_t offset, std::uint8_t* out, std::uint32_t length) {
    if (area < SIM_AREA_INFO || area > SIM_AREA_MACROS || (out == nullptr && length > 0)) {
        return 0;
    }
    const AreaSpan span = AreaOf(static_cast<DevBridgeSimArea>(area));
    if (std::uint64_t{offset} + length > span.size) {
        return 0;
    }
    return OnSharedState(false, [&] {
        std::copy_n(keyboard_.Image().begin() + static_cast<std::ptrdiff_t>(span.offset + offset), length, out);
        return 1;
    });
}

// Bypasses the keyboard's command rules: no bracket is needed, and bytes of the information block
// that WriteInfo ignores can be changed.
int32_t Library::WriteArea(int32_t area, std::uint32_t offset, const std::uint8_t* data, std::uint32_t length) {
    if (area < SIM_AREA_INFO || area > SIM_AREA_MACROS || (data == nullptr && length > 0)) {
        return 0;
    }
    const AreaSpan span = AreaOf(static_cast<DevBridgeSimArea>(area));
    if (std::uint64_t{offset} + length > span.size) {
        return 0;
    }
    return OnSharedState(true, [&] {
        std::copy_n(data, length, keyboard_.Image().begin() + static_cast<std::ptrdiff_t>(span.offset + offset));
        return 1;
    });
}

// Takes the macro area size from macroUnits_, not from the stored block. It saves by itself
// because OnSharedState saves nothing when this process already holds the lock or has no lock
// file.
int32_t Library::ResetFactory() {
    return OnSharedState(true, [&] {
        FillFactoryImage(keyboard_.Image(), macroUnits_);
        SaveState();
        return 1;
    });
}

std::uint32_t Library::CommandReportCount() {
    std::lock_guard lock(mutex_);
    return commandReports_;
}

// lastStatus must have room for two bytes; null asks for the count alone. The count starts again
// at Init.
std::uint32_t Library::LedWriteCount(std::uint8_t* lastStatus) {
    std::lock_guard lock(mutex_);
    if (lastStatus != nullptr) {
        std::ranges::copy(lastLed_, lastStatus);
    }
    return ledWrites_;
}

std::uint32_t Library::ReaderCount(std::uint32_t tag) {
    return dispatcher_.CountRegistrations(tag);
}

int32_t Library::WriteBracketOpen() {
    std::lock_guard lock(mutex_);
    return keyboard_.BracketOpen() ? 1 : 0;
}

} // namespace quorvel::sim
