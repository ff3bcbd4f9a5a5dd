// libDevBridge.so's node I/O on a fake node whose keyboard (the simulated keyboard's command
// handling) answers 1 ms after each request, driven by the program's transaction layer.
//
// "ratio" is the mean time of a transaction divided by the 1 ms the keyboard takes: what the
// library and the transaction layer add to the round trip; "median_ratio" the same for the median,
// which a virtual machine's occasional stalls of a few milliseconds do not move. The first request
// after an idle spell is measured the same way. The idle figure counts how often the library's threads ran while no
// request was made for 5 s: the context switches of every thread named devbridge-*, read from
// /proc/self/task/*/status before and after. The bare round trips on the same fake node, without
// the library, show what this machine's wake-ups and the fake keyboard's timing cost on their own.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "devbridge.h"
#include "device/device_commands.h"
#include "device/device_link.h"
#include "device/device_report.h"
#include "device/device_service_api.h"
#include "fake_hid.h"
#include "linked_library.h"
#include "sim_answerer.h"
#include "temp_folder.h"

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
    static const quorvel::test::TempFolder folder("quorvel-bench");
    return folder.Path().string();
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

/// Times each `request` (after `pause`, untimed) and sets the counters: mean, median and 90th
/// percentile in microseconds, and the mean's and the median's ratios to the keyboard's latency.
template <typename Request>
void TimeRequests(benchmark::State& state, std::chrono::nanoseconds pause, Request request) {
    std::vector<double> times;
    for (auto _ : state) {
        std::this_thread::sleep_for(pause);
        const auto start = std::chrono::steady_clock::now();
        if (!request()) {
            state.SkipWithError("the request failed");
            return;
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        times.push_back(elapsed.count() * 1e6);
    }
    if (times.empty()) {
        return;
    }
    const double mean = std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size());
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double latency = static_cast<double>(LATENCY.count());
    state.counters["mean_us"] = mean;
    state.counters["median_us"] = median;
    state.counters["p90_us"] = times[times.size() * 9 / 10];
    state.counters["ratio"] = mean / latency;
    state.counters["median_ratio"] = median / latency;
}

/// One transaction after another.
void BM_Transaction(benchmark::State& state) {
    Rig& rig = GetRig();
    if (!rig.error.empty()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    TimeRequests(state, 0ns, [&rig] { return Transact(rig); });
}
BENCHMARK(BM_Transaction)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(3.0);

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
    TimeRequests(state, 0ns, [&bare] { return bare.RoundTrip(); });
}
BENCHMARK(BM_BareNodeRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(3.0);

/// The first transaction after 5 s without any.
void BM_FirstRequestAfterIdle(benchmark::State& state) {
    Rig& rig = GetRig();
    if (!rig.error.empty()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    TimeRequests(state, IDLE, [&rig] { return Transact(rig); });
}
BENCHMARK(BM_FirstRequestAfterIdle)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(6);

/// The first bare round trip after 5 s without any, for reference.
void BM_BareFirstRoundTripAfterIdle(benchmark::State& state) {
    BareNode bare;
    if (bare.fd < 0) {
        state.SkipWithError("no fake node");
        return;
    }
    TimeRequests(state, IDLE, [&bare] { return bare.RoundTrip(); });
}
BENCHMARK(BM_BareFirstRoundTripAfterIdle)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(6);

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
