// What a user mode costs the program between click and keyboard: loading one (109 values of its
// file), a base colour change that recolours every key (one save of the tools, one of the keys), and
// painting one key (one save).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "lighting/led_index.h"
#include "lighting/user_mode_editor.h"
#include "platform/app_paths.h"
#include "platform/environment.h"
#include "platform/profile_strings.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace quorvel;

/// A per-user folder whose profile 0 file has a painted user mode, as a user's file looks.
struct BenchFolder {
    test::TempFolder root{"quorvel-bench"};
    Environment env;
    AppPaths paths;

    BenchFolder() {
        env.Set("XDG_DATA_HOME", (root / "data").string());
        env.Set("XDG_CONFIG_HOME", (root / "config").string());
        paths = AppPaths::Build(root / "bin/quorvel", env);
        CreateUserFolder(paths);
        ProfileStrings strings;
        UserModeFile file(strings, UserModeFilePath(paths, 0));
        for (int mode = 0; mode < USER_MODE_COUNT; ++mode) {
            file.WriteModeName(mode, "User " + std::to_string(mode + 1));
            file.WriteTools(mode, {TOOL_PAINT, 0x0000FF, 0xFFA000});
            std::vector<std::pair<int, KeyColourEntry>> keys;
            for (const KeyLed& key : UserModeKeyLeds()) {
                keys.emplace_back(key.ledIndex, KeyColourEntry{0x0000FF, true});
            }
            file.WriteKeyEntries(mode, keys);
        }
    }
};

/// An editor on the painted file, its user mode loaded; no keyboard.
struct LoadedEditor {
    BenchFolder folder;
    ProfileStrings strings;
    UserModeEditor editor{strings, folder.paths, nullptr};

    LoadedEditor() { editor.LoadUserMode(0); }
};

void BM_LoadUserMode(benchmark::State& state) {
    LoadedEditor loaded;
    for (auto _ : state) {
        benchmark::DoNotOptimize(loaded.editor.LoadUserMode(0));
    }
}
BENCHMARK(BM_LoadUserMode)->Unit(benchmark::kMicrosecond);

void BM_BaseColourRecoloursEveryKey(benchmark::State& state) {
    LoadedEditor loaded;
    std::uint32_t colour = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(loaded.editor.SetBaseColour(colour++));
    }
}
BENCHMARK(BM_BaseColourRecoloursEveryKey)->Unit(benchmark::kMillisecond);

void BM_PaintOneKey(benchmark::State& state) {
    LoadedEditor loaded;
    std::uint32_t colour = 1;
    for (auto _ : state) {
        state.PauseTiming();
        loaded.editor.SetPaintColour(colour++);
        state.ResumeTiming();
        benchmark::DoNotOptimize(loaded.editor.PaintKey(64));
    }
}
BENCHMARK(BM_PaintOneKey)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
