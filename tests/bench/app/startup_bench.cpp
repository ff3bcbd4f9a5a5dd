// The program's start-up and end, run as a process on the simulated keyboard (offscreen, a fresh
// per-user folder each time): the time from the start to the window drawn, and to tray-ready with
// "/Start", the resident memory then, how often the program's threads wake while nothing happens,
// and the time from the window closed by a "/Kill" to the process gone. Beside them the least Qt
// Widgets program that shows a window of the same size (minimal_window), started the same way: the
// yardstick of the start. After the run a table tells where the start's time goes, phase by phase,
// each with its goal, and the two starts as multiples of the yardstick's.
//
// The times come from the program's own diagnostics ("window drawn", "window ready", "start phase
// NAME: BEGIN END" in microseconds of the monotonic clock), read on its standard error as they are
// written. The offscreen platform has no tray host: after "/Start" the tray is ready when the
// program has added its icon (or learnt it cannot) and the window stays hidden until the keyboard is
// found.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto WAIT = std::chrono::seconds(20);

/// A started program with its standard error read line by line.
class Program {
public:
    Program(const fs::path& root, const std::vector<std::string>& arguments,
            const std::vector<std::string>& extraEnvironment = {}, const char* program = QUORVEL_PROGRAM) {
        std::vector<std::string> environment = {
            "QT_QPA_PLATFORM=offscreen",
            "QT_LOGGING_RULES=quorvel.app.debug=true",
            "LANG=en_US.UTF-8",
            "XDG_RUNTIME_DIR=" + (root / "run").string(),
            "XDG_CONFIG_HOME=" + (root / "config").string(),
            "XDG_DATA_HOME=" + (root / "data").string(),
        };
        for (const char* kept : {"PATH", "HOME"}) {
            if (const char* value = std::getenv(kept)) {
                environment.push_back(std::string(kept) + "=" + value);
            }
        }
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());

        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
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
        started = Clock::now();
        if (posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        errors = ends[0];
    }

    ~Program() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (errors >= 0) {
            close(errors);
        }
    }

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    /// Seconds from the start until the program wrote `text`; negative when it never did.
    double SecondsUntil(const std::string& text) {
        const auto deadline = Clock::now() + WAIT;
        while (seen.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) {
                return -1;
            }
        }
        return std::chrono::duration<double>(seenAt[text] - started).count();
    }

    /// Resident memory of the process in MiB (VmRSS).
    double ResidentMiB() const {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmRSS:", 0) == 0) {
                return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
            }
        }
        return -1;
    }

    /// Processor time the process has used so far (all threads, user and system), in milliseconds: the
    /// start-up's cost apart from what other processes of a busy machine take.
    double CpuMilliseconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        std::getline(stat, text);
        // The fields after the command name (which may hold spaces) start after its closing parenthesis.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int index = 3; index <= 15 && fields >> field; ++index) {
            if (index >= 14) {
                ticks += std::strtod(field.c_str(), nullptr);
            }
        }
        return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    /// Context switches of all the process's threads so far: each one is a wake-up.
    long Switches() const {
        long total = 0;
        std::error_code error;
        for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
            std::ifstream status(task.path() / "status");
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                    line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                    total += std::strtol(line.c_str() + line.find(':') + 1, nullptr, 10);
                }
            }
        }
        return total;
    }

    /// Wake-ups per second over `seconds` of leaving the program alone; the diagnostics read
    /// meanwhile are kept.
    double WakeupsPerSecond(double seconds) {
        const long before = Switches();
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            ReadSome(static_cast<int>(
                std::max<long>(1, std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count())));
        }
        return static_cast<double>(Switches() - before) / seconds;
    }

    /// Reads the diagnostics for up to `timeoutMs` and reaps the process when it has ended; true
    /// once it has (`endedAt` is then when it was found ended).
    bool Ended(int timeoutMs) {
        if (pid <= 0) {
            return true;
        }
        ReadSome(timeoutMs);
        if (waitpid(pid, nullptr, WNOHANG) != pid) {
            return false;
        }
        endedAt = Clock::now();
        pid = -1;
        return true;
    }

    /// When the diagnostics showed `text` (the epoch when they did not).
    Clock::time_point SeenAt(const std::string& text) const {
        const auto found = seenAt.find(text);
        return found == seenAt.end() ? Clock::time_point{} : found->second;
    }
    Clock::time_point EndedAt() const { return endedAt; }

    bool Running() const { return pid > 0; }
    const std::string& Output() const { return seen; }

    /// The start phases told so far ("start phase NAME: BEGIN END"), each as milliseconds from the
    /// start of the process to its beginning and to its end; "libraries" is the time before main().
    std::map<std::string, std::pair<double, double>> Phases() const {
        const double spawnedUs = static_cast<double>(
            std::chrono::duration_cast<std::chrono::microseconds>(started.time_since_epoch()).count());
        std::map<std::string, std::pair<double, double>> phases;
        std::istringstream lines(seen);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t at = line.find("start phase ");
            const std::size_t colon = line.rfind(": ");
            if (at == std::string::npos || colon == std::string::npos || colon < at) {
                continue;
            }
            std::istringstream times(line.substr(colon + 2));
            double begin = 0;
            double end = 0;
            if (times >> begin >> end) {
                phases[line.substr(at + 12, colon - at - 12)] = {(begin - spawnedUs) / 1000.0,
                                                                 (end - spawnedUs) / 1000.0};
            }
        }
        if (const auto main = phases.find("main"); main != phases.end()) {
            phases["libraries"] = {0.0, main->second.first};
            phases.erase(main);
        }
        return phases;
    }

private:
    bool ReadSome(int timeoutMs) {
        pollfd wait{errors, POLLIN, 0};
        if (poll(&wait, 1, timeoutMs) <= 0) {
            return true; // nothing yet
        }
        char buffer[4096];
        const ssize_t got = read(errors, buffer, sizeof buffer);
        if (got <= 0) {
            return false; // the program ended
        }
        const auto now = Clock::now();
        seen.append(buffer, static_cast<std::size_t>(got));
        // Each diagnostic is noted with the time it was read.
        for (const char* marker : {"window drawn", "window ready", "exit handling done"}) {
            if (seenAt.find(marker) == seenAt.end() && seen.find(marker) != std::string::npos) {
                seenAt[marker] = now;
            }
        }
        return true;
    }

    pid_t pid = -1;
    int errors = -1;
    Clock::time_point started;
    Clock::time_point endedAt;
    std::string seen;
    std::map<std::string, Clock::time_point> seenAt;
};

/// Prepares a fresh per-user folder for one start; the hint about a missing tray is marked as shown,
/// so no message box comes up on the offscreen platform.
void PrepareRoot(const fs::path& root) {
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(root / "config" / "Quorvel");
    std::ofstream(root / "config" / "Quorvel" / "quorvel.ini") << "[General]\nTrayHintShown=1\n";
}

/// The phases of every start of one benchmark, for the table after the run.
struct StartRecord {
    std::vector<double> reached; // milliseconds to the marker
    std::map<std::string, std::vector<double>> begins;
    std::map<std::string, std::vector<double>> durations;
};
std::map<std::string, StartRecord>& Records() {
    static std::map<std::string, StartRecord> records;
    return records;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void Report(benchmark::State& state, const std::vector<double>& values, const char* name) {
    double total = 0;
    double highest = 0;
    for (double v : values) {
        total += v;
        highest = std::max(highest, v);
    }
    if (!values.empty()) {
        state.counters[std::string(name) + "_mean"] = total / static_cast<double>(values.size());
        state.counters[std::string(name) + "_max"] = highest;
    }
}

/// One start per iteration with `arguments` and `environment` until the program writes `marker`:
/// the time to it, the processor time used by then, and the resident memory a moment later.
void TimeStart(benchmark::State& state, const char* recordName, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, const char* marker,
               const char* programFile = QUORVEL_PROGRAM) {
    std::vector<double> memory;
    std::vector<double> cpu;
    StartRecord& record = Records()[recordName];
    for (auto _ : state) {
        const quorvel::test::TempFolder root("quorvel-startup");
        PrepareRoot(root.Path());
        {
            Program program(root.Path(), arguments, environment, programFile);
            const double seconds = program.SecondsUntil(marker);
            if (seconds < 0) {
                state.SkipWithError(("no \"" + std::string(marker) + "\": " + program.Output()).c_str());
                break;
            }
            state.SetIterationTime(seconds);
            cpu.push_back(program.CpuMilliseconds());
            record.reached.push_back(seconds * 1000.0);
            for (const auto& [name, span] : program.Phases()) {
                record.begins[name].push_back(span.first);
                record.durations[name].push_back(span.second - span.first);
            }
            program.WakeupsPerSecond(0.3);
            memory.push_back(program.ResidentMiB());
        }
    }
    Report(state, memory, "rss_MiB");
    Report(state, cpu, "cpu_ms");
}

/// Start to the window drawn with the keyboard's assignments (the window opens when the keyboard is
/// found).
void BM_StartToWindowDrawn(benchmark::State& state) {
    TimeStart(state, "BM_StartToWindowDrawn", {"--simulate"}, {}, "window drawn");
}
BENCHMARK(BM_StartToWindowDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

/// Start with "/Start" to tray-ready. No keyboard: the window stays hidden, as it does behind a tray
/// icon.
void BM_StartToTrayReady(benchmark::State& state) {
    TimeStart(state, "BM_StartToTrayReady", {"--simulate", "/Start"}, {"DEVBRIDGE_SIM_ATTACHED=0"}, "window ready");
}
BENCHMARK(BM_StartToTrayReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

/// The yardstick: the least Qt Widgets program, to its window drawn and to its event loop running.
void BM_MinimalProgramToWindowDrawn(benchmark::State& state) {
    TimeStart(state, "BM_MinimalProgramToWindowDrawn", {}, {}, "window drawn", MINIMAL_PROGRAM);
}
BENCHMARK(BM_MinimalProgramToWindowDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_MinimalProgramToReady(benchmark::State& state) {
    TimeStart(state, "BM_MinimalProgramToReady", {}, {}, "window ready", MINIMAL_PROGRAM);
}
BENCHMARK(BM_MinimalProgramToReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

/// Wake-ups per second of the whole process while nothing happens: the window hidden (no keyboard),
/// and the window shown on an idle keyboard with the light switch off.
void BM_IdleWakeups(benchmark::State& state) {
    const bool shown = state.range(0) != 0;
    std::vector<double> rates;
    for (auto _ : state) {
        const quorvel::test::TempFolder root("quorvel-startup");
        PrepareRoot(root.Path());
        {
            // Hidden: started with "/Start", since without a tray host a start without it shows the
            // message that no keyboard is connected.
            Program program(root.Path(),
                            shown ? std::vector<std::string>{"--simulate"}
                                  : std::vector<std::string>{"--simulate", "/Start"},
                            shown ? std::vector<std::string>{} : std::vector<std::string>{"DEVBRIDGE_SIM_ATTACHED=0"});
            if (program.SecondsUntil(shown ? "window drawn" : "window ready") < 0) {
                state.SkipWithError(("not started: " + program.Output()).c_str());
                break;
            }
            program.WakeupsPerSecond(1.0); // the start's own work settles
            const double rate = program.WakeupsPerSecond(3.0);
            state.SetIterationTime(3.0);
            rates.push_back(rate);
        }
    }
    Report(state, rates, "wakeups_per_s");
}
BENCHMARK(BM_IdleWakeups)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("shown")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

/// The window shown on an idle keyboard, then "quorvel /Kill": the time from the exit handling done
/// (the window closed) to the process gone, and whether "/Kill" returned only after that.
void BM_WindowClosedToProcessGone(benchmark::State& state) {
    std::vector<double> killLate;
    for (auto _ : state) {
        const quorvel::test::TempFolder root("quorvel-startup");
        PrepareRoot(root.Path());
        {
            Program program(root.Path(), {"--simulate"});
            if (program.SecondsUntil("window drawn") < 0) {
                state.SkipWithError(("not started: " + program.Output()).c_str());
                break;
            }
            program.WakeupsPerSecond(0.3);
            Program kill(root.Path(), {"/Kill"});
            const auto deadline = Clock::now() + WAIT;
            bool bothEnded = false;
            while (!bothEnded && Clock::now() < deadline) {
                const bool programEnded = program.Ended(1);
                bothEnded = kill.Ended(0) && programEnded;
            }
            const Clock::time_point closed = program.SeenAt("exit handling done");
            if (!bothEnded || closed == Clock::time_point{}) {
                state.SkipWithError(("did not end: " + program.Output()).c_str());
                break;
            }
            state.SetIterationTime(std::chrono::duration<double>(program.EndedAt() - closed).count());
            const auto programGone = program.EndedAt();
            const auto killReturned = kill.EndedAt();
            // Positive: "/Kill" returned after the process was gone, as it should.
            killLate.push_back(std::chrono::duration<double, std::milli>(killReturned - programGone).count());
        }
    }
    Report(state, killLate, "kill_returned_after_gone_ms");
}
BENCHMARK(BM_WindowClosedToProcessGone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

/// Where the start's time goes, in the order the phases begin; the goal of each in milliseconds.
struct PhaseGoal {
    const char* name;
    double goalMs;
};
constexpr PhaseGoal PHASE_GOALS[] = {
    {"libraries", 30},      {"context", 2},
    {"single instance", 2}, {"Qt application", 15},
    {"window parts", 5},    {"skin background", 5},
    {"device library", 3},  {"skin pictures", 8},
    {"controls", 10},       {"named events", 2},
    {"texts", 5},           {"tray", 3},
    {"keyboard read", 20},  {"waiting for the window", 0},
    {"keyboard load", 40},  {"skin pictures made", 5},
    {"first paint", 20},
};

void PrintPhases(const char* title, const StartRecord& record) {
    std::printf("\n%s: %.1f ms (median of %zu starts)\n", title, Median(record.reached), record.reached.size());
    std::printf("  %-24s %10s %10s %10s\n", "phase", "begins", "takes", "goal");
    std::vector<std::pair<double, std::string>> order;
    for (const auto& [name, begins] : record.begins) {
        order.emplace_back(Median(begins), name);
    }
    std::sort(order.begin(), order.end());
    for (const auto& [begin, name] : order) {
        const auto goal = std::find_if(std::begin(PHASE_GOALS), std::end(PHASE_GOALS),
                                       [&](const PhaseGoal& g) { return name == g.name; });
        const double takes = Median(record.durations.at(name));
        if (goal != std::end(PHASE_GOALS)) {
            std::printf("  %-24s %10.1f %10.1f %10.1f%s\n", name.c_str(), begin, takes, goal->goalMs,
                        takes > goal->goalMs ? "  over" : "");
        } else {
            std::printf("  %-24s %10.1f %10.1f %10s\n", name.c_str(), begin, takes, "-");
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto& records = Records();
    const auto reached = [&](const char* name) {
        const auto found = records.find(name);
        return found == records.end() ? 0.0 : Median(found->second.reached);
    };
    const double yardstick = reached("BM_MinimalProgramToWindowDrawn");
    for (const auto& [name, title] :
         {std::pair{"BM_StartToWindowDrawn", "Start to the window drawn"},
          std::pair{"BM_StartToTrayReady", "Start to tray-ready (/Start)"},
          std::pair{"BM_MinimalProgramToWindowDrawn", "Minimal program to its window drawn"}}) {
        if (const auto found = records.find(name); found != records.end()) {
            PrintPhases(title, found->second);
        }
    }
    if (yardstick > 0) {
        std::printf("\nAgainst the minimal program's window drawn (%.1f ms):\n", yardstick);
        std::printf("  tray-ready    %6.1f ms = %.2f x (goal 1.5 x)\n", reached("BM_StartToTrayReady"),
                    reached("BM_StartToTrayReady") / yardstick);
        std::printf("  window drawn  %6.1f ms = %.2f x (goal 2 x)\n", reached("BM_StartToWindowDrawn"),
                    reached("BM_StartToWindowDrawn") / yardstick);
    }
    return 0;
}
