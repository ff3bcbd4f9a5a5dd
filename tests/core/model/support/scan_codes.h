#pragma once

// Letters the macro and key-setting tests type, by their scan codes (the key table's numbering).

#include "model/keycodes.h"

namespace quorvel::test {

inline constexpr KeyCode A = 0x01E;
inline constexpr KeyCode B = 0x030;
inline constexpr KeyCode C = 0x02E;

} // namespace quorvel::test
