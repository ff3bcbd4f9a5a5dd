// The largest profile file (100 macros of 2000 events) written and read back, and the largest macro
// block that fits the largest macro area packed.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "macros/macro_block.h"
#include "profiles/profile_file.h"
#include "temp_folder.h"

namespace {

using namespace quorvel;

// Builds a macro with repeatable contents: event e gets time (e % 4000) * 10, the code at e % 8
// and the flag e % 2. Event 9, for example, gets 90, 0x02A and 1.
MacroRecord Macro(std::uint16_t id, std::size_t events, std::size_t nameLength) {
    static constexpr std::uint16_t codes[] = {0x01E, 0x02A, 0x11D, 0x171, 0x162, 0x15E, 0x130, 0x039};
    MacroRecord macro;
    macro.SetMacroId(id);
    macro.SetCycles(1);
    macro.SetName(std::u16string(nameLength, u'm'));
    for (std::size_t e = 0; e < events; ++e) {
        macro.AppendEvent({static_cast<std::uint32_t>((e % 4000) * 10), codes[e % std::size(codes)],
                           static_cast<std::uint16_t>(e % 2)});
    }
    return macro;
}

// Fills every macro slot with the longest name and the most events, then gives 64 records a text
// of 100 characters each.
WorkingSet LargestSet() {
    WorkingSet set;
    set.image = MakeBlankImage();
    for (std::uint16_t id = 1; id <= MAX_MACROS; ++id) {
        set.macros.push_back(Macro(id, MAX_MACRO_EVENTS, MACRO_NAME_MAX_CHARS));
    }
    for (unsigned record = 0; record < 64; ++record) {
        set.image->SetRecord(record, {KIND_TEXT, 0, 0, 0, 0});
        set.texts.Set(record, std::u16string(100, u't'));
    }
    return set;
}

void BM_WriteLargestProfileFile(benchmark::State& state) {
    quorvel::test::TempFolder scratch("quorvel-bench");
    WorkingSet set = LargestSet();
    for (auto _ : state) {
        if (!WriteProfileFile(scratch / "largest.ktp", set)) {
            state.SkipWithError("the profile file could not be written");
            break;
        }
    }
    const auto bytes = std::filesystem::file_size(scratch / "largest.ktp");
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteLargestProfileFile)->Unit(benchmark::kMillisecond);

void BM_ReadLargestProfileFile(benchmark::State& state) {
    quorvel::test::TempFolder scratch("quorvel-bench");
    WorkingSet set = LargestSet();
    // Written once before the loop, so the timing covers reading alone.
    if (!WriteProfileFile(scratch / "largest.ktp", set)) {
        state.SkipWithError("the profile file could not be written");
        return;
    }
    for (auto _ : state) {
        WorkingSet read;
        // The macro count is checked as well as the result, so a read that loses macros stops the
        // run instead of passing as a fast one.
        if (ReadProfileFile(scratch / "largest.ktp", read) != 1 || read.MacroCount() != MAX_MACROS) {
            state.SkipWithError("the profile file could not be read back");
            break;
        }
        benchmark::DoNotOptimize(read);
    }
    const auto bytes = std::filesystem::file_size(scratch / "largest.ktp");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadLargestProfileFile)->Unit(benchmark::kMillisecond);

// 100 macros with 12-character names whose events fill the largest macro area (32640 bytes) exactly.
std::vector<MacroRecord> LargestFittingSet() {
    std::vector<MacroRecord> macros;
    const std::size_t nameLength = 12;
    // Bytes left for events once the fixed parts are taken off: 16 for the block, 2 per macro,
    // then 4 plus 2 per name character for each macro. That is 32640 - 16 - 200 - 2800 = 29624, or
    // 7406 events of 4 bytes.
    std::uint32_t left = MACRO_AREA_MAX_BYTES - 16 - 2 * MAX_MACROS - MAX_MACROS * (4 + 2 * nameLength);
    for (std::uint16_t id = 1; id <= MAX_MACROS; ++id) {
        // Divides what remains among the macros still to come, so rounding leftovers move to later
        // ones. 7406 events over 100 macros gives the first 94 macros 74 each and the last 6
        // macros 75, using up the area. The divisor ends at 1, never 0.
        const std::size_t share = left / 4 / (MAX_MACROS - id + 1);
        macros.push_back(Macro(id, share, nameLength));
        left -= static_cast<std::uint32_t>(4 * share);
    }
    return macros;
}

void BM_PackLargestFittingMacroBlock(benchmark::State& state) {
    const std::vector<MacroRecord> macros = LargestFittingSet();
    const BlockSizes sizes = MacroBlockSizes(macros);
    // Checks the byte budget worked out by hand in LargestFittingSet against the size the block
    // code itself reports, so a change in layout skips the benchmark rather than timing a block
    // that is too large.
    if (sizes.full > MACRO_AREA_MAX_BYTES) {
        state.SkipWithError("the set does not fit the macro area");
        return;
    }
    // Allocated once and reused, which keeps allocation out of the timing.
    std::vector<std::uint8_t> block(sizes.full);
    for (auto _ : state) {
        if (PackMacroBlock(macros, block, true) != 1) {
            state.SkipWithError("packing failed");
            break;
        }
        benchmark::DoNotOptimize(block.data());
        // Together with the line above, makes the compiler treat the packed bytes as read, so it
        // cannot drop the writes.
        benchmark::ClobberMemory();
    }
    state.counters["block_bytes"] = static_cast<double>(sizes.full);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sizes.full));
}
BENCHMARK(BM_PackLargestFittingMacroBlock)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
