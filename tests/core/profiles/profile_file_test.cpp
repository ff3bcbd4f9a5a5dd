/*
 * Writes profile files from working sets, damages or reshapes their bytes, and compares what the
 * checker and the reader make of them. The checker judges the header and the file's length and may
 * prompt, while the reader applies its own bounds and has to leave the caller's set alone when it
 * refuses. Large shared and sparse text areas are compared with a plain scan or with known texts,
 * to show that sharing survives a round trip and that memory follows the texts used. The last
 * tests cover replacing an existing file: failed writes, links, modes and read-only targets.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string_view>

#include "address_space_limit.h"
#include "core_harness.h"
#include "model/byte_order.h"
#include "profiles/profile_file.h"
#include "shared_text_file.h"
#include "sparse_text_file.h"
#include "text/safe_format.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so scratch files and logged prompts do not carry
// over. Within one test they do, which is why loops that count messages must clear the log
// themselves.
class ProfileFile : public ::testing::Test {
protected:
    fs::path File(const char* name) const { return harness.scratch.Path() / name; }

    // Passes the harness's prompts along, so a message raised by the check ends up in the log that
    // Messages() reads.
    int Check(const fs::path& path) { return CheckProfileFile(path, *harness.texts, harness.prompts); }

    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& entry : harness.prompts.Log()) {
            texts.push_back(entry.text);
        }
        return texts;
    }

    /// A file written from the sample configuration; its bytes.
    std::vector<std::uint8_t> SampleFile(const fs::path& path) {
        WorkingSet set = MakeSampleSet();
        // EXPECT is needed here because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(WriteProfileFile(path, set));
        return ReadBytes(path);
    }

    CoreHarness harness;
};

TEST_F(ProfileFile, WrittenAndReadBackGivesTheSameConfiguration) {
    WorkingSet written = MakeSampleSet();
    const fs::path path = File("backup.ktp");
    ASSERT_TRUE(WriteProfileFile(path, written));

    // The program text (28 bytes) comes first, then the text block; the leftover text of the key
    // record is not stored.
    const std::uint32_t program = 2 * (13 + 1);
    // Texts are stored as 16-bit units with a terminator: nine characters take 2 * (9 + 1) = 20
    // bytes, and the path before them 28.
    const std::uint32_t textBlock = 2 * (9 + 1);
    // Writing also updates the set's own records: their code becomes the text's byte offset in the
    // text block, 0 for the first and 28 for the second.
    EXPECT_EQ(written.image->Record(RecordAddress(0, 0x15)).code, 0u);
    EXPECT_EQ(written.image->Record(RecordAddress(0, 0x16)).code, program);
    const auto bytes = ReadBytes(path);
    // 32832 for the image, 49536 for three macros and 48 for the texts give 82416 bytes, the
    // figure the header must repeat at offset 8.
    EXPECT_EQ(bytes.size(), 32832u + 3u * 16512u + program + textBlock);
    EXPECT_EQ(ReadU32(bytes, 8), bytes.size());
    EXPECT_EQ(ReadU16(bytes, 14), 3);
    EXPECT_EQ(ReadU32(bytes, 16), program + textBlock);

    WorkingSet read;
    ASSERT_EQ(ReadProfileFile(path, read), 1);
    ASSERT_TRUE(read.image);
    EXPECT_EQ(read.image->Bytes().size(), written.image->Bytes().size());
    EXPECT_TRUE(std::equal(read.image->Bytes().begin(), read.image->Bytes().end(), written.image->Bytes().begin()));
    EXPECT_EQ(read.macros, written.macros);
    EXPECT_EQ(*read.texts.Text(RecordAddress(0, 0x15)), u"/usr/bin/gimp");
    EXPECT_EQ(*read.texts.Text(RecordAddress(0, 0x16)), u"Grüße, \u00e9\u4e16");
    // This record had text in the set that was written, but its kind does not use it, so the text
    // is gone after the round trip.
    EXPECT_FALSE(read.texts.Text(RecordAddress(0, 0x1E)));
    EXPECT_EQ(read.TextTotal(), program + textBlock);
    EXPECT_EQ(Check(path), PROFILE_FILE_VALID);
}

TEST_F(ProfileFile, LengthsFollowMacrosAndTexts) {
    // With neither macros nor texts the file is the bare image, the smallest length the checker
    // accepts.
    WorkingSet empty;
    empty.image = MakeBlankImage();
    ASSERT_TRUE(WriteProfileFile(File("empty.ktp"), empty));
    const auto bytes = ReadBytes(File("empty.ktp"));
    ASSERT_EQ(bytes.size(), 32832u);
    EXPECT_EQ(ReadU32(bytes, 8), 32832u);
    EXPECT_EQ(Check(File("empty.ktp")), PROFILE_FILE_VALID) << "an exact 32832-byte file passes";

    WorkingSet one;
    one.image = MakeBlankImage();
    one.image->SetRecord(5, {KIND_PROGRAM, 0, 0, 0, 0});
    one.texts.Set(5, u"0123456789");
    one.macros.push_back(MakeMacro(1, u"m", 3));
    ASSERT_TRUE(WriteProfileFile(File("one.ktp"), one));
    // A macro takes 16512 bytes whatever its name or number of steps, and ten characters with
    // their terminator take 22, so the file has 49366 bytes.
    EXPECT_EQ(ReadBytes(File("one.ktp")).size(), 32832u + 16512u + 22u);
    EXPECT_EQ(one.image->TotalSize(), 32832u + 16512u + 22u) << "the image's own header is refreshed";

    EXPECT_EQ(CreateBlankProfileFile(File("blank.ktp")), 1);
    const auto blank = MakeBlankImage();
    EXPECT_EQ(ReadBytes(File("blank.ktp")), std::vector<std::uint8_t>(blank->Bytes().begin(), blank->Bytes().end()));
}

// One change to a sane file and the expected verdict. With fixChecksum set, the checksum is made
// to match again, so a refusal has to come from the changed field itself.
struct HeaderCase {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> change;
    bool fixChecksum;
    int result;
};

// Has to run after the other header changes, since byte 31 must match the header as it finally
// stands.
void SetChecksum(std::vector<std::uint8_t>& bytes) {
    bytes[31] = HeaderChecksum(bytes);
}

TEST_F(ProfileFile, CheckTellsValidFilesFromDamagedOnes) {
    const std::vector<std::uint8_t> sane = SampleFile(File("sane.ktp"));
    const HeaderCase cases[] = {
        {"sane", [](auto&) {}, false, PROFILE_FILE_VALID},
        {"flag 1 is accepted", [](auto& b) { b[30] = 1; }, true, PROFILE_FILE_VALID},
        {"flag 2", [](auto& b) { b[30] = 2; }, true, PROFILE_FILE_INVALID},
        {"magic", [](auto& b) { WriteU16(b, 0, 0x4447); }, true, PROFILE_FILE_INVALID},
        {"header size", [](auto& b) { WriteU16(b, 2, 33); }, true, PROFILE_FILE_INVALID},
        {"format version", [](auto& b) { WriteU16(b, 4, 2); }, true, PROFILE_FILE_INVALID},
        {"header one", [](auto& b) { WriteU16(b, 6, 0); }, true, PROFILE_FILE_INVALID},
        {"record count 2047", [](auto& b) { WriteU16(b, 12, 2047); }, true, PROFILE_FILE_INVALID},
        {"macro count 101",
         [](auto& b) {
             WriteU16(b, 14, 101);
             // Total size and file length are both made to agree with 101 macros, which leaves the
             // count itself as the reason for refusal.
             WriteU32(b, 8, 32832 + 16512 * 101 + ReadU32(b, 16));
             b.resize(ReadU32(b, 8));
         },
         true, PROFILE_FILE_INVALID},
        {"total size below an image", [](auto& b) { WriteU32(b, 8, 32831); }, true, PROFILE_FILE_INVALID},
        {"total size not what the counts give", [](auto& b) { WriteU32(b, 8, ReadU32(b, 8) + 2); }, true,
         PROFILE_FILE_INVALID},
        {"text length that wraps the total in 32 bits",
         [](auto& b) {
             // 32832 + 16512 + (2^32 - 16512) is 32832 again when counted in 32 bits.
             b.resize(32832);
             WriteU16(b, 14, 1);
             WriteU32(b, 16, static_cast<std::uint32_t>(0x100000000ull - 16512));
             // The stated total also equals the real file length, so the mismatch shows only when
             // the sum is formed in more than 32 bits.
             WriteU32(b, 8, 32832);
         },
         true, PROFILE_FILE_INVALID},
        {"file shorter than its total size", [](auto& b) { b.pop_back(); }, false, PROFILE_FILE_INVALID},
        {"trailing bytes are ignored", [](auto& b) { b.push_back(7); }, false, PROFILE_FILE_VALID},
    };
    for (const HeaderCase& c : cases) {
        // The log is shared by all cases of this test; without clearing it, a message from an
        // earlier case would be counted for this one.
        harness.prompts.Clear();
        std::vector<std::uint8_t> bytes = sane;
        c.change(bytes);
        if (c.fixChecksum) {
            SetChecksum(bytes);
        }
        const fs::path path = File("case.ktp");
        WriteBytes(path, bytes);
        EXPECT_EQ(Check(path), c.result) << c.what;
        if (c.result == PROFILE_FILE_INVALID) {
            const std::string message = FillString(harness.context->Text("PROFILE_FORMAT_ERROR"), path.string());
            // Comparing the whole list requires exactly one message for a damaged file, not merely
            // that the right one is among several.
            EXPECT_EQ(Messages(), std::vector<std::string>{message}) << c.what;
            EXPECT_NE(message.find(path.string()), std::string::npos) << "the message names the full path";
        } else {
            EXPECT_TRUE(Messages().empty()) << c.what;
        }
    }
}

TEST_F(ProfileFile, AnyHeaderByteChangedWithoutTheChecksumFails) {
    const std::vector<std::uint8_t> sane = SampleFile(File("sane.ktp"));
    // Covers the 32 header bytes one at a time, including byte 31, where the stored checksum is
    // what no longer fits the untouched rest.
    for (std::size_t at = 0; at < 32; ++at) {
        std::vector<std::uint8_t> bytes = sane;
        bytes[at] ^= 0x01;
        WriteBytes(File("case.ktp"), bytes);
        EXPECT_EQ(Check(File("case.ktp")), PROFILE_FILE_INVALID) << "byte " << at;
    }
}

TEST_F(ProfileFile, FilesThatAreNoProfileAreRefusedQuietly) {
    EXPECT_EQ(Check(File("missing.ktp")), PROFILE_FILE_INVALID);
    // One byte less than an image. Such a file is refused without a message, unlike a file of full
    // length with a damaged header.
    WriteBytes(File("short.ktp"), std::vector<std::uint8_t>(32831, 0));
    EXPECT_EQ(Check(File("short.ktp")), PROFILE_FILE_INVALID);
    fs::create_directory(File("folder.ktp"));
    EXPECT_EQ(Check(File("folder.ktp")), PROFILE_FILE_INVALID);
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here. A plain open in the checker or the reader would hang the test.
    ASSERT_EQ(::mkfifo(File("pipe.ktp").c_str(), 0600), 0);
    EXPECT_EQ(Check(File("pipe.ktp")), PROFILE_FILE_INVALID) << "a FIFO neither blocks nor passes";
    WorkingSet set;
    EXPECT_EQ(ReadProfileFile(File("pipe.ktp"), set), 0);
    // The log was not cleared in between, so this covers each of the refusals above.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ProfileFile, ReadOnlyBackupChecksAndReads) {
    SampleFile(File("backup.ktp"));
    // The file is read-only while this object lives. Where that cannot be arranged the test is
    // skipped, as it would prove nothing.
    const ReadOnlyFile readOnly(File("backup.ktp"));
    if (!readOnly.Active()) {
        GTEST_SKIP() << "this file system cannot make the file read-only for the superuser";
    }
    EXPECT_EQ(Check(File("backup.ktp")), PROFILE_FILE_VALID);
    WorkingSet set;
    EXPECT_EQ(ReadProfileFile(File("backup.ktp"), set), 1);
    EXPECT_EQ(set.MacroCount(), 3);
}

TEST_F(ProfileFile, UnreadableFileCannotBeOpened) {
    // The superuser can open a file of mode 0000, so the expected result would not occur.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "file permissions do not bind the superuser";
    }
    SampleFile(File("locked.ktp"));
    ASSERT_EQ(::chmod(File("locked.ktp").c_str(), 0000), 0);
    // A file that exists but may not be opened has its own result, distinct from one that is not a
    // valid profile.
    EXPECT_EQ(Check(File("locked.ktp")), PROFILE_FILE_CANNOT_OPEN);
    WorkingSet set;
    EXPECT_EQ(ReadProfileFile(File("locked.ktp"), set), 0);
}

TEST_F(ProfileFile, ReaderNeverReadsPastTheFile) {
    const std::vector<std::uint8_t> sane = SampleFile(File("sane.ktp"));
    // Where the text block of the sample starts: 32832 + 49536 = 82368.
    const std::size_t textArea = 32832 + 3 * 16512;
    struct ReadCase {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> change;
    };
    const ReadCase refused[] = {
        {"shorter than an image", [](auto& b) { b.resize(32831); }},
        {"macros cut off", [](auto& b) { b.resize(32832 + 16512); }},
        {"text area cut off", [](auto& b) { b.pop_back(); }},
        {"more macros than a set holds",
         [](auto& b) {
             WriteU16(b, 14, 101);
             b.resize(32832 + 101 * 16512);
         }},
        {"text length of 4 GiB", [](auto& b) { WriteU32(b, 16, 0xFFFFFFFF); }},
    };
    for (const ReadCase& c : refused) {
        std::vector<std::uint8_t> bytes = sane;
        c.change(bytes);
        WriteBytes(File("case.ktp"), bytes);
        // A filled set with a marker text, so that a reader which clears or partly fills its
        // target before refusing is caught.
        WorkingSet set = MakeSampleSet();
        set.texts.Set(0, u"before");
        EXPECT_EQ(ReadProfileFile(File("case.ktp"), set), 0) << c.what;
        EXPECT_EQ(ReadProfileBytes(bytes, set), 0) << c.what;
        // The set it was to replace is untouched.
        EXPECT_EQ(set.MacroCount(), 3) << c.what;
        EXPECT_EQ(*set.texts.Text(0), u"before") << c.what;
    }

    struct TextCase {
        const char* what;
        std::uint32_t code;
        std::function<void(std::vector<std::uint8_t>&)> change;
        const char16_t* text; // null: absent
    };
    // Records are 16 bytes each after 64 bytes of header, so record 0x15 starts at 64 + 336 = 400.
    // Its code, the text offset, is four bytes further on.
    const std::size_t y = 64 + 16 * 0x15; // the program record of slot 0
    const TextCase texts[] = {
        {"offset past the area", 1000, [](auto&) {}, nullptr},
        {"offset at the very end", 0,
         [&](auto& b) {
             // With an empty area, offset 0 is already its end. The checksum is left stale and the
             // read is still expected to succeed, so the reader's own bounds are what is tested
             // here.
             WriteU32(b, 16, 0);
             b.resize(textArea);
         },
         nullptr},
        {"no terminator before the end", 0,
         [&](auto& b) {
             // Overwrites the whole area, both terminators included, so a scan from offset 0 runs
             // to the end without finding one.
             for (std::size_t i = textArea; i < b.size(); i += 2) {
                 WriteU16(b, i, u'k');
             }
         },
         nullptr},
        {"odd offset is rounded down", 1, [](auto&) {}, u"/usr/bin/gimp"},
        {"offset into the second text", 28, [](auto&) {}, u"Grüße, \u00e9\u4e16"},
    };
    for (const TextCase& c : texts) {
        std::vector<std::uint8_t> bytes = sane;
        // An unusable offset does not spoil the file: the read returns 1 and just this record has
        // no text.
        WriteU32(bytes, y + 4, c.code);
        c.change(bytes);
        WriteBytes(File("case.ktp"), bytes);
        WorkingSet set;
        ASSERT_EQ(ReadProfileFile(File("case.ktp"), set), 1) << c.what;
        const auto text = set.texts.Text(RecordAddress(0, 0x15));
        if (c.text == nullptr) {
            EXPECT_FALSE(text) << c.what;
        } else {
            ASSERT_TRUE(text) << c.what;
            EXPECT_EQ(*text, c.text) << c.what;
        }
    }
}

/// A record's text as a plain scan of the file's area from the record's offset finds it: nothing when
/// the record has no text kind, its offset lies past the area, or the area ends before a terminator.
std::optional<std::u16string> ScannedText(const std::vector<std::uint8_t>& file, unsigned record) {
    const KeyAction action{ReadU16(file, RECORDS_OFFSET + 16 * record), 0,
                           ReadU32(file, RECORDS_OFFSET + 16 * record + 4), 0, 0};
    if (!KindHasText(action.kind)) {
        return std::nullopt;
    }
    // The length of a file with the same macros and no text is also the offset at which its text
    // area begins.
    const std::size_t area = ProfileFileLength(ReadU16(file, HEADER_MACRO_COUNT_OFFSET), 0);
    const std::size_t end = area + ReadU32(file, HEADER_TEXT_BYTES_OFFSET);
    std::u16string text;
    // Clearing the lowest bit rounds an odd offset down, 29 to 28 for instance. The bound asks for
    // two whole bytes, so an odd last byte is never read as half a character, and an offset past
    // the area skips the loop.
    for (std::size_t at = area + (action.code & ~std::uint32_t{1}); at + 2 <= end; at += 2) {
        if (ReadU16(file, at) == 0) {
            return text;
        }
        text.push_back(static_cast<char16_t>(ReadU16(file, at)));
    }
    return std::nullopt;
}

TEST_F(ProfileFile, RecordsSharingOneTextCostTheTextOnce) {
    struct SharedCase {
        const char* what;
        SharedTextShape shape;
    };
    constexpr std::size_t LONGEST = KEY_TEXT_MAX_CHARS;
    // The stride is the step in bytes between the offsets of successive records. In the first case
    // 2048 records share one 32 KiB text, which makes 64 MiB if each had its own copy.
    const SharedCase cases[] = {
        {"every record at one longest text", {.textChars = LONGEST}},
        {"every record at a tail of the text", {.textChars = LONGEST, .stride = 2}},
        {"odd offsets rounded down", {.textChars = 5000, .stride = 7, .kind = KIND_PROGRAM}},
        {"no terminator anywhere", {.textChars = 10000, .terminated = false, .stride = 2}},
        {"a few records", {.textChars = 16000, .records = 3, .stride = 12000}},
        {"records spread over many longest texts", {.textChars = 1 << 21, .stride = 2046, .terminatorEvery = LONGEST}},
        {"many records in each of many texts", {.textChars = 1 << 20, .stride = 510, .terminatorEvery = 3000}},
    };
    for (const SharedCase& c : cases) {
        const std::vector<std::uint8_t> bytes = MakeSharedTextFile(c.shape);
        WriteBytes(File("shared.ktp"), bytes);
        ASSERT_EQ(Check(File("shared.ktp")), PROFILE_FILE_VALID) << c.what;
        WorkingSet set;
        ASSERT_EQ(ReadProfileFile(File("shared.ktp"), set), 1) << c.what;

        // Counts a shared text once for each record that uses it, terminator included, because
        // TextTotal() does so too. StoredChars() below counts what is really kept.
        std::uint64_t total = 0;
        for (unsigned i = 0; i < RECORD_COUNT; ++i) {
            const auto expected = ScannedText(bytes, i);
            const auto text = set.texts.Text(i);
            ASSERT_EQ(text.has_value(), expected.has_value()) << c.what << ", record " << i;
            if (expected) {
                // Compared inside ASSERT_TRUE so that a mismatch does not print texts of thousands
                // of characters.
                ASSERT_TRUE(*text == *expected) << c.what << ", record " << i;
                total += 2 * (text->size() + 1);
            }
        }
        EXPECT_EQ(set.TextTotal(), total) << c.what;
        EXPECT_LE(set.texts.StoredChars(), c.shape.textChars) << c.what << ": no character is kept twice";

        // Written again, the shared text stays shared: the file does not grow, and reads back the same.
        ASSERT_TRUE(WriteProfileFile(File("again.ktp"), set)) << c.what;
        const auto again = ReadBytes(File("again.ktp"));
        // Writing one copy for each record would make the file far larger than the original, so
        // its size shows whether sharing was kept.
        EXPECT_LE(again.size(), bytes.size()) << c.what;
        EXPECT_EQ(Check(File("again.ktp")), PROFILE_FILE_VALID) << c.what;
        WorkingSet reread;
        ASSERT_EQ(ReadProfileFile(File("again.ktp"), reread), 1) << c.what;
        EXPECT_EQ(reread.TextTotal(), total) << c.what;
        for (unsigned i = 0; i < RECORD_COUNT; ++i) {
            const auto before = set.texts.Text(i);
            const auto after = reread.texts.Text(i);
            ASSERT_EQ(before.has_value(), after.has_value()) << c.what << ", record " << i;
            if (before) {
                ASSERT_TRUE(*before == *after) << c.what << ", record " << i;
            }
        }
    }
}

TEST_F(ProfileFile, ATextLongerThan32KiBMakesTheFileDamaged) {
    struct LimitCase {
        const char* what;
        SharedTextShape shape;
        bool damaged;
        /// When read: a record and its text's length in the file, terminator included (0: absent).
        unsigned record = 0;
        std::uint64_t length = 0;
        /// Whether the first record is no text record, so that only the second one uses the text.
        bool firstUnused = false;
    };
    constexpr std::size_t LONGEST = KEY_TEXT_MAX_CHARS;
    // The limit includes the terminator: 16383 characters and one terminator are 16384 units, or
    // 32768 bytes.
    static_assert(2 * (LONGEST + 1) == 32 * 1024);
    // An unterminated run within the limit just leaves the record without text, but one that
    // passes the limit before the area ends makes the file damaged. In the tail case record 1
    // starts at character 2 * LONGEST + 1 of 3 * LONGEST, leaving LONGEST - 1 characters and a
    // terminator, 2 * LONGEST bytes. The 4 GiB case has 2^20 + 2 units, 2 MiB + 4 bytes, for each
    // of 2048 records, just over 2^32 in all.
    const LimitCase cases[] = {
        {"the longest text", {.textChars = LONGEST, .records = 1}, false, 0, 32 * 1024},
        {"one character more", {.textChars = LONGEST + 1, .records = 1}, true},
        {"the area ends inside the longest text", {.textChars = LONGEST, .terminated = false, .records = 1}, false},
        {"the area ends inside a longer text", {.textChars = LONGEST + 1, .terminated = false, .records = 1}, true},
        {"records use only a tail short enough of a longer text",
         {.textChars = 3 * LONGEST, .records = 2, .stride = 2 * (2 * LONGEST + 1)},
         false,
         1,
         2 * LONGEST,
         true},
        {"2048 records at one 1 MiB text", {.textChars = std::size_t{1} << 19}, true},
        {"a text shared past 4 GiB in all", {.textChars = (std::size_t{1} << 20) + 1}, true},
        {"an unterminated 4 MiB area", {.textChars = std::size_t{1} << 21, .terminated = false, .stride = 2}, true},
    };
    for (const LimitCase& c : cases) {
        std::vector<std::uint8_t> bytes = MakeSharedTextFile(c.shape);
        if (c.firstUnused) {
            // Record 0 points at the start of the overlong text and would make the file damaged.
            // Once its kind has no text, its offset no longer counts.
            WriteU16(bytes, RECORDS_OFFSET, KIND_DISABLED);
        }
        WriteBytes(File("case.ktp"), bytes);
        // The check does not look into the text area, so even the damaged cases pass it; the limit
        // is enforced when reading.
        EXPECT_EQ(Check(File("case.ktp")), PROFILE_FILE_VALID) << c.what << ": the header is sound";
        WorkingSet set = MakeSampleSet();
        const ProfileRead result = ReadProfile(File("case.ktp"), set);
        if (c.damaged) {
            EXPECT_EQ(result, ProfileRead::TextTooLong) << c.what;
            EXPECT_EQ(ReadProfileBytes(bytes, set), 0) << c.what;
            EXPECT_EQ(set.MacroCount(), 3) << c.what << ": the set it was to replace is untouched";
            EXPECT_EQ(*set.texts.Text(RecordAddress(0, 0x15)), u"/usr/bin/gimp") << c.what;
            continue;
        }
        EXPECT_EQ(result, ProfileRead::Read) << c.what;
        // For the unterminated case the expected length is 0, which stands for an absent text.
        EXPECT_EQ(set.texts.Length(c.record), c.length) << c.what;
        for (unsigned i = 0; i < RECORD_COUNT; ++i) {
            const auto expected = ScannedText(bytes, i);
            ASSERT_EQ(set.texts.Text(i).has_value(), expected.has_value()) << c.what << ", record " << i;
            ASSERT_TRUE(!expected || *set.texts.Text(i) == *expected) << c.what << ", record " << i;
        }
        WorkingSet fromBytes;
        EXPECT_EQ(ReadProfileBytes(bytes, fromBytes), 1) << c.what;
        EXPECT_EQ(fromBytes.TextTotal(), set.TextTotal()) << c.what;
    }

    // Nothing the program writes is a file it would refuse.
    WorkingSet longest;
    longest.image = MakeBlankImage();
    longest.image->SetRecord(5, {KIND_TEXT, 0, 0, 0, 0});
    longest.texts.Set(5, std::u16string(LONGEST, u'x'));
    EXPECT_TRUE(WriteProfileFile(File("longest.ktp"), longest));
    // One character past the limit. The write has to fail before it touches the file from the
    // previous step, which is read again below.
    longest.texts.Set(5, std::u16string(LONGEST + 1, u'x'));
    EXPECT_FALSE(WriteProfileFile(File("longest.ktp"), longest));
    WorkingSet reread;
    ASSERT_EQ(ReadProfileFile(File("longest.ktp"), reread), 1) << "the file written before stays";
    EXPECT_EQ(reread.texts.Length(5), 32u * 1024);
}

TEST_F(ProfileFile, TheTextsUsedAreReadFromALargeSparseArea) {
    // A 4 GiB file whose area is a hole but for a few texts; reading it must not cost its size.
    constexpr std::uint64_t boundary = 64 * 1024;
    // Offset of the last whole character. An area of 11 bytes, for example, gives (11 / 2 - 1) * 2
    // = 8: the character fills bytes 8 and 9, and byte 10 is left over.
    const std::uint64_t lastChar = (std::uint64_t{LARGEST_TEXT_AREA} / 2 - 1) * 2;
    SparseTextFile sparse;
    // Order matters at the end of the list: the 100-character run reaches up to lastChar, and "the
    // end." then replaces its last eight characters. Read from its start, the run is therefore 92
    // letters followed by "the end.", and the terminator lies at lastChar.
    sparse.texts = {
        {0, u"/usr/bin/gimp"},
        {boundary - 10, u"across a 64 KiB boundary"},
        {std::uint64_t{1} << 31, Letters(KEY_TEXT_MAX_CHARS)},
        {lastChar - 2 * 100, Letters(100, u'q'), false}, // runs on into the next text
        {lastChar - 2 * 8, u"the end."},
    };
    struct Expected {
        AreaRecord record;
        std::optional<std::u16string> text;
    };
    // This is the offset of the longest text, not its length. Record 0x14 starts 200 bytes, or 100
    // characters, into it, and since the letters repeat after 26, its text begins with the letter
    // 100 % 26 = 22 places after "a", which is "w".
    const std::uint32_t longest = std::uint32_t{1} << 31;
    const Expected expected[] = {
        {{0x10, 0, KIND_PROGRAM}, u"/usr/bin/gimp"},
        {{0x11, 2 * 9 + 1}, u"gimp"}, // into the path, odd offset rounded down
        {{0x12, boundary - 10}, u"across a 64 KiB boundary"},
        {{0x13, longest}, Letters(KEY_TEXT_MAX_CHARS)},
        {{0x14, longest + 2 * 100}, Letters(KEY_TEXT_MAX_CHARS - 100, u'a' + 100 % 26)},
        {{0x15, static_cast<std::uint32_t>(lastChar - 2 * 100)}, Letters(100 - 8, u'q') + u"the end."},
        {{0x16, static_cast<std::uint32_t>(lastChar - 2 * 8)}, u"the end."},
        {{0x17, static_cast<std::uint32_t>(lastChar)}, u""},
        {{0x18, std::uint32_t{3} << 30}, u""},         // in the hole
        {{0x19, LARGEST_TEXT_AREA - 1}, std::nullopt}, // the area's odd last byte is no character
        {{0x1A, 0xFFFFFFFF}, std::nullopt},            // past the area
    };
    for (const Expected& e : expected) {
        sparse.records.push_back(e.record);
    }
    ASSERT_TRUE(WriteSparseTextFile(File("sparse.ktp"), sparse));
    ASSERT_EQ(fs::file_size(File("sparse.ktp")), 0xFFFFFFFFu);
    ASSERT_EQ(Check(File("sparse.ktp")), PROFILE_FILE_VALID);

    WorkingSet set;
    {
        // 256 MiB of address space cannot hold or map the 4 GiB file as a whole, so the reader has
        // to fetch just the parts it needs. The limit ends with this block, before the comparisons
        // allocate memory of their own.
        const AddressSpaceLimit limit(std::size_t{256} << 20);
        ASSERT_EQ(ReadProfile(File("sparse.ktp"), set), ProfileRead::Read);
    }
    std::uint64_t total = 0;
    for (const Expected& e : expected) {
        const auto text = set.texts.Text(e.record.record);
        ASSERT_EQ(text.has_value(), e.text.has_value()) << "record " << e.record.record;
        if (e.text) {
            EXPECT_TRUE(*text == *e.text) << "record " << e.record.record;
            total += 2 * (e.text->size() + 1);
        }
    }
    EXPECT_EQ(set.TextTotal(), total);
    // The texts used, each once (tails share their texts): the path, the text across the boundary,
    // the longest text, the run into "the end." and the empty text in the hole.
    const std::uint64_t stored = 13 + 24 + KEY_TEXT_MAX_CHARS + 100 + 0;
    EXPECT_EQ(set.texts.StoredChars(), stored);

    // Written again, the file holds the texts used and nothing else of the area.
    ASSERT_TRUE(WriteProfileFile(File("compact.ktp"), set));
    // Five texts need five terminators. The one for the hole's empty text counts too, while record
    // 0x17 shares the terminator of "the end.".
    EXPECT_EQ(fs::file_size(File("compact.ktp")), PROFILE_IMAGE_BYTES + 2 * (stored + 5));
    WorkingSet reread;
    ASSERT_EQ(ReadProfileFile(File("compact.ktp"), reread), 1);
    for (const Expected& e : expected) {
        const auto text = reread.texts.Text(e.record.record);
        ASSERT_EQ(text.has_value(), e.text.has_value()) << "record " << e.record.record;
        EXPECT_TRUE(!e.text || *text == *e.text) << "record " << e.record.record;
    }
}

// Lowers the largest file size this process may write, for as long as the object lives. The limit
// and the signal handler belong to the whole process, so both are put back in the destructor.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default SIGXFSZ ends the process. With the signal ignored, a write past the limit
        // fails with an error instead, which is what the writer is meant to handle.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous);
        // Starting from a copy keeps the hard limit as it was; an ordinary user could not raise it
        // again afterwards.
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous);
        // Restored after the limit, so that no write can meet the low limit while the signal is
        // deadly again.
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

TEST_F(ProfileFile, FailedWriteKeepsThePreviousFile) {
    const std::vector<std::uint8_t> before = SampleFile(File("backup.ktp"));
    WorkingSet bigger = MakeSampleSet();
    bigger.macros.push_back(MakeMacro(4, u"one more", 100));
    {
        // The disk "fills up" half-way through the new file.
        FileSizeLimit limit(before.size() + 1000);
        EXPECT_FALSE(WriteProfileFile(File("backup.ktp"), bigger));
    }
    EXPECT_EQ(ReadBytes(File("backup.ktp")), before);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(harness.scratch.Path())) {
        names.push_back(entry.path().filename().string());
    }
    // Looks for the name pattern of temporary files anywhere in the scratch folder, since a failed
    // write must clean up as well as keep the old file.
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.find(".tmp-") != n.npos; }),
              0)
        << "no temporary file is left behind";

    EXPECT_TRUE(WriteProfileFile(File("backup.ktp"), bigger)) << "without the limit it succeeds";
    EXPECT_EQ(ReadBytes(File("backup.ktp")).size(), before.size() + 16512u);
}

TEST_F(ProfileFile, WriteKeepsModeAndFollowsLinks) {
    SampleFile(File("real.ktp"));
    // A mode set by hand, so that it can be recognised after the write as the old file's mode and
    // not one given to a new file.
    ASSERT_EQ(::chmod(File("real.ktp").c_str(), 0640), 0);
    fs::create_symlink(File("real.ktp"), File("link.ktp"));
    WorkingSet blank;
    blank.image = MakeBlankImage();
    ASSERT_TRUE(WriteProfileFile(File("link.ktp"), blank));
    // The link has to stay a link while its target gets the new content; renaming a new file over
    // the link's own name would break this.
    EXPECT_TRUE(fs::is_symlink(File("link.ktp")));
    EXPECT_EQ(ReadBytes(File("real.ktp")).size(), 32832u);
    struct stat info {};
    ASSERT_EQ(::stat(File("real.ktp").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    WorkingSet none;
    EXPECT_FALSE(WriteProfileFile(File("none.ktp"), none)) << "no image, no file";
    EXPECT_FALSE(fs::exists(File("none.ktp")));

    {
        const ReadOnlyFile readOnly(File("real.ktp"));
        if (!readOnly.Active()) {
            GTEST_SKIP() << "this file system cannot make the file read-only for the superuser";
        }
        WorkingSet sample = MakeSampleSet();
        EXPECT_FALSE(WriteProfileFile(File("real.ktp"), sample)) << "a read-only file is not replaced";
        // The sample is larger than the blank image, so an unchanged length of 32832 shows the
        // file was not replaced.
        EXPECT_EQ(ReadBytes(File("real.ktp")).size(), 32832u);
    }
}

} // namespace
} // namespace quorvel::test
