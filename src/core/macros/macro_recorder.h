#pragma once

// Recording key events into the current macro of the macro page, with their timing.

#include <bitset>
#include <cstdint>
#include <functional>

#include "model/keycodes.h"

namespace quorvel {

class MacroEditor;

/// A source of milliseconds that never runs backwards; tests pass their own.
using MillisecondClock = std::function<std::uint64_t()>;

/// Milliseconds of the system's steady clock.
std::uint64_t SteadyMilliseconds();

/// Whether a key event goes on to the rest of the program and the desktop or is taken.
enum class KeyHandling { Pass, Swallow };

/// Pause stored for every recorded event when the real pauses are not recorded.
inline constexpr std::uint32_t FIXED_RECORD_PAUSE_MS = 50;
/// Pause of the press put in front of a key whose press was never delivered.
inline constexpr std::uint32_t INSERTED_PRESS_PAUSE_MS = 2;

/**
 * The macro recorder. While it records, every key event is handed to KeyEvent(): unknown keys and the
 * multimedia keys pass on, every other event is taken, auto-repeat is dropped (a held key records one
 * press and one release), and the event goes into the editor's current macro after its selected row
 * with the pause since the previous event (at most 40000 ms), or 50 ms each when the real pauses are
 * not recorded.
 *
 * Sys Req, the two Korean keys and Print Screen are keys whose press some systems never deliver: when
 * one is released without its press having arrived, a press is recorded in front of it, 2 ms before.
 * A press that did arrive is never recorded twice.
 */
class MacroRecorder {
public:
    /// `editor` must outlive the recorder.
    explicit MacroRecorder(MacroEditor& editor, MillisecondClock clock = SteadyMilliseconds);

    /// Starts recording into the current macro; false (and nothing started) without one.
    bool Start();
    void Stop();
    bool Recording() const { return recording; }

    /// The record-delay choice: true stores the measured pauses, false 50 ms each.
    void SetRecordDelays(bool on) { recordDelays = on; }
    bool RecordDelays() const { return recordDelays; }

    /**
     * One key event while the recorder may be running.
     * @param code       the key's code (KeyCodeOfNativeScanCode()); 0 for an unknown key
     * @param released   a release rather than a press
     * @param autoRepeat the event was made by the keyboard's auto-repeat
     * @return Pass when not recording, for code 0 and for multimedia keys; else Swallow
     */
    KeyHandling KeyEvent(KeyCode code, bool released, bool autoRepeat);

private:
    MacroEditor& editor;
    MillisecondClock clock;
    bool recording = false;
    bool recordDelays = false;
    std::uint64_t lastTick = 0;
    /// Keys whose press was recorded and whose release has not come yet, by code.
    std::bitset<0x200> held;
};

} // namespace quorvel
