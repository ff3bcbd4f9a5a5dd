/*
 * Exercises the translation between a slot's key records and the key matrix sent to the keyboard,
 * for single entries and for whole matrices. Both directions also take a default matrix: its entry
 * at a position tells which key sits there, and so which record belongs to it, while the other
 * matrix tells what that key does. The last tests cover the check for a plausible factory matrix
 * and a shared default that one thread replaces while another reads it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "model/default_key_matrix.h"
#include "model/key_matrix.h"

namespace quorvel {

// Found by argument-dependent lookup, so it lives beside SlotAction, not in the unnamed namespace.
static void PrintTo(const SlotAction& a, std::ostream* out) {
    *out << std::hex << int(a.type) << ' ' << int(a.sub) << ' ' << int(a.value);
}

namespace {

// No record in the encode table asks for Esc, so getting this entry back can only mean that the
// default was kept.
constexpr SlotAction ESC_DEFAULT{2, 2, 0x29};
// Positions of the built-in matrix used below.
constexpr unsigned POS_ESC = 8;
constexpr unsigned POS_A = 19;

struct DecodeCase {
    SlotAction entry;
    KeyCode code;
};

// A code of 0 says that the entry names no key. For type 6, sub 0xA2, the values 1 to 18 give
// 0x1FF plus the value, so 18 is 0x211 and 19 already gives 0.
TEST(KeyMatrix, DecodeSlotCodeNamesTheKeyOfAnEntry) {
    const DecodeCase cases[] = {
        {{0, 0, 0}, 0},        {{1, 1, 1}, 0x171},     {{1, 1, 2}, 0x172},    {{1, 1, 4}, 0x173},
        {{1, 1, 3}, 0},        {{1, 5, 0x01}, 0x161},  {{1, 5, 0xFF}, 0x162}, {{1, 5, 2}, 0},
        {{1, 2, 1}, 0},        {{2, 1, 0x20}, 0x036},  {{2, 3, 0x04}, 0x038}, {{2, 1, 0}, 0},
        {{2, 2, 0x04}, 0x01E}, {{2, 2, 0xE5}, 0x036},  {{3, 0xE9, 0}, 0x130}, {{3, 0, 0}, 0},
        {{4, 0x81, 0}, 0x15E}, {{4, 0x84, 0}, 0},      {{5, 1, 3}, 0},        {{5, 2, 2}, 0},
        {{6, 0xA2, 1}, 0x200}, {{6, 0xA2, 18}, 0x211}, {{6, 0xA2, 19}, 0},    {{6, 0xA1, 1}, 0},
        {{7, 1, 1}, 0},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(DecodeSlotCode(c.entry), c.code) << ::testing::PrintToString(c.entry);
    }
    EXPECT_EQ(CodeOfModifierMask(0), 0);
    EXPECT_EQ(CodeOfModifierMask(0x01), 0x01D);
    EXPECT_EQ(CodeOfModifierMask(0x06), 0x02A); // the lowest bit wins
    EXPECT_EQ(CodeOfModifierMask(0x80), 0x15C);
}

struct EncodeCase {
    const char* what;
    KeyAction record;
    SlotAction sent;
};

// A record either keeps the default passed in, clears the position to {0, 0, 0} or is translated.
// A key without a keyboard usage is still translated, to usage 0. Key codes are not cut to 16
// bits, so 0x1001E does not pass for 0x01E, whereas macro ids are: 0x10003 finds macro 3.
TEST(KeyMatrix, EncodeRecordSendsWhatEachKindMeans) {
    std::vector<MacroRecord> macros(2);
    // The entry carries the macro's position in this list, not its id: id 3 stands second, so it
    // is sent as {5, 1, 1}.
    macros[0].SetMacroId(7);
    macros[1].SetMacroId(3);
    const EncodeCase cases[] = {
        {"default keeps the default", {KIND_DEFAULT, 0, 0, 0, 0}, ESC_DEFAULT},
        {"program keeps the default", {KIND_PROGRAM, 0, 40, 0, 0}, ESC_DEFAULT},
        {"disabled sends nothing", {KIND_DISABLED, 0, 0, 0, 0}, {0, 0, 0}},
        {"text sends nothing", {KIND_TEXT, 0, 40, 0, 0}, {0, 0, 0}},
        {"left Ctrl", {KIND_KEY, 0, 0x01D, 0, 0}, {2, 1, 0x01}},
        {"left Shift", {KIND_KEY, 0, 0x02A, 0, 0}, {2, 1, 0x02}},
        {"left Alt", {KIND_KEY, 0, 0x038, 0, 0}, {2, 1, 0x04}},
        {"left Windows", {KIND_KEY, 0, 0x15B, 0, 0}, {2, 1, 0x08}},
        {"right Ctrl", {KIND_KEY, 0, 0x11D, 0, 0}, {2, 1, 0x10}},
        {"right Shift", {KIND_KEY, 0, 0x036, 0, 0}, {2, 1, 0x20}},
        {"right Alt", {KIND_KEY, 0, 0x138, 0, 0}, {2, 1, 0x40}},
        {"right Windows", {KIND_KEY, 0, 0x15C, 0, 0}, {2, 1, 0x80}},
        {"left button", {KIND_KEY, 0, 0x171, 0, 0}, {1, 1, 0x01}},
        {"right button", {KIND_KEY, 0, 0x172, 0, 0}, {1, 1, 0x02}},
        {"middle button", {KIND_KEY, 0, 0x173, 0, 0}, {1, 1, 0x04}},
        {"wheel up", {KIND_KEY, 0, 0x161, 0, 0}, {1, 5, 0x01}},
        {"wheel down", {KIND_KEY, 0, 0x162, 0, 0}, {1, 5, 0xFF}},
        {"A", {KIND_KEY, 0, 0x01E, 0, 0}, {2, 2, 0x04}},
        {"V+ has keyboard-page usage C0", {KIND_KEY, 0, 0x130, 0, 0}, {2, 2, 0xC0}},
        {"Power is no keyboard usage", {KIND_KEY, 0, 0x15E, 0, 0}, {2, 2, 0x00}},
        {"a code past 16 bits", {KIND_KEY, 0, 0x1001E, 0, 0}, {2, 2, 0x00}},
        {"macro at position 1", {KIND_MACRO, 5, 3, 0, 0}, {5, 1, 1}},
        {"macro id in the low 16 bits", {KIND_MACRO, 5, 0x10003, 0, 0}, {5, 1, 1}},
        {"macro nobody has", {KIND_MACRO, 5, 42, 0, 0}, {5, 1, 0}},
        {"stop macro", {KIND_STOP_MACRO, 0, 9, 0, 0}, {5, 2, 0}},
        {"media player", {KIND_MEDIA, 0, 0, 0, 0}, {3, 0x83, 0x01}},
        {"mail", {KIND_MEDIA, 0, 17, 0, 0}, {3, 0x8A, 0x01}},
        {"media past the list keeps the default", {KIND_MEDIA, 0, 18, 0, 0}, ESC_DEFAULT},
        {"function low byte", {KIND_FUNCTION, 0, 0x105, 0, 0}, {5, 5, 0x05}},
        {"unknown kind keeps the default", {9, 0, 1, 0, 0}, ESC_DEFAULT},
    };
    for (const EncodeCase& c : cases) {
        EXPECT_EQ(EncodeRecord(c.record, ESC_DEFAULT, macros), c.sent) << c.what;
    }
}

TEST(KeyMatrix, EncodeKeyMatrixChangesOnlyPositionsWhoseKeyHasARecord) {
    const KeyMatrix& defaults = BuiltInDefaultKeyMatrix();
    auto image = MakeBlankImage();
    image->SetRecord(RecordAddress(1, 0x01), {KIND_KEY, 0, 0x02A, 0, 0});  // Esc sends left Shift
    image->SetRecord(RecordAddress(1, 0x1E), {KIND_KEY, 0, 0x01E, 0, 0});  // A sends A
    image->SetRecord(RecordAddress(1, 0x47), {KIND_DISABLED, 0, 0, 0, 0}); // keypad 7: no position
    image->SetRecord(RecordAddress(0, 0x01), {KIND_DISABLED, 0, 0, 0, 0}); // another slot
    // Whatever records say, the positions whose default names no key stay as they are.
    for (unsigned index = 0; index < 512; ++index) {
        if (index != 0x01 && index != 0x1E) {
            image->SetRecord(RecordAddress(2, index), {KIND_DISABLED, 0, 0, 0, 0});
        }
    }

    // The records for keypad 7 and for slot 0 must leave no trace: the first has no position to go
    // to, the second belongs to a slot that is not being encoded.
    KeyMatrix expected = defaults;
    SetEntry(expected, POS_ESC, {2, 1, 0x02});
    SetEntry(expected, POS_A, {2, 2, 0x04});
    EXPECT_EQ(EncodeKeyMatrix(*image, 1, defaults, {}), expected);

    const KeyMatrix slot2 = EncodeKeyMatrix(*image, 2, defaults, {});
    for (unsigned s : {0u, 1u, 2u, 3u, 4u, 5u, 53u}) {
        EXPECT_EQ(EntryAt(slot2, s), EntryAt(defaults, s)) << "position " << s;
    }
    // Position 9 is the counter-check: its default does name a key, so the disabled record clears
    // it. Without this line an encoder that ignored slot 2 would pass.
    EXPECT_EQ(EntryAt(slot2, 9), (SlotAction{0, 0, 0}));
}

TEST(KeyMatrix, DecodingTheDefaultMatrixLeavesOnlyGCodes) {
    ProfileImage image;
    for (unsigned block = 0; block < 3; ++block) {
        DecodeKeyMatrix(image, block, BuiltInDefaultKeyMatrix(), BuiltInDefaultKeyMatrix());
    }
    for (unsigned record = 0; record < RECORD_COUNT; ++record) {
        const unsigned index = record % 512;
        KeyAction expected;
        // Only blocks 0 to 2 were decoded. Record 1280 (2 * 512 + 256) therefore holds the first G
        // code, while record 1792, the same index in block 3, is still empty.
        if (record < 3 * 512 && index >= 256 && index < 274) {
            expected.param = GKeyCodeOfRecord(index - 256);
        }
        ASSERT_EQ(image.Record(record), expected) << "record " << record;
    }
}

struct KeyboardEntryCase {
    const char* what;
    SlotAction entry;
    std::uint16_t kind;
    std::uint32_t code;
};

// Entries without a counterpart among the records read as disabled, except that an unknown mouse
// entry stays KIND_KEY with code 0. Macro positions count from 0 and ids from 1, so position 4
// reads as id 5.
TEST(KeyMatrix, DecodeKeyMatrixReadsEachEntryKindAtTheKeysRecord) {
    const KeyboardEntryCase cases[] = {
        {"cleared", {0, 0, 0}, KIND_DISABLED, 0},
        {"macro position 4 is id 5", {5, 1, 4}, KIND_MACRO, 5},
        {"stop macro", {5, 2, 0}, KIND_STOP_MACRO, 0},
        {"function 3", {5, 5, 3}, KIND_FUNCTION, 3},
        {"other macro sub", {5, 7, 0}, KIND_DISABLED, 0},
        {"volume up", {3, 0xE9, 0x00}, KIND_MEDIA, 6},
        {"unknown consumer usage", {3, 0x99, 0x99}, KIND_DISABLED, 0},
        {"right button", {1, 1, 2}, KIND_KEY, 0x172},
        {"wheel down", {1, 5, 0xFF}, KIND_KEY, 0x162},
        {"unknown mouse entry", {1, 7, 7}, KIND_KEY, 0},
        {"B", {2, 2, 0x05}, KIND_KEY, 0x030},
        {"usage no key has", {2, 2, 0x00}, KIND_DISABLED, 0},
        {"right Shift", {2, 1, 0x20}, KIND_KEY, 0x036},
        {"other key sub", {2, 9, 0}, KIND_DISABLED, 0},
        {"system usage", {4, 0x81, 0}, KIND_DISABLED, 0},
        {"unknown type", {9, 9, 9}, KIND_DISABLED, 0},
    };
    for (const KeyboardEntryCase& c : cases) {
        KeyMatrix matrix = BuiltInDefaultKeyMatrix();
        SetEntry(matrix, POS_A, c.entry);
        ProfileImage image;
        // The default matrix decides where the result goes: its entry at POS_A leads to index
        // 0x1E, even when the changed entry is {0, 0, 0} and names no key itself.
        DecodeKeyMatrix(image, 1, matrix, BuiltInDefaultKeyMatrix());
        const KeyAction record = image.Record(RecordAddress(1, 0x1E));
        EXPECT_EQ(record.kind, c.kind) << c.what;
        EXPECT_EQ(record.code, c.code) << c.what;
        EXPECT_EQ(record.param, 0) << c.what;
        // Nothing else of the block is touched.
        EXPECT_EQ(image.Record(RecordAddress(1, 0x01)), KeyAction{}) << c.what;
    }
}

TEST(KeyMatrix, RecordsSurviveTheKeyboardsFormat) {
    const KeyMatrix& defaults = BuiltInDefaultKeyMatrix();
    std::vector<MacroRecord> macros(3);
    // Encoding sends a macro's list position and decoding returns position + 1 as the id. The two
    // agree only for ids numbered from 1 in list order: id 3 goes out as position 2 and comes back
    // as 3.
    for (std::uint16_t i = 0; i < 3; ++i) {
        macros[i].SetMacroId(static_cast<std::uint16_t>(i + 1));
    }
    auto image = MakeBlankImage();
    // MakeBlankImage puts G codes in block 0 alone, while decoding writes them to the block it
    // fills, so block 2 needs its own before the two images can match.
    InitProfileBlock(*image, 2);
    const KeyAction assigned[] = {
        {KIND_DISABLED, 0, 0, 0, 0},   {KIND_KEY, 0, 0x030, 0, 0}, {KIND_KEY, 0, 0x15B, 0, 0},
        {KIND_KEY, 0, 0x173, 0, 0},    {KIND_KEY, 0, 0x161, 0, 0}, {KIND_MACRO, 0, 3, 0, 0},
        {KIND_STOP_MACRO, 0, 0, 0, 0}, {KIND_MEDIA, 0, 9, 0, 0},   {KIND_FUNCTION, 0, 10, 0, 0},
    };
    // rows[i] receives assigned[i], so the arrays must stay equally long. Each row has to be a key
    // with a position in the default matrix; keypad 7, for one, would come back blank.
    const unsigned rows[] = {0x01, 0x1E, 0x10, 0x2C, 0x3B, 0x02, 0x0F, 0x3A, 0x39};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        image->SetRecord(RecordAddress(2, rows[i]), assigned[i]);
    }
    const KeyMatrix sent = EncodeKeyMatrix(*image, 2, defaults, macros);
    ProfileImage back;
    DecodeKeyMatrix(back, 2, sent, defaults);
    for (unsigned index = 0; index < 512; ++index) {
        EXPECT_EQ(back.Record(RecordAddress(2, index)), image->Record(RecordAddress(2, index))) << "index " << index;
    }
}

// The main keys by their keyboard usages: Esc, Tab, Backspace, Enter, Space, 1..0 and a..z.
std::vector<std::uint8_t> MainKeyUsages() {
    std::vector<std::uint8_t> usages = {0x29, 0x2B, 0x2A, 0x28, 0x2C};
    // Usages 0x04 to 0x1D are a to z and 0x1E to 0x27 are 1 to 0, 36 in all; with the five above
    // that makes 41.
    for (std::uint8_t usage = 0x04; usage <= 0x27; ++usage) {
        usages.push_back(usage);
    }
    return usages;
}

TEST(KeyMatrix, AFactoryMatrixHoldsEveryMainKeyWherever) {
    const std::vector<std::uint8_t> usages = MainKeyUsages();
    ASSERT_EQ(usages.size(), 41u);
    // The keys are packed at the start, then at the very end, since the answer must not depend on
    // where they sit. The literal 41 has to match usages.size(), or the second run would miss the
    // end or pass it.
    for (const unsigned first : {0u, KEY_MATRIX_ENTRIES - 41}) {
        KeyMatrix matrix{};
        for (unsigned i = 0; i < usages.size(); ++i) {
            SetEntry(matrix, first + i, {2, 2, usages[i]});
        }
        EXPECT_TRUE(CouldBeFactoryKeyMatrix(matrix)) << "from position " << first;
        // Any one of them missing: a read that went wrong.
        for (unsigned i = 0; i < usages.size(); ++i) {
            KeyMatrix lacking = matrix;
            SetEntry(lacking, first + i, {});
            EXPECT_FALSE(CouldBeFactoryKeyMatrix(lacking)) << "without usage " << int(usages[i]);
            SetEntry(lacking, first + i, {3, usages[i], 0}); // a consumer usage of the same number
            EXPECT_FALSE(CouldBeFactoryKeyMatrix(lacking)) << "usage " << int(usages[i]) << " on another page";
        }
    }
    EXPECT_FALSE(CouldBeFactoryKeyMatrix(BuiltInDefaultKeyMatrix())) << "it lacks most keys";
    EXPECT_FALSE(CouldBeFactoryKeyMatrix(KeyMatrix{}));
}

TEST(DefaultKeyMatrix, ReadersNeverSeeHalfAReplacement) {
    DefaultKeyMatrix shared;
    EXPECT_EQ(shared.Get(), BuiltInDefaultKeyMatrix());
    KeyMatrix a;
    KeyMatrix b;
    // The two fills differ in every byte, so a copy with even one byte from the other write equals
    // neither.
    a.fill(0x11);
    b.fill(0xEE);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) {
            shared.Replace(i % 2 ? a : b);
        }
    });
    int torn = 0;
    for (int i = 0; i < 20000; ++i) {
        const KeyMatrix seen = shared.Get();
        // The built-in matrix counts as whole too, because a read may come before the writer's
        // first Replace.
        if (seen != a && seen != b && seen != BuiltInDefaultKeyMatrix()) {
            ++torn;
        }
    }
    // The writer loops until it sees this, so it must be set before join, which would otherwise
    // wait forever.
    stop = true;
    writer.join();
    EXPECT_EQ(torn, 0);
}

} // namespace
} // namespace quorvel
