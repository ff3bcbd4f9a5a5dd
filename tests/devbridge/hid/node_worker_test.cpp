// One node's I/O thread on a fake node, with a sink that records what it passes on and can hold
// the thread inside a delivery: stale answers are drained before a request while the node's other
// reports still go out, and a node that hangs up fails its requests and is reported lost once.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "fake_node.h"
#include "node_worker.h"
#include "standard_keyboard.h"

namespace quorvel::devbridge::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

class RecordingSink final : public NodeSink {
public:
    struct Input {
        UnitKind unit;
        Bytes report;
        std::size_t dataOffset;
    };

    void OnInput(UnitKind unit, std::span<const std::uint8_t> report, std::size_t dataOffset) override {
        std::unique_lock guard(lock);
        inputs.push_back({unit, Bytes(report.begin(), report.end()), dataOffset});
        changed.notify_all();
        if (holdNext) {
            holdNext = false;
            held = true;
            changed.notify_all();
            changed.wait(guard, [this] { return !held; });
        }
    }

    void OnNodeLost(const std::string& path) override {
        std::lock_guard guard(lock);
        lost.push_back(path);
        changed.notify_all();
    }

    /// The next delivery keeps the I/O thread until Release().
    void HoldNext() {
        std::lock_guard guard(lock);
        holdNext = true;
    }
    bool WaitUntilHeld() {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 3s, [this] { return held; });
    }
    void Release() {
        std::lock_guard guard(lock);
        held = false;
        changed.notify_all();
    }
    bool WaitForInputs(std::size_t n) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 3s, [&] { return inputs.size() >= n; });
    }
    bool WaitForLost() {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 3s, [&] { return !lost.empty(); });
    }
    std::vector<Input> Inputs() {
        std::lock_guard guard(lock);
        return inputs;
    }
    std::vector<std::string> Lost() {
        std::lock_guard guard(lock);
        return lost;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Input> inputs;
    std::vector<std::string> lost;
    bool holdNext = false;
    bool held = false;
};

/// The route of the keyboard's shared node, from its descriptor.
NodeRoute SharedRoute() {
    const FakeNode shared = StandardKeyboard()[1];
    return BuildRoute(shared.path, {true, true, true}, shared.descriptor);
}

Bytes Consumer(std::uint16_t code) {
    return {CONSUMER_REPORT_ID, static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code >> 8)};
}

/// The command the keyboard answers (with 0x23 in the payload); it leaves the others unanswered.
constexpr std::uint8_t ANSWERED_COMMAND = 0x08;

struct WorkerOnFakeNode : ::testing::Test {
    void SetUp() override {
        end = FakeNodeEnd::Open(SHARED_NODE, [this](FakeNodeEnd& from, const Bytes& request) {
            {
                std::lock_guard guard(lock);
                written.push_back(request);
            }
            if (request.size() == 64 && request[3] == ANSWERED_COMMAND) {
                from.Send(CommandReport(ANSWERED_COMMAND, 0x23));
            }
        });
        ASSERT_NE(end, nullptr);
        worker = std::make_unique<NodeWorker>(SharedRoute(), end->TakeLibraryFd(), sink);
        ASSERT_TRUE(worker->Alive());
    }
    void TearDown() override {
        worker.reset();
        end.reset();
    }
    std::vector<Bytes> Written() {
        std::lock_guard guard(lock);
        return written;
    }

    RecordingSink sink;
    std::unique_ptr<FakeNodeEnd> end;
    std::unique_ptr<NodeWorker> worker;
    std::mutex lock;
    std::vector<Bytes> written;
};

TEST_F(WorkerOnFakeNode, ReportsAreRoutedToTheirUnitByReportId) {
    end->Send(Bytes{KEYS_REPORT_ID, 0x04, 0x00});
    end->Send(Consumer(0x02FF));
    end->Send(CommandReport(0x03, 0x5A));
    end->Send(Bytes{0x77, 0x01}); // an id no collection of ours declares
    end->Send(Consumer(0x0401));
    ASSERT_TRUE(sink.WaitForInputs(3));
    std::this_thread::sleep_for(50ms); // room for a report that should have been dropped
    const auto inputs = sink.Inputs();
    ASSERT_EQ(inputs.size(), 3u) << "key reports and unknown ids reach no unit";
    EXPECT_EQ(inputs[0].unit, UnitKind::Consumer);
    EXPECT_EQ(inputs[0].report, Consumer(0x02FF));
    EXPECT_EQ(inputs[0].dataOffset, 1u) << "numbered node: data after the report id";
    EXPECT_EQ(inputs[1].unit, UnitKind::Command);
    EXPECT_EQ(inputs[1].report, CommandReport(0x03, 0x5A));
    EXPECT_EQ(inputs[2].report, Consumer(0x0401));
}

TEST_F(WorkerOnFakeNode, StaleAnswerIsDrainedBeforeARequest_OtherReportsAreKept) {
    // The I/O thread is held inside a delivery while a late answer and an event come in, and a
    // request is made.
    sink.HoldNext();
    end->Send(Consumer(0x1810));
    ASSERT_TRUE(sink.WaitUntilHeld());
    end->Send(CommandReport(0x07, 0xEE));
    end->Send(Consumer(0x0401));
    end->Flush();
    const Bytes request = CommandReport(ANSWERED_COMMAND, 0x22);
    auto submitted =
        std::async(std::launch::async, [&] { return worker->Submit(UnitKind::Command, OutputKind::Report, request); });
    while (!worker->RequestWaiting()) {
        std::this_thread::yield();
    }
    sink.Release();
    ASSERT_EQ(submitted.get(), 1);

    // Only the answer to the request reaches the command unit.
    ASSERT_TRUE(sink.WaitForInputs(3));
    std::this_thread::sleep_for(50ms); // room for a wrongly kept stale answer to show up
    const auto inputs = sink.Inputs();
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0].report, Consumer(0x1810));
    EXPECT_EQ(inputs[1].report, Consumer(0x0401)) << "the event that came with the stale answer still goes out";
    EXPECT_EQ(inputs[2].report, CommandReport(ANSWERED_COMMAND, 0x23)) << "the stale answer was passed on";
    EXPECT_EQ(Written(), std::vector<Bytes>{request});
}

TEST_F(WorkerOnFakeNode, NodeThatHangsUpFailsRequestsAndIsReportedLostOnce) {
    ASSERT_EQ(worker->Submit(UnitKind::Led, OutputKind::Report, Bytes{LED_REPORT_ID, 1}), 1);
    end->Unplug();
    // Whether the thread has seen the hang-up yet or finds it in the drain, the request fails.
    EXPECT_EQ(worker->Submit(UnitKind::Command, OutputKind::Report, CommandReport(0x01)), 0);
    ASSERT_TRUE(sink.WaitForLost());
    EXPECT_FALSE(worker->Alive());
    EXPECT_EQ(worker->Submit(UnitKind::Led, OutputKind::Report, Bytes{LED_REPORT_ID, 2}), 0);
    worker->Stop();
    EXPECT_EQ(sink.Lost(), std::vector<std::string>{SHARED_NODE});
}

TEST_F(WorkerOnFakeNode, StopEndsTheThreadWithoutReportingALoss) {
    ASSERT_EQ(worker->Submit(UnitKind::Command, OutputKind::Report, CommandReport(0x01)), 1);
    worker->Stop();
    EXPECT_FALSE(worker->Alive());
    EXPECT_EQ(worker->Submit(UnitKind::Command, OutputKind::Report, CommandReport(0x02)), 0);
    EXPECT_TRUE(sink.Lost().empty());
}

} // namespace
} // namespace quorvel::devbridge::test
