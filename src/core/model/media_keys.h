#pragma once

// The multimedia keys as the key-setting dialog lists them; a multimedia record stores a position in
// this list.

#include <array>
#include <cstddef>

#include "model/keycodes.h"

namespace quorvel {

inline constexpr std::size_t MEDIA_KEY_COUNT = 18;
/// Keyboard functions 0..10 (the `code` of a kind 8 record), named by "FUNC_KEY_DESC1".."FUNC_KEY_DESC11".
inline constexpr unsigned FUNCTION_KEY_COUNT = 11;

/// The 18 multimedia key codes in list order: media player, play/pause, stop, previous track, next
/// track, volume down, volume up, mute, web home, refresh, web stop, back, forward, favourites, search,
/// my computer, calculator, mail. Position n sends MediaUsageList[n].
inline constexpr std::array<KeyCode, MEDIA_KEY_COUNT> MediaKeyList = {
    0x16D, 0x122, 0x124, 0x110, 0x119, 0x12E, 0x130, 0x120, 0x132,
    0x167, 0x168, 0x16A, 0x169, 0x166, 0x165, 0x16B, 0x121, 0x16C,
};

/// Whether a code is one of the multimedia keys. Recording and key capture let these through to the
/// desktop instead of taking them.
constexpr bool IsMediaKeyCode(KeyCode code) {
    for (KeyCode media : MediaKeyList) {
        if (media == code) {
            return true;
        }
    }
    return false;
}

} // namespace quorvel
