/*
 * Turns a stream of key events into macro events with pauses and hands them to the editor. Start()
 * clears the held keys and sets the time base; KeyEvent() then filters repeats, measures the pause
 * since the last recorded event and inserts one event, or two when a press has to be supplied.
 */
#include "macros/macro_recorder.h"

#include <algorithm>
#include <chrono>

#include "macros/macro_editor.h"
#include "macros/macro_record.h"
#include "model/media_keys.h"

namespace quorvel {

namespace {

// Keys whose press a Windows keyboard hook never sees: Sys Req, the Korean Hanja and Hangul keys and
// Print Screen.
bool PressMayBeMissing(KeyCode code) {
    return code == 0x054 || code == 0x071 || code == 0x072 || code == 0x137;
}

} // namespace

std::uint64_t SteadyMilliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

MacroRecorder::MacroRecorder(MacroEditor& editor, MillisecondClock clock)
    : editor(editor)
    , clock(std::move(clock)) {}

bool MacroRecorder::Start() {
    if (editor.CurrentMacro() < 0) {
        return false;
    }
    recording = true;
    held.reset();
    lastTick = clock();
    return true;
}

void MacroRecorder::Stop() {
    recording = false;
    held.reset();
}

KeyHandling MacroRecorder::KeyEvent(KeyCode code, bool released, bool autoRepeat) {
    if (!recording || code == 0 || IsMediaKeyCode(code)) {
        return KeyHandling::Pass;
    }
    // The mask keeps the index inside the 512 bits of the held set.
    const std::size_t slot = code & 0x1FF;
    bool pressArrived = true;
    if (!released) {
        if (autoRepeat || held[slot]) {
            return KeyHandling::Swallow;
        }
        held[slot] = true;
    } else {
        // An auto-repeat arrives as release and press pairs on some systems; neither is a key stroke.
        if (autoRepeat) {
            return KeyHandling::Swallow;
        }
        pressArrived = held[slot];
        held[slot] = false;
    }

    const std::uint64_t now = clock();
    // Unsigned subtraction would wrap to a huge pause if the clock ever went backwards, so that
    // case counts as 0.
    const std::uint64_t measured = now >= lastTick ? now - lastTick : 0;
    // Dropped repeats return before this point, so their time stays in the next pause: a press at
    // 1000 and a release at 1600 give 600 ms despite repeats in between.
    lastTick = now;
    const auto pause = recordDelays ? static_cast<std::uint32_t>(std::min<std::uint64_t>(measured, MAX_MACRO_DELAY_MS))
                                    : FIXED_RECORD_PAUSE_MS;
    if (released && !pressArrived && PressMayBeMissing(code)) {
        const std::uint32_t pressPause = recordDelays ? INSERTED_PRESS_PAUSE_MS : FIXED_RECORD_PAUSE_MS;
        // The press must go in first: the insert selects its row, and the release below then lands
        // right after it.
        editor.InsertMacroEvent({pressPause, code, DIRECTION_PRESS}, true);
    }
    editor.InsertMacroEvent({pause, code, released ? DIRECTION_RELEASE : DIRECTION_PRESS}, true);
    return KeyHandling::Swallow;
}

} // namespace quorvel
