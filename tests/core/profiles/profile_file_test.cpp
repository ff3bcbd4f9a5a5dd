#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "core_harness.h"
#include "model/byte_order.h"
#include "profiles/profile_file.h"
#include "shared_text_file.h"
#include "text/safe_format.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

class ProfileFile : public ::testing::Test {
protected:
    fs::path File(const char* name) const { return harness.scratch.Path() / name; }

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
    const std::uint32_t textBlock = 2 * (9 + 1);
    EXPECT_EQ(written.image->Record(RecordAddress(0, 0x15)).code, 0u);
    EXPECT_EQ(written.image->Record(RecordAddress(0, 0x16)).code, program);
    const auto bytes = ReadBytes(path);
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
    EXPECT_FALSE(read.texts.Text(RecordAddress(0, 0x1E)));
    EXPECT_EQ(read.TextTotal(), program + textBlock);
    EXPECT_EQ(Check(path), PROFILE_FILE_VALID);
}

TEST_F(ProfileFile, LengthsFollowMacrosAndTexts) {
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
    EXPECT_EQ(ReadBytes(File("one.ktp")).size(), 32832u + 16512u + 22u);
    EXPECT_EQ(one.image->TotalSize(), 32832u + 16512u + 22u) << "the image's own header is refreshed";

    EXPECT_EQ(CreateBlankProfileFile(File("blank.ktp")), 1);
    const auto blank = MakeBlankImage();
    EXPECT_EQ(ReadBytes(File("blank.ktp")), std::vector<std::uint8_t>(blank->Bytes().begin(), blank->Bytes().end()));
}

struct HeaderCase {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> change;
    bool fixChecksum;
    int result;
};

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
             WriteU32(b, 8, 32832);
         },
         true, PROFILE_FILE_INVALID},
        {"file shorter than its total size", [](auto& b) { b.pop_back(); }, false, PROFILE_FILE_INVALID},
        {"trailing bytes are ignored", [](auto& b) { b.push_back(7); }, false, PROFILE_FILE_VALID},
    };
    for (const HeaderCase& c : cases) {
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
            EXPECT_EQ(Messages(), std::vector<std::string>{message}) << c.what;
            EXPECT_NE(message.find(path.string()), std::string::npos) << "the message names the full path";
        } else {
            EXPECT_TRUE(Messages().empty()) << c.what;
        }
    }
}

TEST_F(ProfileFile, AnyHeaderByteChangedWithoutTheChecksumFails) {
    const std::vector<std::uint8_t> sane = SampleFile(File("sane.ktp"));
    for (std::size_t at = 0; at < 32; ++at) {
        std::vector<std::uint8_t> bytes = sane;
        bytes[at] ^= 0x01;
        WriteBytes(File("case.ktp"), bytes);
        EXPECT_EQ(Check(File("case.ktp")), PROFILE_FILE_INVALID) << "byte " << at;
    }
}

TEST_F(ProfileFile, FilesThatAreNoProfileAreRefusedQuietly) {
    EXPECT_EQ(Check(File("missing.ktp")), PROFILE_FILE_INVALID);
    WriteBytes(File("short.ktp"), std::vector<std::uint8_t>(32831, 0));
    EXPECT_EQ(Check(File("short.ktp")), PROFILE_FILE_INVALID);
    fs::create_directory(File("folder.ktp"));
    EXPECT_EQ(Check(File("folder.ktp")), PROFILE_FILE_INVALID);
    ASSERT_EQ(::mkfifo(File("pipe.ktp").c_str(), 0600), 0);
    EXPECT_EQ(Check(File("pipe.ktp")), PROFILE_FILE_INVALID) << "a FIFO neither blocks nor passes";
    WorkingSet set;
    EXPECT_EQ(ReadProfileFile(File("pipe.ktp"), set), 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ProfileFile, ReadOnlyBackupChecksAndReads) {
    SampleFile(File("backup.ktp"));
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
    if (::geteuid() == 0) {
        GTEST_SKIP() << "file permissions do not bind the superuser";
    }
    SampleFile(File("locked.ktp"));
    ASSERT_EQ(::chmod(File("locked.ktp").c_str(), 0000), 0);
    EXPECT_EQ(Check(File("locked.ktp")), PROFILE_FILE_CANNOT_OPEN);
    WorkingSet set;
    EXPECT_EQ(ReadProfileFile(File("locked.ktp"), set), 0);
}

TEST_F(ProfileFile, ReaderNeverReadsPastTheFile) {
    const std::vector<std::uint8_t> sane = SampleFile(File("sane.ktp"));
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
    const std::size_t y = 64 + 16 * 0x15; // the program record of slot 0
    const TextCase texts[] = {
        {"offset past the area", 1000, [](auto&) {}, nullptr},
        {"offset at the very end", 0,
         [&](auto& b) {
             WriteU32(b, 16, 0);
             b.resize(textArea);
         },
         nullptr},
        {"no terminator before the end", 0,
         [&](auto& b) {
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

TEST_F(ProfileFile, RecordsSharingOneLargeTextCostTheTextOnce) {
    struct SharedCase {
        const char* what;
        SharedTextShape shape;
    };
    const SharedCase cases[] = {
        {"every record at one text", {.textChars = 100000}},
        {"slot lengths past 4 GiB in all", {.textChars = (std::size_t{1} << 20) + 1}},
        {"every record at a tail of the text", {.textChars = 100000, .stride = 2}},
        {"odd offsets rounded down", {.textChars = 5000, .stride = 7, .kind = KIND_PROGRAM}},
        {"no terminator anywhere", {.textChars = 1 << 20, .terminated = false, .stride = 2}},
        {"a few records", {.textChars = 70000, .records = 3, .stride = 40000}},
    };
    for (const SharedCase& c : cases) {
        const std::vector<std::uint8_t> bytes = MakeSharedTextFile(c.shape);
        WriteBytes(File("shared.ktp"), bytes);
        ASSERT_EQ(Check(File("shared.ktp")), PROFILE_FILE_VALID) << c.what;
        WorkingSet set;
        ASSERT_EQ(ReadProfileFile(File("shared.ktp"), set), 1) << c.what;

        const std::uint64_t textBytes = 2 * std::uint64_t{c.shape.textChars};
        std::uint64_t total = 0;
        for (unsigned i = 0; i < RECORD_COUNT; ++i) {
            const auto text = set.texts.Text(i);
            if (!c.shape.terminated || i >= c.shape.records) {
                ASSERT_FALSE(text) << c.what << ", record " << i;
                continue;
            }
            const std::size_t start = static_cast<std::size_t>((i * std::uint64_t{c.shape.stride}) % textBytes / 2);
            ASSERT_TRUE(text) << c.what << ", record " << i;
            ASSERT_EQ(text->size(), c.shape.textChars - start) << c.what << ", record " << i;
            ASSERT_EQ(text->front(), u'a' + start % 26) << c.what << ", record " << i;
            total += 2 * (text->size() + 1);
        }
        EXPECT_EQ(set.TextTotal(), total) << c.what << ": the total is summed without wrapping";
        EXPECT_LE(set.texts.StoredChars(), c.shape.textChars) << c.what << ": no character is kept twice";

        // Written again, the shared text stays shared: the file does not grow, and reads back the same.
        ASSERT_TRUE(WriteProfileFile(File("again.ktp"), set)) << c.what;
        const auto again = ReadBytes(File("again.ktp"));
        EXPECT_LE(again.size(), bytes.size()) << c.what;
        EXPECT_EQ(Check(File("again.ktp")), PROFILE_FILE_VALID) << c.what;
        WorkingSet reread;
        ASSERT_EQ(ReadProfileFile(File("again.ktp"), reread), 1) << c.what;
        EXPECT_EQ(reread.TextTotal(), total) << c.what;
        for (unsigned i = 0; i < RECORD_COUNT; ++i) {
            // Length and first character tell the tails of the one text apart.
            const auto before = set.texts.Text(i);
            const auto after = reread.texts.Text(i);
            ASSERT_EQ(before.has_value(), after.has_value()) << c.what << ", record " << i;
            if (before) {
                ASSERT_EQ(before->size(), after->size()) << c.what << ", record " << i;
                ASSERT_EQ(before->substr(0, 1), after->substr(0, 1)) << c.what << ", record " << i;
            }
        }
    }
}

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous);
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
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.find(".tmp-") != n.npos; }),
              0)
        << "no temporary file is left behind";

    EXPECT_TRUE(WriteProfileFile(File("backup.ktp"), bigger)) << "without the limit it succeeds";
    EXPECT_EQ(ReadBytes(File("backup.ktp")).size(), before.size() + 16512u);
}

TEST_F(ProfileFile, WriteKeepsModeAndFollowsLinks) {
    SampleFile(File("real.ktp"));
    ASSERT_EQ(::chmod(File("real.ktp").c_str(), 0640), 0);
    fs::create_symlink(File("real.ktp"), File("link.ktp"));
    WorkingSet blank;
    blank.image = MakeBlankImage();
    ASSERT_TRUE(WriteProfileFile(File("link.ktp"), blank));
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
        EXPECT_EQ(ReadBytes(File("real.ktp")).size(), 32832u);
    }
}

} // namespace
} // namespace quorvel::test
