#pragma once

#include "model/keycodes.h"

#include <cstdint>

namespace quorvel {

/// Keystroke flags as a Windows keystroke message carries them: repeat count in bits 0..15, the
/// set-1 scan code in bits 16..23, the extended-key (E0) flag in bit 24, the previous key state in
/// bit 30 and the transition (release) flag in bit 31. The GUI builds them from its key events so
/// that recording and key capture work on the same numbers everywhere.
inline constexpr std::uint32_t KEYSTROKE_EXTENDED = 1u << 24;
inline constexpr std::uint32_t KEYSTROKE_PREVIOUS_STATE = 1u << 30;
inline constexpr std::uint32_t KEYSTROKE_TRANSITION = 1u << 31;

/// Keystroke flags for a scan code (low 8 bits used), a repeat count of 1 and the given states.
constexpr std::uint32_t KeystrokeFlags(unsigned scanCode, bool extended, bool previouslyDown, bool released) {
    return 1u | ((scanCode & 0xFFu) << 16) | (extended ? KEYSTROKE_EXTENDED : 0u) |
           (previouslyDown ? KEYSTROKE_PREVIOUS_STATE : 0u) | (released ? KEYSTROKE_TRANSITION : 0u);
}

/// The key code of a keystroke, from its virtual key and keystroke flags.
///
/// The scan code (plus 0x100 when extended) is trusted when it agrees with the virtual key: the
/// virtual key is the one its row produces (with or without Num Lock), or the scan code's low byte is
/// the virtual key's row. Otherwise the virtual key decides through VirtualKeyRowTable. Right Shift
/// (scan code 54) is always 54, a virtual key 0xFF always gives the scan code, and flags without a scan
/// code give the virtual key's code.
KeyCode KeyCodeFromKeystroke(std::uint32_t virtualKey, std::uint32_t keystrokeFlags);

} // namespace quorvel
