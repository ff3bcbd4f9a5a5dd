// quorvelctl processes on one simulated keyboard (one state file): two commands started together
// take turns, each whole from its first read to its read-back, and both changes stay; a command
// that waits past its bound for another program says so and sends nothing.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "devbridge.h"
#include "device/device_report.h"
#include "model/key_matrix.h"
#include "model/profile_image.h"
#include "tool_run.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using Extra = std::vector<std::pair<std::string, std::string>>;

constexpr int ROUNDS = 20;
// The letters the two commands assign in turn, and their key codes.
constexpr char LETTERS[] = "QWERTYUIOPASDFGHJKLZ";
constexpr std::uint16_t LETTER_CODES[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19,
                                          0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x2C};
// The records of F5 and F6 in a slot's block.
constexpr unsigned F5_ROW = 0x3F;
constexpr unsigned F6_ROW = 0x40;
constexpr unsigned SLOT = 1;

struct TraceLine {
    char kind = 0;
    std::vector<std::uint8_t> bytes;
    long pid = 0;
};

std::vector<TraceLine> ReadTrace(const fs::path& file) {
    std::ifstream in(file);
    std::vector<TraceLine> lines;
    for (std::string text; std::getline(in, text);) {
        std::istringstream fields(text);
        std::string kind;
        std::string hex;
        TraceLine line;
        fields >> kind >> hex >> line.pid;
        line.kind = kind.empty() ? '?' : kind[0];
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            line.bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::uint8_t CommandOf(const TraceLine& line) {
    return line.bytes.size() > REPORT_COMMAND_OFFSET ? line.bytes[REPORT_COMMAND_OFFSET] : 0;
}

/// The record of `row` in slot SLOT as the keyboard's memory in its state file holds it.
KeyAction KeyboardRecord(const std::vector<std::uint8_t>& state, unsigned row) {
    KeyMatrix matrix{};
    KeyMatrix defaults{};
    std::copy_n(state.begin() + static_cast<std::ptrdiff_t>(STATE_KEYMAPS + KEY_MATRIX_BYTES * SLOT), KEY_MATRIX_BYTES,
                matrix.begin());
    std::copy_n(state.begin() + static_cast<std::ptrdiff_t>(STATE_FACTORY_KEYMAP), KEY_MATRIX_BYTES, defaults.begin());
    auto image = std::make_unique<ProfileImage>();
    DecodeKeyMatrix(*image, SLOT, matrix, defaults);
    return image->Record(RecordAddress(SLOT, row));
}

/**
 * Each process's lines of a trace several appended to: every line carries a process, the two
 * processes' lines do not mix (the second starts once the first has written its last), and each
 * process's part opens and closes one write sequence and reads back after it.
 */
void ExpectWholeTransfers(const std::vector<TraceLine>& lines, const std::set<long>& pids) {
    std::vector<long> runs;
    for (const TraceLine& line : lines) {
        ASSERT_TRUE(pids.contains(line.pid)) << "a line of an unknown process " << line.pid;
        if (runs.empty() || runs.back() != line.pid) {
            runs.push_back(line.pid);
        }
    }
    ASSERT_EQ(runs.size(), pids.size()) << "the processes' reports are interleaved";
    for (const long pid : pids) {
        int begins = 0;
        int ends = 0;
        bool readAfterEnd = false;
        for (const TraceLine& line : lines) {
            if (line.pid != pid || line.kind != 'W') {
                continue;
            }
            const std::uint8_t command = CommandOf(line);
            begins += command == CMD_BEGIN ? 1 : 0;
            ends += command == CMD_END ? 1 : 0;
            readAfterEnd = readAfterEnd || (ends > 0 && (command == CMD_READ_KEYMAP || command == CMD_READ_MACROS));
        }
        EXPECT_EQ(begins, 1) << "process " << pid;
        EXPECT_EQ(ends, 1) << "process " << pid;
        EXPECT_TRUE(readAfterEnd) << "process " << pid << " read back what it wrote";
    }
}

class CliSharedKeyboard : public ::testing::Test {
protected:
    void SetUp() override {
        // The first run makes the keyboard's state file from its factory state.
        const ToolResult first = Run({"slot"});
        ASSERT_EQ(first.status, 0) << first.err;
        folder.ClearTrace();
    }

    ToolResult Run(Args arguments, const Extra& extra = {}) const {
        arguments.push_back("--simulate");
        return folder.Run(arguments, extra);
    }

    /// Folders of a user of its own: no cache, so the command starts from what the keyboard holds.
    Extra OwnUser(const std::string& name) const {
        const fs::path root = folder.Root() / name;
        return {{"HOME", (root / "home").string()},
                {"XDG_CONFIG_HOME", (root / "config").string()},
                {"XDG_DATA_HOME", (root / "data").string()}};
    }

    /// Rounds of two `key` commands started together, each assigning its own key of one slot.
    void RaceRounds(bool ownUsers) {
        for (int round = 0; round < ROUNDS; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const std::size_t first = static_cast<std::size_t>(round) % ROUNDS;
            const std::size_t second = (static_cast<std::size_t>(round) + 7) % ROUNDS;
            Extra extraA{{"DEVBRIDGE_SIM_TRACE_PID", "1"}};
            Extra extraB{{"DEVBRIDGE_SIM_TRACE_PID", "1"}};
            if (ownUsers) {
                const std::string tag = std::to_string(round);
                for (const auto& entry : OwnUser("a" + tag)) {
                    extraA.push_back(entry);
                }
                for (const auto& entry : OwnUser("b" + tag)) {
                    extraB.push_back(entry);
                }
            }
            folder.ClearTrace();
            const StartedTool a =
                folder.Start({"key", "--slot", "1", "F5=" + std::string(1, LETTERS[first]), "--simulate"}, extraA, "a");
            const StartedTool b = folder.Start(
                {"key", "--slot", "1", "F6=" + std::string(1, LETTERS[second]), "--simulate"}, extraB, "b");
            const ToolResult ra = folder.Wait(a);
            const ToolResult rb = folder.Wait(b);
            ASSERT_EQ(ra.status, 0) << ra.err;
            ASSERT_EQ(rb.status, 0) << rb.err;
            EXPECT_EQ(ra.err, "");
            EXPECT_EQ(rb.err, "");

            const std::vector<std::uint8_t> state = folder.State();
            ASSERT_EQ(state.size(), STATE_BYTES);
            const KeyAction f5 = KeyboardRecord(state, F5_ROW);
            const KeyAction f6 = KeyboardRecord(state, F6_ROW);
            EXPECT_EQ(f5.kind, KIND_KEY);
            EXPECT_EQ(f5.code, LETTER_CODES[first]) << "F5=" << LETTERS[first] << " was kept";
            EXPECT_EQ(f6.kind, KIND_KEY);
            EXPECT_EQ(f6.code, LETTER_CODES[second]) << "F6=" << LETTERS[second] << " was kept";

            ExpectWholeTransfers(ReadTrace(folder.TraceFile()), {a.pid, b.pid});
            if (HasFatalFailure() || HasFailure()) {
                return; // one round tells; the others would repeat it
            }
        }
    }

    ToolFolder folder;
};

TEST_F(CliSharedKeyboard, TwoKeyCommandsOfTwoUsersTakeTurnsAndBothChangesStay) {
    RaceRounds(true);
}

TEST_F(CliSharedKeyboard, TwoKeyCommandsSharingOneCacheTakeTurnsAndBothChangesStay) {
    // The cache is read, compared and written inside each command's turn: the second starts from
    // the cache the first wrote.
    RaceRounds(false);
}

/// The simulated keyboard's library loaded into this process on the tool's state file: another
/// program that holds the keyboard as long as the test wants.
class OtherProgram {
public:
    explicit OtherProgram(const fs::path& state) {
        handle = dlopen(DEVBRIDGE_SIM_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            return;
        }
        init = reinterpret_cast<DevBridgeInitFn>(dlsym(handle, "Init"));
        end = reinterpret_cast<DevBridgeEndFn>(dlsym(handle, "End"));
        lock = reinterpret_cast<DevBridgeLockDeviceFn>(dlsym(handle, "DevBridgeLockDevice"));
        unlock = reinterpret_cast<DevBridgeUnlockDeviceFn>(dlsym(handle, "DevBridgeUnlockDevice"));
        setenv("DEVBRIDGE_SIM_STATE", state.c_str(), 1);
        started = init != nullptr && end != nullptr && lock != nullptr && unlock != nullptr && init(0) > 0;
        unsetenv("DEVBRIDGE_SIM_STATE");
    }
    ~OtherProgram() {
        if (started) {
            end();
        }
        if (handle != nullptr) {
            dlclose(handle);
        }
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool Started() const { return started; }
    int Lock() { return lock(0); }
    int Unlock() { return unlock(); }

private:
    void* handle = nullptr;
    DevBridgeInitFn init = nullptr;
    DevBridgeEndFn end = nullptr;
    DevBridgeLockDeviceFn lock = nullptr;
    DevBridgeUnlockDeviceFn unlock = nullptr;
    bool started = false;
};

TEST_F(CliSharedKeyboard, ACommandThatWaitsPastItsBoundSaysAnotherProgramUsesTheKeyboardAndSendsNothing) {
    OtherProgram other(folder.StateFile());
    ASSERT_TRUE(other.Started());
    ASSERT_EQ(other.Lock(), 1);
    const std::vector<std::uint8_t> before = folder.State();

    ToolResult r = Run({"key", "--slot", "1", "F5=Q"}, {{"QUORVEL_LOCK_WAIT_MS", "300"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, Text("MAIN_KEYBOARD_BUSY") + "\n");
    EXPECT_TRUE(folder.TraceWrites().empty()) << "nothing was sent, not even a read";
    EXPECT_EQ(folder.State(), before);
    EXPECT_FALSE(fs::exists(folder.UserFolder() / "$Profile0")) << "no cache was made";

    r = Run({"slot", "2"}, {{"QUORVEL_LOCK_WAIT_MS", "300"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, Text("MAIN_KEYBOARD_BUSY") + "\n");
    EXPECT_EQ(folder.State(), before);

    // Once the other program lets go, the same command goes through.
    ASSERT_EQ(other.Unlock(), 1);
    r = Run({"key", "--slot", "1", "F5=Q"}, {{"QUORVEL_LOCK_WAIT_MS", "300"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(KeyboardRecord(folder.State(), F5_ROW).code, LETTER_CODES[0]);
}

TEST_F(CliSharedKeyboard, ACommandWaitsWithinItsBoundAndGoesOnWhenTheOtherProgramLetsGo) {
    OtherProgram other(folder.StateFile());
    ASSERT_TRUE(other.Started());
    ASSERT_EQ(other.Lock(), 1);

    const StartedTool waiting =
        folder.Start({"slot", "2", "--simulate"}, {{"QUORVEL_LOCK_WAIT_MS", "60000"}}, "waiting");
    ASSERT_GT(waiting.pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = 0;
    EXPECT_EQ(waitpid(waiting.pid, &status, WNOHANG), 0) << "the command did not wait for the keyboard";
    EXPECT_TRUE(folder.TraceWrites().empty());

    ASSERT_EQ(other.Unlock(), 1);
    const ToolResult r = folder.Wait(waiting);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(folder.State()[STATE_INFO + 10], 2) << "the slot was set once the keyboard was free";
}

} // namespace
} // namespace quorvel::test
