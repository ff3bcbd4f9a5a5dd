// Transport faults injected into the next requests on the command collection.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

namespace quorvel::sim {

enum class FaultKind {
    Drop,   // the report is lost on its way: not obeyed, no answer
    Echo,   // answered with another command byte, not obeyed
    Status, // refused with the fault's status (0xFF or 0xFE), not obeyed
    Reject, // RequestWriteOne does not take the report (returns 0)
};

struct Fault {
    FaultKind kind;
    std::uint8_t status = 0; // for FaultKind::Status
};

// "KIND:N,KIND:N,...": the faults apply in the order given, each to the next N requests
// ("drop:2,fe:1" loses two requests and refuses the third). Kinds: drop, echo, ff, fe, reject.
class FaultQueue {
public:
    // Replaces the queue. An empty text clears it. On a syntax error the queue is left as it was
    // and false is returned.
    bool Parse(std::string_view text);
    void Clear() { runs_.clear(); }
    bool Empty() const { return runs_.empty(); }

    // The fault for the request being made now, if any; consumes one request of the first run.
    std::optional<Fault> Next();

private:
    struct Run {
        Fault fault;
        std::uint32_t remaining;
    };
    std::deque<Run> runs_;
};

} // namespace quorvel::sim
