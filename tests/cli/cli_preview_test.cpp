// quorvelctl preview: the effect preview as JSON, as a drawn frame and as a terminal animation, and its
// option errors. It needs no keyboard.

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "lighting/preview_tables.h"
#include "tool_run.h"

namespace quorvel::test {
namespace {

using Args = std::vector<std::string>;
using nlohmann::json;

// Each test gets a new fixture and with it a ToolFolder of its own, so files left by one test
// cannot reach another. Run passes the arguments on as they are, without adding --simulate,
// because the preview has to work with no keyboard at all.
class CliPreview : public ::testing::Test {
protected:
    ToolResult Run(const Args& arguments) const { return folder.Run(arguments); }

    ToolFolder folder;
};

// The ids become decimal strings because JSON object names are strings. As a set, the result can
// be compared with a tick's names whatever order either side lists them in.
std::set<std::string> PreviewKeyNames() {
    std::set<std::string> names;
    for (const int id : SpiralOrder) {
        names.insert(std::to_string(id));
    }
    return names;
}

TEST_F(CliPreview, JsonHasOneObjectPerTickWithEveryPreviewKey) {
    const ToolResult r = Run({"preview", "--mode", "4", "--direction", "left", "--ticks", "3", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const json doc = json::parse(r.out);
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc.size(), 2u);
    EXPECT_EQ(doc.at("mode"), 4);
    const json& ticks = doc.at("ticks");
    ASSERT_EQ(ticks.size(), 3u);

    const std::set<std::string> keys = PreviewKeyNames();
    // regex_match has to cover the whole string, so only exactly six digits with upper-case
    // letters pass; "ff1200" or "#FF1200" would fail.
    const std::regex colour("[0-9A-F]{6}");
    for (const json& tick : ticks) {
        std::set<std::string> names;
        for (const auto& [name, value] : tick.items()) {
            names.insert(name);
            ASSERT_TRUE(value.is_string() && std::regex_match(value.get<std::string>(), colour)) << name << value;
        }
        // Equality of the sets catches a missing key as well as an extra one.
        EXPECT_EQ(names, keys);
    }
    EXPECT_TRUE(keys.contains("1058") && keys.contains("1174") && !keys.contains("1087"));
    // The hue cycle moves two wheel entries per tick: entry 2, 4, 6 (255, 18, 0) on the third.
    EXPECT_EQ(ticks[0].at("1058"), "FF0500");
    // FF1200 is (255, 18, 0), wheel entry 6, reached after three steps of two. The next check
    // expects the same colour on a second key, since this mode colours the whole keyboard alike
    // within a tick.
    EXPECT_EQ(ticks[2].at("1058"), "FF1200");
    EXPECT_EQ(ticks[2].at("1174"), "FF1200");
}

TEST_F(CliPreview, JsonStartsFromAFreshStateAndRepeatsForASeed) {
    // One tick unless told; the first tick of the wave shows column 0 at entry 183 (255, 0, 24).
    const ToolResult wave = Run({"preview", "--mode", "1", "--json"});
    ASSERT_EQ(wave.status, 0) << wave.err;
    const json doc = json::parse(wave.out);
    ASSERT_EQ(doc.at("ticks").size(), 1u);
    // FF0018 is (255, 0, 24), the wheel entry named above. A wave whose start depended on anything
    // but a fresh state would show another entry here.
    EXPECT_EQ(doc["ticks"][0].at("1083"), "FF0018");
    EXPECT_EQ(doc["ticks"][0].at("1029"), "FF0100");

    // Single colour as given, and the normal look as null.
    const json single = json::parse(Run({"preview", "--mode", "6", "--colour", "0A141E", "--json"}).out);
    for (const auto& [name, value] : single["ticks"][0].items()) {
        EXPECT_EQ(value, "0A141E") << name;
    }
    // Two ticks are asked for so that the second is seen to stay null as well.
    for (const char* mode : {"7", "20"}) {
        const json plain = json::parse(Run({"preview", "--mode", mode, "--ticks", "2", "--json"}).out);
        for (const json& tick : plain.at("ticks")) {
            for (const auto& [name, value] : tick.items()) {
                ASSERT_TRUE(value.is_null()) << mode << " " << name;
            }
        }
    }

    // Random hues come from the seed.
    const Args twinkle = {"preview", "--mode", "10", "--multicolour", "1", "--ticks", "30", "--json"};
    // The copy keeps both command lines equal except for --seed, so a difference in output can
    // only come from that option.
    Args seeded = twinkle;
    seeded.insert(seeded.end(), {"--seed", "99"});
    const ToolResult first = Run(seeded);
    ASSERT_EQ(first.status, 0) << first.err;
    // The complete outputs are compared, so all thirty ticks must repeat, not just the first.
    EXPECT_EQ(Run(seeded).out, first.out);
    EXPECT_NE(Run(twinkle).out, first.out);
}

TEST_F(CliPreview, NeedsNoKeyboardLibrary) {
    // The --bridge path names a library that is not there, so a preview that tried to load it
    // would have nothing to load.
    const ToolResult r = Run(
        {"preview", "--mode", "13", "--ticks", "5", "--json", "--bridge", folder.File("no-such-library.so").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out).at("ticks").size(), 5u);
    EXPECT_FALSE(std::filesystem::exists(folder.StateFile()));
}

TEST_F(CliPreview, PipedItPrintsTheLastFrameOnce) {
    const ToolResult r = Run({"preview", "--mode", "4", "--direction", "left", "--ticks", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Three ticks are computed but only one frame is printed: a frame ends in six newlines, and
    // printing all three would give 18.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 6) << "the six rows of the grid";
    EXPECT_EQ(r.out.find("\x1b[?25l"), std::string::npos) << "no cursor handling when piped";
    // A cursor-up sequence such as \x1b[6A ends in the letter A, so an A directly before the next
    // escape would betray a redraw in place.
    EXPECT_EQ(r.out.find("A\x1b"), std::string::npos);

    // Matches the escape that sets a 24-bit foreground colour; its one group holds the "r;g;b"
    // part, which the loop below collects.
    const std::regex colourSet("\x1b\\[38;2;([0-9]+;[0-9]+;[0-9]+)m");
    std::set<std::string> colours;
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), colourSet); it != std::sregex_iterator(); ++it) {
        colours.insert((*it)[1]);
    }
    // 255;18;0 is the FF1200 that the JSON test finds on its third tick with the same options, so
    // both outputs agree.
    EXPECT_EQ(colours, (std::set<std::string>{"255;18;0"})) << "every key in the third tick's colour";
    std::size_t blocks = 0;
    // The block character takes three bytes in UTF-8. Searching on from the next byte is enough,
    // because a match cannot begin inside a character.
    for (std::size_t at = r.out.find("\u2588"); at != std::string::npos; at = r.out.find("\u2588", at + 1)) {
        ++blocks;
    }
    // Two characters for each of the 110 cells of the 104 keys, one more joining each of the six pairs
    // of cells of a wide key.
    EXPECT_EQ(blocks, 2 * 110 + 6);
}

// One faulty command line: the suffix of the test's name, the arguments after "preview", and the
// text that the error message must contain.
struct BadOption {
    const char* name;
    Args arguments;
    const char* option;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages in
// place of a dump of the object.
void PrintTo(const BadOption& b, std::ostream* out) {
    *out << b.name;
}

// CliPreview already derives from testing::Test, so WithParamInterface is added to bring in
// GetParam without a second Test base.
class CliPreviewBad : public CliPreview, public ::testing::WithParamInterface<BadOption> {};

TEST_P(CliPreviewBad, ExitsWithStatus2AndNamesTheOption) {
    Args arguments = {"preview"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const ToolResult r = Run(arguments);
    EXPECT_EQ(r.status, 2);
    // Standard output stays empty even for the case that asks for --json, so a caller never
    // receives part of a document.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().option), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Options, CliPreviewBad,
    ::testing::Values(BadOption{"NoMode", {"--json"}, "--mode"}, BadOption{"Mode0", {"--mode", "0"}, "--mode"},
                      BadOption{"Mode21", {"--mode", "21"}, "--mode"},
                      BadOption{"ModeNotANumber", {"--mode", "wave"}, "--mode"},
                      BadOption{"Ticks0", {"--mode", "1", "--ticks", "0"}, "--ticks"},
                      BadOption{"Ticks100001", {"--mode", "1", "--ticks", "100001"}, "--ticks"},
                      BadOption{"ColourNotHex", {"--mode", "1", "--colour", "12345G"}, "--colour"},
                      BadOption{"ColourTooLong", {"--mode", "1", "--colour", "1234567"}, "--colour"},
                      BadOption{"DirectionUp", {"--mode", "1", "--direction", "up"}, "--direction"},
                      BadOption{"Multicolour2", {"--mode", "1", "--multicolour", "2"}, "--multicolour"},
                      BadOption{"SeedNegative", {"--mode", "1", "--seed", "-1"}, "--seed"}),
    [](const auto& info) { return std::string(info.param.name); });

/// The tool on a pseudo terminal: what it wrote, and how it ended.
struct TerminalRun {
    std::string out;
    // Stays -1 when no child could be started, a value that matches no exit status the tests
    // expect.
    int status = -1;
};

/**
 * Runs quorvelctl on a new pseudo terminal in `folder`. With `interrupt`, sends SIGINT once the first
 * frame has been drawn.
 */
TerminalRun RunOnTerminal(const ToolFolder& folder, const Args& arguments, bool interrupt) {
    int master = -1;
    // The child gets the pseudo terminal as its standard input, output and error, which makes the
    // tool behave as it does for a user at a terminal. The parent reads everything written there
    // from `master`.
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        // Set after the fork, so only the child's environment changes and the tool keeps to the
        // test's folder.
        setenv("HOME", folder.Root().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder.Root() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder.Root() / "data").c_str(), 1);
        std::vector<std::string> text{QUORVELCTL_PATH};
        text.insert(text.end(), arguments.begin(), arguments.end());
        // execv wants char pointers ending in a null. They point into the strings of `text`, which
        // therefore must not change or go away before the call.
        std::vector<char*> argv;
        for (std::string& t : text) {
            argv.push_back(t.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit leaves without running the exit handlers or flushing
        // the buffers that the child copied from the test process.
        _exit(127);
    }
    TerminalRun run;
    if (pid < 0) {
        return run;
    }
    bool interrupted = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd fd{master, POLLIN, 0};
        // The 100 ms limit brings the loop back to its deadline even while the tool writes
        // nothing.
        if (poll(&fd, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t got = read(master, buffer, sizeof buffer);
            // On Linux this read fails with EIO, rather than returning 0, once the child's side is
            // closed, so both results end the loop.
            if (got <= 0) {
                break; // the terminal's other side has closed: the tool has ended
            }
            run.out.append(buffer, static_cast<std::size_t>(got));
        }
        // Six newlines make one whole frame. The flag keeps a second SIGINT from being sent while
        // later output is read.
        if (interrupt && !interrupted && std::count(run.out.begin(), run.out.end(), '\n') >= 6) {
            kill(pid, SIGINT);
            interrupted = true;
        }
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(master);
    // Follows the shell's convention for a death by signal: SIGINT (2) gives 130 and SIGKILL (9)
    // gives 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// The search moves on by one character, so overlapping matches count too: "aa" occurs twice in
// "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(CliPreview, OnATerminalItAnimatesInPlaceAndRestoresTheTerminal) {
    const TerminalRun run = RunOnTerminal(folder, {"preview", "--mode", "1", "--ticks", "4"}, false);
    EXPECT_EQ(run.status, 0) << run.out;
    // rfind with position 0 can only match at the very start, so this tests a prefix without
    // searching the rest.
    EXPECT_EQ(run.out.rfind("\x1b[?25l", 0), 0u) << "the cursor hidden first";
    // Four ticks need three moves up by the six rows of the grid; the first frame has nothing
    // above it to overwrite.
    EXPECT_EQ(Occurrences(run.out, "\x1b[6A"), 3u) << "each later frame drawn over the first";
    EXPECT_TRUE(run.out.ends_with("\x1b[0m\x1b[?25h")) << "colours reset and cursor shown at the end";
}

TEST_F(CliPreview, AnInterruptEndsTheAnimationWithTheTerminalRestored) {
    const TerminalRun run = RunOnTerminal(folder, {"preview", "--mode", "13"}, true);
    // RunOnTerminal gives 130 both for an exit with that code and for a death by SIGINT, so either
    // way of ending passes.
    EXPECT_EQ(run.status, 128 + SIGINT);
    EXPECT_GE(Occurrences(run.out, "\n"), 6u);
    EXPECT_TRUE(run.out.ends_with("\x1b[0m\x1b[?25h")) << "colours reset and cursor shown after the interrupt";
}

} // namespace
} // namespace quorvel::test
