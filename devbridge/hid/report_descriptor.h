// Reading a HID report descriptor far enough to tell which report ids belong to which top-level
// collection: collections on one interface share one hidraw node, and the first byte of each
// report is all that tells them apart.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quorvel::devbridge {

/// One top-level collection and the report ids its Input, Output and Feature items use.
struct CollectionReports {
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
    std::vector<std::uint8_t> inputIds;
    std::vector<std::uint8_t> outputIds;
    std::vector<std::uint8_t> featureIds;
};

struct ReportLayout {
    /// The descriptor declares report ids, so every report starts with its id.
    bool numbered = false;
    std::vector<CollectionReports> collections;

    /// The first top-level collection with that usage page and usage, or nullptr.
    const CollectionReports* Find(std::uint16_t usagePage, std::uint16_t usage) const;
};

/// Parses short and long items; a truncated item ends the parse and keeps what came before it.
ReportLayout ParseReportDescriptor(std::span<const std::uint8_t> descriptor);

} // namespace quorvel::devbridge
