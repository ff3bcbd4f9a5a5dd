// Finding the keyboard: its collections by usage page and usage among the hidraw nodes of vendor
// 0x0C45, product 0x7672, and how the reports of each node are told apart.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "units.h"

namespace quorvel::devbridge {

/// One hidraw node of the keyboard and the units it carries.
struct NodeRoute {
    std::string path;
    std::array<bool, UNIT_KIND_COUNT> hosts{};
    /// The report descriptor was read; without it reports are told apart by the command id alone.
    bool descriptorKnown = false;
    bool numbered = false;
    std::array<std::vector<std::uint8_t>, UNIT_KIND_COUNT> inputIds;
    std::array<std::vector<std::uint8_t>, UNIT_KIND_COUNT> outputIds;
    std::array<std::vector<std::uint8_t>, UNIT_KIND_COUNT> featureIds;

    /// The unit an input report belongs to, from its first byte; none for the node's other
    /// collections (the keyboard's own key reports, for one).
    std::optional<UnitKind> UnitOfInput(std::uint8_t firstByte) const;

    /// Whether a report starting with `firstByte` addresses the unit's collection on this node.
    bool AcceptsOutput(UnitKind unit, std::uint8_t firstByte, bool feature) const;

    /// Where the report's data starts after the report id.
    std::size_t DataOffset() const { return numbered ? 1 : 0; }
};

NodeRoute BuildRoute(std::string path, const std::array<bool, UNIT_KIND_COUNT>& hosts,
                     std::span<const std::uint8_t> descriptor);

struct KeyboardScan {
    /// Keyboards offering each unit (usable nodes carrying its collection).
    std::array<int, UNIT_KIND_COUNT> counts{};
    /// The node used for each unit: the first usable one found, empty when none.
    std::array<std::string, UNIT_KIND_COUNT> paths;
    /// One route per node in `paths`.
    std::vector<NodeRoute> routes;

    const NodeRoute* RouteOf(const std::string& path) const;
};

/// The keyboard's hidraw nodes carrying each unit, in the order enumeration lists them.
using NodeCandidates = std::array<std::vector<std::string>, UNIT_KIND_COUNT>;

/// Enumerates through hidapi.
NodeCandidates EnumerateKeyboard();

/**
 * Keeps the candidates `usable` accepts (asked once per node): counts them per unit, uses the
 * first of each unit and reads the report descriptor of each node in use.
 */
KeyboardScan ChooseNodes(const NodeCandidates& candidates, const std::function<bool(const std::string&)>& usable);

} // namespace quorvel::devbridge
