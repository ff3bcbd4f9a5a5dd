/*
 * Walks a HID report descriptor item by item and records the usage and report ids of each
 * top-level collection. Global items set state that lasts until it is changed or popped; local
 * usages pile up until the next main item, which clears them. An Input, Output or Feature item
 * files the current report id under the open top-level collection.
 */
#include "report_descriptor.h"

#include <algorithm>

namespace quorvel::devbridge {

namespace {

enum ItemType : std::uint8_t { TYPE_MAIN = 0, TYPE_GLOBAL = 1, TYPE_LOCAL = 2 };

enum MainTag : std::uint8_t {
    MAIN_INPUT = 0x8,
    MAIN_OUTPUT = 0x9,
    MAIN_COLLECTION = 0xA,
    MAIN_FEATURE = 0xB,
    MAIN_END_COLLECTION = 0xC,
};

enum GlobalTag : std::uint8_t { GLOBAL_USAGE_PAGE = 0x0, GLOBAL_REPORT_ID = 0x8, GLOBAL_PUSH = 0xA, GLOBAL_POP = 0xB };

constexpr std::uint8_t LOCAL_USAGE = 0x0;
constexpr std::uint8_t LONG_ITEM_PREFIX = 0xFE;
// Deeper nesting or a longer push stack than any real descriptor uses marks a broken one.
constexpr std::size_t MAX_DEPTH = 64;

struct Globals {
    std::uint32_t usagePage = 0;
    std::uint8_t reportId = 0;
};

struct LocalUsage {
    std::uint32_t value = 0;
    bool extended = false; // a 4-byte usage carries its own page in the high half
};

void AddUnique(std::vector<std::uint8_t>& ids, std::uint8_t id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
        ids.push_back(id);
    }
}

} // namespace

const CollectionReports* ReportLayout::Find(std::uint16_t usagePage, std::uint16_t usage) const {
    for (const CollectionReports& collection : collections) {
        if (collection.usagePage == usagePage && collection.usage == usage) {
            return &collection;
        }
    }
    return nullptr;
}

ReportLayout ParseReportDescriptor(std::span<const std::uint8_t> descriptor) {
    ReportLayout layout;
    Globals globals;
    std::vector<Globals> pushed;
    std::vector<LocalUsage> usages;
    std::size_t depth = 0;
    // Points into layout.collections. That vector grows only at depth 0, and top is set again
    // right after, so no reallocation leaves it dangling.
    CollectionReports* top = nullptr;

    std::size_t at = 0;
    while (at < descriptor.size()) {
        const std::uint8_t prefix = descriptor[at];
        if (prefix == LONG_ITEM_PREFIX) {
            if (at + 2 >= descriptor.size()) {
                break;
            }
            // A long item is prefix, data length, tag, then data: a length byte of 5 skips 8
            // bytes.
            at += 3 + std::size_t{descriptor[at + 1]};
            continue;
        }
        std::size_t size = prefix & 0x3u;
        // Size code 3 means four data bytes; codes 0 to 2 are the byte count itself.
        if (size == 3) {
            size = 4;
        }
        if (at + 1 + size > descriptor.size()) {
            break;
        }
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            // Data is little-endian: bytes 1C FF give 0xFF1C.
            value |= std::uint32_t{descriptor[at + 1 + i]} << (8 * i);
        }
        at += 1 + size;

        // Prefix 0x85, for example, splits into one data byte, type 1 (global) and tag 8 (report
        // id).
        const auto type = static_cast<std::uint8_t>((prefix >> 2) & 0x3u);
        const auto tag = static_cast<std::uint8_t>(prefix >> 4);
        if (type == TYPE_MAIN) {
            if (tag == MAIN_COLLECTION) {
                // Leaves the item loop, so the collections found so far are still returned.
                if (depth == MAX_DEPTH) {
                    break;
                }
                if (depth == 0) {
                    CollectionReports collection;
                    std::uint32_t page = globals.usagePage;
                    std::uint32_t usage = 0;
                    if (!usages.empty()) {
                        // The first usage names the collection. A 4-byte usage overrides the
                        // global page: 0xFF1C0092 gives page 0xFF1C and usage 0x0092.
                        usage = usages.front().value;
                        if (usages.front().extended) {
                            page = usage >> 16;
                        }
                    }
                    collection.usagePage = static_cast<std::uint16_t>(page);
                    collection.usage = static_cast<std::uint16_t>(usage);
                    layout.collections.push_back(std::move(collection));
                    top = &layout.collections.back();
                }
                ++depth;
            } else if (tag == MAIN_END_COLLECTION) {
                // An End Collection with nothing open is ignored, which keeps the unsigned depth
                // from wrapping.
                if (depth > 0 && --depth == 0) {
                    top = nullptr;
                }
            } else if (top != nullptr && tag == MAIN_INPUT) {
                // Until a report id is declared, the id filed here is 0.
                AddUnique(top->inputIds, globals.reportId);
            } else if (top != nullptr && tag == MAIN_OUTPUT) {
                AddUnique(top->outputIds, globals.reportId);
            } else if (top != nullptr && tag == MAIN_FEATURE) {
                AddUnique(top->featureIds, globals.reportId);
            }
            // Usages apply to one main item only; left in place, they would name a later
            // collection.
            usages.clear();
        } else if (type == TYPE_GLOBAL) {
            if (tag == GLOBAL_USAGE_PAGE) {
                globals.usagePage = value;
            } else if (tag == GLOBAL_REPORT_ID) {
                globals.reportId = static_cast<std::uint8_t>(value);
                layout.numbered = true;
            } else if (tag == GLOBAL_PUSH) {
                if (pushed.size() == MAX_DEPTH) {
                    break;
                }
                pushed.push_back(globals);
            } else if (tag == GLOBAL_POP && !pushed.empty()) {
                // Restores the page and report id together; layout.numbered stays set.
                globals = pushed.back();
                pushed.pop_back();
            }
        } else if (type == TYPE_LOCAL && tag == LOCAL_USAGE) {
            usages.push_back({value, size == 4});
        }
    }
    return layout;
}

} // namespace quorvel::devbridge
