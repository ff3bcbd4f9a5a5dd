#pragma once

// The pseudo-random numbers of the effect preview.

#include <cstdint>
#include <functional>

namespace quorvel {

/**
 * The C library's portable generator, reseeded from a clock of whole seconds at the start of every
 * preview step or pass that draws numbers, so passes within one second draw the same numbers. The
 * window gives it the wall clock (WallClockSeconds); tests and quorvelctl a clock of their own, so
 * their runs repeat.
 */
class PreviewRandom {
public:
    using SecondsClock = std::function<std::uint32_t()>;

    explicit PreviewRandom(SecondsClock clock);

    /// Starts the sequence again from the clock's current second.
    void Reseed();
    /// The next number, 0..32767.
    std::uint16_t Next();
    /// A random hue, 0..254.
    std::uint8_t NextHue() { return static_cast<std::uint8_t>(Next() % 255); }

private:
    SecondsClock clock;
    std::uint32_t state = 1;
};

/// The current time in whole seconds.
std::uint32_t WallClockSeconds();

} // namespace quorvel
