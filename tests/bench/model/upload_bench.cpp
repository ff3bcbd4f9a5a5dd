// What reading back an upload costs: Apply (the active slot) and a restore (all three slots) of the
// same configuration through the simulated keyboard with a 1 ms round trip, with and without the
// read-back. Every write of an upload is one round trip, and so is every read of the check: the
// figures show how far the check's reads add to the writes. The last case is the everyday Apply: one
// key changed on a keyboard whose content is known, sending and reading back only what differs.

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

#include "core_harness.h"
#include "model/upload.h"
#include "profiles/active_slot.h"
#include "sim_keyboard.h"

namespace {

using namespace quorvel;
using quorvel::test::CoreHarness;
using quorvel::test::SimKeyboard;

constexpr std::uint32_t ROUND_TRIP_US = 1000;

/// A context on the simulated keyboard with a configuration of keys of every slot and eight macros
/// of 40 events.
struct Keyboard {
    SimKeyboard* sim = nullptr;
    std::unique_ptr<DeviceLink> link;
    std::unique_ptr<DeviceCommands> commands;
    std::unique_ptr<CoreHarness> harness;
    std::string error;

    Keyboard() {
        sim = &SimKeyboard::Get();
        if (sim->bindResult.result != 1 || sim->setLatencyUs == nullptr) {
            error = "the simulated keyboard could not be bound: " + sim->bindResult.explanation;
            return;
        }
        sim->Reset();
        link = std::make_unique<DeviceLink>(sim->api);
        link->RegisterReaders();
        commands = std::make_unique<DeviceCommands>(*link);
        harness = std::make_unique<CoreHarness>(commands.get());
        CoreContext& context = *harness->context;
        if (ReadKeyboardOnArrival(context).defaultMatrix != 1) {
            error = "the factory key table could not be read";
            return;
        }
        std::lock_guard working(context.workingLock);
        context.working.image = MakeBlankImage();
        for (unsigned slot = 0; slot < 3; ++slot) {
            if (slot > 0) {
                InitProfileBlock(*context.working.image, slot);
            }
            context.working.image->SetRecord(RecordAddress(slot, 0x1E), {KIND_KEY, 0, 0x030, 0, 0});
            context.working.image->SetRecord(RecordAddress(slot, 0x10), {KIND_MEDIA, 0, 1, 0, 0});
        }
        for (std::uint16_t id = 1; id <= 8; ++id) {
            context.working.macros.push_back(test::MakeMacro(id, u"macro " + std::u16string(1, u'0' + id), 40));
        }
        sim->setLatencyUs(ROUND_TRIP_US);
    }
};

Keyboard& GetKeyboard() {
    static Keyboard keyboard;
    return keyboard;
}

// Arguments: all slots (restore) or the active one (Apply); with the read-back or without.
void BM_Upload(benchmark::State& state) {
    Keyboard& k = GetKeyboard();
    if (!k.error.empty()) {
        state.SkipWithError(k.error.c_str());
        return;
    }
    CoreContext& context = *k.harness->context;
    UploadRequest request = UploadRequest::Slots(state.range(0) != 0);
    request.verify = state.range(1) != 0;
    const std::size_t before = k.sim->commandReportCount();
    for (auto _ : state) {
        std::lock_guard working(context.workingLock);
        if (!BuildAppliedSet(context, request).Ok()) {
            state.SkipWithError("the upload failed");
            return;
        }
    }
    state.counters["requests"] =
        static_cast<double>(k.sim->commandReportCount() - before) / static_cast<double>(state.iterations());
    state.SetLabel(std::string(state.range(0) != 0 ? "restore" : "apply") +
                   (state.range(1) != 0 ? ", verified" : ", unverified"));
}
BENCHMARK(BM_Upload)->ArgsProduct({{0, 1}, {0, 1}})->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Key A alternates between two actions; each Apply is verified and sends only the changed pieces.
void BM_ApplyOneChangedKey(benchmark::State& state) {
    Keyboard& k = GetKeyboard();
    if (!k.error.empty()) {
        state.SkipWithError(k.error.c_str());
        return;
    }
    CoreContext& context = *k.harness->context;
    UploadRequest request = UploadRequest::Slots(false);
    request.verify = true;
    request.onlyChanges = true;
    {
        // One whole verified upload makes the keyboard's content known, as a read at its arrival does.
        std::lock_guard working(context.workingLock);
        UploadRequest whole = request;
        whole.onlyChanges = false;
        if (!BuildAppliedSet(context, whole).Ok()) {
            state.SkipWithError("the first upload failed");
            return;
        }
    }
    const std::size_t before = k.sim->commandReportCount();
    std::uint16_t code = 0x030;
    for (auto _ : state) {
        std::lock_guard working(context.workingLock);
        code = code == 0x030 ? 0x031 : 0x030;
        context.working.image->SetRecord(RecordAddress(0, 0x1E), {KIND_KEY, 0, code, 0, 0});
        if (!BuildAppliedSet(context, request).Ok()) {
            state.SkipWithError("the upload failed");
            return;
        }
    }
    state.counters["requests"] =
        static_cast<double>(k.sim->commandReportCount() - before) / static_cast<double>(state.iterations());
    state.SetLabel("apply of one changed key, verified, only the changes");
}
BENCHMARK(BM_ApplyOneChangedKey)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
