#pragma once

// The expanding ripples of the reactive preview effects, and the per-key buffers they light.
// Ripple fronts are bit masks, one byte per column of PreviewMatrix and direction: bit r is row r
// (0 = top), bits 6 and 7 two rows below the keyboard. Moving every front costs a few byte
// operations per column.

#include <array>
#include <cstddef>
#include <cstdint>

#include "lighting/preview_frame.h"
#include "lighting/preview_random.h"

namespace quorvel {

using RippleColumns = std::array<std::uint8_t, PREVIEW_COLUMNS>;

/// The ripple fronts of one effect, by the direction they travel.
struct RippleSet {
    RippleColumns downLeft{};
    RippleColumns downRight{};
    RippleColumns upRight{};
    RippleColumns upLeft{};

    /// The fronts of all four directions in one column.
    std::uint8_t ColumnMask(std::size_t column) const {
        return static_cast<std::uint8_t>(downLeft[column] | downRight[column] | upRight[column] | upLeft[column]);
    }
    bool operator==(const RippleSet&) const = default;
};

/// A ripple growing from a cell in all four directions; bit is 0..7.
void SeedRipple(RippleSet& ripples, std::size_t column, unsigned bit);

/// Every front moves one cell on: a ripple seeded at time 0 is, at time t, the cells at distance t
/// (columns plus rows) from its seed, as far as they lie inside the grid.
void PropagateRipples(RippleSet& ripples);

/// Fronts travelling down move one row down, those travelling up one row up; nothing moves sideways.
void FallDrops(RippleSet& ripples);

/// A hue (an index into ColourWheel256) and an intensity per key, by preview position.
struct KeyBuffers {
    std::array<std::uint8_t, PREVIEW_KEY_COUNT> hue{};
    std::array<std::uint8_t, PREVIEW_KEY_COUNT> intensity{};
};

/// Lights every key under a front at full intensity, with a random hue when `multicolour` is on.
/// The generator is reseeded first.
void LightFronts(const RippleSet& ripples, KeyBuffers& buffers, bool multicolour, PreviewRandom& random);

/// How fast a key fades: the scripted demo fades its two brightest bands faster.
enum class FadeSpeed { Normal, Fast };

/// One fading step of an intensity.
std::uint8_t FadeKey(std::uint8_t intensity, FadeSpeed speed);

/// Fades every key once, then shows it in its hue (multicolour) or `effectColour`, at its intensity.
void PaintFromBuffers(KeyBuffers& buffers, FadeSpeed speed, bool multicolour, std::uint32_t effectColour,
                      PreviewFrame& frame);

} // namespace quorvel
