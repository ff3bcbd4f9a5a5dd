// Every step of a restore and of an export failed in turn at its first, a middle and its last
// report, by every kind of fault: either the transfer succeeds with exactly what a clean run gives, or it
// reports the step that failed, and nothing it was not yet sending has changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "keyboard_fixture.h"
#include "model/byte_order.h"
#include "profiles/active_slot.h"
#include "profiles/keyboard_export.h"
#include "profiles/profile_file.h"
#include "profiles/profile_folder.h"
#include "profiles/profile_store.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::uint32_t KEYMAPS_BYTES = 3 * KEY_MATRIX_BYTES;
constexpr std::uint32_t MACRO_AREA_BYTES = 32640;

enum class Operation { Restore, Export, Load };
enum class Place { First, Middle, Last };

struct Fault {
    const char* name;
    const char* kind;
    int count;   // requests it spoils; 0 for an unplug
    int command; // the result the failed step reports; RESULT_DONE when the tries overcome it
};

// Three spoiled tries of one report fail it; fewer are overcome. One rejection or an unplug is enough.
const Fault FAULTS[] = {
    {"drop", "drop", DeviceLink::TRIES, RESULT_NO_ANSWER}, {"echo", "echo", DeviceLink::TRIES, RESULT_NO_ANSWER},
    {"ff", "ff", DeviceLink::TRIES, RESULT_REFUSED_FF},    {"fe", "fe", DeviceLink::TRIES, RESULT_REFUSED_FE},
    {"reject", "reject", 1, RESULT_NOT_ACCEPTED},          {"unplug", "unplug", 0, RESULT_NOT_ACCEPTED},
    {"feTwice", "fe", DeviceLink::TRIES - 1, RESULT_DONE}, {"dropOnce", "drop", 1, RESULT_DONE},
};

// The step a report belongs to, with the slot of a key table. A restore reads only to check what it
// wrote.
TransferResult StepOf(const DeviceReport& report, Operation operation) {
    const bool readBack = operation == Operation::Restore;
    switch (report[REPORT_COMMAND_OFFSET]) {
    case CMD_BEGIN:
        return TransferResult::Failed(TransferStep::Begin);
    case CMD_END:
        return TransferResult::Failed(TransferStep::End);
    case CMD_READ_DEVICE_INFO:
        return TransferResult::Failed(TransferStep::ActiveSlot);
    case CMD_READ_MACROS:
        return TransferResult::Failed(readBack ? TransferStep::VerifyMacros : TransferStep::Macros);
    case CMD_WRITE_MACROS:
        return TransferResult::Failed(TransferStep::Macros);
    case CMD_READ_KEYMAP:
    case CMD_WRITE_KEYMAP:
        return TransferResult::Failed(
            readBack && report[REPORT_COMMAND_OFFSET] == CMD_READ_KEYMAP ? TransferStep::VerifyKeyTable
                                                                          : TransferStep::KeyTable,
            RESULT_DONE, static_cast<int>(ReadU16(report, REPORT_ADDRESS_OFFSET) / KEY_MATRIX_BYTES));
    default:
        return TransferResult::Failed(TransferStep::NoConfiguration);
    }
}

struct StepCase {
    TransferStep step;
    int slot;
    Place place;
};

struct Case {
    Operation operation;
    StepCase at;
};

std::string CaseName(const Case& c) {
    static const std::map<TransferStep, std::string> steps = {{TransferStep::Begin, "Begin"},
                                                              {TransferStep::End, "End"},
                                                              {TransferStep::ActiveSlot, "ActiveSlot"},
                                                              {TransferStep::Macros, "Macros"},
                                                              {TransferStep::KeyTable, "KeyTable"},
                                                              {TransferStep::VerifyMacros, "VerifyMacros"},
                                                              {TransferStep::VerifyKeyTable, "VerifyKeyTable"}};
    static const char* const places[] = {"First", "Middle", "Last"};
    return std::string(c.operation == Operation::Restore ? "Restore" : "Export") + steps.at(c.at.step) +
           (c.at.slot >= 0 ? std::to_string(c.at.slot) : "") + places[static_cast<int>(c.at.place)];
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << CaseName(c);
}

std::vector<Case> AllCases() {
    const std::vector<StepCase> restoreSteps = {
        {TransferStep::Begin, -1, Place::First},    {TransferStep::Macros, -1, Place::First},
        {TransferStep::Macros, -1, Place::Middle},  {TransferStep::Macros, -1, Place::Last},
        {TransferStep::KeyTable, 0, Place::First},  {TransferStep::KeyTable, 0, Place::Middle},
        {TransferStep::KeyTable, 0, Place::Last},   {TransferStep::KeyTable, 1, Place::First},
        {TransferStep::KeyTable, 1, Place::Middle}, {TransferStep::KeyTable, 1, Place::Last},
        {TransferStep::KeyTable, 2, Place::First},  {TransferStep::KeyTable, 2, Place::Middle},
        {TransferStep::KeyTable, 2, Place::Last},   {TransferStep::End, -1, Place::First},
        {TransferStep::VerifyMacros, -1, Place::First}, {TransferStep::VerifyMacros, -1, Place::Last},
        {TransferStep::VerifyKeyTable, 0, Place::First}, {TransferStep::VerifyKeyTable, 2, Place::Last},
    };
    const std::vector<StepCase> exportSteps = {
        {TransferStep::ActiveSlot, -1, Place::First}, {TransferStep::KeyTable, 0, Place::First},
        {TransferStep::KeyTable, 0, Place::Middle},   {TransferStep::KeyTable, 0, Place::Last},
        {TransferStep::KeyTable, 1, Place::First},    {TransferStep::KeyTable, 1, Place::Middle},
        {TransferStep::KeyTable, 1, Place::Last},     {TransferStep::KeyTable, 2, Place::First},
        {TransferStep::KeyTable, 2, Place::Middle},   {TransferStep::KeyTable, 2, Place::Last},
        {TransferStep::Macros, -1, Place::First},     {TransferStep::Macros, -1, Place::Middle},
        {TransferStep::Macros, -1, Place::Last},
    };
    std::vector<Case> cases;
    for (const StepCase& step : restoreSteps) {
        cases.push_back({Operation::Restore, step});
    }
    for (const StepCase& step : exportSteps) {
        cases.push_back({Operation::Export, step});
    }
    return cases;
}

// The keyboard's key tables and macro area, the parts a restore writes and an export reads.
struct KeyboardMemory {
    std::vector<std::uint8_t> keymaps;
    std::vector<std::uint8_t> macros;
};

// Where two states of the keyboard's memory part; empty when they are the same.
std::string Differences(const KeyboardMemory& actual, const KeyboardMemory& expected) {
    std::string text;
    for (const auto& [name, a, b] : {std::tuple{"key tables", &actual.keymaps, &expected.keymaps},
                                     std::tuple{"macro area", &actual.macros, &expected.macros}}) {
        const auto at = std::mismatch(a->begin(), a->end(), b->begin(), b->end()).first;
        if (at != a->end()) {
            text += std::string(name) + " differ from byte " + std::to_string(at - a->begin()) + "; ";
        }
    }
    return text;
}

// The keyboard and the cache hold the sample configuration; a restore brings another one, an export
// writes a file and a load the cache.
class TransferFixture : public KeyboardTest {
protected:
    explicit TransferFixture(Operation operation)
        : operation(operation) {}

    void SetUp() override {
        KeyboardTest::SetUp();
        const ArrivalReads reads = ReadKeyboardOnArrival(Context());
        ASSERT_EQ(reads.defaultMatrix, RESULT_DONE);
        ASSERT_EQ(reads.deviceInfo, RESULT_DONE);
        // The keyboard and the cache hold the sample configuration; the restore brings another one.
        ProfileFolder(harness->paths);
        ASSERT_EQ(CreateBlankProfileFile(Cache()), 1);
        WorkingSet sample = MakeSampleSet();
        ASSERT_TRUE(WriteProfileFile(File("sample.ktp"), sample));
        ASSERT_TRUE(RestoreProfile(Context(), File("sample.ktp")).Ok());
        WorkingSet other = MakeOtherSet();
        ASSERT_TRUE(WriteProfileFile(File("other.ktp"), other));
        WorkingSet old;
        old.image = MakeBlankImage();
        ASSERT_TRUE(WriteProfileFile(File("export.ktp"), old));
        ASSERT_TRUE(harness->prompts.Log().empty());
    }

    fs::path File(const char* name) const { return harness->scratch.Path() / name; }
    fs::path Cache() const { return ProfileCachePath(harness->paths); }
    // The file the operation writes: the cache for a restore and a load, the exported file for an export.
    fs::path Written() const { return operation == Operation::Export ? File("export.ktp") : Cache(); }

    static WorkingSet MakeOtherSet() {
        WorkingSet set = MakeSampleSet();
        set.image->SetRecord(RecordAddress(0, 0x1E), {KIND_KEY, 0, 0x02E, 0, 0});
        set.image->SetRecord(RecordAddress(1, 0x20), {KIND_DISABLED, 0, 0, 0, 0});
        set.image->SetRecord(RecordAddress(2, 0x30), {KIND_MEDIA, 0, 2, 0, 0});
        // Macros long enough for a block of many pieces.
        set.macros = {MakeMacro(1, u"long one", 40), MakeMacro(2, u"two", 25, 3), MakeMacro(3, u"", 30)};
        return set;
    }

    KeyboardMemory Memory() const {
        KeyboardMemory memory{std::vector<std::uint8_t>(KEYMAPS_BYTES), std::vector<std::uint8_t>(MACRO_AREA_BYTES)};
        EXPECT_GT(sim->readArea(SIM_AREA_KEYMAPS, 0, memory.keymaps.data(), KEYMAPS_BYTES), 0);
        EXPECT_GT(sim->readArea(SIM_AREA_MACROS, 0, memory.macros.data(), MACRO_AREA_BYTES), 0);
        return memory;
    }

    void SetMemory(const KeyboardMemory& memory) {
        ASSERT_GT(sim->writeArea(SIM_AREA_KEYMAPS, 0, memory.keymaps.data(), KEYMAPS_BYTES), 0);
        ASSERT_GT(sim->writeArea(SIM_AREA_MACROS, 0, memory.macros.data(), MACRO_AREA_BYTES), 0);
    }

    TransferResult Run() {
        // The export reads the active slot first, as on a keyboard that has just arrived.
        ForgetKeyboard(Context());
        switch (operation) {
        case Operation::Restore:
            return RestoreProfile(Context(), File("other.ktp"));
        case Operation::Export:
            return ExportKeyboardToFile(Context(), File("export.ktp"));
        case Operation::Load:
            break;
        }
        return LoadKeyboardConfiguration(Context());
    }

    // The keyboard's memory once the write reports of `plan` before `count` have been obeyed.
    static KeyboardMemory AfterWrites(KeyboardMemory memory, const std::vector<DeviceReport>& plan, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const DeviceReport& report = plan[i];
            const std::size_t address = ReadU16(report, REPORT_ADDRESS_OFFSET);
            std::vector<std::uint8_t>* area = report[REPORT_COMMAND_OFFSET] == CMD_WRITE_KEYMAP   ? &memory.keymaps
                                              : report[REPORT_COMMAND_OFFSET] == CMD_WRITE_MACROS ? &memory.macros
                                                                                                  : nullptr;
            if (area != nullptr) {
                std::copy_n(report.begin() + REPORT_PAYLOAD_OFFSET, report[REPORT_LENGTH_OFFSET],
                            area->begin() + static_cast<std::ptrdiff_t>(address));
            }
        }
        return memory;
    }

    const Operation operation;
};

class TransferFaults : public TransferFixture, public ::testing::WithParamInterface<Case> {
protected:
    TransferFaults()
        : TransferFixture(GetParam().operation) {}
};

TEST_P(TransferFaults, FailsAsAWholeOrGivesExactlyTheCleanResult) {
    const Case& c = GetParam();
    const KeyboardMemory before = Memory();
    const std::vector<std::uint8_t> fileBefore = ReadBytes(Written());

    // A clean run shows which request carries which report, and what success gives.
    std::size_t mark = sim->TraceMark();
    ASSERT_TRUE(Run().Ok());
    const std::vector<DeviceReport> plan = sim->WritesSince(mark);
    const KeyboardMemory cleanMemory = Memory();
    const std::vector<std::uint8_t> cleanFile = ReadBytes(Written());
    ASSERT_NE(cleanFile, fileBefore);

    std::vector<std::size_t> requests; // of the step, counted from 0
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const TransferResult step = StepOf(plan[i], c.operation);
        if (step.step == c.at.step && step.slot == c.at.slot) {
            requests.push_back(i);
        }
    }
    ASSERT_FALSE(requests.empty());
    const std::size_t target = c.at.place == Place::First  ? requests.front()
                               : c.at.place == Place::Last ? requests.back()
                                                           : requests[requests.size() / 2];
    const std::string at = "@" + std::to_string(target + 1);

    for (const Fault& fault : FAULTS) {
        const std::string faults =
            fault.count == 0 ? fault.kind + at : fault.kind + (":" + std::to_string(fault.count)) + at;
        SCOPED_TRACE(faults);
        // Lost answers are waited for; the other faults are answered at once and keep the real wait.
        Reconnect(std::string(fault.kind) == "drop" ? 60ms : DeviceLink::ANSWER_TIMEOUT);
        SetMemory(before);
        WriteBytes(Written(), fileBefore);

        mark = sim->TraceMark();
        ASSERT_EQ(sim->setFaults(faults.c_str()), 1);
        const TransferResult result = Run();
        const std::vector<DeviceReport> sent = sim->WritesSince(mark);
        const bool unplugged = sim->Count() == 0;
        const bool bracketOpen = sim->writeBracketOpen() == 1;
        sim->setFaults("");
        sim->setAttached(1);
        ASSERT_TRUE(WaitUntil([&] { return sim->Count() == 1; }));
        EXPECT_EQ(unplugged, fault.count == 0);

        // Where the tries are traced they tell where the fault really landed, however the tries went.
        const bool traced = fault.count > 0 && std::string(fault.kind) != "reject";
        const DeviceReport faulted = traced && target < sent.size() ? sent[target] : plan[target];
        const auto inPlan = std::find(plan.begin(), plan.end(), faulted);
        ASSERT_NE(inPlan, plan.end());

        if (fault.command == RESULT_DONE) {
            EXPECT_TRUE(result.Ok());
            EXPECT_EQ(Differences(Memory(), cleanMemory), "");
            EXPECT_EQ(ReadBytes(Written()), cleanFile);
            continue;
        }
        TransferResult expected = StepOf(faulted, c.operation);
        expected.command = fault.command;
        EXPECT_EQ(result, expected);
        EXPECT_EQ(ReadBytes(Written()), fileBefore) << "the file is as it was";
        // Reads change nothing; the writes before the failed report stay, and nothing after it is obeyed.
        const std::size_t obeyed =
            c.operation == Operation::Restore ? static_cast<std::size_t>(inPlan - plan.begin()) : 0;
        EXPECT_EQ(Differences(Memory(), AfterWrites(before, plan, obeyed)), "");
        if (!unplugged && expected.step != TransferStep::End) {
            EXPECT_FALSE(bracketOpen) << "the write sequence is closed";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStep, TransferFaults, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return CaseName(info.param); });

// Each request answered "done" without being obeyed (a read gives zeros, a write is lost), one run
// per request: a read is never taken for the keyboard's content, so the transfer either gives exactly
// what a clean run gives or fails naming the step, with the file as it was and the keyboard holding
// no more than the writes that were obeyed.
class IgnoredAnswers : public TransferFixture, public ::testing::WithParamInterface<Operation> {
protected:
    IgnoredAnswers()
        : TransferFixture(GetParam()) {}
};

TEST_P(IgnoredAnswers, AreNeverTakenForTheKeyboardsContent) {
    if (operation == Operation::Load) {
        WorkingSet blank;
        blank.image = MakeBlankImage();
        ASSERT_TRUE(WriteProfileFile(Cache(), blank));
    }
    const KeyboardMemory before = Memory();
    const std::vector<std::uint8_t> fileBefore = ReadBytes(Written());
    std::size_t mark = sim->TraceMark();
    ASSERT_TRUE(Run().Ok());
    const std::vector<DeviceReport> plan = sim->WritesSince(mark);
    const KeyboardMemory clean = Memory();
    const std::vector<std::uint8_t> cleanFile = ReadBytes(Written());
    ASSERT_NE(cleanFile, fileBefore);

    for (std::size_t i = 0; i < plan.size(); ++i) {
        const std::string faults = "ignore:1@" + std::to_string(i + 1);
        SCOPED_TRACE(faults);
        SetMemory(before);
        WriteBytes(Written(), fileBefore);
        ASSERT_EQ(sim->setFaults(faults.c_str()), 1);
        const TransferResult result = Run();
        sim->setFaults("");

        const std::uint8_t command = plan[i][REPORT_COMMAND_OFFSET];
        const int slot = static_cast<int>(ReadU16(plan[i], REPORT_ADDRESS_OFFSET) / KEY_MATRIX_BYTES);
        std::vector<DeviceReport> obeyed = plan;
        obeyed.erase(obeyed.begin() + static_cast<std::ptrdiff_t>(i));
        const KeyboardMemory held = AfterWrites(before, obeyed, obeyed.size());
        if ((command == CMD_WRITE_MACROS || command == CMD_WRITE_KEYMAP) && Differences(held, clean) != "") {
            // The read-back finds the piece the keyboard lost, and says where.
            EXPECT_TRUE(result.NotKept()) << TransferStepName(result.step);
            EXPECT_EQ(result.step,
                      command == CMD_WRITE_MACROS ? TransferStep::VerifyMacros : TransferStep::VerifyKeyTable);
            EXPECT_EQ(result.slot, command == CMD_WRITE_MACROS ? -1 : slot);
            EXPECT_EQ(Differences(Memory(), held), "");
            EXPECT_EQ(ReadBytes(Written()), fileBefore) << "the file is as it was";
        } else if (command == CMD_BEGIN) {
            // The keyboard refuses writes outside a write sequence: nothing is taken.
            EXPECT_EQ(result, TransferResult::Failed(TransferStep::Macros, RESULT_REFUSED_FE));
            EXPECT_EQ(Differences(Memory(), before), "");
            EXPECT_EQ(ReadBytes(Written()), fileBefore) << "the file is as it was";
        } else {
            // Every read, the close of the sequence and the loss of a piece the keyboard held already
            // are overcome.
            EXPECT_TRUE(result.Ok()) << TransferStepName(result.step) << " " << result.command;
            EXPECT_EQ(Differences(Memory(), clean), "");
            EXPECT_EQ(ReadBytes(Written()), cleanFile);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRequest, IgnoredAnswers,
                         ::testing::Values(Operation::Restore, Operation::Export, Operation::Load),
                         [](const auto& info) {
                             return std::string(info.param == Operation::Restore  ? "Restore"
                                                : info.param == Operation::Export ? "Export"
                                                                                  : "Load");
                         });

// The read at an arrival goes through the cache: failing part-way, it leaves the cache as it was.
TEST_F(KeyboardTest, FailedLoadOfTheKeyboardLeavesTheCache) {
    ASSERT_EQ(ReadKeyboardOnArrival(Context()).defaultMatrix, RESULT_DONE);
    ProfileFolder(harness->paths);
    ASSERT_EQ(CreateBlankProfileFile(ProfileCachePath(harness->paths)), 1);
    WorkingSet sample = MakeSampleSet();
    const fs::path backup = harness->scratch.Path() / "sample.ktp";
    ASSERT_TRUE(WriteProfileFile(backup, sample));
    ASSERT_TRUE(RestoreProfile(Context(), backup).Ok());
    ASSERT_EQ(LoadKeyboardConfiguration(Context()), TransferResult::Done()) << "a clean load works";
    ASSERT_EQ(Context().working.MacroCount(), 3);
    const std::vector<std::uint8_t> cache = ReadBytes(ProfileCachePath(harness->paths));

    // The information block, then the three key tables, each read twice (42 reports): the macro
    // block's header fails.
    ASSERT_EQ(sim->setFaults("fe:3@44"), 1);
    ForgetKeyboard(Context());
    EXPECT_EQ(LoadKeyboardConfiguration(Context()), TransferResult::Failed(TransferStep::Macros, RESULT_REFUSED_FE));
    EXPECT_EQ(ReadBytes(ProfileCachePath(harness->paths)), cache);
    std::lock_guard working(Context().workingLock);
    EXPECT_EQ(Context().working.MacroCount(), 0) << "a blank image stands in";
}

} // namespace
} // namespace quorvel::test
