/*
 * Candidate paths come from the hidapi enumeration, the caller's predicate thins them out, and the
 * first one left for a unit becomes the node used for it. Each distinct node in use gets one
 * route, built from its report descriptor, and units that chose the same node share it. The route
 * then tells from a report's first byte which unit it belongs to, or whether a unit takes it. An
 * empty descriptor, or one lacking an expected collection, leaves only the enumeration's word to
 * go by.
 */
#include "keyboard_scan.h"

#include <hidapi.h>

#include <algorithm>
#include <map>
#include <memory>

#include "host_system.h"
#include "report_descriptor.h"

namespace quorvel::devbridge {

namespace {

bool Contains(const std::vector<std::uint8_t>& ids, std::uint8_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Frees the whole linked list from its head, entries and strings included, so paths must be copied
// out before then.
struct EnumerationDeleter {
    void operator()(hid_device_info* list) const { hid_free_enumeration(list); }
};

} // namespace

std::optional<UnitKind> NodeRoute::UnitOfInput(std::uint8_t firstByte) const {
    if (!descriptorKnown) {
        int hosted = 0;
        std::optional<UnitKind> only;
        for (UnitKind unit : ALL_UNIT_KINDS) {
            if (hosts[Index(unit)]) {
                ++hosted;
                only = unit;
            }
        }
        // A sole hosted unit gets the report whatever its first byte is.
        if (hosted == 1) {
            return only;
        }
        if (hosts[Index(UnitKind::Command)] && firstByte == COMMAND_REPORT_ID) {
            return UnitKind::Command;
        }
        // With Command and Consumer on one node, COMMAND_REPORT_ID selects Command and any other
        // byte ends up here.
        if (hosts[Index(UnitKind::Consumer)]) {
            return UnitKind::Consumer;
        }
        return std::nullopt;
    }
    for (UnitKind unit : ALL_UNIT_KINDS) {
        const auto& ids = inputIds[Index(unit)];
        // Skipping empty lists matters on unnumbered nodes, where a unit without input reports
        // would otherwise claim every report.
        if (!hosts[Index(unit)] || ids.empty()) {
            continue;
        }
        // Without report ids the node carries one input report, whatever its first byte.
        if (!numbered || Contains(ids, firstByte)) {
            return unit;
        }
    }
    return std::nullopt;
}

bool NodeRoute::AcceptsOutput(UnitKind unit, std::uint8_t firstByte, bool feature) const {
    if (!hosts[Index(unit)]) {
        return false;
    }
    if (!descriptorKnown) {
        return true;
    }
    if (!numbered) {
        // hidapi's form for a device without report ids: a 0 byte in place of the id.
        return firstByte == 0;
    }
    // The lists are separate: an id declared only for feature reports is refused as an output
    // report.
    return Contains(feature ? featureIds[Index(unit)] : outputIds[Index(unit)], firstByte);
}

NodeRoute BuildRoute(std::string path, const std::array<bool, UNIT_KIND_COUNT>& hosts,
                     std::span<const std::uint8_t> descriptor) {
    NodeRoute route;
    route.path = std::move(path);
    route.hosts = hosts;
    if (descriptor.empty()) {
        return route;
    }
    const ReportLayout layout = ParseReportDescriptor(descriptor);
    for (UnitKind unit : ALL_UNIT_KINDS) {
        if (!hosts[Index(unit)]) {
            continue;
        }
        const DeviceUnit& known = UnitOf(unit);
        const CollectionReports* collection = layout.Find(known.usagePage, known.usage);
        if (collection == nullptr) {
            // The descriptor disagrees with the enumeration: trust none of its id lists.
            NodeRoute unknown;
            // Starts afresh because earlier turns of the loop may already have filled id lists in
            // `route`.
            unknown.path = route.path;
            unknown.hosts = hosts;
            return unknown;
        }
        route.inputIds[Index(unit)] = collection->inputIds;
        route.outputIds[Index(unit)] = collection->outputIds;
        route.featureIds[Index(unit)] = collection->featureIds;
    }
    // Reached only when every hosted unit's collection was found.
    route.descriptorKnown = true;
    route.numbered = layout.numbered;
    return route;
}

// The pointer goes into `routes`, so it dangles once that vector reallocates.
const NodeRoute* KeyboardScan::RouteOf(const std::string& path) const {
    for (const NodeRoute& route : routes) {
        if (route.path == path) {
            return &route;
        }
    }
    return nullptr;
}

NodeCandidates EnumerateKeyboard() {
    NodeCandidates nodes;
    std::unique_ptr<hid_device_info, EnumerationDeleter> list{hid_enumerate(DEVBRIDGE_VENDOR_ID, DEVBRIDGE_PRODUCT_ID)};
    for (const hid_device_info* info = list.get(); info != nullptr; info = info->next) {
        if (info->path == nullptr || info->vendor_id != DEVBRIDGE_VENDOR_ID ||
            info->product_id != DEVBRIDGE_PRODUCT_ID) {
            continue;
        }
        for (UnitKind unit : ALL_UNIT_KINDS) {
            const DeviceUnit& known = UnitOf(unit);
            auto& found = nodes[Index(unit)];
            // Enumeration may list a node once per collection; the path check keeps a repeated
            // entry from raising the unit's count.
            if (info->usage_page == known.usagePage && info->usage == known.usage &&
                std::find(found.begin(), found.end(), info->path) == found.end()) {
                found.emplace_back(info->path);
            }
        }
    }
    return nodes;
}

KeyboardScan ChooseNodes(const NodeCandidates& candidates, const std::function<bool(const std::string&)>& usable) {
    KeyboardScan scan;
    // A node carrying two units is a candidate twice; the remembered answer keeps both units in
    // agreement about it.
    std::map<std::string, bool> verdicts;
    for (UnitKind unit : ALL_UNIT_KINDS) {
        for (const std::string& path : candidates[Index(unit)]) {
            auto verdict = verdicts.find(path);
            if (verdict == verdicts.end()) {
                verdict = verdicts.emplace(path, usable(path)).first;
            }
            if (!verdict->second) {
                continue;
            }
            // With usable nodes A and B for one unit, the count ends at 2 and the path stays A.
            if (scan.counts[Index(unit)]++ == 0) {
                scan.paths[Index(unit)] = path;
            }
        }
    }
    for (UnitKind unit : ALL_UNIT_KINDS) {
        const std::string& path = scan.paths[Index(unit)];
        if (path.empty() || scan.RouteOf(path) != nullptr) {
            continue;
        }
        std::array<bool, UNIT_KIND_COUNT> hosts{};
        for (UnitKind other : ALL_UNIT_KINDS) {
            // Compares chosen paths, not candidates: if Consumer uses node A, node B is not marked
            // as hosting it even when B carries that collection too.
            hosts[Index(other)] = scan.paths[Index(other)] == path;
        }
        scan.routes.push_back(BuildRoute(path, hosts, ReadReportDescriptor(path)));
    }
    return scan;
}

} // namespace quorvel::devbridge
