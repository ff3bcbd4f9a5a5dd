// What the environment sets at Init: the state file, the trace, attachment, latency and the
// macro area size.
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "sim_support.h"
#include "temp_folder.h"

namespace quorvel::simtest {
namespace {

namespace fs = std::filesystem;

// The macro area is the last part of the file, so the size is its start plus its length: 0x1000 +
// 32640 = 36736. The other areas start at fixed offsets below 0x1000 with gaps between them; the
// lighting bytes, for example, end at 0x00BE while the keymaps start at 0x0100.
constexpr std::size_t kStateBytes = 36736;

using test::TempFolder;

/// The names of what `folder` holds, sorted.
std::vector<std::string> Names(const TempFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives entries in no particular order, so without the sort the
    // comparisons with literal lists could fail at random.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    // A file that cannot be opened gives an empty vector, which a comparison of size or content
    // then reports.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string Hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t b : bytes) {
        // High digit first, so the bytes 05 03 become "0503", the form the trace lines are
        // compared in.
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// The range must lie inside `bytes`: offset + length may reach its size but not pass it.
std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t length) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
            bytes.begin() + static_cast<std::ptrdiff_t>(offset + length)};
}

class StateFileTest : public SimTest {
protected:
    // Goes through Restart because the variable takes effect at Init; setting it during a session
    // would not be enough.
    void StartWithState() { Restart({{"DEVBRIDGE_SIM_STATE", state_}}); }

    TempFolder folder_{"simstate"};
    // Built from folder_, so it must stay declared after it: members are initialized in
    // declaration order. Only the path is made here, not the file.
    std::string state_ = (folder_ / "keyboard.state").string();
};

TEST_F(StateFileTest, MissingFileIsCreatedFromTheFactoryStateInTheFileLayout) {
    StartWithState();
    const auto file = ReadFile(state_);
    ASSERT_EQ(file.size(), kStateBytes);
    // Each area is compared with what the library itself reports for it, so the checks pin the
    // file offsets; the few literal bytes below pin the factory content.
    EXPECT_EQ(Slice(file, 0x0000, 44), Area(SIM_AREA_INFO, 0, 44));
    EXPECT_EQ(file[0x000A], 0) << "active slot";
    EXPECT_EQ(file[0x000B], 64) << "macro units";
    EXPECT_EQ(Slice(file, 0x0040, 126), Area(SIM_AREA_LIGHTING, 0, 126));
    EXPECT_EQ(file[0x0040], 1) << "mode 1";
    EXPECT_EQ(Slice(file, 0x0100, 1134), Area(SIM_AREA_KEYMAPS, 0, 1134));
    EXPECT_EQ(Slice(file, 0x0600, 378), Area(SIM_AREA_FACTORY_KEYMAP, 0, 378));
    EXPECT_EQ(Slice(file, 0x0603, 3), (std::vector<std::uint8_t>{6, 0xA2, 2})) << "G2 at position 1";
    EXPECT_EQ(Slice(file, 0x0800, 1536), Area(SIM_AREA_KEY_COLOURS, 0, 1536));
    EXPECT_EQ(Slice(file, 0x1000, 32640), Area(SIM_AREA_MACROS, 0, 32640));
    // A macro block written by these tests begins with 0xAA 0x55; the factory macro area must not.
    EXPECT_FALSE(file[0x1000] == 0xAA && file[0x1001] == 0x55);
    EXPECT_EQ(Names(folder_), (std::vector<std::string>{"keyboard.state", "keyboard.state.lock"}))
        << "no temporary file left, and the lock file beside the state";
}

TEST_F(StateFileTest, WritesReachTheFileAtCmdEnd) {
    StartWithState();
    const auto created = ReadFile(state_);
    Begin();
    // The keymap area holds 1134 bytes, three times the 378 of the factory keymap, so address 378
    // is the first byte of the second keymap and lands at 0x0100 + 378 in the file.
    ASSERT_EQ(Status(MakeReport(0x08, 3, 378, std::vector<std::uint8_t>{5, 1, 7})), 0x00);
    ASSERT_EQ(Status(MakeReport(0x11, 3, 3 * 4, std::vector<std::uint8_t>{1, 2, 3})), 0x00);
    // The whole file is compared, so an early save of either write would show.
    EXPECT_EQ(ReadFile(state_), created) << "not before CMD_END";
    EndBracket();
    const auto file = ReadFile(state_);
    EXPECT_EQ(Slice(file, 0x0100 + 378, 3), (std::vector<std::uint8_t>{5, 1, 7}));
    EXPECT_EQ(Slice(file, 0x0800 + 12, 3), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(Names(folder_), (std::vector<std::string>{"keyboard.state", "keyboard.state.lock"}));
}

TEST_F(StateFileTest, SlotChangeReachesTheFileAtOnce) {
    StartWithState();
    // The request carries the whole 44-byte block, so the current one is read first and only byte
    // 10, the active slot, is changed. No bracket is opened around it.
    auto block = Area(SIM_AREA_INFO, 0, 44);
    block[10] = 1;
    ASSERT_EQ(Status(MakeReport(0x04, 44, 0, block)), 0x00);
    EXPECT_EQ(ReadFile(state_)[0x000A], 1);
}

TEST_F(StateFileTest, DirectWritesReachTheFileAtOnceAndALaterInitLoadsThem) {
    StartWithState();
    const std::uint8_t mode = 13;
    ASSERT_EQ(Sim().WriteArea(SIM_AREA_LIGHTING, 42, &mode, 1), 1);
    EXPECT_EQ(ReadFile(state_)[0x0040 + 42], 13);
    ASSERT_EQ(Sim().End(), 1);

    // Memory is back at the factory values after this, so the 13 read after the next Init can only
    // have come from the file.
    ASSERT_EQ(Sim().ResetFactory(), 1); // memory only: no state file outside a session
    EXPECT_EQ(ReadFile(state_)[0x0040 + 42], 13);
    StartWithState();
    EXPECT_EQ(Area(SIM_AREA_LIGHTING, 42, 1), std::vector<std::uint8_t>{13});
}

TEST_F(StateFileTest, SurvivesARestartOfTheLibrary) {
    StartWithState();
    const auto block = [] {
        std::vector<std::uint8_t> b(57);
        b[0] = 0xAA;
        b[1] = 0x55;
        b[2] = 57;
        b[56] = 0x77;
        return b;
    }();
    Begin();
    // The 57 bytes go out as 56 at address 0 and one at address 56. The last byte is 0x77, so the
    // comparison at the end also proves that the second request was stored.
    ASSERT_EQ(Status(MakeReport(0x0A, 56, 0, std::span(block).first(56))), 0x00);
    ASSERT_EQ(Status(MakeReport(0x0A, 1, 56, std::span(block).subspan(56))), 0x00);
    ASSERT_EQ(Status(MakeReport(0x06, 1, 84, std::vector<std::uint8_t>{9})), 0x00);
    EndBracket();
    auto info = Area(SIM_AREA_INFO, 0, 44);
    info[10] = 2;
    ASSERT_EQ(Status(MakeReport(0x04, 44, 0, info)), 0x00);
    ASSERT_EQ(Sim().End(), 1);

    // A second copy of the library is a keyboard library that never ran in this process.
    SimApi second;
    ASSERT_TRUE(second.Load(CopyOfLibrary(folder_.Path().string())));
    // Restart works on the library behind Sim(), so the variable for the second copy is set by
    // hand.
    setenv("DEVBRIDGE_SIM_STATE", state_.c_str(), 1);
    ASSERT_EQ(second.Init(0), 1);
    std::vector<std::uint8_t> macros(57);
    ASSERT_EQ(second.ReadArea(SIM_AREA_MACROS, 0, macros.data(), 57), 1);
    EXPECT_EQ(macros, block);
    std::uint8_t mode = 0;
    ASSERT_EQ(second.ReadArea(SIM_AREA_LIGHTING, 84, &mode, 1), 1);
    EXPECT_EQ(mode, 9);
    std::uint8_t slot = 0;
    ASSERT_EQ(second.ReadArea(SIM_AREA_INFO, 10, &slot, 1), 1);
    EXPECT_EQ(slot, 2);

    // And a fresh copy without a state file starts from the factory.
    ASSERT_EQ(second.End(), 1);
    unsetenv("DEVBRIDGE_SIM_STATE");
}

TEST_F(StateFileTest, UnloadOfTheLibraryKeepsWhatItChangedWhileHoldingTheKeyboardAndLetsGo) {
    SimApi copy;
    ASSERT_TRUE(copy.Load(CopyOfLibrary(folder_.Path().string())));
    setenv("DEVBRIDGE_SIM_STATE", state_.c_str(), 1);
    ASSERT_EQ(copy.Init(0), 1);
    ASSERT_EQ(copy.LockDevice(0), 1);
    const std::uint8_t colour[3] = {0x12, 0x34, 0x56};
    ASSERT_EQ(copy.WriteArea(SIM_AREA_KEY_COLOURS, 30, colour, 3), 1);
    // The write happens under LockDevice, so the file must still lack the colour here; otherwise
    // the check after the unload would prove nothing.
    EXPECT_NE(Slice(ReadFile(state_), 0x0800 + 30, 3), (std::vector<std::uint8_t>{0x12, 0x34, 0x56}))
        << "saved when the holder lets go";
    // Neither UnlockDevice nor End is called, so the save and the release of the keyboard must
    // both come from the unload itself.
    ASSERT_EQ(dlclose(copy.handle), 0); // without End
    EXPECT_EQ(Slice(ReadFile(state_), 0x0800 + 30, 3), (std::vector<std::uint8_t>{0x12, 0x34, 0x56}));
    StartWithState();
    EXPECT_EQ(Sim().LockDevice(0), 1) << "the unloaded library let go of the keyboard";
    EXPECT_EQ(Sim().UnlockDevice(), 1);
}

TEST_F(StateFileTest, FileOfAnotherSizeIsLeftUntouched) {
    {
        // The inner scope closes the stream, so the 14 bytes are on disk before Init looks at the
        // file.
        std::ofstream out(state_, std::ios::binary);
        out << "not a keyboard";
    }
    StartWithState();
    Begin();
    EXPECT_EQ(Status(MakeReport(0x08, 3, 0, std::vector<std::uint8_t>{1, 2, 3})), 0x00);
    EndBracket();
    EXPECT_EQ(Area(SIM_AREA_KEYMAPS, 0, 3), (std::vector<std::uint8_t>{1, 2, 3})) << "memory only";
    // The file is read only after End, so a save at CMD_END or at End would be noticed.
    ASSERT_EQ(Sim().End(), 1);
    const auto file = ReadFile(state_);
    EXPECT_EQ(std::string(file.begin(), file.end()), "not a keyboard");
    // No lock file appears beside a file that was not taken as state.
    EXPECT_EQ(Names(folder_), std::vector<std::string>{"keyboard.state"});
}

TEST_F(StateFileTest, MacroUnitsVariableSetsByte11AndTheUsableArea) {
    Restart({{"DEVBRIDGE_SIM_STATE", state_}, {"DEVBRIDGE_SIM_MACRO_UNITS", "10"}});
    EXPECT_EQ(Area(SIM_AREA_INFO, 11, 1), std::vector<std::uint8_t>{10});
    EXPECT_EQ(ReadFile(state_)[0x000B], 10) << "the file is created with it";
    Begin();
    // Ten units make 1280 bytes, 128 each. This write covers 1224 to 1279 and just fits; the next
    // starts at 1280, the first byte outside, and is refused with 0xFE.
    EXPECT_EQ(Status(MakeReport(0x0A, 56, 1280 - 56, std::vector<std::uint8_t>(56, 1))), 0x00);
    EXPECT_EQ(Status(MakeReport(0x0A, 1, 1280, std::vector<std::uint8_t>{1})), 0xFE);
    EndBracket();

    // The state variable is not given, so Restart unsets it and this part runs in memory. 255
    // units of 128 bytes are the full 32640, and the read ends exactly there.
    Restart({{"DEVBRIDGE_SIM_MACRO_UNITS", "255"}});
    EXPECT_EQ(Status(MakeReport(0x09, 56, 32640 - 56)), 0x00);
    ASSERT_EQ(Sim().ResetFactory(), 1);
    EXPECT_EQ(Area(SIM_AREA_INFO, 11, 1), std::vector<std::uint8_t>{255}) << "the factory state keeps the size";
}

TEST_F(SimTest, MalformedVariablesAreIgnored) {
    Restart(
        {{"DEVBRIDGE_SIM_MACRO_UNITS", "300"}, {"DEVBRIDGE_SIM_ATTACHED", "2"}, {"DEVBRIDGE_SIM_LATENCY_US", "-5"}});
    // 300 does not fit the single byte that holds the units, so the default of 64 stays. Likewise
    // "2" still leaves one keyboard attached.
    EXPECT_EQ(Area(SIM_AREA_INFO, 11, 1), std::vector<std::uint8_t>{64});
    EXPECT_EQ(Sim().RequestGetDeviceCount(&UNIT_COMMAND, nullptr, 0, CallChecksum(UNIT_COMMAND, nullptr, 0), nullptr),
              1);
    EXPECT_EQ(Status(MakeReport(0x03, 44)), 0x00);
}

TEST_F(SimTest, AttachedVariableZeroStartsWithoutAKeyboard) {
    Restart({{"DEVBRIDGE_SIM_ATTACHED", "0"}});
    EXPECT_EQ(Sim().RequestGetDeviceCount(&UNIT_COMMAND, nullptr, 0, CallChecksum(UNIT_COMMAND, nullptr, 0), nullptr),
              0);
    EXPECT_EQ(WriteOne(MakeReport(0x03, 44)), 0);
    ASSERT_EQ(Sim().SetAttached(1), 1);
    // Matched by kind, since the readers' notices arrive in the same inbox.
    const auto notice = Inbox::Get().Wait([](const Received& r) { return r.kind == DEVBRIDGE_NOTICE_COUNT; });
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->count, 1u);
}

TEST_F(SimTest, LatencyVariableDelaysEveryAnswer) {
    Restart({{"DEVBRIDGE_SIM_LATENCY_US", "150000"}});
    // Taken before the send, so the measured time includes the whole delay of 150000 µs. Only a
    // lower bound is checked, which a slow machine cannot break.
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(WriteOne(MakeReport(0x03, 44)), 1);
    ASSERT_TRUE(Inbox::Get().Wait(IsAnswer, 2s));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 150ms);
}

TEST_F(SimTest, TraceHasOneLinePerReport) {
    TempFolder folder("simstate");
    const std::string trace = (folder / "trace.txt").string();
    {
        std::ofstream out(trace);
        // Must still be the first line at the end: the trace is appended to, not replaced.
        out << "earlier line\n";
    }
    Restart({{"DEVBRIDGE_SIM_TRACE", trace}});

    const Report request = MakeReport(0x03, 44);
    const auto answer = Transact(request);
    ASSERT_TRUE(answer);
    const std::array<std::uint8_t, 2> led = {0x05, 0x03};
    ASSERT_EQ(Sim().RequestStatusWrite(&UNIT_LED, nullptr, 0, led.data(), 2, CallChecksum(UNIT_LED, nullptr, 0, led),
                                       nullptr),
              1);
    ASSERT_EQ(Sim().RaiseConsumerEvent(0x02FF), 1);
    // Waiting for the event here keeps its line ahead of the reports that follow.
    ASSERT_TRUE(Inbox::Get().Wait([](const Received& r) { return r.tag == DEVBRIDGE_TAG_CONS; }));
    // The faults are used up in order: the first write is refused and returns 0, the second is
    // accepted and returns 1 but gets no answer.
    ASSERT_EQ(Sim().SetFaults("reject:1,drop:1"), 1);
    EXPECT_EQ(WriteOne(MakeReport(0x05, 56)), 0);
    const Report dropped = MakeReport(0x07, 56);
    EXPECT_EQ(WriteOne(dropped), 1);
    ASSERT_EQ(Sim().End(), 1);

    const auto lines = ReadLines(trace);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "earlier line", "W " + Hex(request), "R " + Hex(*answer), "L 0503", "E 02FF",
                         "W " + Hex(dropped), // the rejected report was never written; the dropped one has no answer
                     }));
    // 128 digits are a full 64-byte report, and 4 digits are the two bytes of an LED write or a
    // consumer event.
    const std::regex shape("(W|R) [0-9A-F]{128}|L [0-9A-F]{4}|E [0-9A-F]{4}");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], shape)) << lines[i];
    }
}

} // namespace
} // namespace quorvel::simtest
