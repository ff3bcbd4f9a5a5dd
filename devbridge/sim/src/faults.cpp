#include "faults.h"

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
    return std::nullopt;
}

} // namespace

bool FaultQueue::Parse(std::string_view text) {
    std::deque<Run> parsed;
    text = Trim(text);
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = Trim(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);

        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos) {
            return false;
        }
        const auto fault = KindOf(Trim(item.substr(0, colon)));
        const std::string_view countText = Trim(item.substr(colon + 1));
        std::uint32_t count = 0;
        const auto [end, error] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
        if (!fault || countText.empty() || error != std::errc{} || end != countText.data() + countText.size()) {
            return false;
        }
        if (count > 0) {
            parsed.push_back({*fault, count});
        }
        if (comma != std::string_view::npos && Trim(text).empty()) {
            return false; // a trailing comma
        }
    }
    runs_ = std::move(parsed);
    return true;
}

std::optional<Fault> FaultQueue::Next() {
    if (runs_.empty()) {
        return std::nullopt;
    }
    const Fault fault = runs_.front().fault;
    if (--runs_.front().remaining == 0) {
        runs_.pop_front();
    }
    return fault;
}

} // namespace quorvel::sim
