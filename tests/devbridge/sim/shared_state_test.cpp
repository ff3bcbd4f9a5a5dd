// One simulated keyboard shared by several keyboard libraries through one state file: one holder at
// a time, each starting from what the last one left, and nobody's end undoing another's change. A
// second copy of the library in this process is a second program: its lock file is opened anew, and
// flock() keeps two opened files apart as it keeps two processes apart.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "sim_support.h"
#include "temp_folder.h"

namespace quorvel::simtest {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SharedStateTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        Restart({{"DEVBRIDGE_SIM_STATE", state_.string()}});
        // The other program: a copy of the library on the same state file.
        ASSERT_TRUE(other_.Load(CopyOfLibrary(folder_.Path().string())));
        setenv("DEVBRIDGE_SIM_STATE", state_.c_str(), 1);
        ASSERT_EQ(other_.Init(0), 1);
        unsetenv("DEVBRIDGE_SIM_STATE");
    }

    void TearDown() override {
        if (other_.End != nullptr) {
            other_.End();
        }
        SimTest::TearDown();
    }

    std::uint8_t OtherByte(DevBridgeSimArea area, std::uint32_t offset) {
        std::uint8_t value = 0;
        EXPECT_EQ(other_.ReadArea(area, offset, &value, 1), 1);
        return value;
    }

    // A change of slot 1's key table the way a program makes one.
    void WriteKeyTableByReports(std::uint8_t first) {
        Begin();
        ASSERT_EQ(Status(MakeReport(0x08, 3, 378, std::vector<std::uint8_t>{first, 1, 7})), 0x00);
        EndBracket();
    }

    quorvel::test::TempFolder folder_{"simshared"};
    fs::path state_ = folder_ / "keyboard.state";
    SimApi other_;
};

TEST_F(SharedStateTest, OneProgramHoldsTheKeyboardAtATime) {
    ASSERT_EQ(Sim().LockDevice(0), 1);
    EXPECT_EQ(Sim().LockDevice(0), 1) << "a holder asking again has it at once";
    EXPECT_EQ(other_.LockDevice(50), 0) << "the other program gives up after its wait";

    ASSERT_EQ(Sim().UnlockDevice(), 1);
    EXPECT_EQ(Sim().UnlockDevice(), 0) << "one unlock lets go";
    ASSERT_EQ(other_.LockDevice(0), 1);
    EXPECT_EQ(Sim().LockDevice(20), 0);
    ASSERT_EQ(other_.UnlockDevice(), 1);
    EXPECT_EQ(Sim().LockDevice(0), 1);
    EXPECT_EQ(Sim().UnlockDevice(), 1);
}

TEST_F(SharedStateTest, TheHolderStartsFromWhatTheLastHolderLeftAndSavesWhenItLetsGo) {
    ASSERT_EQ(other_.LockDevice(0), 1); // memory loaded now: the factory state
    ASSERT_EQ(other_.UnlockDevice(), 1);

    ASSERT_EQ(Sim().LockDevice(0), 1);
    WriteKeyTableByReports(0x2A);
    ASSERT_EQ(Sim().UnlockDevice(), 1);

    ASSERT_EQ(other_.LockDevice(0), 2) << "changed since it last held the keyboard";
    // Held: what it reads is its memory, loaded from the state file as it took the keyboard.
    EXPECT_EQ(OtherByte(SIM_AREA_KEYMAPS, 378), 0x2A);
    const std::uint8_t mode = 7;
    ASSERT_EQ(other_.WriteArea(SIM_AREA_LIGHTING, 0, &mode, 1), 1);
    EXPECT_NE(ReadFile(state_).at(0x0040), 7) << "kept in memory while held";
    ASSERT_EQ(other_.UnlockDevice(), 1);
    EXPECT_EQ(ReadFile(state_).at(0x0040), 7) << "saved as it let go";
    EXPECT_EQ(ReadFile(state_).at(0x0100 + 378), 0x2A) << "the first program's change stays";
}

TEST_F(SharedStateTest, EndSavesNothingThatWouldUndoAnotherProgramsChange) {
    // The other program loaded the factory state at its start; this one changes the keyboard since.
    ASSERT_EQ(Sim().LockDevice(0), 1);
    WriteKeyTableByReports(0x33);
    auto info = Area(SIM_AREA_INFO, 0, 44);
    info[10] = 2;
    ASSERT_EQ(Status(MakeReport(0x04, 44, 0, info)), 0x00);
    ASSERT_EQ(Sim().UnlockDevice(), 1);

    ASSERT_EQ(other_.End(), 1);
    const auto file = ReadFile(state_);
    EXPECT_EQ(file.at(0x0100 + 378), 0x33);
    EXPECT_EQ(file.at(0x000A), 2);
}

TEST_F(SharedStateTest, DirectReadsAndWritesActOnTheSharedKeyboard) {
    const std::vector<std::uint8_t> factory = Area(SIM_AREA_KEY_COLOURS, 90, 3);
    const std::uint8_t colour[3] = {0x01, 0x02, 0x03};
    ASSERT_EQ(other_.WriteArea(SIM_AREA_KEY_COLOURS, 90, colour, 3), 1);
    EXPECT_EQ(ReadFile(state_).at(0x0800 + 90), 0x01) << "written to the state file at once";
    EXPECT_EQ(Area(SIM_AREA_KEY_COLOURS, 90, 3), (std::vector<std::uint8_t>{1, 2, 3}))
        << "read from the state file, not from this library's memory";

    ASSERT_EQ(other_.ResetFactory(), 1);
    EXPECT_EQ(Area(SIM_AREA_KEY_COLOURS, 90, 3), factory);
}

TEST_F(SharedStateTest, TheHolderLearnsWhetherSomeoneElseChangedTheKeyboardSinceItLetGo) {
    ASSERT_EQ(Sim().LockDevice(0), 1) << "nobody changed it since the start";
    WriteKeyTableByReports(0x2A);
    ASSERT_EQ(Sim().UnlockDevice(), 1);
    ASSERT_EQ(Sim().LockDevice(0), 1) << "its own change";
    ASSERT_EQ(Sim().UnlockDevice(), 1);

    ASSERT_EQ(other_.LockDevice(0), 2) << "the first program changed it since the other started";
    ASSERT_EQ(other_.UnlockDevice(), 1);
    ASSERT_EQ(Sim().LockDevice(0), 1) << "the other program only looked";
    ASSERT_EQ(Sim().UnlockDevice(), 1);

    ASSERT_EQ(other_.LockDevice(0), 1);
    const std::uint8_t mode = 9;
    ASSERT_EQ(other_.WriteArea(SIM_AREA_LIGHTING, 0, &mode, 1), 1);
    ASSERT_EQ(other_.UnlockDevice(), 1);
    EXPECT_EQ(Sim().LockDevice(0), 2);
    EXPECT_EQ(Sim().LockDevice(0), 1) << "asked again while held";
    ASSERT_EQ(Sim().UnlockDevice(), 1);
    EXPECT_EQ(Sim().LockDevice(0), 1) << "told once";
    ASSERT_EQ(Sim().UnlockDevice(), 1);

    // A change of the control calls outside a hold is one behind the holder's back, too.
    ASSERT_EQ(Sim().WriteArea(SIM_AREA_LIGHTING, 0, &mode, 1), 1);
    EXPECT_EQ(Sim().LockDevice(0), 2);
    ASSERT_EQ(Sim().WriteArea(SIM_AREA_LIGHTING, 1, &mode, 1), 1);
    ASSERT_EQ(Sim().UnlockDevice(), 1);
    EXPECT_EQ(Sim().LockDevice(0), 1) << "written by the holder's own process while it held the keyboard";
    ASSERT_EQ(Sim().UnlockDevice(), 1);
}

TEST_F(SimTest, WithoutAStateFileTheKeyboardIsNobodyElsesAndTheLockIsGrantedAtOnce) {
    EXPECT_EQ(Sim().LockDevice(0), 2) << "the fixture reset the keyboard to its factory state";
    EXPECT_EQ(Sim().LockDevice(0), 1);
    EXPECT_EQ(Sim().UnlockDevice(), 1);
    EXPECT_EQ(Sim().UnlockDevice(), 0) << "one unlock lets go";
    EXPECT_EQ(Sim().LockDevice(0), 1) << "nothing changed since";
    EXPECT_EQ(Sim().UnlockDevice(), 1);
    // The control calls change the keyboard behind the program's back, state file or not.
    const std::uint8_t colour[3] = {1, 2, 3};
    ASSERT_EQ(Sim().WriteArea(SIM_AREA_KEY_COLOURS, 0, colour, 3), 1);
    EXPECT_EQ(Sim().LockDevice(0), 2);
    EXPECT_EQ(Sim().UnlockDevice(), 1);
    ASSERT_EQ(Sim().ResetFactory(), 1);
    EXPECT_EQ(Sim().LockDevice(0), 2);
    EXPECT_EQ(Sim().UnlockDevice(), 1);
    ASSERT_EQ(Sim().End(), 1);
    EXPECT_LT(Sim().LockDevice(0), 0) << "not started";
    EXPECT_EQ(Sim().UnlockDevice(), 0);
}

TEST_F(SimTest, TraceLinesCarryTheProcessWhenAsked) {
    const quorvel::test::TempFolder folder("simtrace");
    const fs::path trace = folder / "trace.txt";
    Restart({{"DEVBRIDGE_SIM_TRACE", trace.string()}, {"DEVBRIDGE_SIM_TRACE_PID", "1"}});
    ASSERT_TRUE(Transact(MakeReport(0x03, 44)));
    ASSERT_EQ(Sim().End(), 1);

    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 2u);
    const std::string tail = " " + std::to_string(getpid());
    for (const std::string& line : lines) {
        ASSERT_GT(line.size(), tail.size());
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
        EXPECT_EQ(line.size(), 2 + 128 + tail.size()) << line;
    }
}

} // namespace
} // namespace quorvel::simtest
