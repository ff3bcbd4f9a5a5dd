/*
 * Translates between UnitKind and the DeviceUnit constants, with UnitKindOf testing a caller's
 * unit against what UnitOf returns for each kind.
 */
#include "units.h"

#include <algorithm>

namespace quorvel::devbridge {

const DeviceUnit& UnitOf(UnitKind unit) {
    switch (unit) {
    case UnitKind::Command:
        return UNIT_COMMAND;
    case UnitKind::Consumer:
        return UNIT_CONSUMER;
    case UnitKind::Led:
        break;
    }
    return UNIT_LED;
}

std::optional<UnitKind> UnitKindOf(const DeviceUnit* unit) {
    if (unit == nullptr) {
        return std::nullopt;
    }
    // Both sides are compared as wire bytes, so struct layout plays no part and a difference in
    // one field is enough to reject.
    std::uint8_t given[DEVBRIDGE_UNIT_BYTES];
    DevBridgeUnitBytes(unit, given);
    for (UnitKind kind : ALL_UNIT_KINDS) {
        std::uint8_t known[DEVBRIDGE_UNIT_BYTES];
        DevBridgeUnitBytes(&UnitOf(kind), known);
        if (std::equal(std::begin(given), std::end(given), std::begin(known))) {
            return kind;
        }
    }
    return std::nullopt;
}

} // namespace quorvel::devbridge
