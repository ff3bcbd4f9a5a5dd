#pragma once

// Where each key of the keyboard view sits in the keyboard's LED grid (`ledIndex`): the index of its
// entry in a profile's per-key colours.

#include <array>
#include <cstddef>
#include <span>

namespace quorvel {

/// The LED grid: 6 rows of 21 columns, index = 21 x row + column.
inline constexpr int LED_GRID_ROWS = 6;
inline constexpr int LED_GRID_COLUMNS = 21;
/// Entries per profile in the per-key colours (0..125).
inline constexpr int LED_ENTRY_COUNT = LED_GRID_ROWS * LED_GRID_COLUMNS;

/// The nine G buttons share one entry.
inline constexpr int G_KEY_LED_INDEX = 125;
inline constexpr int FN_LED_INDEX = 110;

/// Control ids of the keyboard view's buttons that have an LED besides the 104 key buttons.
inline constexpr int FN_CONTROL_ID = 1174;
inline constexpr std::array<int, 9> G_KEY_CONTROL_IDS = {1000, 1001, 1002, 1003, 1004, 1140, 1141, 1142, 1143};

/// A button of the keyboard view and its entry in the LED grid.
struct KeyLed {
    int controlId;
    int ledIndex;
};

/// Number of buttons whose colour a user mode keeps under their own entry: the 104 key buttons and Fn.
inline constexpr std::size_t USER_MODE_KEY_COUNT = 105;

/**
 * The 104 key buttons and, last, Fn, in the order of the LED grid. Every entry is different; the G
 * keys' shared entry is not among them.
 */
std::span<const KeyLed, USER_MODE_KEY_COUNT> UserModeKeyLeds();

/**
 * The `ledIndex` of a button: its entry for the 104 key buttons and Fn, G_KEY_LED_INDEX for any of
 * the nine G buttons, -1 for every other control (the D keys and the indicators have no LED).
 */
int LedIndexOfControl(int controlId);

/// Whether a control is one of the nine G buttons.
bool IsGKeyControl(int controlId);

} // namespace quorvel
