#pragma once

// What the effect preview shows on its 104 keys after a tick.

#include <array>
#include <cstdint>

#include "lighting/preview_tables.h"

namespace quorvel {

/// What one key shows: a colour as 0x00BBGGRR, or NORMAL_LOOK.
using PreviewLook = std::uint32_t;
/// The key button's own look, without a preview colour.
inline constexpr PreviewLook NORMAL_LOOK = 0xFFFFFFFFu;

/// The look of every preview key, by preview position (`SpiralOrder`).
using PreviewFrame = std::array<PreviewLook, PREVIEW_KEY_COUNT>;

/// A colour with each channel scaled by intensity / 255, truncated.
constexpr std::uint32_t ScaleColour(std::uint32_t colour, std::uint8_t intensity) {
    const auto scale = [intensity](std::uint8_t channel) {
        return static_cast<std::uint8_t>(unsigned{channel} * intensity / 255u);
    };
    return ColourFromRgb(scale(RedOf(colour)), scale(GreenOf(colour)), scale(BlueOf(colour)));
}

} // namespace quorvel
