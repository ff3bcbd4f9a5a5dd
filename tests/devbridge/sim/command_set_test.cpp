// The keyboard's side of the command set: addressing, pieces, the write bracket and every refusal.
#include <algorithm>
#include <set>

#include "sim_support.h"

namespace quorvel::simtest {
namespace {

// Both are values of byte 7 of an answer, the status byte.
constexpr std::uint8_t kDone = 0x00;
constexpr std::uint8_t kRefused = 0xFE;

// Byte i is seed + 3i + 1, cut to eight bits: seed 0x40 gives 41, 44, 47 and so on. Neighbouring
// bytes differ, so a piece stored one byte off or in the wrong order does not compare equal.
std::vector<std::uint8_t> Pattern(std::size_t length, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<std::uint8_t>(seed + 3 * i + 1);
    }
    return bytes;
}

// One read command, the area it should answer from and the piece it asks for.
struct ReadCase {
    const char* name;
    std::uint8_t command;
    DevBridgeSimArea area;
    std::uint16_t address;
    std::uint8_t length;
    std::uint8_t bytesFromArea; // less than length only where a read may run past the area
};

// GoogleTest finds this overload by argument type and prints the case's name in a failure instead
// of its raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadCommand : public SimTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadCommand, AnswersTheAreaBytesAtTheAddress) {
    const ReadCase& c = GetParam();
    FillArea(c.area, 0x21);
    // The expected bytes are fetched through Area and not through a read report, so the command is
    // checked against a second way to the same data.
    const auto expected = Area(c.area, c.address, c.bytesFromArea);

    const auto answer = Transact(MakeReport(c.command, c.length, c.address));
    ASSERT_TRUE(answer);
    // The answer repeats command, length and address in bytes 3 to 6, the address low byte first.
    // Status is byte 7 and the payload fills bytes 8 to 63, which is why a piece holds at most 56
    // bytes.
    EXPECT_EQ((*answer)[3], c.command);
    EXPECT_EQ((*answer)[4], c.length);
    EXPECT_EQ((*answer)[5] | ((*answer)[6] << 8), c.address);
    EXPECT_EQ((*answer)[7], kDone);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), answer->begin() + 8));
    // For the last lighting record, address 84 plus 56 would reach 140 in an area of 126. Its 42
    // existing bytes fill answer bytes 8 to 49, and bytes 50 to 63 must be 0.
    EXPECT_TRUE(std::all_of(answer->begin() + 8 + c.bytesFromArea, answer->end(), [](auto b) { return b == 0; }))
        << "payload past the bytes asked for is 0";
}

// The addresses follow from the record sizes. Three lighting records of 42 bytes make 126, so they
// start at 0, 42 and 84. Three key matrices of 378 bytes make 1134, so profile 2 starts at 756 and
// the last 42 bytes at 1092. The macro area of 64 units of 128 bytes ends at 8192.
INSTANTIATE_TEST_SUITE_P(
    Pieces, ReadCommand,
    ::testing::Values(ReadCase{"LightingProfile0", 0x05, SIM_AREA_LIGHTING, 0, 56, 56},
                      ReadCase{"LightingProfile1", 0x05, SIM_AREA_LIGHTING, 42, 56, 56},
                      // The program reads the last record with 56 bytes too; 42 of them exist.
                      ReadCase{"LightingLastRecordRunsPastTheArea", 0x05, SIM_AREA_LIGHTING, 84, 56, 42},
                      ReadCase{"LightingShort", 0x05, SIM_AREA_LIGHTING, 45, 3, 3},
                      ReadCase{"KeymapFirstPiece", 0x07, SIM_AREA_KEYMAPS, 0, 56, 56},
                      ReadCase{"KeymapProfile2Base", 0x07, SIM_AREA_KEYMAPS, 756, 56, 56},
                      ReadCase{"KeymapLastPieceEndsAtTheArea", 0x07, SIM_AREA_KEYMAPS, 1092, 42, 42},
                      ReadCase{"MacrosFirstPiece", 0x09, SIM_AREA_MACROS, 0, 56, 56},
                      ReadCase{"MacrosOneByte", 0x09, SIM_AREA_MACROS, 56, 1, 1},
                      ReadCase{"MacrosEndOf64Units", 0x09, SIM_AREA_MACROS, 8192 - 56, 56, 56},
                      ReadCase{"FactoryKeymapMiddle", 0x0F, SIM_AREA_FACTORY_KEYMAP, 168, 56, 56},
                      ReadCase{"FactoryKeymapLastPiece", 0x0F, SIM_AREA_FACTORY_KEYMAP, 336, 42, 42}),
    [](const auto& info) { return std::string(info.param.name); });

// One write command with the area and piece it targets. The piece has to lie wholly inside the
// area, since the test copies it into a snapshot of that size.
struct WriteCase {
    const char* name;
    std::uint8_t command;
    DevBridgeSimArea area;
    std::uint16_t address;
    std::uint8_t length;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteCommand : public SimTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteCommand, StoresExactlyThePieceInsideABracket) {
    const WriteCase& c = GetParam();
    // Area sizes indexed by the DevBridgeSimArea value: information, lighting, key maps, factory
    // key map, key colours, macros. A change to the enum's order or to a size must be repeated in
    // each copy of this list.
    const std::uint32_t size = std::vector<std::uint32_t>{44, 126, 1134, 378, 1536, 32640}[c.area];
    // The whole area is kept, not just the piece, so that a write spilling over either edge of the
    // piece shows up.
    const auto before = Area(c.area, 0, size);
    const auto piece = Pattern(c.length, 0x40);

    Begin();
    EXPECT_EQ(Status(MakeReport(c.command, c.length, c.address, piece)), kDone);
    EndBracket();

    auto expected = before;
    std::copy(piece.begin(), piece.end(), expected.begin() + c.address);
    EXPECT_EQ(Area(c.area, 0, size), expected);
}

// Covers both ways of being outside: no bracket opened yet, and one opened and closed again. One
// comparison at the end is enough, because neither write may have changed the area.
TEST_P(WriteCommand, IsRefusedOutsideABracket) {
    const WriteCase& c = GetParam();
    const std::uint32_t size = std::vector<std::uint32_t>{44, 126, 1134, 378, 1536, 32640}[c.area];
    const auto before = Area(c.area, 0, size);
    const auto piece = Pattern(c.length, 0x40);

    EXPECT_EQ(Status(MakeReport(c.command, c.length, c.address, piece)), kRefused) << "never opened";
    Begin();
    EndBracket();
    EXPECT_EQ(Status(MakeReport(c.command, c.length, c.address, piece)), kRefused) << "after CMD_END";
    EXPECT_EQ(Area(c.area, 0, size), before);
}

TEST_P(WriteCommand, IsRefusedAfterAnUnplugLostTheBracket) {
    const WriteCase& c = GetParam();
    // The bracket is open when the keyboard goes away and no CMD_END is sent. After the replug the
    // host has to begin again, or its writes are refused.
    Begin();
    ASSERT_EQ(Sim().SetAttached(0), 1);
    ASSERT_EQ(Sim().SetAttached(1), 1);
    EXPECT_EQ(Sim().WriteBracketOpen(), 0);
    EXPECT_EQ(Status(MakeReport(c.command, c.length, c.address, Pattern(c.length, 1))), kRefused);
}

// Key colours take 512 bytes a profile and three bytes a key. The profile 2 piece starts at 1024 +
// 3 * 108 = 1348, and its 54 bytes cover 18 keys. The single key at index 125 sits at 512 + 375 =
// 887. The lighting mode byte of profile 2 is the first byte of its record, at 84.
INSTANTIATE_TEST_SUITE_P(
    Pieces, WriteCommand,
    ::testing::Values(WriteCase{"LightingModeByteOfProfile2", 0x06, SIM_AREA_LIGHTING, 84, 1},
                      WriteCase{"LightingDefaultRecord", 0x06, SIM_AREA_LIGHTING, 42, 35},
                      WriteCase{"LightingToTheEnd", 0x06, SIM_AREA_LIGHTING, 126 - 42, 42},
                      WriteCase{"KeymapProfile2FirstPiece", 0x08, SIM_AREA_KEYMAPS, 756, 56},
                      WriteCase{"KeymapLastPiece", 0x08, SIM_AREA_KEYMAPS, 1092, 42},
                      WriteCase{"MacrosSecondPieceOfOneByte", 0x0A, SIM_AREA_MACROS, 56, 1},
                      WriteCase{"MacrosLastPieceOf64Units", 0x0A, SIM_AREA_MACROS, 8192 - 56, 56},
                      WriteCase{"KeyColoursChunk6OfProfile2", 0x11, SIM_AREA_KEY_COLOURS, 1024 + 3 * 108, 54},
                      WriteCase{"KeyColourOneKey", 0x11, SIM_AREA_KEY_COLOURS, 512 + 3 * 125, 3},
                      WriteCase{"KeyColoursEndOfTheArea", 0x11, SIM_AREA_KEY_COLOURS, 1536 - 56, 56}),
    [](const auto& info) { return std::string(info.param.name); });

// A piece that breaks one bound or length rule. It needs no area, because the test compares every
// area before and after.
struct RefusalCase {
    const char* name;
    std::uint8_t command;
    std::uint16_t address;
    std::uint8_t length;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedPiece : public SimTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedPiece, IsAnsweredWith0xFEAndChangesNothing) {
    const RefusalCase& c = GetParam();
    std::vector<std::vector<std::uint8_t>> before;
    // The areas are walked by their enum values, so before[area] lines up only while SIM_AREA_INFO
    // is 0 and the values have no gaps.
    for (int area = SIM_AREA_INFO; area <= SIM_AREA_MACROS; ++area) {
        const std::uint32_t size = std::vector<std::uint32_t>{44, 126, 1134, 378, 1536, 32640}[area];
        before.push_back(Area(static_cast<DevBridgeSimArea>(area), 0, size));
    }
    // The bracket is opened so that a write is refused for its piece and not for a missing
    // CMD_BEGIN.
    Begin();
    EXPECT_EQ(Status(MakeReport(c.command, c.length, c.address, Pattern(56, 9))), kRefused);
    EndBracket();
    for (int area = SIM_AREA_INFO; area <= SIM_AREA_MACROS; ++area) {
        EXPECT_EQ(Area(static_cast<DevBridgeSimArea>(area), 0, static_cast<std::uint32_t>(before[area].size())),
                  before[area])
            << "area " << area;
    }
}

// Several cases go over by a single byte: 85 + 42 = 127 in a lighting area of 126, 1092 + 43 =
// 1135 in key maps of 1134, and 8137 + 56 = 8193 in macros of 8192. A lighting read may run past
// the end only if it starts inside, so address 126 is refused. Lengths 0 and 57 fall outside the 1
// to 56 a piece can have. The information block is taken only whole, 44 bytes at address 0.
INSTANTIATE_TEST_SUITE_P(
    Bounds, RefusedPiece,
    ::testing::Values(
        RefusalCase{"LightingWritePastTheArea", 0x06, 126 - 41, 42}, RefusalCase{"LightingWriteAtTheEnd", 0x06, 126, 1},
        RefusalCase{"LightingReadStartingPastTheArea", 0x05, 126, 56},
        RefusalCase{"KeymapReadPastTheArea", 0x07, 1092, 43},
        RefusalCase{"KeymapWritePastTheArea", 0x08, 1134 - 55, 56},
        RefusalCase{"KeymapWriteOfProfile3", 0x08, 1134, 56}, RefusalCase{"FactoryReadPastTheArea", 0x0F, 336, 43},
        RefusalCase{"FactoryReadOfProfile1Base", 0x0F, 378, 56},
        RefusalCase{"MacroReadPast64Units", 0x09, 8192 - 55, 56}, RefusalCase{"MacroWritePast64Units", 0x0A, 8192, 1},
        RefusalCase{"KeyColoursPastTheArea", 0x11, 1536 - 53, 54}, RefusalCase{"ReadOf57Bytes", 0x07, 0, 57},
        RefusalCase{"WriteOf57Bytes", 0x08, 0, 57}, RefusalCase{"ReadOfNothing", 0x09, 0, 0},
        RefusalCase{"WriteOfNothing", 0x06, 0, 0}, RefusalCase{"InfoReadOfPart", 0x03, 0, 43},
        RefusalCase{"InfoReadAtAnOffset", 0x03, 1, 44}, RefusalCase{"InfoWriteOfPart", 0x04, 0, 43},
        RefusalCase{"InfoWriteAtAnOffset", 0x04, 10, 44}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimTest, MacroAreaEndsWhereByte11OfTheInformationBlockSays) {
    const std::uint8_t units = 3; // 384 bytes
    // Byte 11 is set directly in the area, because an information write from the host leaves it
    // unchanged.
    ASSERT_EQ(Sim().WriteArea(SIM_AREA_INFO, 11, &units, 1), 1);
    Begin();
    // With 3 units of 128 bytes, 328 + 56 ends exactly at 384 and is accepted. One byte at 384 is
    // already outside, and so is a read of 2 bytes at 383. Unlike lighting reads, macro reads may
    // not run past the end.
    EXPECT_EQ(Status(MakeReport(0x0A, 56, 384 - 56, Pattern(56, 2))), kDone);
    EXPECT_EQ(Status(MakeReport(0x0A, 1, 384, Pattern(1, 2))), kRefused);
    EXPECT_EQ(Status(MakeReport(0x09, 2, 383)), kRefused);
    EndBracket();
}

TEST_F(SimTest, ReportsThatAreNotTheKeyboardsAreRefused) {
    struct Case {
        const char* name;
        // Changes a finished report, so its checksum is not computed again afterwards.
        std::function<void(Report&)> spoil;
    };
    const Case cases[] = {
        {"report id 3", [](Report& r) { r[0] = 3; }},
        {"report id 0", [](Report& r) { r[0] = 0; }},
        {"checksum one off", [](Report& r) { r[1] ^= 1; }},
        {"checksum high byte", [](Report& r) { r[2] ^= 0x80; }},
        {"payload changed after sealing", [](Report& r) { r[63] ^= 0x10; }},
    };
    for (const Case& c : cases) {
        // Left as it is, this is a valid information read, so a refusal can come only from the
        // change made to it.
        Report report = MakeReport(0x03, 44);
        c.spoil(report);
        EXPECT_EQ(Status(report), kRefused) << c.name;
    }
    // The refusal of a corrupted write does not store it.
    Begin();
    // Apart from its checksum this write would be accepted: three bytes at address 0 inside an
    // open bracket.
    Report write = MakeReport(0x08, 3, 0, std::vector<std::uint8_t>{9, 9, 9});
    write[1] ^= 1;
    EXPECT_EQ(Status(write), kRefused);
    EXPECT_NE(Area(SIM_AREA_KEYMAPS, 0, 3), (std::vector<std::uint8_t>{9, 9, 9}));
    EndBracket();
}

TEST_F(SimTest, CommandsOutsideTheSetAreRefused) {
    // With the bracket open, a missing CMD_BEGIN cannot be the reason for a refusal.
    Begin();
    // 0x0B to 0x0E and 0x10 are the gaps between the commands 0x0A, 0x0F and 0x11 that the
    // keyboard does know.
    for (const int command : {0x00, 0x0B, 0x0C, 0x0D, 0x0E, 0x10, 0x12, 0x7F, 0x81, 0xFF}) {
        EXPECT_EQ(Status(MakeReport(static_cast<std::uint8_t>(command), 8, 0, Pattern(8, 1))), kRefused)
            << "command " << command;
    }
    EndBracket();
}

TEST_F(SimTest, InformationBlockOfAFreshKeyboard) {
    const auto answer = Transact(MakeReport(0x03, 44));
    ASSERT_TRUE(answer);
    ASSERT_EQ((*answer)[7], kDone);
    // A view into the answer, not a copy; it starts after the eight header bytes.
    const std::span<const std::uint8_t> info(answer->data() + 8, 44);
    EXPECT_EQ(info[10], 0) << "active slot";
    EXPECT_EQ(info[11], 64) << "macro area units";
    std::vector<std::uint8_t> modes(info.begin() + 12, info.end());
    std::vector<std::uint8_t> expected;
    // The mode list is 1 to 18, then 20, with 19 left out. Zeros fill it up to 32 bytes, which is
    // the rest of the block: 12 + 32 = 44.
    for (std::uint8_t m = 1; m <= 18; ++m) {
        expected.push_back(m);
    }
    expected.push_back(20);
    expected.resize(32, 0);
    EXPECT_EQ(modes, expected);
    EXPECT_TRUE(std::all_of(answer->begin() + 8 + 44, answer->end(), [](auto b) { return b == 0; }));
}

TEST_F(SimTest, InformationWriteSetsTheActiveSlotOnlyAndNeedsNoBracket) {
    // Starting from the current block means that only the three bytes changed below differ from
    // what the keyboard holds.
    std::vector<std::uint8_t> block = Area(SIM_AREA_INFO, 0, 44);
    block[10] = 2;
    block[11] = 200; // the host cannot grow the macro area
    block[12] = 7;   // nor change the modes
    const auto before = Area(SIM_AREA_INFO, 0, 44);

    // The whole block is answered as done although bytes 11 and 12 are ignored: the host learns of
    // that only by reading the block again.
    EXPECT_EQ(Status(MakeReport(0x04, 44, 0, block)), kDone);
    auto expected = before;
    expected[10] = 2;
    EXPECT_EQ(Area(SIM_AREA_INFO, 0, 44), expected);

    block[10] = 3;
    // The slots are 0 to 2. A refused write must leave the earlier choice, slot 2, in place.
    EXPECT_EQ(Status(MakeReport(0x04, 44, 0, block)), kRefused) << "slot 3 does not exist";
    EXPECT_EQ(Area(SIM_AREA_INFO, 10, 1), std::vector<std::uint8_t>{2});
}

TEST_F(SimTest, ReadsNeedNoBracket) {
    EXPECT_EQ(Sim().WriteBracketOpen(), 0);
    // The information read asks for 44 bytes because a part of the block is refused; the other
    // reads take a full piece of 56.
    for (const auto& [command, length] : std::vector<std::pair<std::uint8_t, std::uint8_t>>{
             {0x03, 44}, {0x05, 56}, {0x07, 56}, {0x09, 56}, {0x0F, 56}}) {
        // The command is turned into an int because a stream would print a std::uint8_t as a
        // character.
        EXPECT_EQ(Status(MakeReport(command, length)), kDone) << int{command};
    }
}

TEST_F(SimTest, BracketOpensWithBeginAndClosesWithEnd) {
    EXPECT_EQ(Sim().WriteBracketOpen(), 0);
    Begin();
    EXPECT_EQ(Sim().WriteBracketOpen(), 1);
    EndBracket();
    EXPECT_EQ(Sim().WriteBracketOpen(), 0);
    // An END sent again (its first answer lost) is still answered.
    EXPECT_EQ(Status(MakeReport(0x02)), kDone);
}

TEST_F(SimTest, UploadSequenceAsTheProgramSendsIt) {
    // CMD_BEGIN, a 57-byte macro block in pieces of 56 and 1, profile 2's key matrix in seven
    // pieces from address 756, CMD_END.
    const auto block = Pattern(57, 0x90);
    const auto matrix = Pattern(378, 0x10);
    Begin();
    EXPECT_EQ(Status(MakeReport(0x0A, 56, 0, std::span(block).first(56))), kDone);
    EXPECT_EQ(Status(MakeReport(0x0A, 1, 56, std::span(block).subspan(56))), kDone);
    // 378 bytes make six pieces of 56 and a last one of 42 at offset 336, where 336 + 56 is no
    // longer below 378. That piece goes to address 1092 and ends exactly at the area's end, 1134.
    for (std::uint16_t offset = 0; offset < 378; offset += 56) {
        const std::uint8_t length = offset + 56 < 378 ? 56 : static_cast<std::uint8_t>(378 - offset);
        EXPECT_EQ(Status(MakeReport(0x08, length, static_cast<std::uint16_t>(756 + offset),
                                    std::span(matrix).subspan(offset, length))),
                  kDone);
    }
    EndBracket();
    EXPECT_EQ(Area(SIM_AREA_MACROS, 0, 57), block);
    EXPECT_EQ(Area(SIM_AREA_KEYMAPS, 756, 378), matrix);
    // Guards against a keyboard that ignores the profile part of the address and writes to the
    // first matrix.
    EXPECT_NE(Area(SIM_AREA_KEYMAPS, 0, 378), matrix) << "profile 0 untouched";
}

TEST_F(SimTest, FreshMacroAreaHoldsNoMacroBlock) {
    const auto answer = Transact(MakeReport(0x09, 56));
    ASSERT_TRUE(answer);
    // Read low byte first, so a block start of AA 55 would give 0x55AA.
    const int magic = (*answer)[8] | ((*answer)[9] << 8);
    EXPECT_NE(magic, 0x55AA);
}

// The keys of the keyboard view with the entry their factory position holds: an ordinary key
// 02 02 usage, a modifier 02 01 bit.
struct ViewKey {
    const char* name;
    // Second byte of the three-byte entry, after a leading 02: 2 marks an ordinary key and 1 a
    // modifier.
    std::uint8_t sub;
    // A HID usage for an ordinary key, or a single modifier bit: A is 0x04, while Right Ctrl is
    // 0x10.
    std::uint8_t value;
};
// The fixed size turns an extra row into a compile error. A missing row would leave a zero entry
// with no name, and the factory matrix test would not find it.
constexpr ViewKey kViewKeys[104] = {
    {"A", 2, 0x04},
    {"B", 2, 0x05},
    {"C", 2, 0x06},
    {"D", 2, 0x07},
    {"E", 2, 0x08},
    {"F", 2, 0x09},
    {"G", 2, 0x0A},
    {"H", 2, 0x0B},
    {"I", 2, 0x0C},
    {"J", 2, 0x0D},
    {"K", 2, 0x0E},
    {"L", 2, 0x0F},
    {"M", 2, 0x10},
    {"N", 2, 0x11},
    {"O", 2, 0x12},
    {"P", 2, 0x13},
    {"Q", 2, 0x14},
    {"R", 2, 0x15},
    {"S", 2, 0x16},
    {"T", 2, 0x17},
    {"U", 2, 0x18},
    {"V", 2, 0x19},
    {"W", 2, 0x1A},
    {"X", 2, 0x1B},
    {"Y", 2, 0x1C},
    {"Z", 2, 0x1D},
    {"1", 2, 0x1E},
    {"2", 2, 0x1F},
    {"3", 2, 0x20},
    {"4", 2, 0x21},
    {"5", 2, 0x22},
    {"6", 2, 0x23},
    {"7", 2, 0x24},
    {"8", 2, 0x25},
    {"9", 2, 0x26},
    {"0", 2, 0x27},
    {"Enter", 2, 0x28},
    {"Esc", 2, 0x29},
    {"Backspace", 2, 0x2A},
    {"Tab", 2, 0x2B},
    {"Space", 2, 0x2C},
    {"-", 2, 0x2D},
    {"=", 2, 0x2E},
    {"[", 2, 0x2F},
    {"]", 2, 0x30},
    {"\\", 2, 0x31},
    {";", 2, 0x33},
    {"'", 2, 0x34},
    {"`", 2, 0x35},
    {",", 2, 0x36},
    {".", 2, 0x37},
    {"/", 2, 0x38},
    {"F1", 2, 0x3A},
    {"F2", 2, 0x3B},
    {"F3", 2, 0x3C},
    {"F4", 2, 0x3D},
    {"F5", 2, 0x3E},
    {"F6", 2, 0x3F},
    {"F7", 2, 0x40},
    {"F8", 2, 0x41},
    {"F9", 2, 0x42},
    {"F10", 2, 0x43},
    {"F11", 2, 0x44},
    {"F12", 2, 0x45},
    {"Print Screen", 2, 0x46},
    {"Pause", 2, 0x48},
    {"Insert", 2, 0x49},
    {"Delete", 2, 0x4C},
    {"Home", 2, 0x4A},
    {"End", 2, 0x4D},
    {"Page Up", 2, 0x4B},
    {"Page Down", 2, 0x4E},
    {"Up", 2, 0x52},
    {"Down", 2, 0x51},
    {"Left", 2, 0x50},
    {"Right", 2, 0x4F},
    {"Scroll Lock", 2, 0x47},
    {"Caps Lock", 2, 0x39},
    {"App", 2, 0x65},
    {"Ctrl", 1, 0x01},
    {"Right Ctrl", 1, 0x10},
    {"Shift", 1, 0x02},
    {"Right Shift", 1, 0x20},
    {"Alt", 1, 0x04},
    {"Right Alt", 1, 0x40},
    {"Win", 1, 0x08},
    {"Right Win", 1, 0x80},
    {"Num 1", 2, 0x59},
    {"Num 2", 2, 0x5A},
    {"Num 3", 2, 0x5B},
    {"Num 4", 2, 0x5C},
    {"Num 5", 2, 0x5D},
    {"Num 6", 2, 0x5E},
    {"Num 7", 2, 0x5F},
    {"Num 8", 2, 0x60},
    {"Num 9", 2, 0x61},
    {"Num 0", 2, 0x62},
    {"Num Lock", 2, 0x53},
    {"Num Enter", 2, 0x58},
    {"Num .", 2, 0x63},
    {"Num /", 2, 0x54},
    {"Num *", 2, 0x55},
    {"Num -", 2, 0x56},
    {"Num +", 2, 0x57},
};

// The program's built-in default matrix (used until it has read the keyboard's): where it puts a
// key, the keyboard must have that key too.
struct BuiltIn {
    // Counts entries, not bytes: position 8 is found at byte 24 of the matrix.
    int position;
    std::uint8_t sub;
    std::uint8_t value;
};
// The first row expects 02 02 29, the Esc key, at position 8. Positions absent from this list are
// not checked.
constexpr BuiltIn kBuiltInKeys[] = {
    {8, 2, 0x29},  {9, 2, 0x35},  {10, 2, 0x2B}, {11, 2, 0x39}, {12, 1, 0x02}, {13, 1, 0x01}, {16, 2, 0x3A},
    {17, 2, 0x1E}, {18, 2, 0x14}, {19, 2, 0x04}, {20, 2, 0x1D}, {21, 1, 0x08}, {24, 2, 0x3B}, {25, 2, 0x1F},
    {26, 2, 0x1A}, {27, 2, 0x16}, {28, 2, 0x1B}, {29, 1, 0x04}, {32, 2, 0x3C}, {33, 2, 0x20}, {34, 2, 0x08},
    {35, 2, 0x07}, {36, 2, 0x06}, {37, 2, 0x2C}, {38, 2, 0x46}, {40, 2, 0x3D}, {41, 2, 0x21}, {42, 2, 0x15},
    {43, 2, 0x09}, {44, 2, 0x19}, {45, 1, 0x40}, {46, 2, 0x47}, {48, 2, 0x3E}, {49, 2, 0x22}, {50, 2, 0x17},
    {51, 2, 0x0A}, {52, 2, 0x05}, {54, 2, 0x2E}, {56, 2, 0x3F}, {57, 2, 0x23}, {58, 2, 0x1C}, {59, 2, 0x0B},
    {60, 2, 0x11}, {61, 2, 0x65}, {62, 2, 0x48},
};

class FactoryMatrix : public SimTest {
protected:
    // Read as the program reads it: seven pieces of CMD_READ_DEFAULT_KEYMAP.
    std::vector<std::uint8_t> ReadFactoryMatrix() {
        // Starts as zeros, so a piece that gets no answer stays empty and the comparisons in the
        // tests fail as well.
        std::vector<std::uint8_t> matrix(378);
        for (std::uint16_t offset = 0; offset < 378; offset += 56) {
            const std::uint8_t length = offset + 56 < 378 ? 56 : static_cast<std::uint8_t>(378 - offset);
            const auto answer = Transact(MakeReport(0x0F, length, offset));
            // EXPECT is used because ASSERT can only stand in a function that returns void.
            EXPECT_TRUE(answer && (*answer)[7] == kDone);
            if (answer) {
                std::copy_n(answer->begin() + 8, length, matrix.begin() + offset);
            }
        }
        return matrix;
    }
};

TEST_F(FactoryMatrix, HoldsEveryKeyOfTheViewAndG1ToG18ExactlyOnce) {
    const auto matrix = ReadFactoryMatrix();
    // A multiset keeps duplicates, so a key placed at two positions is counted twice and fails the
    // check for exactly one.
    std::multiset<std::array<std::uint8_t, 3>> entries;
    for (std::size_t s = 0; s < 126; ++s) {
        const std::array<std::uint8_t, 3> entry = {matrix[3 * s], matrix[3 * s + 1], matrix[3 * s + 2]};
        // Three zero bytes mean that no key sits at this position, so the entry is left out of the
        // count.
        if (entry != std::array<std::uint8_t, 3>{0, 0, 0}) {
            entries.insert(entry);
        }
    }
    // 104 view keys and 18 G keys make 122, which leaves 4 of the 126 positions empty. The total
    // also rules out entries that are in neither list.
    EXPECT_EQ(entries.size(), 122u);
    for (const ViewKey& key : kViewKeys) {
        EXPECT_EQ(entries.count({2, key.sub, key.value}), 1u) << key.name;
    }
    for (std::uint8_t n = 1; n <= 18; ++n) {
        // A G key is stored as 06 A2 and its number, so G1 is 06 A2 01.
        EXPECT_EQ(entries.count({6, 0xA2, n}), 1u) << "G" << int{n};
    }
}

TEST_F(FactoryMatrix, KeepsTheKeyPositionsOfTheProgramsBuiltInMatrix) {
    const auto matrix = ReadFactoryMatrix();
    for (const BuiltIn& key : kBuiltInKeys) {
        const std::size_t at = 3 * static_cast<std::size_t>(key.position);
        // The parentheses keep the commas inside the braces from being taken as separators between
        // the macro's arguments.
        EXPECT_EQ((std::array<std::uint8_t, 3>{matrix[at], matrix[at + 1], matrix[at + 2]}),
                  (std::array<std::uint8_t, 3>{2, key.sub, key.value}))
            << "position " << key.position;
    }
}

TEST_F(FactoryMatrix, EveryProfileStartsAsTheFactoryMatrix) {
    // The factory matrix comes through the read command and the profiles through Area, at bytes 0,
    // 378 and 756, so this also ties the command's answer to the stored key maps.
    const auto factory = ReadFactoryMatrix();
    for (std::uint32_t p = 0; p < 3; ++p) {
        EXPECT_EQ(Area(SIM_AREA_KEYMAPS, 378 * p, 378), factory) << "profile " << p;
    }
}

} // namespace
} // namespace quorvel::simtest
