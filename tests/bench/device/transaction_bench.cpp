// Transactions through the simulated keyboard, against the simulated USB round trip.
//
// The keyboard answers DEVBRIDGE_SIM_LATENCY_US after each request (1000 unless set), so a
// transaction can take no less than that; "ratio" is the measured time per transaction divided by
// it: what the transaction layer adds on top of the round trip itself.

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "devbridge_sim.h"
#include "device/device_commands.h"
#include "device/device_link.h"
#include "device/device_service_api.h"

namespace {

using quorvel::DeviceCommands;
using quorvel::DeviceLink;
using quorvel::DeviceServiceApi;

struct Keyboard {
    DeviceServiceApi api;
    std::unique_ptr<DeviceLink> link;
    std::unique_ptr<DeviceCommands> commands;
    DevBridgeSimSetU32Fn setLatencyUs = nullptr;
    double latencySeconds = 0;
    std::string error;
};

Keyboard& GetKeyboard() {
    static Keyboard* const keyboard = [] {
        auto* k = new Keyboard();
        setenv("DEVBRIDGE_SIM_LATENCY_US", "1000", 0);
        k->latencySeconds = std::strtod(std::getenv("DEVBRIDGE_SIM_LATENCY_US"), nullptr) / 1e6;
        const quorvel::BindResult bound = k->api.Bind(DEVBRIDGE_SIM_PATH);
        if (bound.result != 1) {
            k->error = bound.explanation;
            return k;
        }
        void* handle = dlopen(DEVBRIDGE_SIM_PATH, RTLD_NOW | RTLD_NOLOAD);
        k->setLatencyUs = reinterpret_cast<DevBridgeSimSetU32Fn>(dlsym(handle, "DevBridgeSim_SetLatencyUs"));
        k->link = std::make_unique<DeviceLink>(k->api);
        k->link->RegisterReaders();
        k->commands = std::make_unique<DeviceCommands>(*k->link);
        return k;
    }();
    return *keyboard;
}

/// One transaction per iteration: `CMD_READ_DEVICE_INFO`, answered after the simulated round trip.
void BM_TransactionRoundTrip(benchmark::State& state) {
    Keyboard& k = GetKeyboard();
    if (!k.error.empty() || k.latencySeconds <= 0) {
        state.SkipWithError(k.error.empty() ? "DEVBRIDGE_SIM_LATENCY_US must be above 0" : k.error.c_str());
        return;
    }
    std::array<std::uint8_t, quorvel::DEVICE_INFO_BYTES> info{};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (k.commands->ReadDeviceInfo(info) != quorvel::RESULT_DONE) {
            state.SkipWithError("the transaction failed");
            return;
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double perTransaction = elapsed.count() / static_cast<double>(state.iterations());
    state.counters["round_trip_us"] = k.latencySeconds * 1e6;
    state.counters["per_transaction_us"] = perTransaction * 1e6;
    state.counters["ratio"] = perTransaction / k.latencySeconds;
}
BENCHMARK(BM_TransactionRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The bare library's round trip, for comparison: the same request sent with RequestWriteOne and
// its answer handed from the library's thread to the waiting one by a plain condition variable.
struct BareWaiter {
    std::mutex lock;
    std::condition_variable answered;
    bool signalled = false;
};
BareWaiter bare;

extern "C" int32_t BareCallback(const DeviceNotice* notice) {
    if (notice->kind == DEVBRIDGE_NOTICE_DATA) {
        {
            std::lock_guard lock(bare.lock);
            bare.signalled = true;
        }
        bare.answered.notify_one();
    }
    return 1;
}

void BM_LibraryRoundTrip(benchmark::State& state) {
    Keyboard& k = GetKeyboard();
    if (!k.error.empty()) {
        state.SkipWithError(k.error.c_str());
        return;
    }
    constexpr std::uint32_t tag = 0x424E4348; // BNCH
    std::uint32_t requestId = 0;
    k.api.requestAsyncRead(&UNIT_COMMAND, BareCallback, tag,
                           DevBridgeCallChecksum(&UNIT_COMMAND, BareCallback, tag, nullptr, 0), &requestId);
    const quorvel::DeviceReport request =
        quorvel::BuildRequest(quorvel::CMD_READ_DEVICE_INFO, quorvel::DEVICE_INFO_BYTES, 0);
    const std::uint32_t checksum = DevBridgeCallChecksum(&UNIT_COMMAND, nullptr, 0, request.data(), 64);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        {
            std::lock_guard lock(bare.lock);
            bare.signalled = false;
        }
        k.api.requestWriteOne(&UNIT_COMMAND, nullptr, 0, request.data(), 64, checksum, nullptr);
        std::unique_lock lock(bare.lock);
        bare.answered.wait(lock, [] { return bare.signalled; });
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    k.api.deleteRequestFromUnitId(requestId);
    const double perTransaction = elapsed.count() / static_cast<double>(state.iterations());
    state.counters["ratio"] = perTransaction / k.latencySeconds;
}
BENCHMARK(BM_LibraryRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

/// The same transaction with an immediate answer: the cost of the layer and the library alone.
void BM_TransactionNoLatency(benchmark::State& state) {
    Keyboard& k = GetKeyboard();
    if (!k.error.empty() || k.setLatencyUs == nullptr) {
        state.SkipWithError(k.error.empty() ? "no latency control" : k.error.c_str());
        return;
    }
    k.setLatencyUs(0);
    std::array<std::uint8_t, quorvel::DEVICE_INFO_BYTES> info{};
    for (auto _ : state) {
        if (k.commands->ReadDeviceInfo(info) != quorvel::RESULT_DONE) {
            state.SkipWithError("the transaction failed");
            break;
        }
    }
    k.setLatencyUs(static_cast<std::uint32_t>(k.latencySeconds * 1e6));
}
BENCHMARK(BM_TransactionNoLatency)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
