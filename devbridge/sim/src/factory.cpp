#include "factory.h"

#include <algorithm>
#include <span>

namespace quorvel::sim {
namespace {

struct Slot {
    std::uint8_t type;
    std::uint8_t sub;
    std::uint8_t value;
};

constexpr Slot Key(std::uint8_t usage) {
    return {2, 2, usage};
}
constexpr Slot Mod(std::uint8_t mask) {
    return {2, 1, mask};
}
constexpr Slot G(std::uint8_t n) {
    return {6, 0xA2, n};
}
constexpr Slot None() {
    return {0, 0, 0};
}

// Eight positions per matrix column, the columns running from the left of the keyboard to the
// right. The keys at positions 8..62 sit where the program's built-in default matrix expects them;
// G1..G18 take the positions that matrix leaves to macro defaults and the gaps of its columns.
// clang-format off
constexpr std::array<Slot, 126> kFactoryMatrix = {{
    // 0: G keys of bank A
    G(1), G(2), G(3), G(4), G(5), G(6), G(7), G(8),
    // 8: Esc, `, Tab, Caps Lock, left Shift, left Ctrl
    Key(0x29), Key(0x35), Key(0x2B), Key(0x39), Mod(0x02), Mod(0x01), G(9), G(10),
    // 16: F1, 1, Q, A, Z, left Windows
    Key(0x3A), Key(0x1E), Key(0x14), Key(0x04), Key(0x1D), Mod(0x08), G(11), G(12),
    // 24: F2, 2, W, S, X, left Alt
    Key(0x3B), Key(0x1F), Key(0x1A), Key(0x16), Key(0x1B), Mod(0x04), G(13), G(14),
    // 32: F3, 3, E, D, C, Space, Print Screen
    Key(0x3C), Key(0x20), Key(0x08), Key(0x07), Key(0x06), Key(0x2C), Key(0x46), G(15),
    // 40: F4, 4, R, F, V, right Alt, Scroll Lock
    Key(0x3D), Key(0x21), Key(0x15), Key(0x09), Key(0x19), Mod(0x40), Key(0x47), G(16),
    // 48: F5, 5, T, G, B, =
    Key(0x3E), Key(0x22), Key(0x17), Key(0x0A), Key(0x05), G(17), Key(0x2E), G(18),
    // 56: F6, 6, Y, H, N, App, Pause
    Key(0x3F), Key(0x23), Key(0x1C), Key(0x0B), Key(0x11), Key(0x65), Key(0x48), None(),
    // 64: F7, 7, U, J, M, right Ctrl, Insert, Delete
    Key(0x40), Key(0x24), Key(0x18), Key(0x0D), Key(0x10), Mod(0x10), Key(0x49), Key(0x4C),
    // 72: F8, 8, I, K, comma, right Windows, Home, End
    Key(0x41), Key(0x25), Key(0x0C), Key(0x0E), Key(0x36), Mod(0x80), Key(0x4A), Key(0x4D),
    // 80: F9, 9, O, L, period, left arrow, Page Up, Page Down
    Key(0x42), Key(0x26), Key(0x12), Key(0x0F), Key(0x37), Key(0x50), Key(0x4B), Key(0x4E),
    // 88: F10, 0, P, semicolon, slash, down arrow, up arrow, right arrow
    Key(0x43), Key(0x27), Key(0x13), Key(0x33), Key(0x38), Key(0x51), Key(0x52), Key(0x4F),
    // 96: F11, minus, [, quote, right Shift, backslash, Backspace, Enter
    Key(0x44), Key(0x2D), Key(0x2F), Key(0x34), Mod(0x20), Key(0x31), Key(0x2A), Key(0x28),
    // 104: F12, ], Num Lock, Num /, Num *, Num -, Num 7, Num 8
    Key(0x45), Key(0x30), Key(0x53), Key(0x54), Key(0x55), Key(0x56), Key(0x5F), Key(0x60),
    // 112: Num 9, Num +, Num 4, Num 5, Num 6, Num 1, Num 2, Num 3
    Key(0x61), Key(0x57), Key(0x5C), Key(0x5D), Key(0x5E), Key(0x59), Key(0x5A), Key(0x5B),
    // 120: Num Enter, Num 0, Num .
    Key(0x58), Key(0x62), Key(0x63), None(), None(), None(),
}};
// clang-format on

constexpr std::array<std::uint8_t, kKeyMatrixBytes> Flatten(const std::array<Slot, 126>& slots) {
    std::array<std::uint8_t, kKeyMatrixBytes> bytes{};
    for (std::size_t i = 0; i < slots.size(); ++i) {
        bytes[3 * i] = slots[i].type;
        bytes[3 * i + 1] = slots[i].sub;
        bytes[3 * i + 2] = slots[i].value;
    }
    return bytes;
}

constexpr std::array<std::uint8_t, kKeyMatrixBytes> kFactoryMatrixBytes = Flatten(kFactoryMatrix);

// mode 1, brightness 4, speed 2, direction 0, multicolour, white, report rate 0.
constexpr std::array<std::uint8_t, 8> kLightingDefaults = {1, 4, 2, 0, 255, 255, 255, 255};

std::span<std::uint8_t> Area(StateImage& image, DevBridgeSimArea area) {
    const AreaSpan span = AreaOf(area);
    return std::span<std::uint8_t>(image).subspan(span.offset, span.size);
}

} // namespace

const std::array<std::uint8_t, kKeyMatrixBytes>& FactoryKeyMatrix() {
    return kFactoryMatrixBytes;
}

std::array<std::uint8_t, kInfoBytes> FactoryInfoBlock(std::uint8_t macroUnits) {
    std::array<std::uint8_t, kInfoBytes> info{};
    info[kInfoActiveSlot] = 0;
    info[kInfoMacroUnits] = macroUnits;
    std::size_t at = kInfoModes;
    for (std::uint8_t mode = 1; mode <= 18; ++mode) {
        info[at++] = mode;
    }
    info[at] = 20;
    return info;
}

void FillFactoryImage(StateImage& image, std::uint8_t macroUnits) {
    image.fill(0);

    const auto info = FactoryInfoBlock(macroUnits);
    std::ranges::copy(info, Area(image, SIM_AREA_INFO).begin());

    auto lighting = Area(image, SIM_AREA_LIGHTING);
    for (std::size_t p = 0; p < kProfiles; ++p) {
        std::ranges::copy(kLightingDefaults, lighting.begin() + p * kLightingRecordBytes);
    }

    auto keymaps = Area(image, SIM_AREA_KEYMAPS);
    for (std::size_t p = 0; p < kProfiles; ++p) {
        std::ranges::copy(kFactoryMatrixBytes, keymaps.begin() + p * kKeyMatrixBytes);
    }
    std::ranges::copy(kFactoryMatrixBytes, Area(image, SIM_AREA_FACTORY_KEYMAP).begin());

    // Every key lit white; the unused tail of each profile's stride stays 0.
    auto colours = Area(image, SIM_AREA_KEY_COLOURS);
    for (std::size_t p = 0; p < kProfiles; ++p) {
        std::fill_n(colours.begin() + p * kKeyColourStride, 126 * 3, std::uint8_t{0xFF});
    }

    // Erased flash: no macro block (a block starts with 0x55AA).
    std::ranges::fill(Area(image, SIM_AREA_MACROS), std::uint8_t{0xFF});
}

} // namespace quorvel::sim
