// The profile manager: its list, adding, loading and deleting files, the active mark, Apply into the
// settings and the keyboard, the list read back at the next opening and the next start, restoring a
// listed file to the keyboard, and closing it when the keyboard goes or the program ends.
#include "profile_fixture.h"

#include "macros/macro_block.h"
#include "platform/settings_store.h"
#include "profiles/profile_file.h"

#include "gui/app/main_ids.h"
#include "gui/ui/CReportCtrl.h"
#include "gui/ui/WindowMessage.h"

#include <QLabel>

#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

#include <fstream>
#include <sstream>

namespace quorvel::app::test {
namespace {

using profiles::CKaltrune_DlgProfile;
using profiles::IDC_PROFILE_NAME;

class ProfileManagerTest : public ProfileFixture {
protected:
    CKaltrune_DlgProfile& OpenManager() {
        QTest::mouseClick(Button(IDC_PROFILE_NAME), Qt::LeftButton);
        return Profiles().Manager();
    }
    ui::CPngButton* ManagerButton(int id) { return Profiles().Manager().Item<ui::CPngButton>(id); }
    ui::CReportCtrl* List() { return Profiles().Manager().List(); }
    std::string Setting(const char* name) const {
        return context->settings.ReadString(SettingsStore::PROFILES_SECTION, name, "<none>");
    }
    /// The names and the files of the rows after the slots'.
    QStringList FileRows() {
        QStringList rows;
        for (int row = CKaltrune_DlgProfile::SLOT_ROWS; row < List()->GetItemCount(); ++row) {
            rows << List()->GetItemText(row, 1) + QStringLiteral(" = ") + Profiles().Manager().RowFile(row);
        }
        return rows;
    }
    void DoubleClickRow(int row) {
        DoubleClick(List()->viewport(), List()->visualRect(List()->model()->index(row, 1)).center());
    }
    QStringList Headings() {
        QStringList headings;
        for (int column = 0; column < List()->columnCount(); ++column) {
            headings << List()->horizontalHeaderItem(column)->text();
        }
        return headings;
    }
};

TEST_F(ProfileManagerTest, ListsTheSlotsWithTheActiveOneMarked) {
    Start(1);
    CKaltrune_DlgProfile& manager = OpenManager();
    ASSERT_SOON(manager.isVisible());
    EXPECT_EQ(manager.OpenCount(), 1);
    EXPECT_TRUE(manager.isModal());
    EXPECT_EQ(Headings(), (QStringList{QStringLiteral("Active"), QStringLiteral("Name"), QStringLiteral("Folder")}));
    // Its title, on the dialog and for the window system.
    auto* title = manager.Item<QLabel>(CKaltrune_DlgProfile::IDC_TITLE);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    EXPECT_FALSE(title->geometry().isEmpty());
    EXPECT_EQ(title->text(), Lang("PROFILE_MANAGER_TITLE"));
    EXPECT_EQ(manager.windowTitle(), Lang("PROFILE_MANAGER_TITLE"));
    // The slots are on the keyboard, in no folder and no file.
    ASSERT_EQ(List()->GetItemCount(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(List()->GetItemText(row, 0), row == 1 ? CKaltrune_DlgProfile::ACTIVE_MARK : QString());
        EXPECT_EQ(List()->GetItemText(row, 1), Lang(("PROFILE_" + std::to_string(row + 1)).c_str()));
        EXPECT_EQ(List()->GetItemText(row, 2), Lang("PROFILE_ON_KEYBOARD"));
        EXPECT_TRUE(manager.RowFile(row).isEmpty());
    }
    for (const auto& [id, key] : {std::pair{CKaltrune_DlgProfile::IDC_ADD, "PROFILE_ADD"},
                                  std::pair{CKaltrune_DlgProfile::IDC_LOAD, "PROFILE_LOAD"},
                                  std::pair{CKaltrune_DlgProfile::IDC_DELETE, "PROFILE_DELETE"},
                                  std::pair{CKaltrune_DlgProfile::IDC_RESTORE, "PROFILE_RESTORE"},
                                  std::pair{CKaltrune_DlgProfile::IDC_APPLY, "PROFILE_APPLY"}}) {
        EXPECT_EQ(ManagerButton(id)->text(), Lang(key)) << key;
    }
    EXPECT_FALSE(ManagerButton(CKaltrune_DlgProfile::IDC_APPLY)->isEnabled());
    // Delete and Restore are for files' rows.
    List()->SelectItem(0);
    EXPECT_FALSE(ManagerButton(CKaltrune_DlgProfile::IDC_DELETE)->isEnabled());
    EXPECT_FALSE(ManagerButton(CKaltrune_DlgProfile::IDC_RESTORE)->isEnabled());
    // F1 shows the help page in the program's help window.
    QTest::keyClick(&manager, Qt::Key_F1);
    ASSERT_NE(window->Help(), nullptr);
    EXPECT_SOON(window->Help()->isVisible());
    EXPECT_TRUE(window->Help()->Browser()->source().toLocalFile().endsWith(QStringLiteral("Help/index.html")));
    window->Help()->close();
    Shoot(&manager, "profile_manager.png");
    QTest::mouseClick(ManagerButton(ui::IDCANCEL), Qt::LeftButton);
    EXPECT_FALSE(manager.isVisible());
    EXPECT_EQ(manager.OpenCount(), 0);
}

TEST_F(ProfileManagerTest, HeadingsFallBackToTheirOldWordsWhenTheLanguageFileLacksThem) {
    std::ifstream shipped(std::filesystem::path(QUORVEL_BUILD_DIR) / "Lang0409.ini");
    std::stringstream kept;
    for (std::string line; std::getline(shipped, line);) {
        if (line.rfind("PROFILE_LIST_", 0) != 0) {
            kept << line << '\n';
        }
    }
    UseProgramFolder(ProgramFolderWithLanguage(kept.str()));
    Start(0);
    OpenManager();
    EXPECT_EQ(Headings(), (QStringList{QStringLiteral("激活"), QStringLiteral("名称"), QStringLiteral("路径")}));
    EXPECT_EQ(ManagerButton(CKaltrune_DlgProfile::IDC_ADD)->text(), Lang("PROFILE_ADD"));
}

TEST_F(ProfileManagerTest, AddProposesASafeNameInThePerUserFolderAndCreatesABlankFile) {
    // A language text that would name a file elsewhere.
    std::ifstream shipped(std::filesystem::path(QUORVEL_BUILD_DIR) / "Lang0409.ini");
    std::stringstream language;
    for (std::string line; std::getline(shipped, line);) {
        language << (line.rfind("PROFILE_NEW=", 0) == 0 ? "PROFILE_NEW=../../x/New\tprofile" : line) << '\n';
    }
    UseProgramFolder(ProgramFolderWithLanguage(language.str()));
    Start(0);
    CKaltrune_DlgProfile& manager = OpenManager();
    const QString chosen = Scratch("mine.ktp");
    fileAnswers = {chosen};
    QTest::mouseClick(ManagerButton(CKaltrune_DlgProfile::IDC_ADD), Qt::LeftButton);
    ASSERT_EQ(fileRequests.size(), 1u);
    const ui::FileRequest& request = fileRequests[0];
    EXPECT_EQ(request.kind, ui::FileRequest::Kind::Save);
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_EQ(request.defaultSuffix, QStringLiteral("ktp"));
    EXPECT_TRUE(request.filter.startsWith(QStringLiteral("(*.ktp)")));
    const std::filesystem::path proposed(request.start.toStdString());
    EXPECT_EQ(proposed.parent_path(), ProfileCachePath(context->paths).parent_path());
    EXPECT_EQ(proposed.filename(), "....xNewprofile.ktp"); // "../../x/New\tprofile"
    // A blank profile file that passes the check, and a row for it.
    EXPECT_EQ(CheckProfileFile(chosen.toStdString(), context->texts, context->prompts), PROFILE_FILE_VALID);
    ASSERT_EQ(List()->GetItemCount(), 4);
    EXPECT_EQ(List()->GetItemText(3, 1), QStringLiteral("mine"));
    EXPECT_EQ(List()->GetItemText(3, 2), scratch.path());
    EXPECT_EQ(manager.RowFile(3), chosen);
    EXPECT_EQ(manager.ApplyEnabled(), 1);
    EXPECT_TRUE(ManagerButton(CKaltrune_DlgProfile::IDC_RESTORE)->isEnabled()); // the new row is selected

    // Cancelled there, nothing reaches the settings.
    QTest::mouseClick(ManagerButton(ui::IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(Setting("PROFILE00"), "<none>");
    EXPECT_TRUE(shown.empty());
}

TEST_F(ProfileManagerTest, ApplyWritesTheRowsAndMakesTheMarkedSlotActive) {
    CKaltruneDlg& main = Start(0);
    CKaltrune_DlgProfile& manager = OpenManager();
    const QString loaded = Scratch("loaded.ktp");
    ASSERT_EQ(CreateBlankProfileFile(loaded.toStdString()), 1);
    fileAnswers = {loaded, Scratch("second.ktp")};
    QTest::mouseClick(ManagerButton(CKaltrune_DlgProfile::IDC_LOAD), Qt::LeftButton);
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].kind, ui::FileRequest::Kind::Open);
    EXPECT_EQ(fileRequests[0].title, Lang("PROFILE_LOAD_PROMPT"));
    QTest::mouseClick(ManagerButton(CKaltrune_DlgProfile::IDC_LOAD), Qt::LeftButton);
    ASSERT_EQ(List()->GetItemCount(), 5);
    // Delete takes the selected file's row; the slots' rows stay.
    List()->SelectItem(4);
    QTest::mouseClick(ManagerButton(CKaltrune_DlgProfile::IDC_DELETE), Qt::LeftButton);
    List()->SelectItem(0);
    QTest::mouseClick(ManagerButton(CKaltrune_DlgProfile::IDC_DELETE), Qt::LeftButton);
    ASSERT_EQ(List()->GetItemCount(), 4);
    EXPECT_EQ(List()->GetItemText(3, 1), QStringLiteral("loaded"));
    // A double click on the third slot's row moves the mark there.
    manager.EnableApply(false);
    const QRect cell = List()->visualRect(List()->model()->index(2, 1));
    DoubleClick(List()->viewport(), cell.center());
    EXPECT_EQ(manager.ActiveRow(), 2);
    EXPECT_EQ(manager.ApplyEnabled(), 1);
    main.EnableApply(true);

    QTest::mouseClick(ManagerButton(CKaltrune_DlgProfile::IDC_APPLY), Qt::LeftButton);
    // The rows of the slots are counted, and name no file.
    EXPECT_EQ(Setting("PROFILE00"), "4");
    EXPECT_EQ(Setting("PROFILE01"), "");
    EXPECT_EQ(Setting("PROFILE04"), loaded.toStdString());
    EXPECT_EQ(KeyboardSlot(), 2);
    EXPECT_TRUE(Button(profiles::IDC_PROFILE3)->IsSelected());
    EXPECT_EQ(Button(IDC_PROFILE_NAME)->text(), Lang("PROFILE_3"));
    EXPECT_EQ(manager.ApplyEnabled(), 0);
    EXPECT_EQ(main.ApplyEnabled(), 0);
    EXPECT_TRUE(manager.isVisible());
    // OK applies and closes.
    QTest::mouseClick(ManagerButton(ui::IDOK), Qt::LeftButton);
    EXPECT_FALSE(manager.isVisible());
    EXPECT_EQ(manager.OpenCount(), 0);
}

// Apply makes the marked slot active and reads the keyboard's configuration again; either failing is
// told, and a configuration that could not be read is a blank stand-in that Apply never sends.
TEST_F(ProfileManagerTest, ApplyWhoseSlotOrReadFailsSaysSo) {
    CKaltruneDlg& main = Start(0);
    CKaltrune_DlgProfile& manager = OpenManager();
    const QRect cell = List()->visualRect(List()->model()->index(2, 1));
    DoubleClick(List()->viewport(), cell.center());
    ASSERT_EQ(manager.ActiveRow(), 2);

    // Requests: the information block read and written, then the key tables read from the first.
    SimControl::Get().setFaults("fe:3@2");
    QTest::mouseClick(ManagerButton(CKaltrune_DlgProfile::IDC_APPLY), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Lang("MAIN_PROFILE_SWITCH_FAILED"));
    EXPECT_EQ(KeyboardSlot(), 0);
    EXPECT_TRUE(Button(profiles::IDC_PROFILE1)->IsSelected());

    const auto keyTable = KeyMatrixOf(0);
    std::vector<std::uint8_t> macros(MACRO_AREA_MAX_BYTES);
    SimControl::Get().readArea(SIM_AREA_MACROS, 0, macros.data(), static_cast<std::uint32_t>(macros.size()));
    shown.clear();
    manager.EnableApply(true);
    SimControl::Get().setFaults("reject:1@3");
    QTest::mouseClick(ManagerButton(CKaltrune_DlgProfile::IDC_APPLY), Qt::LeftButton);
    SimControl::Get().setFaults("");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Lang("MAIN_READ_FAILED"));
    EXPECT_EQ(KeyboardSlot(), 2);
    // An edit on the stand-in is kept, and not sent.
    main.EnableApply(true);
    QTest::mouseClick(main.GetDlgItem(IDC_APPLY), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, Lang("MAIN_APPLY_NOT_READ"));
    EXPECT_EQ(main.ApplyEnabled(), 1);
    EXPECT_EQ(KeyMatrixOf(0), keyTable);
    std::vector<std::uint8_t> after(macros.size());
    SimControl::Get().readArea(SIM_AREA_MACROS, 0, after.data(), static_cast<std::uint32_t>(after.size()));
    EXPECT_EQ(after, macros);
}

// The manager never stays open over a hidden window against no keyboard, nor past the exit.
// The manager's Apply reads the keyboard again, which would replace the main window's changes not
// yet applied: they are asked about first, and a failed Apply keeps them and the slot.
TEST_F(ProfileManagerTest, ApplyAsksAboutTheWindowsChangesNotYetApplied) {
    constexpr KeyCode CODE_B = 0x30;
    CKaltruneDlg& main = Start(0);
    const auto factory = KeyMatrixOf(0);
    CKaltrune_DlgProfile& manager = OpenManager();
    const auto markThirdSlotAndApply = [&] {
        const QRect cell = List()->visualRect(List()->model()->index(2, 1));
        DoubleClick(List()->viewport(), cell.center());
        QTest::mouseClick(ManagerButton(CKaltrune_DlgProfile::IDC_APPLY), Qt::LeftButton);
    };
    const auto edit = [&] {
        SetWorkingRecord(0, ROW_A, Assignment(KIND_KEY, CODE_B));
        main.EnableApply(true);
    };

    // Yes, but the keyboard takes nothing: the change stays, and so does the slot.
    edit();
    answers = {true};
    SimControl::Get().setFaults("reject:1000");
    markThirdSlotAndApply();
    SimControl::Get().setFaults("");
    ASSERT_GE(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Lang("PROFILE_SELECT_PROMPT"));
    EXPECT_EQ(main.ApplyEnabled(), 1);
    EXPECT_EQ(WorkingRecord(0, ROW_A), Assignment(KIND_KEY, CODE_B));
    EXPECT_EQ(KeyboardSlot(), 0);

    // Yes: the change reaches the keyboard before the slot changes.
    shown.clear();
    answers = {true};
    manager.EnableApply(true);
    QTest::mouseClick(ManagerButton(CKaltrune_DlgProfile::IDC_APPLY), Qt::LeftButton);
    EXPECT_EQ(main.ApplyEnabled(), 0);
    EXPECT_NE(KeyMatrixOf(0), factory);
    EXPECT_EQ(KeyboardSlot(), 2);
    EXPECT_EQ(WorkingRecord(0, ROW_A), Assignment(KIND_KEY, CODE_B));

    // No: the change is dropped, as the question says.
    SetWorkingRecord(1, ROW_A, Assignment(KIND_DISABLED, 0));
    main.EnableApply(true);
    shown.clear();
    answers = {false};
    const QRect first = List()->visualRect(List()->model()->index(0, 1));
    DoubleClick(List()->viewport(), first.center());
    QTest::mouseClick(ManagerButton(CKaltrune_DlgProfile::IDC_APPLY), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(main.ApplyEnabled(), 0);
    EXPECT_EQ(KeyboardSlot(), 0);
    EXPECT_EQ(WorkingRecord(1, ROW_A), KeyAction{});
}

TEST_F(ProfileManagerTest, ClosedWhenTheKeyboardGoesAndAtExit) {
    CKaltruneDlg& main = Start(0);
    CKaltrune_DlgProfile& manager = OpenManager();
    ASSERT_TRUE(manager.isVisible());
    SimControl::Get().setAttached(0);
    SettleDevice(0);
    ASSERT_SOON(!manager.isVisible());
    EXPECT_EQ(manager.OpenCount(), 0);
    EXPECT_EQ(Setting("PROFILE00"), "<none>"); // closed as by Cancel

    SimControl::Get().setAttached(1);
    SettleDevice(1);
    main.OpenMainWindow();
    OpenManager();
    ASSERT_TRUE(manager.isVisible());
    QSignalSpy finished(&main, &QDialog::finished);
    ui::SendWindowMessage(&main, WM_MAIN_KILL, TAG_KILL, 0);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(manager.isVisible());
    EXPECT_EQ(manager.OpenCount(), 0);
}

// The files' rows are read back from the settings: at the next opening and at the next start of the
// program. Each keeps its whole path, whatever its extension; Cancel keeps the list as applied.
TEST_F(ProfileManagerTest, TheFilesAreListedAgainAtTheNextOpeningAndTheNextStart) {
    Start(0);
    CKaltrune_DlgProfile* manager = &OpenManager();
    const QString first = Scratch("first.ktp");
    const QString second = Scratch("second.backup");
    for (const QString& file : {first, second}) {
        ASSERT_EQ(CreateBlankProfileFile(file.toStdString()), 1);
    }
    fileAnswers = {first, second};
    QTest::mouseClick(ManagerButton(CKaltrune_DlgProfile::IDC_LOAD), Qt::LeftButton);
    QTest::mouseClick(ManagerButton(CKaltrune_DlgProfile::IDC_LOAD), Qt::LeftButton);
    const QStringList listed = {QStringLiteral("first = ") + first, QStringLiteral("second = ") + second};
    ASSERT_EQ(FileRows(), listed);
    QTest::mouseClick(ManagerButton(ui::IDOK), Qt::LeftButton);
    ASSERT_FALSE(manager->isVisible());

    OpenManager();
    ASSERT_TRUE(manager->isVisible());
    EXPECT_EQ(FileRows(), listed);
    EXPECT_EQ(List()->GetItemText(3, 2), scratch.path());
    EXPECT_EQ(manager->ActiveRow(), 0);
    EXPECT_EQ(manager->ApplyEnabled(), 0);
    // A row deleted and cancelled stays listed.
    List()->SelectItem(3);
    QTest::mouseClick(ManagerButton(CKaltrune_DlgProfile::IDC_DELETE), Qt::LeftButton);
    ASSERT_EQ(FileRows(), QStringList{listed[1]});
    QTest::mouseClick(ManagerButton(ui::IDCANCEL), Qt::LeftButton);

    // The program started again, on the same settings, with the keyboard's slot 1 active.
    ASSERT_SOON(Session().HandlingsInProgress() == 0);
    window.reset();
    UseProgramFolder(QUORVEL_BUILD_DIR);
    Start(1);
    manager = &OpenManager();
    ASSERT_TRUE(manager->isVisible());
    EXPECT_EQ(FileRows(), listed);
    EXPECT_EQ(manager->ActiveRow(), 1);
    Shoot(manager, "profile_manager_files.png");
}

// A list the settings cannot take is not reported kept: the user is told, and Apply stays to try again.
TEST_F(ProfileManagerTest, AListThatCannotBeSavedIsSaidSo) {
    Start(0);
    CKaltrune_DlgProfile& manager = OpenManager();
    const QString file = Scratch("mine.ktp");
    ASSERT_EQ(CreateBlankProfileFile(file.toStdString()), 1);
    fileAnswers = {file};
    QTest::mouseClick(ManagerButton(CKaltrune_DlgProfile::IDC_LOAD), Qt::LeftButton);
    // Something that is no file stands where the settings file should be (nothing at start writes
    // the settings, so their folder may not be there yet).
    const std::filesystem::path settingsFile = context->settings.File();
    std::filesystem::remove(settingsFile);
    ASSERT_TRUE(std::filesystem::create_directories(settingsFile));
    QTest::mouseClick(ManagerButton(CKaltrune_DlgProfile::IDC_APPLY), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(
        shown[0].text,
        Lang("PROFILE_LIST_NOT_SAVED").replace(QStringLiteral("%s"), QString::fromStdString(settingsFile.string())));
    EXPECT_EQ(manager.ApplyEnabled(), 1);
    EXPECT_EQ(FileRows(), QStringList{QStringLiteral("mine = ") + file});
}

// A file's row has one use: restored to the keyboard after the user's Yes, as the window's restore
// restores a file, never made the active one.
TEST_F(ProfileManagerTest, AListedFileIsRestoredToTheKeyboardAfterYes) {
    CKaltruneDlg& main = Start(0);
    WorkingSet set;
    set.image = MakeBlankImage();
    const KeyAction aSendsB = Assignment(KIND_KEY, 0x30);
    set.image->SetRecord(RecordAddress(1, ROW_A), aSendsB);
    const QString file = Scratch("kept.ktp");
    ASSERT_TRUE(WriteProfileFile(file.toStdString(), set));
    const QString gone = Scratch("gone.ktp");
    ASSERT_EQ(CreateBlankProfileFile(gone.toStdString()), 1);
    CKaltrune_DlgProfile& manager = OpenManager();
    fileAnswers = {file, gone};
    QTest::mouseClick(ManagerButton(CKaltrune_DlgProfile::IDC_LOAD), Qt::LeftButton);
    QTest::mouseClick(ManagerButton(CKaltrune_DlgProfile::IDC_LOAD), Qt::LeftButton);
    const std::vector<std::uint8_t> before = KeyMatrixOf(1);
    ASSERT_NE(before, Encoded(*set.image, 1));
    SetWorkingRecord(0, ROW_A, Assignment(KIND_DISABLED, 0)); // a change not applied yet
    main.EnableApply(true);
    const QString question = Lang("PROFILE_RESTORE_CONFIRM").replace(QStringLiteral("%s"), file);

    // No: nothing is sent.
    List()->SelectItem(3);
    ASSERT_TRUE(ManagerButton(CKaltrune_DlgProfile::IDC_RESTORE)->isEnabled());
    answers = {false};
    QTest::mouseClick(ManagerButton(CKaltrune_DlgProfile::IDC_RESTORE), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, QtPrompts::Kind::AskYesNo);
    EXPECT_EQ(shown[0].text, question);
    EXPECT_EQ(KeyMatrixOf(1), before);
    EXPECT_EQ(WorkingRecord(0, ROW_A), Assignment(KIND_DISABLED, 0));
    EXPECT_EQ(main.ApplyEnabled(), 1);

    // Yes (here by a double click on the row): the keyboard holds the file, and so does the window.
    answers = {true};
    DoubleClickRow(3);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, question);
    EXPECT_EQ(KeyMatrixOf(1), Encoded(*set.image, 1));
    EXPECT_EQ(WorkingRecord(1, ROW_A), aSendsB);
    EXPECT_EQ(WorkingRecord(0, ROW_A), KeyAction{});
    EXPECT_EQ(main.ApplyEnabled(), 0);
    EXPECT_EQ(manager.ActiveRow(), 0); // a file is never the active profile
    EXPECT_EQ(KeyboardSlot(), 0);

    // A listed file that is gone is refused as the window's restore refuses it; nothing is sent.
    ASSERT_TRUE(QFile::remove(gone));
    const auto restored = KeyMatrixOf(1);
    answers = {true};
    List()->SelectItem(4);
    QTest::mouseClick(ManagerButton(CKaltrune_DlgProfile::IDC_RESTORE), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[2].text, Lang("PROFILE_RESTORE_CONFIRM").replace(QStringLiteral("%s"), gone));
    EXPECT_EQ(shown[3].text, Lang("MAIN_PROMPT_INPORT"));
    EXPECT_EQ(KeyMatrixOf(1), restored);
    EXPECT_EQ(WorkingRecord(1, ROW_A), aSendsB);
    EXPECT_TRUE(manager.isVisible());
}

} // namespace
} // namespace quorvel::app::test
