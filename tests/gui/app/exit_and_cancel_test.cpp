// The main window's ways out while changes are not applied: the close button and the tray's Exit ask
// (apply and exit, exit without applying, stay), a /Kill and the end of the desktop session end
// without applying and say so in the log, and Cancel forgets the changes.
#include "app_fixture.h"

#include "gui/app/CTrayIcon.h"
#include "gui/app/main_ids.h"
#include "gui/keyview/key_button_table.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/WindowMessage.h"
#include "model/key_matrix.h"
#include "model/profile_image.h"
#include "profiles/profile_file.h"
#include "profiles/profile_folder.h"

#include "wait_for.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <mutex>

namespace quorvel::app::test {
namespace {

constexpr KeyCode CODE_A = 0x1E;
constexpr KeyCode CODE_B = 0x30;

// What the program wrote to its log while a test ran.
QStringList& Log() {
    static QStringList log;
    return log;
}

class ExitAndCancelTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        Log().clear();
        previousHandler = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { Log() << message; });
    }
    void TearDown() override {
        qInstallMessageHandler(previousHandler);
        ProgramFixture::TearDown();
    }

    /// The window shown on the keyboard, with key A of profile 1 changed to send B and the change
    /// shown, as the key-setting dialog leaves them: not applied yet.
    CKaltruneDlg& StartWithAnUnappliedChange() {
        CKaltruneDlg& main = StartWindow(true);
        SettleDevice(1);
        EXPECT_SOON(main.isVisible());
        keyboardBefore = KeyMatrixOf(0);
        {
            std::lock_guard lock(context->core.workingLock);
            context->core.working.image->SetRecord(RecordAddress(0, CODE_A), Change());
            main.KeyView().RefreshKeyView();
        }
        main.EnableApply(true);
        EXPECT_TRUE(KeyA(main)->IsSelected());
        return main;
    }

    static KeyAction Change() {
        KeyAction action;
        action.kind = KIND_KEY;
        action.code = CODE_B;
        return action;
    }

    static ui::CPngButton* KeyA(CKaltruneDlg& main) {
        const auto& table = keyview::KeyButtonTable;
        const auto key = std::find_if(table.begin(), table.end(), [](const auto& k) { return k.code == CODE_A; });
        return main.Controls().Button(key->id);
    }

    KeyAction WorkingRecordOfA() {
        std::lock_guard lock(context->core.workingLock);
        return context->core.working.image->Record(RecordAddress(0, CODE_A));
    }

    KeyAction CachedRecordOfA() const {
        WorkingSet cached;
        EXPECT_EQ(ReadProfileFile(ProfileCachePath(context->paths), cached), 1);
        return cached.image ? cached.image->Record(RecordAddress(0, CODE_A)) : KeyAction{};
    }

    static void ClickTrayExit(CKaltruneDlg& main) {
        main.Tray()->HandleTrayMessage(TRAY_ICON_ID, WM_RBUTTONUP);
        main.Tray()->Menu()->actions().at(2)->trigger();
    }

    int Questions() const {
        return static_cast<int>(std::count_if(
            shown.begin(), shown.end(), [](const Shown& s) { return s.kind == QtPrompts::Kind::AskYesNoCancel; }));
    }

    bool Logged(const char* text) const {
        return std::any_of(Log().begin(), Log().end(), [text](const QString& line) { return line.contains(text); });
    }

    std::vector<std::uint8_t> keyboardBefore;
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(ExitAndCancelTest, TheCloseButtonAndTheTraysExitAskAndStayingKeepsEverything) {
    CKaltruneDlg& main = StartWithAnUnappliedChange();
    QSignalSpy finished(&main, &QDialog::finished);
    // No answer is the default answer: stay.
    QTest::mouseClick(main.GetDlgItem(IDC_CLOSE), Qt::LeftButton);
    ClickTrayExit(main);
    choices = {QtPrompts::Answer::Cancel};
    ClickTrayExit(main);

    ASSERT_EQ(Questions(), 3);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, Lang("MAIN_EXIT_PROMPT"));
    EXPECT_EQ(choiceButtons[0],
              (QStringList{Lang("MAIN_EXIT_APPLY"), Lang("MAIN_EXIT_DISCARD"), Lang("MAIN_EXIT_STAY")}));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(tray->shown);
    EXPECT_EQ(main.ApplyEnabled(), 1);
    EXPECT_TRUE(main.GetDlgItem(IDC_APPLY)->isEnabled());
    EXPECT_TRUE(KeyA(main)->IsSelected());
    EXPECT_EQ(WorkingRecordOfA(), Change());
    EXPECT_EQ(KeyMatrixOf(0), keyboardBefore);

    // The change is still there to apply.
    QTest::mouseClick(main.GetDlgItem(IDC_APPLY), Qt::LeftButton);
    EXPECT_NE(KeyMatrixOf(0), keyboardBefore);
}

TEST_F(ExitAndCancelTest, ApplyAndExitSendsTheChangeBeforeTheEnd) {
    CKaltruneDlg& main = StartWithAnUnappliedChange();
    KeyMatrix expected{};
    {
        std::lock_guard lock(context->core.workingLock);
        expected = EncodeKeyMatrix(*context->core.working.image, 0, context->core.defaultKeyMatrix.Get(),
                                   context->core.working.macros);
    }
    QSignalSpy finished(&main, &QDialog::finished);
    choices = {QtPrompts::Answer::Yes};
    QTest::mouseClick(main.GetDlgItem(IDC_CLOSE), Qt::LeftButton);
    EXPECT_EQ(Questions(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(main.Ended());
    const auto after = KeyMatrixOf(0);
    EXPECT_NE(after, keyboardBefore);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), after.begin()));
    EXPECT_EQ(CachedRecordOfA(), Change());
}

TEST_F(ExitAndCancelTest, ExitWithoutApplyingLeavesTheKeyboardAndItsCopyAsTheyWere) {
    CKaltruneDlg& main = StartWithAnUnappliedChange();
    const KeyAction cachedBefore = CachedRecordOfA();
    QSignalSpy finished(&main, &QDialog::finished);
    choices = {QtPrompts::Answer::No};
    ClickTrayExit(main);
    EXPECT_EQ(Questions(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(KeyMatrixOf(0), keyboardBefore);
    EXPECT_EQ(CachedRecordOfA(), cachedBefore);
    EXPECT_NE(cachedBefore, Change());
}

// Apply and exit when the keyboard does not take the change: the failure is told, and neither the
// change nor the program is lost.
TEST_F(ExitAndCancelTest, ApplyAndExitThatCannotApplyKeepsTheProgramAndTheChange) {
    CKaltruneDlg& main = StartWithAnUnappliedChange();
    QSignalSpy finished(&main, &QDialog::finished);
    choices = {QtPrompts::Answer::Yes};
    SimControl::Get().setFaults("reject:1000");
    QTest::mouseClick(main.GetDlgItem(IDC_CLOSE), Qt::LeftButton);
    SimControl::Get().setFaults("");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, Lang("MAIN_APPLY_FAILED"));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(tray->shown);
    EXPECT_EQ(main.ApplyEnabled(), 1);
    EXPECT_EQ(WorkingRecordOfA(), Change());
    EXPECT_EQ(KeyMatrixOf(0), keyboardBefore);
}

TEST_F(ExitAndCancelTest, WithNothingUnappliedTheCloseButtonEndsWithoutAQuestion) {
    CKaltruneDlg& main = StartWindow(true);
    SettleDevice(1);
    ASSERT_SOON(main.isVisible());
    QSignalSpy finished(&main, &QDialog::finished);
    QTest::mouseClick(main.GetDlgItem(IDC_CLOSE), Qt::LeftButton);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(shown.empty());
}

// Nobody answers a /Kill or the end of the desktop session (the application asked to quit): the
// program ends without applying, at once, and the log says that changes were dropped.
TEST_F(ExitAndCancelTest, AKillAndTheEndOfTheSessionEndWithoutApplyingAndSaySo) {
    const struct {
        const char* name;
        std::function<void(CKaltruneDlg&)> end;
        const char* reason;
    } cases[] = {
        {"/Kill", [](CKaltruneDlg& main) { ui::SendWindowMessage(&main, WM_MAIN_KILL, TAG_KILL, 0); }, "/Kill"},
        {"session end",
         [](CKaltruneDlg&) {
             QEvent quit(QEvent::Quit);
             QCoreApplication::sendEvent(qApp, &quit);
         },
         "desktop session"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log().clear();
        CKaltruneDlg& main = StartWithAnUnappliedChange();
        QSignalSpy finished(&main, &QDialog::finished);
        c.end(main);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_TRUE(main.Ended());
        EXPECT_EQ(Questions(), 0);
        EXPECT_EQ(KeyMatrixOf(0), keyboardBefore);
        EXPECT_TRUE(Logged("without applying the changes")) << Log().join('\n').toStdString();
        EXPECT_TRUE(Logged(c.reason)) << Log().join('\n').toStdString();
        ASSERT_SOON(Session().HandlingsInProgress() == 0);
        window.reset();
    }
}

// A /Kill that comes while the question is open ends the program; the answer given afterwards
// changes nothing more (no Apply after the end, no second end).
TEST_F(ExitAndCancelTest, AKillWhileTheQuestionIsOpenEndsOnceAndSendsNothing) {
    CKaltruneDlg& main = StartWithAnUnappliedChange();
    QSignalSpy finished(&main, &QDialog::finished);
    QtPrompts::SetChoiceHook([&main](const QString&, const QStringList&) {
        ui::SendWindowMessage(&main, WM_MAIN_KILL, TAG_KILL, 0);
        return QtPrompts::Answer::Yes;
    });
    const std::uint32_t reports = SimControl::Get().commandReportCount();
    QTest::mouseClick(main.GetDlgItem(IDC_CLOSE), Qt::LeftButton);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(SimControl::Get().commandReportCount(), reports);
    EXPECT_EQ(KeyMatrixOf(0), keyboardBefore);
}

// Cancel forgets the change: the window shows what the keyboard holds, and the next OK sends
// nothing. The window system's close only hides and forgets nothing.
TEST_F(ExitAndCancelTest, CancelForgetsTheChangeSoTheNextOkSendsNothing) {
    CKaltruneDlg& main = StartWithAnUnappliedChange();
    main.close();
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(main.ApplyEnabled(), 1);
    EXPECT_EQ(WorkingRecordOfA(), Change());
    main.OpenMainWindow();

    QTest::mouseClick(main.GetDlgItem(ui::IDCANCEL), Qt::LeftButton);
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(main.ApplyEnabled(), 0);
    EXPECT_FALSE(main.GetDlgItem(IDC_APPLY)->isEnabled());
    EXPECT_FALSE(KeyA(main)->IsSelected());
    EXPECT_EQ(WorkingRecordOfA(), CachedRecordOfA());
    EXPECT_NE(WorkingRecordOfA(), Change());
    EXPECT_TRUE(shown.empty());

    main.OpenMainWindow();
    const std::uint32_t reports = SimControl::Get().commandReportCount();
    QTest::mouseClick(main.GetDlgItem(ui::IDOK), Qt::LeftButton);
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(SimControl::Get().commandReportCount(), reports);
    EXPECT_EQ(KeyMatrixOf(0), keyboardBefore);
}

// Where the keyboard could not be read the window showed blank settings: Cancel shows them again,
// not an older copy, and they stay unsendable.
TEST_F(ExitAndCancelTest, CancelOverBlankSettingsShowsTheBlankSettingsAgain) {
    CKaltruneDlg& main = StartWindow(true);
    SettleDevice(1);
    ASSERT_SOON(main.isVisible());
    ArriveUnread();
    main.OpenMainWindow();
    {
        std::lock_guard lock(context->core.workingLock);
        context->core.working.image->SetRecord(RecordAddress(0, CODE_A), Change());
    }
    main.EnableApply(true);
    const std::size_t told = shown.size();
    QTest::mouseClick(main.GetDlgItem(ui::IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(main.ApplyEnabled(), 0);
    EXPECT_EQ(shown.size(), told);
    std::lock_guard lock(context->core.workingLock);
    EXPECT_TRUE(context->core.workingIsPlaceholder);
    const auto blank = MakeBlankImage();
    EXPECT_TRUE(std::equal(blank->Bytes().begin(), blank->Bytes().end(), context->core.working.image->Bytes().begin()));
}

// Without a copy of the keyboard's settings on this computer, Cancel reads them from the keyboard.
TEST_F(ExitAndCancelTest, CancelWithoutACopyReadsTheKeyboardAgain) {
    CKaltruneDlg& main = StartWithAnUnappliedChange();
    ASSERT_TRUE(std::filesystem::remove(ProfileCachePath(context->paths)));
    // What the keyboard holds meanwhile: A sends C.
    auto image = MakeBlankImage();
    KeyAction c;
    c.kind = KIND_KEY;
    c.code = 0x2E;
    image->SetRecord(RecordAddress(0, CODE_A), c);
    PutKeyMatrix(0, *image);
    QTest::mouseClick(main.GetDlgItem(ui::IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(main.ApplyEnabled(), 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(WorkingRecordOfA(), c);
    EXPECT_TRUE(KeyA(main)->IsSelected());
    EXPECT_TRUE(std::filesystem::exists(ProfileCachePath(context->paths)));
}

} // namespace
} // namespace quorvel::app::test
