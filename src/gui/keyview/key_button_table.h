// The 104 key buttons of the keyboard view: which control stands for which key.
#pragma once

#include "model/keycodes.h"

#include <array>
#include <optional>

namespace quorvel::keyview {

/// One button of the keyboard view: its control id and key code.
struct KeyButton {
    int id;
    KeyCode code;
};

/// The 104 key buttons by position j; position j is also the record whose `colourMark` is the
/// button's colour mark.
extern const std::array<KeyButton, 104> KeyButtonTable;

/// The position of the key button with control `id`, if it is one.
std::optional<unsigned> KeyButtonPosition(int id);

} // namespace quorvel::keyview
