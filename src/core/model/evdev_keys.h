#pragma once

// Keys as the Linux input layer numbers them (evdev codes), turned into the numbers that recording and
// key capture work with: the key code of the key table and the keystroke a Windows keyboard hook would
// see for it. The code names the key's position, not the character the layout puts there, so a user
// of any layout records the key they pressed.

#include <cstdint>

#include "model/keycodes.h"

namespace quorvel {

/// Native scan codes of key events under X11 and Wayland are the evdev code plus this offset.
inline constexpr std::uint32_t NATIVE_SCAN_CODE_OFFSET = 8;

/// A key as recording and capture see it.
struct EvdevKey {
    /// The key code (set-1 scan code, plus 0x100 for an E0 key); 0 for a key the program does not know.
    KeyCode code = 0;
    /// The Windows virtual key of the key's row; the generic Shift, Ctrl and Alt keys for the modifiers,
    /// as keystroke messages carry them. 0 for an unknown key.
    std::uint8_t virtualKey = 0;
    bool operator==(const EvdevKey&) const = default;
};

/// The key of an evdev code: the keys of the keyboard view, the extra keys of international layouts
/// (102nd key, the Japanese, Korean and Brazilian keys), F13, Break, the system keys (power, sleep,
/// wake) and the 18 multimedia keys, each under the evdev codes keyboards send for it. Unknown codes
/// give {0, 0}.
EvdevKey KeyOfEvdevCode(std::uint32_t evdevCode);

/// KeyOfEvdevCode() of a key event's native scan code (evdev code + 8); {0, 0} below the offset.
EvdevKey KeyOfNativeScanCode(std::uint32_t nativeScanCode);

/// A keystroke as a Windows keyboard hook receives it.
struct Keystroke {
    std::uint32_t virtualKey = 0;
    /// See KeystrokeFlags(): scan code, extended flag, previous state, transition.
    std::uint32_t flags = 0;
    bool operator==(const Keystroke&) const = default;
};

/**
 * The keystroke of a key event, from its native scan code. A release and an auto-repeated press carry
 * the previous-state flag, a release the transition flag, as Windows reports them. An unknown key
 * gives virtual key 0 and no scan code, which KeyCodeFromKeystroke() turns into 0.
 */
Keystroke KeystrokeOfNativeScanCode(std::uint32_t nativeScanCode, bool released, bool autoRepeat);

/// The key code of a key event's native scan code, through KeyCodeFromKeystroke() as the recorder and
/// the key capture use it; 0 for an unknown key.
KeyCode KeyCodeOfNativeScanCode(std::uint32_t nativeScanCode);

} // namespace quorvel
