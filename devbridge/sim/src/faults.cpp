/*
 * Turns a text list of transport faults into runs of request numbers and tells, request by
 * request, which fault applies. Parse splits the text at commas, has ParseItem read each piece and
 * replaces the stored runs only when the whole text is valid. Next then counts one request per
 * call, so it must be called exactly once for each request that the list is meant to number. The
 * class does no locking of its own.
 */
#include "faults.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace quorvel::sim {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<Fault> KindOf(std::string_view name) {
    if (name == "drop") {
        return Fault{FaultKind::Drop};
    }
    if (name == "echo") {
        return Fault{FaultKind::Echo};
    }
    if (name == "ff") {
        return Fault{FaultKind::Status, 0xFF};
    }
    if (name == "fe") {
        return Fault{FaultKind::Status, 0xFE};
    }
    if (name == "reject") {
        return Fault{FaultKind::Reject};
    }
    if (name == "ignore") {
        return Fault{FaultKind::Ignore};
    }
    if (name == "unplug") {
        return Fault{FaultKind::Unplug};
    }
    return std::nullopt;
}

// A whole decimal number of 32 bits; nothing for an empty, signed or partial text.
std::optional<std::uint32_t> Number(std::string_view text) {
    text = Trim(text);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // For "3x" the conversion stops at the x, short of the end; 4294967296 does not fit in 32 bits
    // and sets the error. Both give no value.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

struct Item {
    Fault fault;
    std::uint32_t count = 1;
    std::optional<std::uint32_t> at;
};

// "KIND:N", "KIND:N@M", "unplug" or "unplug@M".
std::optional<Item> ParseItem(std::string_view text) {
    Item item;
    // The "@M" part is cut off first, so "drop:2@5" leaves "drop:2" for the colon search. Requests
    // count from 1, so "@0" is refused.
    const std::size_t atSign = text.find('@');
    if (atSign != std::string_view::npos) {
        item.at = Number(text.substr(atSign + 1));
        if (!item.at || *item.at == 0) {
            return std::nullopt;
        }
        text = text.substr(0, atSign);
    }
    const std::size_t colon = text.find(':');
    // Without a colon, substr takes the whole text, which is how a bare "unplug" is found.
    const auto fault = KindOf(Trim(text.substr(0, colon)));
    if (!fault) {
        return std::nullopt;
    }
    item.fault = *fault;
    if (fault->kind == FaultKind::Unplug) {
        // A count after unplug is an error; the item keeps its default count of 1.
        return colon == std::string_view::npos ? std::optional(item) : std::nullopt;
    }
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const auto count = Number(text.substr(colon + 1));
    if (!count) {
        return std::nullopt;
    }
    item.count = *count;
    return item;
}

} // namespace

bool FaultQueue::Parse(std::string_view text) {
    std::vector<Run> parsed;
    std::uint64_t nextInTurn = 1;
    text = Trim(text);
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const auto item = ParseItem(Trim(text.substr(0, comma)));
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (!item) {
            return false;
        }
        const std::uint64_t first = item->at ? *item->at : nextInTurn;
        // Only items without "@M" move the turn on: in "drop:2,fe:1@7,ff:1" drop covers requests 1
        // and 2, fe covers 7 and ff covers 3.
        if (!item->at) {
            nextInTurn += item->count;
        }
        // A count of 0 is valid syntax but covers no request, so no run is stored.
        if (item->count > 0) {
            parsed.push_back({item->fault, first, item->count});
        }
        if (comma != std::string_view::npos && Trim(text).empty()) {
            return false; // a trailing comma
        }
    }
    runs_ = std::move(parsed);
    requests_ = 0;
    return true;
}

std::optional<Fault> FaultQueue::Next() {
    // With no runs left requests are no longer counted, which does no harm because Parse restarts
    // the count.
    if (runs_.empty()) {
        return std::nullopt;
    }
    const std::uint64_t request = ++requests_;
    std::optional<Fault> fault;
    for (const Run& run : runs_) {
        // The first comparison keeps the unsigned subtraction from wrapping. A run with first 3
        // and count 2 covers request 4 (1 < 2) but not 5 (2 < 2 fails).
        if (request >= run.first && request - run.first < run.count) {
            fault = run.fault;
            break;
        }
    }
    // Runs that lie wholly behind are spent.
    std::erase_if(runs_, [&](const Run& run) { return run.first + run.count <= request + 1; });
    return fault;
}

} // namespace quorvel::sim
