// The simulated keyboard's memory, kept as one image in the byte layout of its state file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "devbridge_sim.h"

namespace quorvel::sim {

inline constexpr std::size_t kStateBytes = 36736;
inline constexpr std::size_t kReportBytes = 64;
inline constexpr std::size_t kPieceBytes = 56; // largest payload of one report

inline constexpr std::size_t kInfoBytes = 44;
inline constexpr std::size_t kLightingRecordBytes = 42;
inline constexpr std::size_t kKeyMatrixBytes = 378;
inline constexpr std::size_t kKeyColourStride = 512;
inline constexpr std::size_t kMacroUnitBytes = 128;
inline constexpr std::size_t kProfiles = 3;

inline constexpr std::size_t kInfoActiveSlot = 10;
inline constexpr std::size_t kInfoMacroUnits = 11;
inline constexpr std::size_t kInfoModes = 12;

struct AreaSpan {
    std::size_t offset; // in the image
    std::size_t size;
};

// Indexed by DevBridgeSimArea.
inline constexpr std::array<AreaSpan, 6> kAreas = {{
    {0x0000, kInfoBytes},
    {0x0040, kProfiles* kLightingRecordBytes},
    {0x0100, kProfiles* kKeyMatrixBytes},
    {0x0600, kKeyMatrixBytes},
    {0x0800, kProfiles* kKeyColourStride},
    {0x1000, 255 * kMacroUnitBytes},
}};

inline constexpr AreaSpan AreaOf(DevBridgeSimArea area) {
    return kAreas[static_cast<std::size_t>(area)];
}

static_assert(kAreas[5].offset + kAreas[5].size == kStateBytes);

using StateImage = std::array<std::uint8_t, kStateBytes>;

} // namespace quorvel::sim
