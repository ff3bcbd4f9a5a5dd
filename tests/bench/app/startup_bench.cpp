// The program's start-up and end, run as a process on the simulated keyboard (offscreen, a fresh
// per-user folder each time): the time from the start to the window drawn, and to tray-ready with
// "/Start", the resident memory then, how often the program's threads wake while nothing happens,
// and the time from the window closed by a "/Kill" to the process gone.
//
// The times come from the program's own diagnostics ("window drawn", "window ready"), read on its
// standard error as they are written. The offscreen platform has no tray host: after "/Start" the
// tray is ready when the program has added its icon (or learnt it cannot) and the window stays
// hidden until the keyboard is found.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
            const std::vector<std::string>& extraEnvironment = {}) {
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
        std::vector<std::string> argv = {QUORVEL_PROGRAM};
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
void TimeStart(benchmark::State& state, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, const char* marker) {
    std::vector<double> memory;
    std::vector<double> cpu;
    for (auto _ : state) {
        const quorvel::test::TempFolder root("quorvel-startup");
        PrepareRoot(root.Path());
        {
            Program program(root.Path(), arguments, environment);
            const double seconds = program.SecondsUntil(marker);
            if (seconds < 0) {
                state.SkipWithError(("no \"" + std::string(marker) + "\": " + program.Output()).c_str());
                break;
            }
            state.SetIterationTime(seconds);
            cpu.push_back(program.CpuMilliseconds());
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
    TimeStart(state, {"--simulate"}, {}, "window drawn");
}
BENCHMARK(BM_StartToWindowDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

/// Start with "/Start" to tray-ready. No keyboard: the window stays hidden, as it does behind a tray
/// icon.
void BM_StartToTrayReady(benchmark::State& state) {
    TimeStart(state, {"--simulate", "/Start"}, {"DEVBRIDGE_SIM_ATTACHED=0"}, "window ready");
}
BENCHMARK(BM_StartToTrayReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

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

} // namespace

BENCHMARK_MAIN();
