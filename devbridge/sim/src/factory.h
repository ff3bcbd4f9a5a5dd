// What a keyboard holds when it leaves the factory.
#pragma once

#include <array>
#include <cstdint>

#include "memory_layout.h"

namespace quorvel::sim {

inline constexpr std::uint8_t kDefaultMacroUnits = 64;

// The factory key matrix: every key of the keyboard and the eighteen G keys (06 A2 n), one
// position each; the four spare positions are 00 00 00.
const std::array<std::uint8_t, kKeyMatrixBytes>& FactoryKeyMatrix();

// The information block: active slot 0, the macro area size in 128-byte units, modes 1..18 and 20.
std::array<std::uint8_t, kInfoBytes> FactoryInfoBlock(std::uint8_t macroUnits);

// The whole memory of a fresh keyboard.
void FillFactoryImage(StateImage& image, std::uint8_t macroUnits);

} // namespace quorvel::sim
