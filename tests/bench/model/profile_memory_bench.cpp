// The profile reader's peak memory for files whose 2048 text records all point into one large text:
// read once per record, such a file of 2 MiB costs gigabytes. Every heap allocation of this program
// is counted, so the figure is the reader's own.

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
#include "scratch_folder.h"
#include "shared_text_file.h"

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

/// Arguments: the text's characters, the stride between the records' offsets in bytes (0: all at the
/// start), and whether the text is terminated.
test::SharedTextShape ShapeOf(const benchmark::State& state) {
    return {.textChars = static_cast<std::size_t>(state.range(0)),
            .terminated = state.range(2) != 0,
            .stride = static_cast<std::uint32_t>(state.range(1))};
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
    bench::ScratchFolder scratch;
    const auto bytes = test::MakeSharedTextFile(ShapeOf(state));
    WriteFile(scratch.Path("shared.ktp"), bytes);
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse.load();
        heapPeak.store(before);
        WorkingSet set;
        if (ReadProfileFile(scratch.Path("shared.ktp"), set) != 1 ||
            (writeBack && !WriteProfileFile(scratch.Path("cache"), set))) {
            state.SkipWithError("the file could not be read or written");
            break;
        }
        benchmark::DoNotOptimize(set);
        peak = std::max(peak, heapPeak.load() - before);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    if (writeBack) {
        state.counters["written_bytes"] = static_cast<double>(std::filesystem::file_size(scratch.Path("cache")));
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

// 2048 records at one text of 256 Ki, 1 Mi and 2 Mi characters (a 0.5, 2 and 4 MiB area); at tails of
// it; and a text without terminator that each record would otherwise scan to the end.
void SharedShapes(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"chars", "stride", "terminated"});
    for (const std::int64_t chars : {256 * KIB, 1024 * KIB, 2048 * KIB}) {
        bench->Args({chars, 0, 1});
    }
    bench->Args({1024 * KIB, 2, 1});
    bench->Args({1024 * KIB, 1024, 1});
    bench->Args({2048 * KIB, 2, 0});
}

BENCHMARK(BM_ReadSharedTextFile)->Apply(SharedShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndWriteBackSharedTextFile)->Apply(SharedShapes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
