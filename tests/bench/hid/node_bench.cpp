// libDevBridge.so's node I/O on a fake node whose keyboard (the simulated keyboard's command
// handling) answers 1 ms after each request, driven by the program's transaction layer.
//
// "ratio" is the time of a transaction divided by the 1 ms the keyboard takes: what the library
// and the transaction layer add to the round trip. The first request after an idle spell is
// measured the same way. The idle figure counts how often the library's threads ran while no
// request was made for 5 s: the context switches of every thread named devbridge-*, read from
// /proc/self/task/*/status before and after. The bare round trips on the same fake node, without
// the library, show what this machine's wake-ups and the fake keyboard's timing cost on their own.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "devbridge.h"
#include "device/device_commands.h"
#include "device/device_link.h"
#include "device/device_report.h"
#include "device/device_service_api.h"
#include "fake_hid.h"
#include "linked_library.h"
#include "sim_answerer.h"

namespace {

using namespace std::chrono_literals;
using quorvel::DeviceCommands;
using quorvel::DeviceLink;
using quorvel::DeviceServiceApi;
using quorvel::devbridge::test::BindLinkedLibrary;
using quorvel::devbridge::test::FakeHid;
using quorvel::devbridge::test::FakeNodeEnd;
using quorvel::devbridge::test::SimAnswerer;

constexpr std::chrono::microseconds LATENCY{1000};
constexpr std::chrono::seconds IDLE{5};
// Lets the threads settle after the last request before the idle spell is counted.
constexpr std::chrono::seconds SETTLE{1};

struct Rig {
    SimAnswerer answerer{LATENCY};
    DeviceServiceApi api;
    std::unique_ptr<DeviceLink> link;
    std::unique_ptr<DeviceCommands> commands;
    std::string error;
};

/// The folder the library watches for hidraw files, kept for the whole run.
std::string DeviceFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

Rig& GetRig() {
    static Rig* const rig = [] {
        auto* r = new Rig();
        FakeHid& fake = FakeHid::Instance();
        fake.SetDeviceFolder(DeviceFolder());
        fake.SetResponder(r->answerer.Handler());
        fake.Plug(quorvel::devbridge::test::StandardKeyboard());
        BindLinkedLibrary(r->api);
        if (Init(0) <= 0) {
            r->error = "Init failed";
            return r;
        }
        r->link = std::make_unique<DeviceLink>(r->api);
        r->link->RegisterReaders();
        r->commands = std::make_unique<DeviceCommands>(*r->link);
        if (r->link->DeviceCount() != 1) {
            r->error = "the fake keyboard was not found";
        }
        return r;
    }();
    return *rig;
}

bool Transact(Rig& rig) {
    std::array<std::uint8_t, quorvel::DEVICE_INFO_BYTES> info{};
    return rig.commands->ReadDeviceInfo(info) == quorvel::RESULT_DONE && info[11] != 0;
}

/// Context switches so far of each library thread, by thread id.
std::map<std::string, long> LibraryThreadSwitches() {
    std::map<std::string, long> switches;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream commFile(task.path() / "comm");
        std::string comm;
        std::getline(commFile, comm);
        if (comm.rfind("devbridge-", 0) != 0) {
            continue;
        }
        std::ifstream status(task.path() / "status");
        long total = 0;
        std::string key;
        while (status >> key) {
            if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
                long value = 0;
                status >> value;
                total += value;
            }
        }
        switches[task.path().filename().string()] = total;
    }
    return switches;
}

/// One transaction per iteration, back to back.
void BM_Transaction(benchmark::State& state) {
    Rig& rig = GetRig();
    if (!rig.error.empty()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!Transact(rig)) {
            state.SkipWithError("the transaction failed");
            return;
        }
    }
    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    const double perTransaction = elapsed.count() / static_cast<double>(state.iterations());
    state.counters["latency_us"] = static_cast<double>(LATENCY.count());
    state.counters["per_transaction_us"] = perTransaction;
    state.counters["ratio"] = perTransaction / static_cast<double>(LATENCY.count());
}
BENCHMARK(BM_Transaction)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

/// The same keyboard without the library: a request written on a fake node and its answer read
/// back by the writing thread itself. What the system's wake-ups and the fake keyboard's timing
/// cost on this machine, for reference.
struct BareNode {
    BareNode()
        : end(FakeNodeEnd::Open("bare", answerer.Handler()))
        , fd(end ? end->TakeLibraryFd() : -1) {}
    ~BareNode() {
        if (fd >= 0) {
            close(fd);
        }
    }

    bool RoundTrip() {
        pollfd entry{fd, POLLIN, 0};
        return send(fd, request.data(), request.size(), MSG_NOSIGNAL) == 64 && poll(&entry, 1, 1000) == 1 &&
               read(fd, answer.data(), answer.size()) == 64 && answer[7] == 0;
    }

    SimAnswerer answerer{LATENCY};
    std::unique_ptr<FakeNodeEnd> end;
    int fd;
    const quorvel::DeviceReport request = quorvel::BuildRequest(0x03, quorvel::DEVICE_INFO_BYTES, 0);
    std::array<std::uint8_t, 64> answer{};
};

void BM_BareNodeRoundTrip(benchmark::State& state) {
    BareNode bare;
    if (bare.fd < 0) {
        state.SkipWithError("no fake node");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!bare.RoundTrip()) {
            state.SkipWithError("the fake node did not answer");
            return;
        }
    }
    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    const double perRoundTrip = elapsed.count() / static_cast<double>(state.iterations());
    state.counters["per_round_trip_us"] = perRoundTrip;
    state.counters["ratio"] = perRoundTrip / static_cast<double>(LATENCY.count());
}
BENCHMARK(BM_BareNodeRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

/// Times `request` after 5 s without one, each iteration; only the request is timed.
template <typename Request>
void AfterIdle(benchmark::State& state, Request request) {
    double total = 0;
    double worst = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(IDLE);
        const auto start = std::chrono::steady_clock::now();
        if (!request()) {
            state.SkipWithError("the request failed");
            return;
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        total += elapsed.count() * 1e6;
        worst = std::max(worst, elapsed.count() * 1e6);
    }
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["first_request_us"] = mean;
    state.counters["worst_us"] = worst;
    state.counters["ratio"] = mean / static_cast<double>(LATENCY.count());
}

/// The first transaction after 5 s without any.
void BM_FirstRequestAfterIdle(benchmark::State& state) {
    Rig& rig = GetRig();
    if (!rig.error.empty()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    AfterIdle(state, [&rig] { return Transact(rig); });
}
BENCHMARK(BM_FirstRequestAfterIdle)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(4);

/// The first bare round trip after 5 s without any, for reference.
void BM_BareFirstRoundTripAfterIdle(benchmark::State& state) {
    BareNode bare;
    if (bare.fd < 0) {
        state.SkipWithError("no fake node");
        return;
    }
    AfterIdle(state, [&bare] { return bare.RoundTrip(); });
}
BENCHMARK(BM_BareFirstRoundTripAfterIdle)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(4);

/// The library's threads while the keyboard sits idle for 5 s.
void BM_IdleWakeups(benchmark::State& state) {
    Rig& rig = GetRig();
    if (!rig.error.empty() || !Transact(rig)) {
        state.SkipWithError(rig.error.empty() ? "the transaction failed" : rig.error.c_str());
        return;
    }
    long wakeups = 0;
    std::size_t threads = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(SETTLE);
        const std::map<std::string, long> before = LibraryThreadSwitches();
        std::this_thread::sleep_for(IDLE);
        const std::map<std::string, long> after = LibraryThreadSwitches();
        threads = after.size();
        for (const auto& [tid, count] : after) {
            const auto was = before.find(tid);
            wakeups += count - (was == before.end() ? 0 : was->second);
        }
    }
    state.counters["library_threads"] = static_cast<double>(threads);
    state.counters["wakeups_in_5s"] = static_cast<double>(wakeups);
}
BENCHMARK(BM_IdleWakeups)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
