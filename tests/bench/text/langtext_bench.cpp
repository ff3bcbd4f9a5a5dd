// Cost of language-text lookups: a window re-texts with hundreds of them at a time.
#include "platform/app_paths.h"
#include "platform/settings_store.h"
#include "temp_folder.h"
#include "text/language_texts.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace quorvel;

/// A program folder holding the shipped language file, and a settings store of its own.
struct BenchFolder {
    test::TempFolder root{"quorvel-bench"};
    Environment env;
    AppPaths paths;

    BenchFolder() {
        fs::create_directories(root / "prog/Skins");
        fs::copy_file(fs::path(QUORVEL_DATA_DIR) / "Lang0409.ini", root / "prog/Lang0409.ini");
        env.Set("XDG_CONFIG_HOME", (root / "config").string());
        env.Set("XDG_DATA_HOME", (root / "data").string());
        env.Set("LANG", "en_US.UTF-8");
        paths = AppPaths::Build(root / "prog/quorvel", env);
    }
};

const std::vector<std::string> KEYS = {
    "MAIN_CAPTION",       "IDS_KEYBOARD_ESC",     "MACRO_CYCLES",     "PROFILE_1",
    "IDS_KEYBOARD_A",     "KEY_PROMPT_SET",       "MEDIA_V_ADD_7",    "FUNC_KEY_DESC11",
    "MAIN_CLOSE_PROMPT",  "IDS_KEYBOARD_RIGHT",   "NO_SUCH_TEXT_KEY", "MACRO_ACTION_TISHI",
    "IDS_KEYBOARD_S_DEL", "DEFAULT_PROFILE_NAME", "UNKNOWN_KEY",
};

/// 1000 lookups in the current language from an unchanged file, as the program makes them.
void BM_LangText1000(benchmark::State& state) {
    BenchFolder folder;
    SettingsStore settings(folder.paths.settingsFile);
    LanguageTexts texts(folder.paths, settings, folder.env);
    texts.GetLanguageId(); // the first run's decision is stored once, outside the measurement
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            benchmark::DoNotOptimize(texts.Text(KEYS[i % KEYS.size()]));
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["parses"] = static_cast<double>(texts.ParseCount());
}
BENCHMARK(BM_LangText1000)->Unit(benchmark::kMillisecond);

/// The same 1000 lookups when every lookup parses the file again (no cache), for comparison.
void BM_LangText1000Reparsed(benchmark::State& state) {
    BenchFolder folder;
    SettingsStore settings(folder.paths.settingsFile);
    LanguageTexts(folder.paths, settings, folder.env).GetLanguageId();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            LanguageTexts fresh(folder.paths, settings, folder.env);
            benchmark::DoNotOptimize(fresh.Text(KEYS[i % KEYS.size()]));
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LangText1000Reparsed)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
