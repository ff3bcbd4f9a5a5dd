// The profile reader's peak memory for files whose 2048 text records point into the same texts (read
// once per record, the texts would be kept 2048 times), and for files whose text area is as large as
// the check accepts but mostly unused (a reader holding the area would cost 4 GiB). Every heap
// allocation of this program is counted, so the figure is the reader's own.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

#include "profiles/profile_file.h"
#include "shared_text_file.h"
#include "sparse_text_file.h"
#include "temp_folder.h"

namespace {

std::atomic<std::size_t> heapInUse{0};
std::atomic<std::size_t> heapPeak{0};

void* CountedAllocation(std::size_t bytes) {
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    const std::size_t now = heapInUse.fetch_add(malloc_usable_size(block)) + malloc_usable_size(block);
    std::size_t peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
    return block;
}

void CountedRelease(void* block) noexcept {
    if (block != nullptr) {
        heapInUse.fetch_sub(malloc_usable_size(block));
        std::free(block);
    }
}

} // namespace

void* operator new(std::size_t bytes) {
    return CountedAllocation(bytes);
}
void* operator new[](std::size_t bytes) {
    return CountedAllocation(bytes);
}
void operator delete(void* block) noexcept {
    CountedRelease(block);
}
void operator delete[](void* block) noexcept {
    CountedRelease(block);
}
void operator delete(void* block, std::size_t) noexcept {
    CountedRelease(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    CountedRelease(block);
}

namespace {

using namespace quorvel;

/// Arguments: the area's characters, the stride between the records' offsets in bytes (0: all at the
/// start), whether the area ends with a terminator, and the characters between the terminators that
/// split it into texts (0: one text).
test::SharedTextShape ShapeOf(const benchmark::State& state) {
    return {.textChars = static_cast<std::size_t>(state.range(0)),
            .terminated = state.range(2) != 0,
            .stride = static_cast<std::uint32_t>(state.range(1)),
            .terminatorEvery = static_cast<std::size_t>(state.range(3))};
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

/// Reads the file of the benchmark's shape in every iteration, and writes it again when `writeBack`
/// (as a restore keeps it as the cache); reports the largest heap growth an iteration caused.
void MeasurePeak(benchmark::State& state, bool writeBack) {
    quorvel::test::TempFolder scratch("quorvel-bench");
    const auto bytes = test::MakeSharedTextFile(ShapeOf(state));
    WriteFile(scratch / "shared.ktp", bytes);
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse.load();
        heapPeak.store(before);
        WorkingSet set;
        if (ReadProfileFile(scratch / "shared.ktp", set) != 1 ||
            (writeBack && !WriteProfileFile(scratch / "cache", set))) {
            state.SkipWithError("the file could not be read or written");
            break;
        }
        benchmark::DoNotOptimize(set);
        peak = std::max(peak, heapPeak.load() - before);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    if (writeBack) {
        state.counters["written_bytes"] = static_cast<double>(std::filesystem::file_size(scratch / "cache"));
    }
    state.counters["peak_heap_bytes"] = static_cast<double>(peak);
    state.counters["peak_per_file_byte"] = static_cast<double>(peak) / static_cast<double>(bytes.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_ReadSharedTextFile(benchmark::State& state) {
    MeasurePeak(state, false);
}

// What a restore does with the file besides: read it, then write it again as the cache.
void BM_ReadAndWriteBackSharedTextFile(benchmark::State& state) {
    MeasurePeak(state, true);
}

constexpr std::int64_t KIB = 1024;
constexpr std::int64_t LONGEST = KEY_TEXT_MAX_CHARS;

// 2048 records at one longest text; at tails of it; at a longest text without terminator that each
// record would otherwise scan to the end; and spread over a 4 MiB area of longest texts, and of texts
// of 1000 characters.
void SharedShapes(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"chars", "stride", "terminated", "every"});
    bench->Args({LONGEST, 0, 1, 0});
    bench->Args({LONGEST, 2, 1, 0});
    bench->Args({LONGEST, 2, 0, 0});
    bench->Args({2048 * KIB, 2046, 1, LONGEST});
    bench->Args({2048 * KIB, 2046, 1, 1000});
}

BENCHMARK(BM_ReadSharedTextFile)->Apply(SharedShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndWriteBackSharedTextFile)->Apply(SharedShapes)->Unit(benchmark::kMillisecond);

/// Reads a file of 4 GiB whose area is a hole but for the texts its records use: a few texts far apart
/// (0), or a longest text of its own for every record (1).
void BM_ReadLargestSparseArea(benchmark::State& state) {
    quorvel::test::TempFolder scratch("quorvel-bench");
    const test::SparseTextFile shape =
        state.range(0) == 0 ? test::FewTextsInTheLargestArea() : test::EveryRecordALongestText();
    if (!test::WriteSparseTextFile(scratch / "large.ktp", shape)) {
        state.SkipWithError("the file could not be written");
        return;
    }
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse.load();
        heapPeak.store(before);
        WorkingSet set;
        if (ReadProfileFile(scratch / "large.ktp", set) != 1) {
            state.SkipWithError("the file could not be read");
            break;
        }
        benchmark::DoNotOptimize(set);
        peak = std::max(peak, heapPeak.load() - before);
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(scratch / "large.ktp"));
    state.counters["peak_heap_bytes"] = static_cast<double>(peak);
}

BENCHMARK(BM_ReadLargestSparseArea)->ArgName("every_record")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
