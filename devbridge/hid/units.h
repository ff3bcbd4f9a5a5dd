// The three collections of the keyboard a call can address, and what the library does with each.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "devbridge.h"

namespace quorvel::devbridge {

enum class UnitKind : std::uint8_t { Command = 0, Consumer = 1, Led = 2 };

inline constexpr std::size_t UNIT_KIND_COUNT = 3;
inline constexpr std::array<UnitKind, UNIT_KIND_COUNT> ALL_UNIT_KINDS = {UnitKind::Command, UnitKind::Consumer,
                                                                         UnitKind::Led};

/// Every report written on the command collection starts with this report id.
inline constexpr std::uint8_t COMMAND_REPORT_ID = 4;
/// The one report size the command collection takes.
inline constexpr std::uint32_t COMMAND_REPORT_BYTES = 64;

inline constexpr std::size_t Index(UnitKind unit) {
    return static_cast<std::size_t>(unit);
}

/// The unit whose 16 bytes match `unit` exactly (reserved bytes included); none for anything else.
std::optional<UnitKind> UnitKindOf(const DeviceUnit* unit);

const DeviceUnit& UnitOf(UnitKind unit);

} // namespace quorvel::devbridge
