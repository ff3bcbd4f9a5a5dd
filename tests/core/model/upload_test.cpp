#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "keyboard_fixture.h"
#include "macros/macro_block.h"
#include "model/byte_order.h"
#include "model/upload.h"
#include "model/upload_verify.h"
#include "profiles/active_slot.h"
#include "profiles/keyboard_read.h"

namespace quorvel::test {
namespace {

// Positions in the simulated keyboard's factory matrix (its keys 8..62 match the built-in matrix).
constexpr unsigned POS_ESC = 8;
constexpr unsigned POS_A = 19;
constexpr unsigned POS_Q = 18;
constexpr unsigned POS_G1 = 0;

class Upload : public KeyboardTest {
protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        const ArrivalReads reads = ReadKeyboardOnArrival(Context());
        ASSERT_EQ(reads.defaultMatrix, 1);
        ASSERT_EQ(reads.deviceInfo, 1);
        std::lock_guard working(Context().workingLock);
        Context().working.image = MakeBlankImage();
        for (unsigned block = 1; block < 3; ++block) {
            InitProfileBlock(*Context().working.image, block);
        }
    }

    void Assign(unsigned slot, unsigned index, KeyAction action) {
        std::lock_guard working(Context().workingLock);
        Context().working.image->SetRecord(RecordAddress(slot, index), action);
    }

    void AddMacros(std::initializer_list<MacroRecord> macros) {
        std::lock_guard working(Context().workingLock);
        Context().working.macros.insert(Context().working.macros.end(), macros);
    }

    TransferResult Build(bool allSlots) {
        std::lock_guard working(Context().workingLock);
        return BuildAppliedSet(Context(), allSlots);
    }

    std::vector<ScriptedPrompts::Entry> Shown() const { return harness->prompts.Log(); }
};

TEST_F(Upload, AllSlotsReachTheKeyboardsMatricesAndMacroArea) {
    AddMacros({MakeMacro(4, u"first", 3), MakeMacro(9, u"second", 0, 2)});
    Assign(0, 0x1E, {KIND_KEY, 0, 0x030, 0, 0});      // A sends B
    Assign(1, 0x01, {KIND_MACRO, 1, 9, 0, 0});        // Esc plays the second macro
    Assign(2, 0x10, {KIND_MEDIA, 0, 1, 0, 0});        // Q plays/pauses
    Assign(2, 256, {KIND_DISABLED, 0x0301, 0, 0, 0}); // G1 of bank A does nothing
    const std::size_t mark = sim->TraceMark();

    EXPECT_TRUE(Build(true).Ok());
    EXPECT_TRUE(Shown().empty());

    const KeyMatrix factory = KeyboardFactoryKeymap();
    KeyMatrix expected[3] = {factory, factory, factory};
    SetEntry(expected[0], POS_A, {2, 2, 0x05});
    SetEntry(expected[1], POS_ESC, {5, 1, 1});
    SetEntry(expected[2], POS_Q, {3, 0xCD, 0x00});
    SetEntry(expected[2], POS_G1, {0, 0, 0});
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(KeyboardKeymap(slot), expected[slot]) << "slot " << slot;
    }

    const BlockSizes sizes = MacroBlockSizes(Context().applied.macros);
    std::vector<std::uint8_t> block(sizes.full);
    ASSERT_EQ(PackMacroBlock(Context().applied.macros, block, true), 1);
    EXPECT_EQ(KeyboardMacros(block.size()), block);
    std::vector<MacroRecord> back;
    ASSERT_EQ(UnpackMacroBlock(KeyboardMacros(block.size()), back, u"M"), 2);
    EXPECT_EQ(back[0].Name(), u"first");
    EXPECT_EQ(back[1].Cycles(), 2);

    // CMD_BEGIN, the macro block in 56-byte pieces, three matrices of seven pieces, CMD_END; then the
    // same pieces read back.
    const std::size_t pieces = (block.size() + 55) / 56;
    std::vector<std::uint8_t> sequence = {CMD_BEGIN};
    sequence.insert(sequence.end(), pieces, CMD_WRITE_MACROS);
    sequence.insert(sequence.end(), 21, CMD_WRITE_KEYMAP);
    sequence.push_back(CMD_END);
    sequence.insert(sequence.end(), pieces, CMD_READ_MACROS);
    sequence.insert(sequence.end(), 21, CMD_READ_KEYMAP);
    EXPECT_EQ(CommandsSince(mark), sequence);
}

TEST_F(Upload, ApplyAltersOnlyTheActiveSlot) {
    SetKeyboardSlot(1);
    Assign(0, 0x1E, {KIND_DISABLED, 0, 0, 0, 0});
    Assign(1, 0x1E, {KIND_KEY, 0, 0x162, 0, 0});
    EXPECT_TRUE(Build(false).Ok());
    const KeyMatrix factory = KeyboardFactoryKeymap();
    KeyMatrix slot1 = factory;
    SetEntry(slot1, POS_A, {1, 5, 0xFF});
    EXPECT_EQ(KeyboardKeymap(0), factory);
    EXPECT_EQ(KeyboardKeymap(1), slot1);
    EXPECT_EQ(KeyboardKeymap(2), factory);
}

TEST_F(Upload, UnknownActiveSlotSendsNothing) {
    ASSERT_EQ(sim->setFaults("reject:1"), 1); // the information block cannot be read
    const std::size_t mark = sim->TraceMark();
    EXPECT_EQ(Build(false), TransferResult::Failed(TransferStep::ActiveSlot, RESULT_NOT_ACCEPTED));
    EXPECT_TRUE(CommandsSince(mark).empty());
    EXPECT_EQ(Context().activeSlotCache, -1);
}

TEST_F(Upload, AppliedSetCarriesCountsAndTexts) {
    AddMacros({MakeMacro(1, u"m", 2)});
    Assign(0, 0x15, {KIND_PROGRAM, 0, 0, 0, 0});
    Assign(1, 0x16, {KIND_TEXT, 0, 0, 0, 0});
    {
        std::lock_guard working(Context().workingLock);
        Context().working.texts.Set(RecordAddress(0, 0x15), u"/bin/true");
        Context().working.texts.Set(RecordAddress(1, 0x16), u"hello");
    }
    EXPECT_TRUE(Build(true).Ok());
    std::lock_guard applied(Context().appliedLock);
    const AppliedSet& set = Context().applied;
    ASSERT_TRUE(set.image);
    EXPECT_EQ(set.image->MacroCount(), 1);
    EXPECT_EQ(set.image->TextBytes(), 20u + 12u);
    EXPECT_EQ(set.image->TotalSize(), 32832u + 16512u + 32u);
    EXPECT_EQ(set.macros, Context().working.macros);
    ASSERT_EQ(set.textArea.size(), 32u);
    EXPECT_EQ(ReadU16(set.textArea, 20), u'h');
    // The working records now carry the offsets of their texts.
    EXPECT_EQ(Context().working.image->Record(RecordAddress(1, 0x16)).code, 20u);
    // The keyboard never sees them: a program key keeps its default, a text key is cleared.
    EXPECT_EQ(EntryAt(KeyboardKeymap(0), 58), EntryAt(KeyboardFactoryKeymap(), 58));
    EXPECT_EQ(EntryAt(KeyboardKeymap(1), 66), (SlotAction{0, 0, 0}));
}

struct SpaceCase {
    const char* what;
    int areaFromMinimal; // macro area = minimal + this, or full + this when `fromFull`
    bool fromFull;
    bool sent;
    bool withNames;
    const char* message;
};

class UploadSpace : public Upload, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(UploadSpace, MessagesAtTheExactBoundaries) {
    const SpaceCase& c = GetParam();
    AddMacros({MakeMacro(1, u"twelve chars", 5), MakeMacro(2, u"", 1), MakeMacro(3, u"xyz", 0)});
    const BlockSizes sizes = MacroBlockSizes(Context().working.macros);
    ASSERT_EQ(sizes.minimal, 16u + 6u + (4u + 20u) + (4u + 4u) + 4u);
    ASSERT_EQ(sizes.full, sizes.minimal + 2u * 15u);
    Context().macroAreaSize = static_cast<std::uint32_t>((c.fromFull ? sizes.full : sizes.minimal) + c.areaFromMinimal);
    const std::size_t mark = sim->TraceMark();

    EXPECT_EQ(Build(true), c.sent ? TransferResult::Done() : TransferResult::Failed(TransferStep::MacroSpace))
        << c.what;

    std::vector<std::string> messages;
    for (const auto& entry : Shown()) {
        messages.push_back(entry.text);
    }
    if (c.message != nullptr) {
        EXPECT_EQ(messages, std::vector<std::string>{Context().Text(c.message)}) << c.what;
    } else {
        EXPECT_TRUE(messages.empty()) << c.what;
    }
    if (!c.sent) {
        EXPECT_TRUE(CommandsSince(mark).empty()) << c.what;
        return;
    }
    const auto head = KeyboardMacros(16);
    EXPECT_EQ(ReadU16(head, 6), c.withNames ? 1 : 0) << c.what;
    EXPECT_EQ(ReadU16(head, 2), c.withNames ? sizes.full : sizes.minimal) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, UploadSpace,
    ::testing::Values(SpaceCase{"one byte short of the block without names", -1, false, false, false,
                                "EXTRA_MACRO_TOO_LONG"},
                      SpaceCase{"exactly the block without names", 0, false, true, false, "EXTRA_PROFILE_SPACE_TIGHT"},
                      SpaceCase{"one byte short of the names", -1, true, true, false, "EXTRA_PROFILE_SPACE_TIGHT"},
                      SpaceCase{"exactly the block with names", 0, true, true, true, nullptr}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(Upload, WithoutMacrosAnUnreadMacroAreaIsTooSmall) {
    Context().macroAreaSize = 0;
    const std::size_t mark = sim->TraceMark();
    EXPECT_EQ(Build(true).step, TransferStep::MacroSpace);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, Context().Text("EXTRA_MACRO_TOO_LONG"));
    EXPECT_TRUE(CommandsSince(mark).empty());
}

TEST_F(Upload, AFailingCommandEndsTheSequenceWhichIsStillClosed) {
    Assign(0, 0x1E, {KIND_KEY, 0, 0x030, 0, 0});
    ASSERT_EQ(sim->setFaults("reject:1"), 1); // CMD_BEGIN is not taken
    const std::size_t mark = sim->TraceMark();
    EXPECT_EQ(Build(true), TransferResult::Failed(TransferStep::Begin, RESULT_NOT_ACCEPTED));
    EXPECT_EQ(CommandsSince(mark), std::vector<std::uint8_t>{CMD_END}) << "nothing is written without a sequence";
    EXPECT_EQ(KeyboardKeymap(0), KeyboardFactoryKeymap());
    EXPECT_TRUE(Shown().empty());
}

// One write of an upload lost by a keyboard that answers "done" all the same, or one read-back that
// fails: the check names the slot and the key, or the macro area, where what the keyboard holds
// differs; without the check the same upload passes for done.
struct LostWriteCase {
    const char* name;
    bool allSlots;
    std::uint8_t command; // the report faulted
    int slot;             // of a key table; -1 for the macro area
    unsigned piece;       // which of that transfer's pieces
    const char* fault;
    int readResult; // RESULT_DONE: the write is lost; else the read-back fails with this result
};

class LostWrite : public Upload, public ::testing::WithParamInterface<LostWriteCase> {
protected:
    struct Memory {
        std::vector<std::uint8_t> keymaps = std::vector<std::uint8_t>(3 * KEY_MATRIX_BYTES);
        std::vector<std::uint8_t> macros = std::vector<std::uint8_t>(32640);
        bool operator==(const Memory&) const = default;
    };

    Memory Read() const {
        Memory memory;
        EXPECT_GT(sim->readArea(SIM_AREA_KEYMAPS, 0, memory.keymaps.data(), 3 * KEY_MATRIX_BYTES), 0);
        EXPECT_GT(sim->readArea(SIM_AREA_MACROS, 0, memory.macros.data(), 32640), 0);
        return memory;
    }

    void Write(const Memory& memory) {
        ASSERT_GT(sim->writeArea(SIM_AREA_KEYMAPS, 0, memory.keymaps.data(), 3 * KEY_MATRIX_BYTES), 0);
        ASSERT_GT(sim->writeArea(SIM_AREA_MACROS, 0, memory.macros.data(), 32640), 0);
    }

    TransferResult Run(bool verify) {
        ForgetKeyboard(Context()); // every run reads the active slot alike
        std::lock_guard working(Context().workingLock);
        UploadRequest request = UploadRequest::Slots(GetParam().allSlots);
        request.verify = verify;
        return BuildAppliedSet(Context(), request);
    }
};

TEST_P(LostWrite, TheReadBackNamesWhereTheKeyboardDiffers) {
    const LostWriteCase& c = GetParam();
    SetKeyboardSlot(1);
    AddMacros({MakeMacro(1, u"Bäckerei", 30), MakeMacro(2, u"two", 12)});
    for (unsigned slot = 0; slot < 3; ++slot) {
        Assign(slot, 0x1E, {KIND_KEY, 0, 0x030 + slot, 0, 0}); // A, in the matrix's second piece
    }
    const Memory before = Read();

    // A clean run tells which request carries the report to fault.
    std::size_t mark = sim->TraceMark();
    ASSERT_TRUE(Run(true).Ok());
    const std::vector<DeviceReport> plan = sim->WritesSince(mark);
    const Memory clean = Read();
    std::vector<std::uint8_t> block(MacroBlockSizes(Context().applied.macros).full);
    ASSERT_EQ(PackMacroBlock(Context().applied.macros, block, true), 1);
    const std::uint16_t base = c.slot < 0 ? 0 : static_cast<std::uint16_t>(KEY_MATRIX_BYTES * c.slot);
    const std::uint16_t address = static_cast<std::uint16_t>(base + 56 * c.piece);
    std::size_t request = 0;
    while (request < plan.size() && !(plan[request][REPORT_COMMAND_OFFSET] == c.command &&
                                      ReadU16(plan[request], REPORT_ADDRESS_OFFSET) == address)) {
        ++request;
    }
    ASSERT_LT(request, plan.size());
    const std::string fault = c.fault + std::to_string(request + 1);

    TransferResult expected;
    if (c.readResult != RESULT_DONE) {
        expected = TransferResult::Failed(c.slot < 0 ? TransferStep::VerifyMacros : TransferStep::VerifyKeyTable,
                                          c.readResult, c.slot);
    } else if (c.slot < 0) {
        const auto first = std::mismatch(block.begin() + address, block.end(), before.macros.begin() + address).first;
        ASSERT_LT(first - block.begin(), address + 56) << "the lost piece changes the keyboard's memory";
        expected = TransferResult::Differs(TransferStep::VerifyMacros, static_cast<int>(first - block.begin()));
    } else {
        expected = TransferResult::Differs(TransferStep::VerifyKeyTable, POS_A, c.slot, 0x01E);
    }

    for (const bool verify : {true, false}) {
        SCOPED_TRACE(verify ? "verified" : "unverified");
        Write(before);
        harness->prompts.Clear();
        ASSERT_EQ(sim->setFaults(fault.c_str()), 1);
        const TransferResult result = Run(verify);
        sim->setFaults("");
        EXPECT_EQ(Read() == clean, c.readResult != RESULT_DONE) << "the keyboard holds all but a lost write";
        EXPECT_EQ(result, verify ? expected : TransferResult::Done()) << "without the check a loss passes unseen";
        EXPECT_TRUE(Shown().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, LostWrite,
    ::testing::Values(LostWriteCase{"ApplyMacroPiece", false, CMD_WRITE_MACROS, -1, 2, "ignore:1@", RESULT_DONE},
                      LostWriteCase{"ApplyKeyTable", false, CMD_WRITE_KEYMAP, 1, 1, "ignore:1@", RESULT_DONE},
                      LostWriteCase{"RestoreFirstMacroPiece", true, CMD_WRITE_MACROS, -1, 0, "ignore:1@", RESULT_DONE},
                      LostWriteCase{"RestoreKeyTable0", true, CMD_WRITE_KEYMAP, 0, 1, "ignore:1@", RESULT_DONE},
                      LostWriteCase{"RestoreKeyTable2", true, CMD_WRITE_KEYMAP, 2, 1, "ignore:1@", RESULT_DONE},
                      LostWriteCase{"MacroReadBackRefused", true, CMD_READ_MACROS, -1, 1, "fe:3@", RESULT_REFUSED_FE},
                      LostWriteCase{"KeyTableReadBackRejected", true, CMD_READ_KEYMAP, 2, 6, "reject:1@",
                                    RESULT_NOT_ACCEPTED}),
    [](const auto& info) { return std::string(info.param.name); });

// An Apply sends nothing while the keyboard is known to hold what it would send (only marks, texts
// and other things the keyboard does not store changed), and sends when anything may differ.
TEST_F(Upload, ApplySendsNothingTheKeyboardIsKnownToHold) {
    const auto apply = [&] {
        std::lock_guard working(Context().workingLock);
        const std::size_t mark = sim->TraceMark();
        EXPECT_TRUE(BuildAppliedSet(Context(), UploadRequest::Apply()).Ok());
        return !CommandsSince(mark).empty();
    };
    // What a read finds is known: a new keyboard, its macro area erased, holds a blank configuration.
    WorkingSet read;
    ASSERT_TRUE(ReadKeyboardConfiguration(Context(), read).Ok());
    EXPECT_FALSE(apply());

    AddMacros({MakeMacro(4, u"first", 3)});
    Assign(0, 0x1E, {KIND_KEY, 0, 0x030, 0, 0});
    EXPECT_TRUE(apply());
    EXPECT_FALSE(apply()) << "written and read back alike";

    Assign(0, 0x1E, {KIND_KEY, 0, 0x030, 5, 0}); // a colour mark
    Assign(0, 0x15, {KIND_PROGRAM, 0, 0, 0, 0}); // a program key sends its own key
    EXPECT_FALSE(apply());

    Assign(0, 0x10, {KIND_DISABLED, 0, 0, 0, 0});
    EXPECT_TRUE(apply()) << "a key table that changed";
    AddMacros({MakeMacro(5, u"second", 1)});
    EXPECT_TRUE(apply()) << "a macro block that changed";

    SetKeyboardSlot(1);
    ForgetKeyboard(Context());
    EXPECT_TRUE(apply()) << "another slot, never written";
    EXPECT_FALSE(apply());
    ForgetKeyboard(Context());
    EXPECT_TRUE(apply()) << "a keyboard gone and back may hold anything";

    // Written but not read back: not known to be held.
    {
        std::lock_guard working(Context().workingLock);
        EXPECT_TRUE(BuildAppliedSet(Context(), UploadRequest{{1}, false}).Ok());
    }
    EXPECT_TRUE(apply());
    // A write that failed half-way leaves the keyboard unknown.
    Assign(1, 0x10, {KIND_KEY, 0, 0x030, 0, 0});
    ASSERT_EQ(sim->setFaults("fe:3@3"), 1); // the second report of the macro block, every try
    {
        std::lock_guard working(Context().workingLock);
        EXPECT_FALSE(BuildAppliedSet(Context(), UploadRequest::Apply()).Ok());
    }
    Assign(1, 0x10, {KIND_DEFAULT, 0, 0, 0, 0});
    EXPECT_TRUE(apply());
}

// Where the keyboard's content is known, an Apply writes and reads back only the pieces that differ.
TEST_F(Upload, ApplySendsOnlyThePiecesThatChanged) {
    constexpr std::uint8_t BEGIN = 0x01, END = 0x02, READ_KEYMAP = 0x07, WRITE_KEYMAP = 0x08,
                           READ_MACROS = 0x09, WRITE_MACROS = 0x0A;
    AddMacros({MakeMacro(4, u"first", 30), MakeMacro(5, u"second", 30)});
    ASSERT_TRUE(Build(false).Ok()); // everything written and read back: known from now on
    const auto apply = [&] {
        std::lock_guard working(Context().workingLock);
        const std::size_t mark = sim->TraceMark();
        EXPECT_TRUE(BuildAppliedSet(Context(), UploadRequest::Apply()).Ok());
        return CommandsSince(mark);
    };
    using Commands = std::vector<std::uint8_t>;

    Assign(0, 0x1E, {KIND_KEY, 0, 0x030, 0, 0}); // A: entry 19, in the key table's second piece
    EXPECT_EQ(apply(), (Commands{BEGIN, WRITE_KEYMAP, END, READ_KEYMAP}));
    Assign(0, 0x01, {KIND_DISABLED, 0, 0, 0, 0}); // Esc: entry 8, the first piece
    Assign(0, 0x07, {KIND_DISABLED, 0, 0, 0, 0}); // 6: entry 57, the fourth piece
    EXPECT_EQ(apply(), (Commands{BEGIN, WRITE_KEYMAP, WRITE_KEYMAP, END, READ_KEYMAP, READ_KEYMAP}));

    // The second macro's last event: only the block's last piece.
    {
        std::lock_guard working(Context().workingLock);
        MacroRecord& second = Context().working.macros[1];
        MacroEvent last = second.Event(29);
        last.delayMs += 100;
        second.SetEvent(29, last);
    }
    EXPECT_EQ(apply(), (Commands{BEGIN, WRITE_MACROS, END, READ_MACROS}));

    const std::vector<std::uint8_t> block = [&] {
        std::lock_guard applied(Context().appliedLock);
        const BlockSizes sizes = MacroBlockSizes(Context().applied.macros);
        std::vector<std::uint8_t> packed(sizes.full);
        PackMacroBlock(Context().applied.macros, packed, true);
        return packed;
    }();
    EXPECT_EQ(KeyboardMacros(block.size()), block);
    std::lock_guard working(Context().workingLock);
    EXPECT_EQ(KeyboardKeymap(0), EncodeKeyMatrix(*Context().working.image, 0, KeyboardFactoryKeymap(),
                                                 Context().working.macros));
}

// Another program may have written the keyboard since this one last held it (here the simulated
// keyboard's control call, behind the program's back): nothing is taken as known, every piece is
// sent, and no byte of the other program's write stays among this one's. A record may straddle two
// pieces, so a piece left out could leave half a key from each program.
TEST_F(Upload, ApplyAfterAnotherProgramChangedTheKeyboardSendsEverything) {
    constexpr std::uint8_t WRITE_KEYMAP = 0x08, WRITE_MACROS = 0x0A;
    AddMacros({MakeMacro(4, u"first", 30)});
    ASSERT_TRUE(Build(false).Ok()); // everything written and read back: known from now on
    const auto apply = [&] {
        std::lock_guard working(Context().workingLock);
        const std::size_t mark = sim->TraceMark();
        EXPECT_TRUE(BuildAppliedSet(Context(), UploadRequest::Apply()).Ok());
        const std::vector<std::uint8_t> commands = CommandsSince(mark);
        return std::pair{std::ranges::count(commands, WRITE_KEYMAP), std::ranges::count(commands, WRITE_MACROS)};
    };
    const auto expected = [&] {
        std::lock_guard working(Context().workingLock);
        return EncodeKeyMatrix(*Context().working.image, 0, KeyboardFactoryKeymap(), Context().working.macros);
    };

    // The other program changes Esc (entry 8, the key table's first piece) and the macro area's end.
    const std::uint8_t other[3] = {2, 2, 0x05};
    ASSERT_EQ(sim->writeArea(SIM_AREA_KEYMAPS, 3 * 8, other, 3), 1);
    const std::uint8_t stray = 0x5A;
    ASSERT_EQ(sim->writeArea(SIM_AREA_MACROS, 100, &stray, 1), 1);
    Assign(0, 0x1E, {KIND_KEY, 0, 0x030, 0, 0}); // A: entry 19, the second piece
    const auto [keyPieces, macroPieces] = apply();
    EXPECT_EQ(keyPieces, 7) << "the whole key table";
    EXPECT_GE(macroPieces, 2) << "the whole macro block";
    EXPECT_EQ(KeyboardKeymap(0), expected());

    // Known again from what was written and read back: the next change sends its piece alone.
    Assign(0, 0x01, {KIND_DISABLED, 0, 0, 0, 0}); // Esc again, by this program
    EXPECT_EQ(apply(), (std::pair<std::ptrdiff_t, std::ptrdiff_t>{1, 0}));
    EXPECT_EQ(KeyboardKeymap(0), expected());
}

TEST_F(Upload, NoWorkingImageUploadsNothing) {
    {
        std::lock_guard working(Context().workingLock);
        Context().working.image.reset();
    }
    const std::size_t mark = sim->TraceMark();
    EXPECT_EQ(Build(true).step, TransferStep::NoConfiguration);
    EXPECT_TRUE(CommandsSince(mark).empty());
}

} // namespace
} // namespace quorvel::test
