// The main window's Apply on the simulated keyboard: what reaches the keyboard and the per-user
// cache, and what the user is told when a step fails.
#include "app_fixture.h"

#include "macros/macro_block.h"
#include "model/key_matrix.h"
#include "model/profile_image.h"
#include "profiles/profile_file.h"
#include "profiles/profile_folder.h"
#include "text/safe_format.h"

#include "gui/app/main_ids.h"

#include <QTest>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "wait_for.h"

namespace quorvel::app::test {
namespace {

using MainWindowTest = ProgramFixture;

// Key A of slot 0 becomes B in the working set and Apply is enabled, as an edit leaves them.
KeyAction EditKeyAToB(AppContext& context, CKaltruneDlg& main) {
    KeyAction action;
    action.kind = KIND_KEY;
    action.code = 0x30;
    {
        std::lock_guard lock(context.core.workingLock);
        context.core.working.image->SetRecord(RecordAddress(0, 0x1E), action);
    }
    main.EnableApply(true);
    return action;
}

TEST_F(MainWindowTest, ApplyWithNothingChangedOnlyFlashesTheBusyPicture) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    const std::uint32_t reports = SimControl::Get().commandReportCount();
    QTest::mouseClick(main.GetDlgItem(IDC_APPLY), Qt::LeftButton); // disabled: no click
    main.OnApply();
    EXPECT_TRUE(main.Controls().BusyPicture()->isVisibleTo(&main));
    ASSERT_SOON(!main.Controls().BusyPicture()->isVisibleTo(&main));
    EXPECT_EQ(SimControl::Get().commandReportCount(), reports);
}

TEST_F(MainWindowTest, ApplyWithAChangeSavesTheCacheAndUploads) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    const auto before = KeyMatrixOf(0);
    const KeyAction action = EditKeyAToB(*context, main);
    QTest::mouseClick(main.GetDlgItem(IDC_APPLY), Qt::LeftButton);
    EXPECT_TRUE(main.Controls().BusyPicture()->isVisibleTo(&main));
    EXPECT_EQ(main.ApplyEnabled(), 0);
    EXPECT_FALSE(main.GetDlgItem(IDC_APPLY)->isEnabled());
    const auto after = KeyMatrixOf(0);
    EXPECT_NE(after, before);
    {
        std::lock_guard lock(context->core.workingLock);
        const KeyMatrix expected = EncodeKeyMatrix(*context->core.working.image, 0,
                                                   context->core.defaultKeyMatrix.Get(), context->core.working.macros);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), after.begin()));
    }
    WorkingSet cached;
    ASSERT_EQ(ReadProfileFile(ProfileCachePath(context->paths), cached), 1);
    EXPECT_EQ(cached.image->Record(RecordAddress(0, 0x1E)), action);
    ASSERT_SOON(!main.Controls().BusyPicture()->isVisibleTo(&main));
}

TEST_F(MainWindowTest, ApplyThatCannotUploadStaysEnabled) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    EditKeyAToB(*context, main);
    SimControl::Get().setFaults("reject:1000");
    main.OnApply();
    EXPECT_EQ(main.ApplyEnabled(), 1);
    EXPECT_TRUE(main.GetDlgItem(IDC_APPLY)->isEnabled());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Lang("MAIN_APPLY_FAILED"));
}

TEST_F(MainWindowTest, ApplyWhileTheKeyboardIsHeldElsewhereSaysSoSendsNothingAndStaysEnabled) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    const std::filesystem::path cache = ProfileCachePath(context->paths);
    WorkingSet cachedBefore;
    ASSERT_EQ(ReadProfileFile(cache, cachedBefore), 1);
    const auto before = KeyMatrixOf(0);
    const KeyAction action = EditKeyAToB(*context, main);
    {
        const KeyboardHeldElsewhere other(std::chrono::milliseconds(200));
        const std::uint32_t reports = SimControl::Get().commandReportCount();
        main.OnApply();
        EXPECT_EQ(SimControl::Get().commandReportCount(), reports) << "nothing was sent, not even a read";
    }
    EXPECT_EQ(KeyMatrixOf(0), before);
    EXPECT_EQ(main.ApplyEnabled(), 1);
    EXPECT_TRUE(main.GetDlgItem(IDC_APPLY)->isEnabled());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Lang("MAIN_KEYBOARD_BUSY"));
    WorkingSet cached;
    ASSERT_EQ(ReadProfileFile(cache, cached), 1);
    EXPECT_EQ(cached.image->Record(RecordAddress(0, 0x1E)), cachedBefore.image->Record(RecordAddress(0, 0x1E)));
    ASSERT_SOON(!main.Controls().BusyPicture()->isVisibleTo(&main));

    // Let go, the same Apply goes through.
    main.OnApply();
    EXPECT_EQ(main.ApplyEnabled(), 0);
    EXPECT_NE(KeyMatrixOf(0), before);
    ASSERT_EQ(ReadProfileFile(cache, cached), 1);
    EXPECT_EQ(cached.image->Record(RecordAddress(0, 0x1E)), action);
}

TEST_F(MainWindowTest, ApplyWhoseLastCommandFailsKeepsTheChangesAndTheCache) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    const std::filesystem::path cache = ProfileCachePath(context->paths);
    WorkingSet before;
    ASSERT_EQ(ReadProfileFile(cache, before), 1);
    const KeyAction action = EditKeyAToB(*context, main);
    // Only the changed piece is sent: CMD_BEGIN, the key table's piece holding A, then CMD_END.
    SimControl::Get().setFaults("fe:3@3");
    main.OnApply();
    EXPECT_EQ(main.ApplyEnabled(), 1);
    EXPECT_TRUE(main.GetDlgItem(IDC_APPLY)->isEnabled());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Lang("MAIN_APPLY_FAILED"));
    WorkingSet cached;
    ASSERT_EQ(ReadProfileFile(cache, cached), 1);
    EXPECT_EQ(cached.image->Record(RecordAddress(0, 0x1E)), before.image->Record(RecordAddress(0, 0x1E)))
        << "the cache still holds what the keyboard was known to take";
    EXPECT_NE(cached.image->Record(RecordAddress(0, 0x1E)), action);

    // The changes were kept: the next Apply sends them.
    SimControl::Get().setFaults("");
    QTest::mouseClick(main.GetDlgItem(IDC_APPLY), Qt::LeftButton);
    EXPECT_EQ(main.ApplyEnabled(), 0);
    EXPECT_EQ(shown.size(), 1u);
    ASSERT_EQ(ReadProfileFile(cache, cached), 1);
    EXPECT_EQ(cached.image->Record(RecordAddress(0, 0x1E)), action);
}

// A keyboard that answers "done" to a write it does not keep: the read-back names the key, and the
// changes wait for another Apply with the cache as it was.
TEST_F(MainWindowTest, ApplyWhoseWriteTheKeyboardLosesNamesTheKeyAndStaysEnabled) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    const std::filesystem::path cache = ProfileCachePath(context->paths);
    const auto before = KeyMatrixOf(0);
    const KeyAction action = EditKeyAToB(*context, main);
    // CMD_BEGIN, then the one piece of the key table that holds A.
    SimControl::Get().setFaults("ignore:1@2");
    QTest::mouseClick(main.GetDlgItem(IDC_APPLY), Qt::LeftButton);
    SimControl::Get().setFaults("");
    EXPECT_EQ(main.ApplyEnabled(), 1);
    EXPECT_TRUE(main.GetDlgItem(IDC_APPLY)->isEnabled());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              QString::fromStdString(FillString(Lang("MAIN_APPLY_KEY_NOT_KEPT").toStdString(), "A (Profile 1)")));
    EXPECT_EQ(KeyMatrixOf(0), before) << "the lost piece held A";
    WorkingSet cached;
    ASSERT_EQ(ReadProfileFile(cache, cached), 1);
    EXPECT_NE(cached.image->Record(RecordAddress(0, 0x1E)), action) << "the cache holds what the keyboard holds";

    QTest::mouseClick(main.GetDlgItem(IDC_APPLY), Qt::LeftButton);
    EXPECT_EQ(main.ApplyEnabled(), 0);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_NE(KeyMatrixOf(0), before);
    ASSERT_EQ(ReadProfileFile(cache, cached), 1);
    EXPECT_EQ(cached.image->Record(RecordAddress(0, 0x1E)), action);
}

// The keyboard comes back, but its key tables cannot be read: the window says so, and an Apply of
// the blank stand-in would erase the keyboard's macros and keys, so it sends nothing and keeps the edit.
TEST_F(MainWindowTest, AKeyboardWhoseConfigurationCannotBeReadIsNeverOverwritten) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    SimControl& sim = SimControl::Get();
    std::vector<std::uint8_t> macros(MACRO_AREA_MAX_BYTES);
    std::iota(macros.begin(), macros.end(), std::uint8_t{1});
    ASSERT_GT(sim.writeArea(SIM_AREA_MACROS, 0, macros.data(), static_cast<std::uint32_t>(macros.size())), 0);
    const auto keyTable = KeyMatrixOf(0);
    ArriveUnread();
    ASSERT_EQ(shown.size(), 1u);

    const KeyAction action = EditKeyAToB(*context, main);
    QTest::mouseClick(main.GetDlgItem(IDC_APPLY), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, Lang("MAIN_APPLY_NOT_READ"));
    EXPECT_EQ(main.ApplyEnabled(), 1);
    EXPECT_TRUE(main.GetDlgItem(IDC_APPLY)->isEnabled());
    EXPECT_EQ(KeyMatrixOf(0), keyTable);
    std::vector<std::uint8_t> after(macros.size());
    sim.readArea(SIM_AREA_MACROS, 0, after.data(), static_cast<std::uint32_t>(after.size()));
    EXPECT_EQ(after, macros);
    std::lock_guard lock(context->core.workingLock);
    EXPECT_EQ(context->core.working.image->Record(RecordAddress(0, 0x1E)), action);
}

// The keyboard took the changes but its copy on this computer cannot be written: the changes count as
// applied, and the user hears that the copy is stale.
TEST_F(MainWindowTest, ApplyWhoseCacheCannotBeWrittenSaysSo) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    const std::filesystem::path cache = ProfileCachePath(context->paths);
    ASSERT_TRUE(std::filesystem::remove(cache));
    ASSERT_TRUE(std::filesystem::create_directory(cache)); // nothing can be renamed over it
    const auto before = KeyMatrixOf(0);
    EditKeyAToB(*context, main);
    QTest::mouseClick(main.GetDlgItem(IDC_APPLY), Qt::LeftButton);
    EXPECT_NE(KeyMatrixOf(0), before);
    EXPECT_EQ(main.ApplyEnabled(), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              Lang("MAIN_CACHE_FAILED").replace(QStringLiteral("%s"), QString::fromStdString(cache.string())));
}

// A keyboard never read on this computer leaves no copy to bring up to date: an Apply then is done
// without a word, and no copy is made of what was not read whole.
TEST_F(MainWindowTest, ApplyWithoutACacheIsDoneQuietly) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    const std::filesystem::path cache = ProfileCachePath(context->paths);
    ASSERT_TRUE(std::filesystem::remove(cache));
    const auto before = KeyMatrixOf(0);
    EditKeyAToB(*context, main);
    QTest::mouseClick(main.GetDlgItem(IDC_APPLY), Qt::LeftButton);
    EXPECT_NE(KeyMatrixOf(0), before);
    EXPECT_EQ(main.ApplyEnabled(), 0);
    EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
    EXPECT_FALSE(std::filesystem::exists(cache));
}

} // namespace
} // namespace quorvel::app::test
