// quorvelctl dump and restore run as processes on profile files whose text area is as large as the
// check accepts (4 GiB in all) but takes no room on disk: the wall time of each run, the processor
// time it took (apart from what other processes of a busy machine take) and the peak resident memory
// of the process. Restore sends to the simulated keyboard and rewrites the per-user cache. Goal: at
// most 2 s and 256 MiB for each run, whatever the size of the area.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sparse_text_file.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace quorvel;

constexpr double GOAL_SECONDS = 2.0;
constexpr double GOAL_BYTES = 256.0 * 1024 * 1024;

struct Run {
    int status = -1;
    double seconds = 0;
    double cpuSeconds = 0;
    double peakResidentBytes = 0;
};

double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

/// Runs `write` in a child process: the peak memory of a process counts its parent's from before it
/// started, so this one must never grow by the files it writes.
bool InChild(const std::function<bool()>& write) {
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(write() ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// Runs quorvelctl with `arguments` in `root`'s folders and the simulated keyboard's state there,
/// standard output into root/out.
Run RunTool(const test::TempFolder& root, const std::vector<std::string>& arguments) {
    std::vector<std::string> environment = {
        "HOME=" + (root / "home").string(),
        "XDG_CONFIG_HOME=" + (root / "config").string(),
        "XDG_DATA_HOME=" + (root / "data").string(),
        "DEVBRIDGE_SIM_STATE=" + (root / "keyboard.state").string(),
        "LANG=C.UTF-8",
    };
    if (const char* path = std::getenv("PATH")) {
        environment.push_back(std::string("PATH=") + path);
    }
    std::vector<std::string> argv = {QUORVELCTL_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argp;
    for (std::string& a : argv) {
        argp.push_back(a.data());
    }
    argp.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (root / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (root / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    Run run;
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return run;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        return run;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    run.peakResidentBytes = static_cast<double>(usage.ru_maxrss) * 1024.0; // ru_maxrss is in KiB
    return run;
}

enum Shape { FEW_TEXTS, EVERY_RECORD_A_LONGEST_TEXT };

/// Runs `arguments` (the file's path appended) in every iteration on a file of the benchmark's shape.
void MeasureCommand(benchmark::State& state, std::vector<std::string> arguments) {
    test::TempFolder root("quorvel-bench");
    const fs::path file = root / "large.ktp";
    const bool every = state.range(0) == EVERY_RECORD_A_LONGEST_TEXT;
    // A cache to keep up to date, as on a computer the keyboard was read on.
    const fs::path cache = root / "data" / "Quorvel" / "$Profile0";
    const bool written = InChild([&] {
        std::error_code ignored;
        fs::create_directories(cache.parent_path(), ignored);
        test::SparseTextFile empty;
        empty.areaBytes = 0;
        return test::WriteSparseTextFile(file,
                                         every ? test::EveryRecordALongestText() : test::FewTextsInTheLargestArea()) &&
               test::WriteSparseTextFile(cache, empty);
    });
    if (!written) {
        state.SkipWithError("the files could not be written");
        return;
    }
    arguments.push_back(file.string());
    double peak = 0;
    double slowest = 0;
    double cpu = 0;
    for (auto _ : state) {
        const Run run = RunTool(root, arguments);
        if (run.status != 0) {
            state.SkipWithError(("quorvelctl ended with status " + std::to_string(run.status)).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakResidentBytes);
        slowest = std::max(slowest, run.seconds);
        cpu += run.cpuSeconds;
    }
    state.counters["cpu_ms"] =
        1000.0 * cpu / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(file));
    state.counters["peak_rss_MiB"] = peak / (1024.0 * 1024.0);
    state.counters["rss_of_goal"] = peak / GOAL_BYTES;
    state.counters["slowest_of_goal"] = slowest / GOAL_SECONDS;
    if (arguments.front() == "dump") {
        state.counters["output_bytes"] = static_cast<double>(fs::file_size(root / "out"));
    } else {
        state.counters["cache_bytes"] = static_cast<double>(fs::file_size(cache));
    }
}

void BM_Dump(benchmark::State& state) {
    MeasureCommand(state, {"dump"});
}

void BM_DumpJson(benchmark::State& state) {
    MeasureCommand(state, {"dump", "--json"});
}

void BM_RestoreToSimulatedKeyboard(benchmark::State& state) {
    MeasureCommand(state, {"restore", "--simulate"});
}

void Shapes(benchmark::internal::Benchmark* bench) {
    bench->ArgName("every_record_a_longest_text");
    bench->Arg(FEW_TEXTS);
    bench->Arg(EVERY_RECORD_A_LONGEST_TEXT);
}

BENCHMARK(BM_Dump)->Apply(Shapes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpJson)->Apply(Shapes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreToSimulatedKeyboard)->Apply(Shapes)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
