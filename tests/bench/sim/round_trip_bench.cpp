// One request and its answer through the simulated keyboard, as the program's transaction layer
// makes it: RequestWriteOne on the command unit, the answer back through the CTRL reader on the
// library's thread. With latency 0 the figure is the library's own overhead; with a set latency
// the excess over it is how late the library delivers.
#include <algorithm>
#include <array>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <numeric>
#include <vector>

#include "devbridge.h"
#include "devbridge_sim.h"

namespace {

struct Library {
    DevBridgeInitFn Init = nullptr;
    DevBridgeAsyncReadFn RequestAsyncRead = nullptr;
    DevBridgeWriteFn RequestWriteOne = nullptr;
    DevBridgeSimSetU32Fn SetLatencyUs = nullptr;
    bool ready = false;
};

std::atomic<std::uint32_t> answers{0};

int32_t OnNotice(const DeviceNotice* notice) {
    if (notice->kind == DEVBRIDGE_NOTICE_DATA && notice->request->tag == DEVBRIDGE_TAG_CTRL) {
        answers.fetch_add(1, std::memory_order_release);
        answers.notify_one();
    }
    return 1;
}

Library& Sim() {
    static Library library = [] {
        Library l;
        void* handle = dlopen(DEVBRIDGE_SIM_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "cannot load %s: %s\n", DEVBRIDGE_SIM_PATH, dlerror());
            return l;
        }
        l.Init = reinterpret_cast<DevBridgeInitFn>(dlsym(handle, "Init"));
        l.RequestAsyncRead = reinterpret_cast<DevBridgeAsyncReadFn>(dlsym(handle, "RequestAsyncRead"));
        l.RequestWriteOne = reinterpret_cast<DevBridgeWriteFn>(dlsym(handle, "RequestWriteOne"));
        l.SetLatencyUs = reinterpret_cast<DevBridgeSimSetU32Fn>(dlsym(handle, "DevBridgeSim_SetLatencyUs"));
        if (!l.Init || !l.RequestAsyncRead || !l.RequestWriteOne || !l.SetLatencyUs) {
            return l;
        }
        // Memory only, no trace, no faults: only the round trip is measured.
        for (const char* name : {"DEVBRIDGE_SIM_STATE", "DEVBRIDGE_SIM_TRACE", "DEVBRIDGE_SIM_FAULTS",
                                 "DEVBRIDGE_SIM_ATTACHED", "DEVBRIDGE_SIM_LATENCY_US"}) {
            unsetenv(name);
        }
        std::uint32_t id = 0;
        l.ready =
            l.Init(0) > 0 &&
            l.RequestAsyncRead(&UNIT_COMMAND, OnNotice, DEVBRIDGE_TAG_CTRL,
                               DevBridgeCallChecksum(&UNIT_COMMAND, OnNotice, DEVBRIDGE_TAG_CTRL, nullptr, 0), &id) > 0;
        return l;
    }();
    return library;
}

// CMD_READ_DEVICE_INFO, as the program sends it.
std::array<std::uint8_t, 64> InfoRequest() {
    std::array<std::uint8_t, 64> report{};
    report[0] = 4;
    report[3] = 0x03;
    report[4] = 44;
    const unsigned sum = report[3] + report[4];
    report[1] = static_cast<std::uint8_t>(sum);
    report[2] = static_cast<std::uint8_t>(sum >> 8);
    return report;
}

void RoundTrips(benchmark::State& state, std::uint32_t latencyUs) {
    Library& sim = Sim();
    if (!sim.ready || sim.SetLatencyUs(latencyUs) <= 0) {
        state.SkipWithError("the simulated keyboard did not start");
        return;
    }
    const auto report = InfoRequest();
    const std::uint32_t checksum = DevBridgeCallChecksum(&UNIT_COMMAND, nullptr, 0, report.data(), 64);

    std::vector<double> trips; // microseconds each
    trips.reserve(1 << 16);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::uint32_t before = answers.load(std::memory_order_acquire);
        if (sim.RequestWriteOne(&UNIT_COMMAND, nullptr, 0, report.data(), 64, checksum, nullptr) <= 0) {
            state.SkipWithError("request refused");
            break;
        }
        for (std::uint32_t now = before; now == before; now = answers.load(std::memory_order_acquire)) {
            answers.wait(now, std::memory_order_acquire);
        }
        trips.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    if (trips.empty()) {
        return;
    }
    // The median next to the mean: on a shared machine a few preempted trips pull the mean up.
    const double mean = std::accumulate(trips.begin(), trips.end(), 0.0) / static_cast<double>(trips.size());
    std::nth_element(trips.begin(), trips.begin() + static_cast<std::ptrdiff_t>(trips.size() / 2), trips.end());
    const double median = trips[trips.size() / 2];
    state.counters["us_per_round_trip"] = mean;
    state.counters["us_median"] = median;
    if (latencyUs > 0) {
        state.counters["us_median_over_latency"] = median - latencyUs;
    }
    sim.SetLatencyUs(0);
}

void BM_RoundTrip(benchmark::State& state) {
    RoundTrips(state, 0);
}
BENCHMARK(BM_RoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The simulated 1 ms round trip another benchmark measures the transaction layer against.
void BM_RoundTripWithLatency(benchmark::State& state) {
    RoundTrips(state, static_cast<std::uint32_t>(state.range(0)));
}
BENCHMARK(BM_RoundTripWithLatency)->Arg(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
