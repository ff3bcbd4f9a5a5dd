// The simulated keyboard's command handling as the answerer behind a fake node: each command
// report the library writes is obeyed by a SimKeyboard and answered after a set latency.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "fake_node.h"

namespace quorvel::sim {
class SimKeyboard;
}

namespace quorvel::devbridge::test {

class SimAnswerer {
public:
    explicit SimAnswerer(std::chrono::microseconds latency);
    ~SimAnswerer();

    SimAnswerer(const SimAnswerer&) = delete;
    SimAnswerer& operator=(const SimAnswerer&) = delete;

    /// Answers one report written on a node; reports of other collections get no answer.
    void Answer(FakeNodeEnd& end, const std::vector<std::uint8_t>& request);

    /// A handler for FakeNodeEnd that answers through this object, which must outlive the node.
    FakeNodeEnd::RequestHandler Handler();

private:
    std::chrono::microseconds latency;
    std::mutex lock;
    std::unique_ptr<sim::SimKeyboard> keyboard;
};

} // namespace quorvel::devbridge::test
