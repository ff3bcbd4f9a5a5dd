/*
 * Steps a 32-bit linear congruential state, whose unsigned arithmetic wraps modulo 2^32, and
 * returns bits 16 to 30, leaving out the less random low bits.
 */
#include "lighting/preview_random.h"

#include <ctime>
#include <utility>

namespace quorvel {

PreviewRandom::PreviewRandom(SecondsClock clock_)
    : clock(std::move(clock_)) {}

void PreviewRandom::Reseed() {
    state = clock();
}

std::uint16_t PreviewRandom::Next() {
    state = state * 1103515245u + 12345u;
    return static_cast<std::uint16_t>((state / 65536u) % 32768u);
}

std::uint32_t WallClockSeconds() {
    return static_cast<std::uint32_t>(std::time(nullptr));
}

} // namespace quorvel
