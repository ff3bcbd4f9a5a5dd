/*
 * Runs a command-line program in a child process with a controlled environment and collects what
 * it leaves behind. Launch builds the environment and arguments, forks, and sends the child's
 * stdout and stderr to files under the folder's root; Wait polls for the exit, then turns those
 * files and the status into a ToolResult. Run does both in one call, while Start hands back the
 * pid and file paths for a later Wait. TraceWrites and ClearTrace work on the trace file whose
 * path Launch passes in the environment.
 */
#include "tool_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "device/device_report.h"

extern char** environ;

namespace quorvel::test {

namespace fs = std::filesystem;

namespace {

// Counted from the call of Wait, not from the launch.
constexpr auto RUN_LIMIT = std::chrono::seconds(60);

// A file that cannot be opened reads as an empty string.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

ToolFolder::ToolFolder() = default;

ToolResult ToolFolder::Run(const std::vector<std::string>& arguments,
                           const std::vector<std::pair<std::string, std::string>>& extra,
                           const std::filesystem::path& tool) const {
    // The fixed name means that each run truncates the tool.out and tool.err of the one before.
    return Wait(Launch(arguments, extra, tool, "tool"));
}

StartedTool ToolFolder::Start(const std::vector<std::string>& arguments,
                              const std::vector<std::pair<std::string, std::string>>& extra,
                              const std::string& name) const {
    return Launch(arguments, extra, QUORVELCTL_PATH, name);
}

StartedTool ToolFolder::Launch(const std::vector<std::string>& arguments,
                               const std::vector<std::pair<std::string, std::string>>& extra,
                               const std::filesystem::path& tool, const std::string& name) const {
    std::map<std::string, std::string> env;
    // The split is at the first '=', so A=b=c gives A the value b=c. Inherited DEVBRIDGE_
    // variables are dropped here, which leaves those set below or in extra.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos && text.rfind("DEVBRIDGE_", 0) != 0) {
            env[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    env["HOME"] = (Root() / "home").string();
    env["XDG_CONFIG_HOME"] = (Root() / "config").string();
    env["XDG_DATA_HOME"] = (Root() / "data").string();
    env["LANG"] = "en_US.UTF-8";
    // These would take precedence over LANG.
    env.erase("LANGUAGE");
    env.erase("LC_ALL");
    env.erase("LC_MESSAGES");
    env["DEVBRIDGE_SIM_STATE"] = StateFile().string();
    env["DEVBRIDGE_SIM_TRACE"] = TraceFile().string();
    // Applied last, so a test can override the values set above.
    for (const auto& [variable, value] : extra) {
        env[variable] = value;
    }

    std::vector<std::string> envText;
    for (const auto& [variable, value] : env) {
        envText.push_back(variable + "=" + value);
    }
    // The pointers refer into envText, which must stay unchanged until the exec.
    std::vector<char*> envp;
    for (std::string& text : envText) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);

    std::vector<std::string> argText{tool.string()};
    argText.insert(argText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argText) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    // The paths are built before the fork because building them allocates memory.
    StartedTool started;
    started.outFile = File(name + ".out");
    started.errFile = File(name + ".err");
    const fs::path& outFile = started.outFile;
    const fs::path& errFile = started.errFile;
    // Only calls that are safe in the child of a process with threads run between fork and exec.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // O_CLOEXEC closes these descriptors at the exec, while the dup2 copies on 0, 1 and 2 stay
        // open for the tool.
        const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // A failed setup step exits with 126 and a failed exec with 127; Wait reports both like an
        // exit status of the tool.
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(Root().c_str()) != 0) {
            ::_exit(126);
        }
        // Set in the child, so the test process keeps its own limit.
        if (addressSpaceLimit != 0) {
            const rlimit limit{addressSpaceLimit, addressSpaceLimit};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) {
                ::_exit(126);
            }
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // Only a failed fork ends here; the pid stays -1, which Wait recognises.
    if (pid < 0) {
        started.startError = "cannot start " + tool.string();
        return started;
    }
    started.pid = pid;
    return started;
}

ToolResult ToolFolder::Wait(const StartedTool& started) const {
    ToolResult result;
    if (started.pid < 0) {
        result.err = started.startError;
        return result;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + RUN_LIMIT;
    // With WNOHANG, 0 means that the child is still running.
    while (waitpid(started.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(started.pid, SIGKILL);
            // Reaps the killed child and fetches its status, which becomes 128 + 9 = 137 below.
            waitpid(started.pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadText(started.outFile);
    result.err = ReadText(started.errFile);
    return result;
}

std::vector<std::vector<std::uint8_t>> ToolFolder::TraceWrites() const {
    std::vector<std::vector<std::uint8_t>> writes;
    std::istringstream lines(ReadText(TraceFile()));
    std::string kind;
    std::string hex;
    // Words are taken in pairs, so an entry must be exactly a kind and its hex digits.
    while (lines >> kind >> hex) {
        if (kind != "W") {
            continue;
        }
        std::vector<std::uint8_t> bytes;
        // Two digits make a byte: 042F gives 0x04 and 0x2F. A lone last digit is dropped.
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        }
        writes.push_back(std::move(bytes));
    }
    return writes;
}

void ToolFolder::LimitAddressSpace(std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
    bytes = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    bytes = 0;
#endif
#endif
    addressSpaceLimit = bytes;
}

void ToolFolder::ClearTrace() const {
    // Taking an error code keeps a missing trace file from throwing.
    std::error_code ignored;
    fs::remove(TraceFile(), ignored);
}

std::vector<std::uint8_t> CommandsOf(const std::vector<std::vector<std::uint8_t>>& reports) {
    std::vector<std::uint8_t> commands;
    for (const auto& report : reports) {
        // A report too short for a command gives 0, so indexes still match those of the reports.
        commands.push_back(report.size() > REPORT_COMMAND_OFFSET ? report[REPORT_COMMAND_OFFSET] : 0);
    }
    return commands;
}

unsigned AddressOf(const std::vector<std::uint8_t>& report) {
    // The low byte comes first: F4 02 is 0x02F4 = 756.
    return report.size() > REPORT_ADDRESS_OFFSET + 1
               ? report[REPORT_ADDRESS_OFFSET] | (report[REPORT_ADDRESS_OFFSET + 1] << 8)
               : 0;
}

std::string Text(std::string_view key) {
    // Built on the first call and shared by the later ones.
    static CoreHarness harness;
    return harness.texts->Text(key);
}

} // namespace quorvel::test
