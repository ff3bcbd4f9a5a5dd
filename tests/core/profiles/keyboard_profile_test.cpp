/*
 * Runs whole transfers between the simulated keyboard, profile files, the cache file and the
 * context's working set, and checks all four sides afterwards. Arrival fills in the factory key
 * table and the macro area size; a restore or an apply then sends the working set, and an export
 * or a load reads the keyboard and takes back from the cache what the keyboard cannot hold. Faults
 * queued with setFaults strike the next reports, so the place of that call decides which step
 * fails. TraceMark and CommandsSince bracket a stretch of traffic, which is how the tests show
 * that a refused transfer sent nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>

#include "device/settled_read.h"
#include "keyboard_fixture.h"
#include "macros/macro_block.h"
#include "model/byte_order.h"
#include "model/upload.h"
#include "profiles/active_slot.h"
#include "profiles/keyboard_export.h"
#include "profiles/profile_file.h"
#include "profiles/profile_folder.h"
#include "profiles/profile_store.h"
#include "shared_text_file.h"
#include "text/safe_format.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

// Shared ground for the tests below: scratch files for backups and exports, the cache path, and
// the prompts shown so far. StandIn and FactoryTable derive from it to run the same helpers with
// parameters.
class KeyboardProfile : public KeyboardTest {
protected:
    fs::path File(const char* name) const { return harness->scratch.Path() / name; }
    fs::path Cache() const { return ProfileCachePath(harness->paths); }

    // Copies the text of each logged prompt in order, so a test can compare the whole list and
    // catch an extra message as well as a missing one. The log keeps growing until
    // prompts.Clear(), so tests clear it before a step whose messages they count.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& entry : harness->prompts.Log()) {
            texts.push_back(entry.text);
        }
        return texts;
    }

    // Does what plugging in the keyboard does, and leaves the context with the factory matrix and
    // the macro area size. An upload without that size fails at the macro space step. The active
    // slot is not read here, so the first slot query afterwards still goes to the keyboard. A
    // failed ASSERT ends only this helper, not the calling test.
    void Arrive() {
        const ArrivalReads reads = ReadKeyboardOnArrival(Context());
        ASSERT_EQ(reads.defaultMatrix, 1);
        ASSERT_EQ(reads.deviceInfo, 1);
    }
};

// The keyboard is switched behind the context's back with SetKeyboardSlot, so a stale answer
// proves the cache is used, and a fresh one proves it was dropped.
TEST_F(KeyboardProfile, ActiveSlotIsReadOnceAndFollowsEveryWrite) {
    SetKeyboardSlot(2);
    EXPECT_EQ(GetActiveSlot(Context()), 2);
    SetKeyboardSlot(0);
    const std::size_t mark = sim->TraceMark();
    EXPECT_EQ(GetActiveSlot(Context()), 2) << "the cached slot is used";
    EXPECT_TRUE(CommandsSince(mark).empty());

    EXPECT_EQ(SetActiveSlot(Context(), 1), RESULT_DONE);
    EXPECT_EQ(GetActiveSlot(Context()), 1);
    // Looks into the simulator's memory instead of asking the context, whose cache would say 1
    // even if nothing had been written. Byte 10 of the information block is the active slot.
    std::uint8_t info[44] = {};
    ASSERT_GT(sim->readArea(SIM_AREA_INFO, 0, info, 44), 0);
    EXPECT_EQ(info[10], 1);

    EXPECT_EQ(SetActiveSlot(Context(), -1), RESULT_DONE);
    EXPECT_EQ(Context().activeSlotCache, 1) << "a negative slot is ignored";

    // A slot change first reads the information block and then writes it back. The single fault
    // hits that read, so no write follows and the cached slot 1 is still right.
    ASSERT_EQ(sim->setFaults("reject:1"), 1);
    EXPECT_EQ(SetActiveSlot(Context(), 2), RESULT_NOT_ACCEPTED);
    EXPECT_EQ(Context().activeSlotCache, 1) << "a failed read changes nothing";

    // The keyboard refuses a slot it does not have.
    EXPECT_EQ(SetActiveSlot(Context(), 5), RESULT_REFUSED_FE);
    // Unlike the failed read above, a refused write leaves no slot in the cache: -1 stands for
    // unknown, where 1 stayed before.
    EXPECT_EQ(Context().activeSlotCache, -1);

    // Forgetting the keyboard empties the slot cache, so the 2 set directly in the simulator is
    // seen at once.
    ForgetKeyboard(Context());
    SetKeyboardSlot(2);
    EXPECT_EQ(GetActiveSlot(Context()), 2);
    ASSERT_EQ(sim->setFaults("reject:1"), 1);
    ForgetKeyboard(Context());
    EXPECT_EQ(GetActiveSlot(Context()), -1);
}

// Changing the slot sends the information block back: what is sent is the keyboard's own block, not
// an answer that came without it.
TEST_F(KeyboardProfile, ASlotChangeSendsBackTheKeyboardsOwnInformationBlock) {
    // Builds the expected write from the simulator's own memory: the present block with byte 10
    // changed to 2. Comparing the full length later shows that the other bytes go back unchanged.
    std::uint8_t info[DEVICE_INFO_BYTES] = {};
    ASSERT_GT(sim->readArea(SIM_AREA_INFO, 0, info, DEVICE_INFO_BYTES), 0);
    info[10] = 2;
    const std::size_t mark = sim->TraceMark();
    // One ignored request gives an answer without the block, so the trace should hold three
    // reports: the read that brought nothing, the second read, and the write. The ASSERT on the
    // size protects the indexing of reports[1] and reports[2].
    ASSERT_EQ(sim->setFaults("ignore:1"), 1);
    EXPECT_EQ(SetActiveSlot(Context(), 2), RESULT_DONE);
    const std::vector<DeviceReport> reports = sim->WritesSince(mark);
    ASSERT_EQ(reports.size(), 3u) << "the block listing no lighting mode is read again";
    EXPECT_EQ(reports[1][REPORT_COMMAND_OFFSET], CMD_READ_DEVICE_INFO);
    EXPECT_EQ(reports[2][REPORT_COMMAND_OFFSET], CMD_WRITE_DEVICE_INFO);
    EXPECT_TRUE(std::equal(info, info + DEVICE_INFO_BYTES, reports[2].begin() + REPORT_PAYLOAD_OFFSET));

    // A keyboard that never lists a mode gives no slot to change.
    ASSERT_EQ(sim->setFaults("ignore:2"), 1);
    // With both reads ignored there is no block to send back, so the change to slot 1 ends as an
    // impossible read.
    EXPECT_EQ(SetActiveSlot(Context(), 1), RESULT_READ_IMPOSSIBLE);
    // Slot 2 is still cached from the change that worked; without this call the query would answer
    // from the cache and never meet the fault.
    ForgetKeyboard(Context());
    ASSERT_EQ(sim->setFaults("ignore:2"), 1);
    EXPECT_EQ(GetActiveSlot(Context()), PROFILE_SLOT_UNKNOWN);
    // The unknown result was not kept: the next query reads again and finds 2, which also shows
    // that the failed change to 1 never reached the keyboard.
    EXPECT_EQ(GetActiveSlot(Context()), 2);
}

TEST_F(KeyboardProfile, ArrivalReadsTheFactoryMatrixAndTheMacroArea) {
    // The macro area size is the unit count times 128 bytes: 10 units give the 1280 expected
    // below, and 20 give 2560.
    SetMacroUnits(10);
    Arrive();
    EXPECT_EQ(Context().defaultKeyMatrix.Get(), KeyboardFactoryKeymap());
    EXPECT_TRUE(Context().defaultKeyMatrix.FromKeyboard());
    EXPECT_EQ(Context().macroAreaSize, 1280u);
    EXPECT_TRUE(Messages().empty());

    // A failed matrix read keeps the previous matrix and tells the user; the macro area is still read.
    Context().defaultKeyMatrix.Replace(BuiltInDefaultKeyMatrix());
    // The unit count changes between the two arrivals so that 2560 can only come from a new read.
    // Had it stayed at 10, the old 1280 would pass even if the failed matrix read had cut the
    // arrival short.
    SetMacroUnits(20);
    ASSERT_EQ(sim->setFaults("reject:1"), 1);
    const ArrivalReads reads = ReadKeyboardOnArrival(Context());
    EXPECT_EQ(reads.defaultMatrix, RESULT_NOT_ACCEPTED);
    EXPECT_EQ(reads.deviceInfo, 1);
    EXPECT_EQ(Context().defaultKeyMatrix.Get(), BuiltInDefaultKeyMatrix());
    EXPECT_FALSE(Context().defaultKeyMatrix.FromKeyboard()) << "the next transfer reads it again";
    EXPECT_EQ(Context().macroAreaSize, 2560u);
    EXPECT_EQ(Messages(), std::vector<std::string>{Context().Text("MAIN_DEFAULT_MATRIX_PROMPT")});
}

// Restores a backup onto the keyboard, exports the keyboard to a new file and compares every record
// of a kind the keyboard's format keeps.
TEST_F(KeyboardProfile, RestoredBackupComesBackFromTheKeyboard) {
    Arrive();
    WorkingSet sample = MakeSampleSet();
    ASSERT_TRUE(WriteProfileFile(File("backup.ktp"), sample));

    EXPECT_TRUE(RestoreProfile(Context(), File("backup.ktp")).Ok());
    EXPECT_TRUE(Messages().empty());
    ASSERT_TRUE(ExportKeyboardToFile(Context(), File("export.ktp")).Ok());
    EXPECT_EQ(CheckProfileFile(File("export.ktp"), *harness->texts, harness->prompts), PROFILE_FILE_VALID);

    WorkingSet exported;
    ASSERT_EQ(ReadProfileFile(File("export.ktp"), exported), 1);
    // No cache exists here, and a restore does not make one, so the texts have no place to come
    // back from. The export shows purely what the keyboard's own format keeps.
    EXPECT_EQ(exported.TextTotal(), 0u);
    for (unsigned record = 0; record < RECORD_COUNT; ++record) {
        const KeyAction original = sample.image->Record(record);
        const KeyAction back = exported.image->Record(record);
        // The image is four blocks of 512 records, one for each keyboard slot and a fourth that is
        // not uploaded. Record 1300, for example, is block 2, row 276.
        const unsigned block = record / 512;
        if (block == 3) {
            ASSERT_EQ(back, KeyAction{}) << "the fourth block is empty";
            continue;
        }
        // The expectation follows the kind in the sample, not the kind read back, because programs
        // and texts return as another kind.
        switch (original.kind) {
        case KIND_PROGRAM: // the key keeps its default action on the keyboard
            EXPECT_EQ(back.kind, KIND_DEFAULT) << "record " << record;
            break;
        case KIND_TEXT: // the key is cleared on the keyboard
            EXPECT_EQ(back.kind, KIND_DISABLED) << "record " << record;
            break;
        case KIND_MACRO: // the play count is not a part of the key matrix
            EXPECT_EQ(back.kind, KIND_MACRO) << "record " << record;
            EXPECT_EQ(back.code, original.code) << "record " << record;
            break;
        default:
            EXPECT_EQ(back.kind, original.kind) << "record " << record;
            EXPECT_EQ(back.code, original.code) << "record " << record;
            // Rows 256 to 273 of a block are the 18 G key records. Their param must come back as
            // the G key's own code: record 770 is row 258 of block 1, so it is compared with
            // GKeyCodeOfRecord(2).
            if (record % 512 >= 256 && record % 512 < 274) {
                EXPECT_EQ(back.param, GKeyCodeOfRecord(record % 512 - 256)) << "record " << record;
            }
            break;
        }
    }
    // Stops here on a wrong count, since the loop below indexes three macros in both sets.
    ASSERT_EQ(exported.MacroCount(), 3);
    for (std::size_t i = 0; i < 3; ++i) {
        const MacroRecord& original = sample.macros[i];
        const MacroRecord& back = exported.macros[i];
        // Without a cache, macros read from the keyboard are numbered by position starting at 1,
        // so this comparison holds only while the sample's ids match their places.
        EXPECT_EQ(back.MacroId(), original.MacroId());
        EXPECT_EQ(back.Cycles(), original.Cycles());
        ASSERT_EQ(back.EventCount(), original.EventCount());
        for (std::size_t e = 0; e < original.EventCount(); ++e) {
            EXPECT_EQ(back.Event(e), original.Event(e)) << "macro " << i << " event " << e;
        }
    }
    EXPECT_EQ(exported.macros[0].Name(), u"first");
    EXPECT_EQ(exported.macros[1].Name(), u"Macro 2") << "a macro without a name gets one";
}

// With a cache beside the keyboard, an export and a load give back what the keyboard cannot hold.
TEST_F(KeyboardProfile, ExportAndLoadTakeBackWhatOnlyTheCacheHolds) {
    Arrive();
    // The load has to come before the restore: a restore updates a cache that exists but does not
    // create one, and without a cache the marks and texts checked below would be lost.
    ASSERT_TRUE(LoadKeyboardConfiguration(Context()).Ok()); // makes the cache
    WorkingSet sample = MakeSampleSet();
    sample.texts.Clear(RecordAddress(0, 0x1E)); // a text on a key record is never written
    // Puts a colour mark on one record of slot 1 and copies that record into the fourth block. The
    // keyboard stores neither the mark nor the block, so both can return only through the cache.
    KeyAction marked = sample.image->Record(RecordAddress(1, 0x20));
    marked.colourMark = 2;
    sample.image->SetRecord(RecordAddress(1, 0x20), marked);
    sample.image->SetRecord(RecordAddress(3, 0x20), marked);
    ASSERT_TRUE(WriteProfileFile(File("backup.ktp"), sample));
    ASSERT_TRUE(RestoreProfile(Context(), File("backup.ktp")).Ok());

    ASSERT_TRUE(ExportKeyboardToFile(Context(), File("export.ktp")).Ok());
    // Compares whole files byte by byte, so a difference in the header, a record, a text or a
    // macro would show.
    EXPECT_EQ(ReadBytes(File("export.ktp")), ReadBytes(File("backup.ktp")));
    {
        std::lock_guard working(Context().workingLock);
        // Empties the image in memory first, so what is found after the load cannot be left over
        // from the restore. The inner scope gives up the lock before the load starts.
        InstallBlankImage(Context());
    }
    ASSERT_TRUE(LoadKeyboardConfiguration(Context()).Ok());
    EXPECT_EQ(ReadBytes(Cache()), ReadBytes(File("backup.ktp")));
    std::lock_guard working(Context().workingLock);
    EXPECT_EQ(Context().working.image->Record(RecordAddress(1, 0x20)).colourMark, 2u);
    // This key starts a program; the keyboard keeps just its default action, so the path must have
    // come from the cache.
    EXPECT_EQ(Context().working.texts.Text(RecordAddress(0, 0x15)), u"/usr/bin/gimp");
}

// An erased macro area (a new keyboard's memory) holds no macros. Bytes that are no macro block are
// read again and then fail the export: taken for "no macros", they would erase the keyboard's macros
// once the configuration is sent back.
TEST_F(KeyboardProfile, ExportOfAnErasedMacroAreaHasNoMacrosAndOfAnImpossibleOneFails) {
    // An empty area and an unreadable one must end differently: the first exports as a file with
    // zero macros, the second fails at the macros step and leaves no file.
    Arrive();
    ASSERT_TRUE(ExportKeyboardToFile(Context(), File("erased.ktp")).Ok());
    WorkingSet set;
    ASSERT_EQ(ReadProfileFile(File("erased.ktp"), set), 1);
    EXPECT_EQ(set.MacroCount(), 0);

    // One content of the macro area that must be refused. The read count tells how far the check
    // got: 2 means the header was refused at both tries and the block never requested, 4 that the
    // header passed and the block failed twice.
    struct Impossible {
        const char* what;
        std::vector<std::uint8_t> bytes;
        long reads; // of the macro area: the header twice, then the block twice when the header fits
    };
    const Impossible cases[] = {
        {"a block larger than the macro area", {0xAA, 0x55, 0xFF, 0x7F, 1, 0}, 2},
        {"zeros", std::vector<std::uint8_t>(16, 0), 2},
        {"a count whose offsets pass the block", {0xAA, 0x55, 20, 0, 3, 0}, 2},
        {"entries that do not fit the block",
         {0xAA, 0x55, 24, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 18, 0, 200, 0},
         4},
    };
    // Each case is padded with 0xFF to 64 bytes, so it overwrites all that the case before it
    // wrote, and what follows its own bytes looks like erased memory.
    for (const Impossible& c : cases) {
        std::vector<std::uint8_t> area = c.bytes;
        area.resize(64, 0xFF);
        ASSERT_GT(sim->writeArea(SIM_AREA_MACROS, 0, area.data(), static_cast<std::uint32_t>(area.size())), 0);
        const std::size_t mark = sim->TraceMark();
        EXPECT_EQ(ExportKeyboardToFile(Context(), File("impossible.ktp")),
                  TransferResult::Failed(TransferStep::Macros, RESULT_READ_IMPOSSIBLE))
            << c.what;
        const auto codes = CommandsSince(mark);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), CMD_READ_MACROS), c.reads) << c.what;
        EXPECT_FALSE(fs::exists(File("impossible.ktp"))) << c.what;
    }
}

TEST_F(KeyboardProfile, FailedExportWritesNothing) {
    Arrive();
    // The active slot is the first thing an export asks for, so a single fault lands there. Arrive
    // has not cached it.
    ASSERT_EQ(sim->setFaults("reject:1"), 1); // the active slot cannot be read
    EXPECT_EQ(ExportKeyboardToFile(Context(), File("a.ktp")),
              TransferResult::Failed(TransferStep::ActiveSlot, RESULT_NOT_ACCEPTED));
    EXPECT_FALSE(fs::exists(File("a.ktp")));

    // Caches the slot so that the export skips that read and the next fault falls on the key
    // matrix instead.
    GetActiveSlot(Context());
    ASSERT_EQ(sim->setFaults("reject:1"), 1); // the first key matrix piece is lost
    EXPECT_EQ(ExportKeyboardToFile(Context(), File("b.ktp")),
              TransferResult::Failed(TransferStep::KeyTable, RESULT_NOT_ACCEPTED, 0));
    EXPECT_FALSE(fs::exists(File("b.ktp")));

    // A slot past the keyboard's three is none of its slots.
    SetKeyboardSlot(3);
    // The slot cached above would hide the new one, so it is forgotten first. No fault is queued
    // this time: the read succeeds, and the export fails on the value 3 itself.
    ForgetKeyboard(Context());
    EXPECT_EQ(ExportKeyboardToFile(Context(), File("c.ktp")), TransferResult::Failed(TransferStep::ActiveSlot));
    EXPECT_FALSE(fs::exists(File("c.ktp")));
}

TEST_F(KeyboardProfile, LoadingTheKeyboardMakesTheUserFolderAndTheCache) {
    const std::string lightingTemplate = "[USER]\nmode=1\n";
    harness->AddLightingTemplate(lightingTemplate);
    Arrive();
    {
        // Places one changed key and one macro on the keyboard through an apply to all slots, then
        // empties the working set. What the load finds afterwards must therefore come from the
        // keyboard.
        std::lock_guard working(Context().workingLock);
        Context().working.macros.push_back(MakeMacro(1, u"m", 4));
        Context().working.image = MakeBlankImage();
        Context().working.image->SetRecord(RecordAddress(0, 0x1E), {KIND_KEY, 0, 0x030, 0, 0});
        ASSERT_TRUE(BuildAppliedSet(Context(), true).Ok());
        FreeMacros(Context().working);
        FreeWorkingImage(Context().working);
    }

    EXPECT_TRUE(LoadKeyboardConfiguration(Context()).Ok());
    for (int p = 0; p < 3; ++p) {
        // Making the user folder also makes one lighting file for each of the three slots,
        // numbered 0 to 2, each a plain copy of the template.
        const fs::path file = harness->paths.userColourPrefix.string() + std::to_string(p) + ".userd";
        EXPECT_EQ(ReadBytes(file), std::vector<std::uint8_t>(lightingTemplate.begin(), lightingTemplate.end())) << file;
    }
    EXPECT_TRUE(fs::exists(Cache()));
    std::lock_guard working(Context().workingLock);
    // The image was freed above; this check stops the test before the next line would follow a
    // null pointer.
    ASSERT_TRUE(Context().working.image);
    EXPECT_EQ(Context().working.image->Record(RecordAddress(0, 0x1E)), (KeyAction{KIND_KEY, 0, 0x030, 0, 0}));
    EXPECT_EQ(Context().working.MacroCount(), 1);
}

TEST_F(KeyboardProfile, UnreadableKeyboardLoadsABlankImage) {
    {
        // Starts from a full working set, so a failed load that left old records, macros or texts
        // behind would be noticed.
        std::lock_guard working(Context().workingLock);
        Context().working = MakeSampleSet();
    }
    ASSERT_EQ(sim->setFaults("reject:1"), 1); // the factory key table, never read yet, cannot be read
    EXPECT_EQ(LoadKeyboardConfiguration(Context()),
              TransferResult::Failed(TransferStep::FactoryKeyTable, RESULT_NOT_ACCEPTED));
    EXPECT_TRUE(Messages().empty()) << "the load itself says nothing";
    std::lock_guard working(Context().workingLock);
    ASSERT_TRUE(Context().working.image);
    const auto blank = MakeBlankImage();
    EXPECT_TRUE(std::equal(blank->Bytes().begin(), blank->Bytes().end(), Context().working.image->Bytes().begin()));
    EXPECT_EQ(Context().working.MacroCount(), 0);
    EXPECT_EQ(Context().working.TextTotal(), 0u);
    EXPECT_TRUE(fs::is_directory(harness->paths.userFolder));
    EXPECT_FALSE(fs::exists(harness->paths.userColourPrefix.string() + "0.userd")) << "no template, no lighting files";
}

TEST_F(KeyboardProfile, ExistingUserFolderGetsNoLightingFiles) {
    // The template is present on purpose: if no lighting file appears, the reason is the folder
    // that already existed, not a missing template.
    harness->AddLightingTemplate("[USER]\n");
    fs::create_directories(harness->paths.userFolder);
    EXPECT_EQ(ProfileFolder(harness->paths), harness->paths.userFolder);
    EXPECT_FALSE(fs::exists(harness->paths.userColourPrefix.string() + "0.userd"));
    EXPECT_EQ(Cache(), harness->paths.userFolder / "$Profile0");
}

// With the user folder's path empty, a file name built on it could turn into a relative path. The
// test runs inside an empty folder so that such a stray file would be seen.
TEST_F(KeyboardProfile, WithoutAUserFolderNothingIsWrittenElsewhere) {
    AppPaths homeless = harness->paths;
    homeless.userFolder.clear();
    homeless.userColourPrefix.clear();
    // A context of its own, with the changed paths but the fixture's texts, prompts and command
    // channel; the fixture's context keeps its usual paths.
    CoreContext context(homeless, *harness->texts, harness->prompts, commands.get());
    EXPECT_TRUE(ProfileCachePath(homeless).empty());
    const fs::path empty = harness->scratch.Path() / "cwd";
    fs::create_directory(empty);
    const fs::path before = fs::current_path();
    // The current folder belongs to the whole process and has to be put back for later tests. The
    // checks up to that point are EXPECTs, because a failed ASSERT would return before the folder
    // is restored.
    fs::current_path(empty);
    EXPECT_EQ(LoadKeyboardConfiguration(context), TransferResult::Failed(TransferStep::FileWrite));
    WorkingSet blank;
    blank.image = MakeBlankImage();
    EXPECT_FALSE(WriteProfileFile({}, blank));
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(empty)) << "nothing lands in the current folder";
    EXPECT_TRUE(context.working.image) << "a blank image is installed";
}

TEST_F(KeyboardProfile, RefusedRestoreLeavesEverythingAsItWas) {
    Arrive();
    {
        std::lock_guard working(Context().workingLock);
        Context().working = MakeSampleSet();
    }
    // Keeps a copy of the image bytes, because a restore works on the same working set and there
    // would be nothing left to compare with.
    const std::vector<std::uint8_t> before(Context().working.image->Bytes().begin(),
                                           Context().working.image->Bytes().end());
    WorkingSet other;
    other.image = MakeBlankImage();
    ASSERT_TRUE(WriteProfileFile(File("bad.ktp"), other));
    auto bytes = ReadBytes(File("bad.ktp"));
    bytes[30] = 2;
    // The checksum is computed again after byte 30 is changed. In the other order the file would
    // be refused for its checksum, and the value in byte 30 would go untested.
    bytes[31] = HeaderChecksum(bytes);
    WriteBytes(File("bad.ktp"), bytes);
    const std::size_t mark = sim->TraceMark();

    EXPECT_EQ(RestoreProfile(Context(), File("bad.ktp")), TransferResult::Failed(TransferStep::ProfileFile));
    // A file that exists but is refused gives two messages, one naming the file and then the
    // general one. The missing file below gives the general one alone.
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_NE(Messages()[0].find(File("bad.ktp").string()), std::string::npos);
    EXPECT_EQ(Messages()[1], Context().Text("MAIN_PROMPT_INPORT"));

    harness->prompts.Clear();
    EXPECT_EQ(RestoreProfile(Context(), File("missing.ktp")), TransferResult::Failed(TransferStep::ProfileFile));
    EXPECT_EQ(Messages(), std::vector<std::string>{Context().Text("MAIN_PROMPT_INPORT")});

    // A sound header, but a text past the longest a file may hold: the user is told why.
    harness->prompts.Clear();
    // One character past the limit is the smallest text that must be refused.
    WriteBytes(File("long.ktp"), MakeSharedTextFile({.textChars = KEY_TEXT_MAX_CHARS + 1, .records = 1}));
    EXPECT_EQ(RestoreProfile(Context(), File("long.ktp")), TransferResult::Failed(TransferStep::ProfileFile));
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{FillString(Context().Text("PROFILE_TEXT_TOO_LONG"), File("long.ktp").string()),
                                        Context().Text("MAIN_PROMPT_INPORT")}));

    // The mark was taken before the first of the three restores, so this covers all of them: a
    // file is checked in full before anything goes to the keyboard.
    EXPECT_TRUE(CommandsSince(mark).empty());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), Context().working.image->Bytes().begin()));
    EXPECT_EQ(Context().working.MacroCount(), 3);
    EXPECT_FALSE(fs::exists(Cache()));
}

TEST_F(KeyboardProfile, RestoreUpdatesOnlyAnExistingCache) {
    Arrive();
    WorkingSet sample = MakeSampleSet();
    ASSERT_TRUE(WriteProfileFile(File("backup.ktp"), sample));
    // The backup is read-only while it is restored, so a restore that needed write access to its
    // source would fail here.
    const ReadOnlyFile readOnly(File("backup.ktp"));
    if (!readOnly.Active()) {
        GTEST_SKIP() << "this file system cannot make the file read-only for the superuser";
    }

    EXPECT_TRUE(RestoreProfile(Context(), File("backup.ktp")).Ok());
    EXPECT_FALSE(fs::exists(Cache())) << "the cache is never created by a restore";
    // Asking directly for a save gives the same answer: 0, and no file, while there is no cache to
    // update.
    EXPECT_EQ(SaveProfileCache(Context(), true), 0);

    // Called for its effect of making the user folder, in which the blank cache file is then
    // created.
    ProfileFolder(harness->paths);
    ASSERT_EQ(CreateBlankProfileFile(Cache()), 1);
    EXPECT_TRUE(RestoreProfile(Context(), File("backup.ktp")).Ok());
    WorkingSet cached;
    ASSERT_EQ(ReadProfileFile(Cache(), cached), 1);
    // The first 32 bytes are the header, which may differ between the two files, so the comparison
    // starts at the first record.
    EXPECT_TRUE(
        std::equal(cached.image->Bytes().begin() + 32, cached.image->Bytes().end(), sample.image->Bytes().begin() + 32))
        << "the records reach the cache";
    EXPECT_EQ(cached.macros, sample.macros);

    // Reloading the cache after a failed read keeps what is loaded.
    WriteBytes(Cache(), std::vector<std::uint8_t>(100, 0));
    // A hundred zero bytes are no profile file. The load returns 0 and must leave the working set
    // alone, so the three restored macros are still there.
    EXPECT_EQ(LoadProfileFile(Context(), Cache()), 0);
    EXPECT_EQ(Context().working.MacroCount(), 3);
}

// The restore loads the file, reads the factory table and then finds no room for the macros. It
// stops there, before any write, and the cache is left alone because it should change only
// together with the keyboard.
TEST_F(KeyboardProfile, RefusedUploadLeavesTheCacheAsItWas) {
    WorkingSet sample = MakeSampleSet();
    ASSERT_TRUE(WriteProfileFile(File("backup.ktp"), sample));
    ProfileFolder(harness->paths);
    ASSERT_EQ(CreateBlankProfileFile(Cache()), 1);
    const auto cacheBefore = ReadBytes(Cache());
    const std::size_t mark = sim->TraceMark();
    Context().macroAreaSize = 0; // the keyboard's macro area was never read

    EXPECT_EQ(RestoreProfile(Context(), File("backup.ktp")), TransferResult::Failed(TransferStep::MacroSpace));
    EXPECT_EQ(Messages(), std::vector<std::string>{Context().Text("EXTRA_MACRO_TOO_LONG")});
    EXPECT_EQ(Context().working.MacroCount(), 3) << "the file itself was loaded";
    EXPECT_EQ(ReadBytes(Cache()), cacheBefore) << "the cache still says what the keyboard holds";
    for (const std::uint8_t code : CommandsSince(mark)) {
        EXPECT_EQ(code, CMD_READ_DEFAULT_KEYMAP) << "nothing but the factory key table's first read";
    }
}

// A keyboard whose configuration could not be read shows a blank stand-in, which is never sent: it
// would erase the keyboard's macros and key tables. A later successful load or a restored file ends it.
class StandIn : public KeyboardProfile, public ::testing::WithParamInterface<const char*> {};

TEST_P(StandIn, IsNeverUploadedUntilALoadOrARestore) {
    Arrive();
    WorkingSet sample = MakeSampleSet();
    ASSERT_TRUE(WriteProfileFile(File("backup.ktp"), sample));
    ASSERT_TRUE(RestoreProfile(Context(), File("backup.ktp")).Ok());
    ASSERT_TRUE(LoadKeyboardConfiguration(Context()).Ok()); // the cache holds it too
    // Snapshots of the macro area and of slot 0 are taken while the keyboard holds the sample; the
    // refused applies below are measured against them.
    const std::vector<std::uint8_t> macros = KeyboardMacros(MACRO_AREA_MAX_BYTES);
    // Counts the macros by unpacking the keyboard's own memory, since the context's working set
    // says nothing about what was really sent.
    const auto macroCount = [this] {
        std::vector<MacroRecord> records;
        return UnpackMacroBlock(KeyboardMacros(MACRO_AREA_MAX_BYTES), records, u"");
    };
    ASSERT_EQ(macroCount(), sample.MacroCount());
    const KeyMatrix slot0 = KeyboardKeymap(0);
    // If slot 0 equalled the factory table, an upload of blank settings could not be told from no
    // upload at all.
    ASSERT_NE(slot0, KeyboardFactoryKeymap());

    ASSERT_EQ(sim->setFaults(GetParam()), 1);
    ASSERT_FALSE(LoadKeyboardConfiguration(Context()).Ok());
    ASSERT_EQ(sim->setFaults(""), 1);
    // Edited on top of the stand-in, then applied: refused with the reason, nothing sent.
    const auto edit = [this] {
        std::lock_guard working(Context().workingLock);
        Context().working.image->SetRecord(RecordAddress(0, 0x1E), {KIND_DISABLED, 0, 0, 0, 0});
    };
    edit();
    harness->prompts.Clear();
    std::size_t mark = sim->TraceMark();
    // Applying one slot and applying all of them must both be refused, each with its own message,
    // hence two copies of the same text below.
    for (const bool allSlots : {false, true}) {
        EXPECT_EQ(BuildAppliedSet(Context(), allSlots), TransferResult::Failed(TransferStep::NotRead));
    }
    EXPECT_EQ(Messages(), std::vector<std::string>(2, Context().Text("MAIN_APPLY_NOT_READ")));
    EXPECT_TRUE(CommandsSince(mark).empty());
    EXPECT_EQ(KeyboardMacros(MACRO_AREA_MAX_BYTES), macros);
    EXPECT_EQ(KeyboardKeymap(0), slot0);
    // The cache read back (changes dropped) is no more the keyboard's than the stand-in.
    ASSERT_EQ(LoadProfileFile(Context(), Cache()), 1);
    // LoadProfileFile succeeds and fills the working set, yet the apply is still refused: a file
    // read back from the cache does not lift the block, while a load from the keyboard or a
    // restore does.
    EXPECT_EQ(BuildAppliedSet(Context(), false), TransferResult::Failed(TransferStep::NotRead));
    EXPECT_TRUE(CommandsSince(mark).empty());

    // Read at last: what is shown is the keyboard's, and Apply sends it with the edit.
    ASSERT_TRUE(LoadKeyboardConfiguration(Context()).Ok());
    edit();
    EXPECT_TRUE(BuildAppliedSet(Context(), false).Ok());
    EXPECT_EQ(macroCount(), sample.MacroCount()) << "the macros read are sent back";
    EXPECT_NE(KeyboardKeymap(0), slot0);

    // A restored file is a whole configuration: it may be sent, and Apply sends it again.
    ASSERT_EQ(sim->setFaults(GetParam()), 1);
    ASSERT_FALSE(LoadKeyboardConfiguration(Context()).Ok());
    ASSERT_EQ(sim->setFaults(""), 1);
    EXPECT_TRUE(RestoreProfile(Context(), File("backup.ktp")).Ok());
    // The apply before this had changed slot 0, so finding the old table again shows that the
    // restore really wrote it.
    EXPECT_EQ(KeyboardKeymap(0), slot0);
    edit();
    EXPECT_TRUE(BuildAppliedSet(Context(), false).Ok());
    EXPECT_NE(KeyboardKeymap(0), slot0);
    EXPECT_EQ(macroCount(), sample.MacroCount());
}

// Faults on the load's first report, on a middle one and on a late one.
INSTANTIATE_TEST_SUITE_P(FailedLoads, StandIn, ::testing::Values("reject:1", "fe:3@8", "ff:3@22"));

// The factory key table is read again before a transfer when its last read failed; the transfer is
// refused, with nothing sent, when it still cannot be read.
struct FactoryCase {
    // Names the case in the test's full name and in failure messages.
    const char* name;
    std::function<TransferResult(CoreContext&, const fs::path& folder)> run;
    std::uint8_t sent; // the command that carries the configuration
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; otherwise
// it would dump the bytes of the struct.
void PrintTo(const FactoryCase& c, std::ostream* out) {
    *out << c.name;
}

class FactoryTable : public KeyboardProfile, public ::testing::WithParamInterface<FactoryCase> {};

// Sets up what all three transfers need at once, a backup file for the restore and a filled
// working set for the apply, then runs the same transfer three times: with the factory table
// unreadable, with it readable after two refusals, and with it already known.
TEST_P(FactoryTable, IsReadAgainAndWithoutItNothingIsSent) {
    const FactoryCase& c = GetParam();
    WorkingSet sample = MakeSampleSet();
    ASSERT_TRUE(WriteProfileFile(File("backup.ktp"), sample));
    ProfileFolder(harness->paths);
    ASSERT_EQ(CreateBlankProfileFile(Cache()), 1);
    const auto cacheBefore = ReadBytes(Cache());
    {
        std::lock_guard working(Context().workingLock);
        Context().working = MakeSampleSet();
    }
    // The arrival's read fails: the arrival goes on with the message.
    ASSERT_EQ(sim->setFaults("reject:1"), 1);
    EXPECT_EQ(ReadKeyboardOnArrival(Context()).defaultMatrix, RESULT_NOT_ACCEPTED);
    ASSERT_EQ(Messages(), std::vector<std::string>{Context().Text("MAIN_DEFAULT_MATRIX_PROMPT")});
    harness->prompts.Clear();

    // Three refusals of its first piece exhaust the tries of the read made before the transfer.
    ASSERT_EQ(sim->setFaults("fe:3"), 1);
    std::size_t mark = sim->TraceMark();
    EXPECT_EQ(c.run(Context(), harness->scratch.Path()),
              TransferResult::Failed(TransferStep::FactoryKeyTable, RESULT_REFUSED_FE));
    EXPECT_EQ(Messages(), std::vector<std::string>{Context().Text("MAIN_DEFAULT_MATRIX_PROMPT")});
    // The exact list matters: three tries of the first piece and no other command, so neither the
    // transfer nor a later piece was started.
    EXPECT_EQ(CommandsSince(mark), std::vector<std::uint8_t>(3, CMD_READ_DEFAULT_KEYMAP)) << "nothing else is sent";
    EXPECT_EQ(KeyboardKeymap(1), KeyboardFactoryKeymap());
    EXPECT_EQ(ReadBytes(Cache()), cacheBefore);
    EXPECT_FALSE(fs::exists(File("export.ktp")));

    // Two are overcome by the tries; the table is read and the transfer made against it.
    harness->prompts.Clear();
    ASSERT_EQ(sim->setFaults("fe:2"), 1);
    mark = sim->TraceMark();
    EXPECT_TRUE(c.run(Context(), harness->scratch.Path()).Ok());
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Context().defaultKeyMatrix.Get(), KeyboardFactoryKeymap());
    const auto codes = CommandsSince(mark);
    // The table comes in 7 pieces and is read whole twice, which makes 14 requests; the 2 refused
    // ones bring the count to 16.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CMD_READ_DEFAULT_KEYMAP), 2 * 7 + 2) << "read twice alike";
    EXPECT_NE(std::find(codes.begin(), codes.end(), c.sent), codes.end());

    // Read once, it is not read again.
    mark = sim->TraceMark();
    // No fault is queued and the table is already marked as the keyboard's own, so the same
    // transfer must succeed without a single request for it.
    EXPECT_TRUE(c.run(Context(), harness->scratch.Path()).Ok());
    const auto again = CommandsSince(mark);
    EXPECT_EQ(std::count(again.begin(), again.end(), CMD_READ_DEFAULT_KEYMAP), 0);
}

// One entry for each way a configuration is transferred. The last argument turns the case name
// into the test's suffix, which GoogleTest requires to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Transfers, FactoryTable,
                         ::testing::Values(FactoryCase{"Restore",
                                                       [](CoreContext& context, const fs::path& folder) {
                                                           return RestoreProfile(context, folder / "backup.ktp");
                                                       },
                                                       CMD_WRITE_KEYMAP},
                                           FactoryCase{"Apply",
                                                       [](CoreContext& context, const fs::path&) {
                                                           // The apply works on the shared working set, so this
                                                           // case holds its lock until BuildAppliedSet has
                                                           // returned. The restore and export cases call
                                                           // without holding it.
                                                           std::lock_guard working(context.workingLock);
                                                           return BuildAppliedSet(context, false);
                                                       },
                                                       CMD_WRITE_KEYMAP},
                                           FactoryCase{"Export",
                                                       [](CoreContext& context, const fs::path& folder) {
                                                           return ExportKeyboardToFile(context, folder / "export.ktp");
                                                       },
                                                       CMD_READ_KEYMAP}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel::test
