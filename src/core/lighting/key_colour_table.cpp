/*
 * Keeps colours and follow flags in fixed arrays, one row per profile. A colour is split into red,
 * green and blue bytes when set and rebuilt when asked for, so ProfileBytes() can hand out a whole
 * row for sending without converting it.
 */
#include "lighting/key_colour_table.h"

#include "lighting/lighting_block.h"

namespace quorvel {

namespace {

std::size_t Profile(int profile) {
    return static_cast<std::size_t>(profile);
}

// Entry 2 starts at byte 6; the last entry, 125, fills bytes 375 to 377.
std::size_t ByteOf(int ledIndex) {
    return 3 * static_cast<std::size_t>(ledIndex);
}

} // namespace

std::uint32_t KeyColourTable::Colour(int profile, int ledIndex) const {
    if (!Inside(profile, ledIndex)) {
        return 0;
    }
    const auto& bytes = colours[Profile(profile)];
    const std::size_t at = ByteOf(ledIndex);
    return ColourFromRgb(bytes[at], bytes[at + 1], bytes[at + 2]);
}

void KeyColourTable::SetColour(int profile, int ledIndex, std::uint32_t colour) {
    if (!Inside(profile, ledIndex)) {
        return;
    }
    auto& bytes = colours[Profile(profile)];
    const std::size_t at = ByteOf(ledIndex);
    bytes[at] = RedOf(colour);
    bytes[at + 1] = GreenOf(colour);
    bytes[at + 2] = BlueOf(colour);
}

bool KeyColourTable::FollowsBase(int profile, int ledIndex) const {
    // The bounds test must come first: && then skips the array access for an index outside the
    // table.
    return Inside(profile, ledIndex) && follows[Profile(profile)][static_cast<std::size_t>(ledIndex)];
}

void KeyColourTable::SetFollowsBase(int profile, int ledIndex, bool flag) {
    if (Inside(profile, ledIndex)) {
        follows[Profile(profile)][static_cast<std::size_t>(ledIndex)] = flag;
    }
}

// The span views the table's own bytes: a later SetColour() shows through it, and it must not
// outlive the table. A negative profile casts to a huge index, so at() throws for it too.
std::span<const std::uint8_t, KEY_COLOUR_BYTES> KeyColourTable::ProfileBytes(int profile) const {
    return colours.at(Profile(profile)); // a profile outside 0..2 is a caller's fault, never a silent read
}

} // namespace quorvel
