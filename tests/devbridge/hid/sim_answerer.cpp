/*
 * Passes command reports of the right size and id to a simulated keyboard and sends back its
 * answer after the latency; other reports get none.
 */
#include "sim_answerer.h"

#include <span>

#include "keyboard.h"

namespace quorvel::devbridge::test {

SimAnswerer::SimAnswerer(std::chrono::microseconds latency)
    : latency(latency)
    , keyboard(std::make_unique<sim::SimKeyboard>()) {}

// Defined here because unique_ptr needs the complete SimKeyboard to delete it.
SimAnswerer::~SimAnswerer() = default;

void SimAnswerer::Answer(FakeNodeEnd& end, const std::vector<std::uint8_t>& request) {
    if (request.size() != sim::kReportBytes || request[0] != sim::kReportId) {
        return;
    }
    sim::Report answer;
    {
        // Requests take turns on the one keyboard; sending stays outside the lock.
        std::lock_guard guard(lock);
        answer = keyboard->Handle(std::span<const std::uint8_t, sim::kReportBytes>(request.data(), sim::kReportBytes))
                     .answer;
    }
    end.Send(std::vector<std::uint8_t>(answer.begin(), answer.end()), latency);
}

FakeNodeEnd::RequestHandler SimAnswerer::Handler() {
    return [this](FakeNodeEnd& end, const std::vector<std::uint8_t>& request) { Answer(end, request); };
}

} // namespace quorvel::devbridge::test
