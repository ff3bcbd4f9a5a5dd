/*
 * Moves ripple fronts over the key grid as bit masks and turns them into fading key colours. A
 * step shifts the four directional masks by a row and merges in the neighbouring column.
 * LightFronts sets the keys under the fronts to full intensity, and PaintFromBuffers fades the
 * buffers and writes the frame, so a key keeps glowing after its front has passed.
 */
#include "lighting/preview_ripples.h"

namespace quorvel {

namespace {

std::uint8_t Down(std::uint8_t fronts) {
    // The cast drops a front shifted past bit 7, so it leaves the grid for good.
    return static_cast<std::uint8_t>(fronts << 1);
}

std::uint8_t Up(std::uint8_t fronts) {
    return static_cast<std::uint8_t>(fronts >> 1);
}

} // namespace

void SeedRipple(RippleSet& ripples, std::size_t column, unsigned bit) {
    const auto cell = static_cast<std::uint8_t>(1u << bit);
    ripples.downLeft[column] |= cell;
    ripples.downRight[column] |= cell;
    ripples.upRight[column] |= cell;
    ripples.upLeft[column] |= cell;
}

// Leftward fronts take their new cells from the column on their right, rightward ones from the column
// on their left; in place, each walks the columns so that it reads its neighbour before changing it.
void PropagateRipples(RippleSet& r) {
    constexpr std::size_t last = PREVIEW_COLUMNS - 1;
    for (std::size_t c = 0; c < last; ++c) {
        // A seed at column 5, bit 2 becomes bit 3 in column 5 and bit 2 in column 4.
        r.downLeft[c] = static_cast<std::uint8_t>(Down(r.downLeft[c]) | r.downLeft[c + 1]);
        r.upLeft[c] = static_cast<std::uint8_t>(Up(r.upLeft[c]) | r.upLeft[c + 1]);
    }
    r.downLeft[last] = Down(r.downLeft[last]);
    r.upLeft[last] = Up(r.upLeft[last]);
    for (std::size_t c = last; c > 0; --c) {
        r.upRight[c] = static_cast<std::uint8_t>(Up(r.upRight[c]) | r.upRight[c - 1]);
        r.downRight[c] = static_cast<std::uint8_t>(Down(r.downRight[c]) | r.downRight[c - 1]);
    }
    r.upRight[0] = Up(r.upRight[0]);
    r.downRight[0] = Down(r.downRight[0]);
}

void FallDrops(RippleSet& r) {
    for (std::size_t c = 0; c < PREVIEW_COLUMNS; ++c) {
        r.upLeft[c] = Up(r.upLeft[c]);
        r.upRight[c] = Up(r.upRight[c]);
        r.downLeft[c] = Down(r.downLeft[c]);
        r.downRight[c] = Down(r.downRight[c]);
    }
}

void LightFronts(const RippleSet& ripples, KeyBuffers& buffers, bool multicolour, PreviewRandom& random) {
    random.Reseed();
    for (std::size_t c = 0; c < PREVIEW_COLUMNS; ++c) {
        const std::uint8_t fronts = ripples.ColumnMask(c);
        for (std::size_t r = 0; r < PREVIEW_ROWS; ++r) {
            const int position = PreviewMatrixPositions[c][r];
            // Skipped cells draw no hue; a wide key under several lit cells draws one for each and
            // keeps the last.
            if ((fronts & (1u << r)) == 0 || position < 0) {
                continue;
            }
            buffers.intensity[static_cast<std::size_t>(position)] = 255;
            if (multicolour) {
                buffers.hue[static_cast<std::size_t>(position)] = random.NextHue();
            }
        }
    }
}

std::uint8_t FadeKey(std::uint8_t intensity, FadeSpeed speed) {
    const bool fast = speed == FadeSpeed::Fast;
    int step = 0;
    // No step exceeds its band's lower bound, so the subtraction cannot wrap: 128 - 30 = 98, 17 -
    // 5 = 12, 1 - 1 = 0, and 0 stays 0.
    if (intensity >= 128) {
        step = fast ? 30 : 20;
    } else if (intensity >= 64) {
        step = fast ? 20 : 16;
    } else if (intensity >= 32) {
        step = 10;
    } else if (intensity >= 17) {
        step = 5;
    } else if (intensity >= 1) {
        step = 1;
    }
    return static_cast<std::uint8_t>(intensity - step);
}

void PaintFromBuffers(KeyBuffers& buffers, FadeSpeed speed, bool multicolour, std::uint32_t effectColour,
                      PreviewFrame& frame) {
    for (std::size_t k = 0; k < PREVIEW_KEY_COUNT; ++k) {
        // Fading comes before painting, so a key just set to 255 shows at 235, or 225 when fast.
        buffers.intensity[k] = FadeKey(buffers.intensity[k], speed);
        const std::uint32_t colour = multicolour ? ColourWheel256[buffers.hue[k]] : effectColour;
        frame[k] = ScaleColour(colour, buffers.intensity[k]);
    }
}

} // namespace quorvel
