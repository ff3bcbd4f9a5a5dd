// Transport faults injected into requests on the command collection, in turn or at a given request.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvel::sim {

enum class FaultKind {
    Drop,   // the report is lost on its way: not obeyed, no answer
    Echo,   // answered with another command byte, not obeyed
    Status, // refused with the fault's status (0xFF or 0xFE), not obeyed
    Reject, // RequestWriteOne does not take the report (returns 0)
    Unplug, // the keyboard goes away as the report arrives: not taken, and it stays away
    Ignore, // answered as done but not obeyed: a write is lost without a word, a read answers zeros
};

struct Fault {
    FaultKind kind;
    std::uint8_t status = 0; // for FaultKind::Status
};

// "ITEM,ITEM,...". An item `KIND:N` applies to the next N requests after the items before it
// ("drop:2,fe:1" loses two requests and refuses the third); `KIND:N@M` applies to requests M to
// M+N-1, counted from 1 since the list was set, wherever it stands in the list. Kinds: drop, echo,
// ff, fe, reject, ignore. `unplug` (the next request in turn) and `unplug@M` take no count: once gone, the
// keyboard stays away until it is plugged in again. Where items cover the same request, the first
// in the list applies.
class FaultQueue {
public:
    // Replaces the list and starts counting requests afresh. An empty text clears it. On a syntax
    // error the list is left as it was and false is returned.
    bool Parse(std::string_view text);

    // Counts the request being made now and returns its fault, if any.
    std::optional<Fault> Next();

private:
    struct Run {
        Fault fault;
        std::uint64_t first; // the first request it applies to, counted from 1
        std::uint64_t count;
    };
    std::vector<Run> runs_;
    std::uint64_t requests_ = 0;
};

} // namespace quorvel::sim
