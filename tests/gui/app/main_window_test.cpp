// The main window on the simulated keyboard: start, opening and hiding, the device's events,
// and the exit path.
#include "app_fixture.h"

#include "model/key_matrix.h"
#include "model/profile_image.h"
#include "profiles/profile_file.h"
#include "profiles/profile_folder.h"
#include "text/safe_format.h"

#include "fake_clock.h"
#include "gui/app/CTrayIcon.h"
#include "gui/app/main_ids.h"
#include "gui/keyview/key_view_ids.h"
#include "gui/lighting/lighting_ids.h"
#include "gui/profiles/profile_ids.h"
#include "gui/ui/CHyperLink.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/StateSurface.h"
#include "gui/ui/WindowMessage.h"
#include "named_event_probe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <numeric>

#include "wait_for.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace quorvel::app::test {
namespace {

using quorvel::test::FakeClock;
using quorvel::test::FakeClockSource;

// Counts how often a window is shown.
class ShowCounter : public QObject {
public:
    // Counting begins here: a show from before the counter was built is missed. So a test that
    // wants the first show builds it straight after StartWindow, and one that wants to rule out a
    // reopening builds it once the window is up.
    explicit ShowCounter(QWidget* window) { window->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            ++shows;
        }
        // The event is only counted. Returning true would swallow it, and the window would not get
        // its own show event.
        return false;
    }
};

using MainWindowTest = ProgramFixture;

// The order matters: the counter goes in while the window is still hidden and the INIT stage still
// waits in the queue, so the first show is counted too.
TEST_F(MainWindowTest, WithKeyboardTheWindowOpensOnceAfterTheInitStage) {
    CKaltruneDlg& main = StartWindow(true);
    ShowCounter counter(&main);
    // Nothing shows before the INIT stage has run from the queue.
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(Session().WindowReady());
    SettleDevice(1);
    ASSERT_SOON(main.isVisible());
    // A count, not just isVisible(): a window shown, hidden and shown again would look the same at
    // this point but give 2.
    EXPECT_EQ(counter.shows, 1);
    EXPECT_EQ(main.TrayIconShown(), ICON_CONNECTED);
    EXPECT_EQ(tray->adds, 1);
    // The tip says that the keyboard is connected.
    EXPECT_EQ(tray->tip, Lang("KEYBOARD_TRAY_DESC") + "\n" + Lang("KEYBOARD_TRAY_CONNECTED"));
    EXPECT_EQ(main.windowTitle(), Lang("MAIN_CAPTION"));
    EXPECT_TRUE(shown.empty());
    // The keyboard's configuration is the working set now, and Apply has nothing to do.
    EXPECT_NE(context->core.working.image, nullptr);
    EXPECT_TRUE(std::filesystem::exists(ProfileCachePath(context->paths)));
    EXPECT_EQ(main.ApplyEnabled(), 0);
    EXPECT_FALSE(main.GetDlgItem(IDC_APPLY)->isEnabled());
    // Each profile's lighting held by the window is compared with what the simulated keyboard
    // stores, so a block left at its defaults or read into the wrong profile's place shows up.
    for (int profile = 0; profile < 3; ++profile) {
        EXPECT_EQ(main.Lighting().Records().blocks[profile], LightingRecordOf(profile)) << profile;
    }
    EXPECT_TRUE(main.Controls().Button(profiles::IDC_PROFILE1)->IsSelected());
    // Named events exist while it runs.
    EXPECT_EQ(main.KeyboardEvents().OpenCount(), NamedEvents::COUNT);
    EXPECT_TRUE(EventExists(1));
    EXPECT_TRUE(EventExists(208));
}

TEST_F(MainWindowTest, StartSwitchKeepsTheWindowHidden) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    EXPECT_EQ(main.TrayIconShown(), ICON_CONNECTED);
    EXPECT_FALSE(main.isVisible());
    // The tray's Open still opens it.
    main.Tray()->HandleTrayMessage(TRAY_ICON_ID, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(main.isVisible());
}

// The same Open action is triggered twice, first without a keyboard and then with one, so the two
// outcomes differ by the device alone.
TEST_F(MainWindowTest, WithoutKeyboardOpenShowsTheMessageAndAnArrivalDoesNotOpen) {
    CKaltruneDlg& main = StartWindow(false);
    ASSERT_SOON(Session().WindowReady());
    EXPECT_EQ(main.TrayIconShown(), ICON_APP);
    // The tray menu's Open, as the host triggers it.
    main.Tray()->HandleTrayMessage(TRAY_ICON_ID, WM_RBUTTONUP);
    QAction* open = main.Tray()->Menu()->actions().at(0);
    open->trigger();
    // An assertion, because the next lines index shown[0], which an empty list does not have.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, QtPrompts::Kind::Inform);
    EXPECT_EQ(shown[0].text, Lang("MAIN_NO_DEVICE_PROMPT"));
    EXPECT_FALSE(main.isVisible());

    // Attaching only changes the simulated device. SettleDevice, given the same state, lets the
    // program catch up before anything is checked.
    SimControl::Get().setAttached(1);
    SettleDevice(1);
    EXPECT_EQ(main.TrayIconShown(), ICON_CONNECTED);
    EXPECT_FALSE(main.isVisible());
    // Now Open shows the window.
    open->trigger();
    EXPECT_TRUE(main.isVisible());
    // Still the one message from before the arrival: the second Open showed the window and told
    // the user nothing.
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(MainWindowTest, UnpluggingHidesTheWindowAndPluggingInAgainDoesNotReopenIt) {
    CKaltruneDlg& main = StartWindow(true);
    SettleDevice(1);
    ASSERT_SOON(main.isVisible());
    // Built once the window is up, so it counts reopenings alone. The 0 at the end also rules out
    // a window that flashed up and was hidden again, which isVisible() would miss.
    ShowCounter counter(&main);

    SimControl::Get().setAttached(0);
    SettleDevice(0);
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(main.TrayIconShown(), ICON_APP);
    EXPECT_EQ(tray->tip, Lang("KEYBOARD_TRAY_DESC") + "\n" + Lang("KEYBOARD_TRAY_NO_KEYBOARD"));
    // -1 is no slot's index, so the slot that was active before the unplugging cannot be taken for
    // the current one.
    EXPECT_EQ(context->core.activeSlotCache.load(), -1);

    SimControl::Get().setAttached(1);
    SettleDevice(1);
    EXPECT_EQ(main.TrayIconShown(), ICON_CONNECTED);
    EXPECT_EQ(tray->tip, Lang("KEYBOARD_TRAY_DESC") + "\n" + Lang("KEYBOARD_TRAY_CONNECTED"));
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(counter.shows, 0);
}

TEST_F(MainWindowTest, EnterAndEscapeNeitherCloseNorApply) {
    CKaltruneDlg& main = StartWindow(true);
    SettleDevice(1);
    ASSERT_SOON(main.isVisible());
    // With Apply disabled, a Return that reached it would change nothing and the test would prove
    // nothing. Enabled, it would show the busy picture, which is checked below.
    main.EnableApply(true);
    QSignalSpy finished(&main, &QDialog::finished);
    QWidget* child = main.GetDlgItem(profiles::IDC_PROFILE1);
    // Both the dialog and a child button get the keys, because a key the child ignores goes up to
    // its parent, where QDialog has its own Enter and Escape handling. The cast gives the braced
    // list a single element type.
    for (QWidget* target : {static_cast<QWidget*>(&main), child}) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(target, key);
        }
    }
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(main.ApplyEnabled(), 1);
    EXPECT_FALSE(main.Controls().BusyPicture()->isVisibleTo(&main));

    // Arrows do not move the effect list while it has the focus.
    auto* effects = main.Item<QComboBox>(lighting::IDC_EFFECT_COMBO);
    ASSERT_NE(effects, nullptr);
    effects->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    effects->setCurrentIndex(1);
    effects->show();
    main.activateWindow();
    effects->setFocus();
    // The focus arrives with the window's activation, which the window system may grant later.
    // Keys sent before that would not test a focused list.
    ASSERT_SOON(QApplication::focusWidget() == effects);
    // Two Downs and one Left do not cancel out: from index 1, even a Left that stepped back would
    // end at 1 + 2 - 1 = 2. An unchanged 1 therefore means that no key moved the list.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Left}) {
        QTest::keyClick(effects, key);
    }
    EXPECT_EQ(effects->currentIndex(), 1);
}

// The About box is opened before the message, so that its texts must be replaced while it is on
// show, along with those of the main window.
TEST_F(MainWindowTest, LanguageMessageRetextsTheWindowAndTheAboutBoxInPlace) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    main.ShowAboutBox();
    CAboutDlg* about = main.AboutBox();
    ui::CPngButton* profile = main.Controls().Button(profiles::IDC_PROFILE1);
    EXPECT_EQ(profile->text(), Lang("PROFILE_1"));
    // German, whose texts the build tree holds beside the English ones.
    constexpr LanguageId GERMAN = 0x0407;
    // Asks for the German text by its language id, whatever language the window is in, so the
    // wanted texts do not depend on the switch under test.
    const auto other = [this](const char* key) {
        return QString::fromStdString(context->texts.LangText(SECTION_TEXT, key, GERMAN));
    };
    // Were a text the same in both languages, the checks after the switch would pass without any
    // retexting.
    ASSERT_NE(other("PROFILE_1"), Lang("PROFILE_1"));
    ASSERT_NE(other("LANG_ABOUT_TITLE"), Lang("LANG_ABOUT_TITLE"));
    ASSERT_NE(other("MAIN_CLOSE_PROMPT"), Lang("MAIN_CLOSE_PROMPT"));
    ui::SendWindowMessage(&main, WM_MAIN_LANGUAGE, TAG_LANG, GERMAN);
    // The same object as before: the box is given new texts, not closed and built again.
    EXPECT_EQ(main.AboutBox(), about);
    EXPECT_EQ(about->windowTitle(), other("LANG_ABOUT_TITLE"));
    EXPECT_EQ(profile->text(), other("PROFILE_1"));
    EXPECT_EQ(main.Controls().Button(IDC_CLOSE)->toolTip(), other("MAIN_CLOSE_PROMPT"));
    // Another tag changes nothing.
    ui::SendWindowMessage(&main, WM_MAIN_LANGUAGE, TAG_OPEN, ENGLISH_LANGUAGE);
    // The ignored message asked for English, so a window that overlooked the tag would have gone
    // back to the English caption here.
    EXPECT_EQ(profile->text(), other("PROFILE_1"));
    ui::SendWindowMessage(&main, WM_MAIN_LANGUAGE, TAG_LANG, ENGLISH_LANGUAGE);
    EXPECT_EQ(profile->text(), Lang("PROFILE_1"));
    EXPECT_EQ(about->windowTitle(), Lang("LANG_ABOUT_TITLE"));
}

TEST_F(MainWindowTest, CloseBoxAndCancelOnlyHideAndExitEnds) {
    CKaltruneDlg& main = StartWindow(true);
    SettleDevice(1);
    ASSERT_SOON(main.isVisible());
    // QDialog emits finished when the dialog is ended, not when it is merely hidden. That is how
    // this test tells hiding from exiting.
    QSignalSpy finished(&main, &QDialog::finished);

    main.close();
    EXPECT_FALSE(main.isVisible());
    main.OpenMainWindow();
    QTest::mouseClick(main.GetDlgItem(ui::IDCANCEL), Qt::LeftButton);
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(tray->shown);

    // Exit from the tray menu ends the window's life after the exit handling.
    main.Tray()->HandleTrayMessage(TRAY_ICON_ID, WM_RBUTTONUP);
    // The third action is Exit. The checks that follow do not wait, so the whole exit handling has
    // to run inside trigger(): tray icon taken away, named events closed, working set released.
    main.Tray()->Menu()->actions().at(2)->trigger();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(tray->shown);
    EXPECT_EQ(main.TrayIconShown(), 0);
    EXPECT_EQ(main.KeyboardEvents().OpenCount(), 0);
    EXPECT_FALSE(EventExists(1));
    EXPECT_FALSE(EventExists(208));
    EXPECT_EQ(context->core.working.image, nullptr);
}

TEST_F(MainWindowTest, ExitWhileAChildDialogRefusesKeepsTheProgramRunning) {
    CKaltruneDlg& main = StartWindow(true);
    SettleDevice(1);
    ASSERT_SOON(main.isVisible());
    bool refuse = true;
    // The callback answers whether the exit may go on. It holds `refuse` by reference, so setting
    // the flag later changes the answer of the dialog already registered.
    main.AddChildDialog([&refuse] { return !refuse; });
    QSignalSpy finished(&main, &QDialog::finished);
    QTest::mouseClick(main.GetDlgItem(IDC_CLOSE), Qt::LeftButton);
    EXPECT_EQ(finished.count(), 0);
    // A refused exit still hides the window, but the tray icon, the named events and the working
    // set stay, so the program can go on from the tray.
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(tray->shown);
    EXPECT_EQ(main.KeyboardEvents().OpenCount(), NamedEvents::COUNT);
    EXPECT_NE(context->core.working.image, nullptr);

    refuse = false;
    ui::SendWindowMessage(&main, WM_MAIN_KILL, TAG_KILL, 0);
    EXPECT_EQ(finished.count(), 1);
}

// Each message is first sent with a tag belonging to another one and must do nothing, then with
// its own tag and must work. The second half shows that the first was ignored for its tag and not
// for some other reason.
TEST_F(MainWindowTest, MessagesWithAnotherTagAreIgnored) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    QSignalSpy finished(&main, &QDialog::finished);
    // The keyboard's lighting changes behind the program's back; only a resynchronisation reads it.
    auto record = LightingRecordOf(1);
    const auto before = record;
    record[LIGHT_MODE_OFFSET] = 7;
    // Profile 1's record is 42 bytes long and starts at 1 * 42 in the lighting area. The result is
    // asserted because a failed write would leave nothing for the resynchronisation to find.
    ASSERT_GT(SimControl::Get().writeArea(SIM_AREA_LIGHTING, 42, record.data(), 42), 0);
    ui::SendWindowMessage(&main, WM_MAIN_OPEN, TAG_KILL, 0);
    ui::SendWindowMessage(&main, WM_MAIN_KILL, TAG_OPEN, 0);
    ui::SendWindowMessage(&main, WM_MAIN_PROFILE, TAG_OPEN, 0);
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(main.Lighting().Records().blocks[1], before);

    ui::SendWindowMessage(&main, WM_MAIN_OPEN, TAG_OPEN, 0);
    EXPECT_TRUE(main.isVisible());
    ui::SendWindowMessage(&main, WM_MAIN_PROFILE, TAG_PROF, 0);
    EXPECT_EQ(main.Lighting().Records().blocks[1], record);
    ui::SendWindowMessage(&main, WM_MAIN_KILL, TAG_KILL, 0);
    EXPECT_EQ(finished.count(), 1);
}

// With bank 0 active at the start, G1 reads A1. The first switch makes it B1 and sets the low bit
// of the second LED byte to 1; the second switch brings back A1 and 0. The wanted values are
// worked out from `bank`, so the test also holds when it starts in bank 1.
TEST_F(MainWindowTest, BankSwitchRelabelsTheGKeysAndWritesTheLeds) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    SimControl& sim = SimControl::Get();
    const auto gKey = [&main](int n) { return main.KeyView().GKey(n); };
    // An assignment on G1 of the other bank shows once that bank is active.
    const int bank = Session().Link()->Bank();
    {
        // The working set is shared, so the edit is made under its lock. The block ends before the
        // switch, which leaves the lock free when the window looks up the assignments.
        std::lock_guard lock(context->core.workingLock);
        KeyAction action;
        action.kind = KIND_KEY;
        action.code = 0x1E;
        context->core.working.image->SetRecord(RecordAddress(0, GKeyRecordIndex(0, 1 - bank)), action);
    }
    EXPECT_FALSE(gKey(0)->IsSelected());
    // Taken before the switch, so that the checks below count the writes of the switches alone,
    // one for each.
    const std::uint32_t ledWrites = sim.ledWriteCount(nullptr);

    sim.raiseConsumerEvent(0x02FF);
    const QString other = bank == 0 ? QStringLiteral("B") : QStringLiteral("A");
    ASSERT_SOON(gKey(0)->text() == other + QStringLiteral("1"));
    // GKey counts from 0 and the captions from 1: index 4 carries the digit 5.
    EXPECT_EQ(gKey(4)->text(), other + QStringLiteral("5"));
    EXPECT_EQ(gKey(5)->text(), other + QStringLiteral("6"));
    EXPECT_EQ(gKey(8)->text(), other + QStringLiteral("9"));
    // The selected look marks a G key with an assignment in the active bank. G1 was given one
    // above, while G2 has none and stays plain.
    EXPECT_TRUE(gKey(0)->IsSelected());
    EXPECT_FALSE(gKey(1)->IsSelected());
    std::uint8_t status[2] = {};
    // Passing a buffer also fetches the two bytes of the LED write. There is no wait here, so the
    // test relies on that write being done by the time the new caption shows.
    EXPECT_EQ(sim.ledWriteCount(status), ledWrites + 1);
    EXPECT_EQ(status[0], 0x05);
    EXPECT_EQ(status[1] & 1, 1 - bank);

    // A second switch comes back to the first bank.
    sim.raiseConsumerEvent(0x02FF);
    const QString first = bank == 0 ? QStringLiteral("A") : QStringLiteral("B");
    ASSERT_SOON(gKey(0)->text() == first + QStringLiteral("1"));
    EXPECT_FALSE(gKey(0)->IsSelected());
    EXPECT_EQ(sim.ledWriteCount(status), ledWrites + 2);
    EXPECT_EQ(status[1] & 1, bank);
}

TEST_F(MainWindowTest, RereadEventReloadsTheLighting) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    SimControl& sim = SimControl::Get();
    // The keyboard changes profile 1's record itself (a key combination on the keyboard).
    auto record = LightingRecordOf(1);
    // The window and the keyboard agree before the change, so the match awaited at the end can
    // come only from the reread.
    EXPECT_EQ(main.Lighting().Records().blocks[1], record);
    record[LIGHT_MODE_OFFSET] = 5;
    record[LIGHT_BRIGHTNESS_OFFSET] = 2;
    ASSERT_GT(sim.writeArea(SIM_AREA_LIGHTING, 42, record.data(), 42), 0);

    sim.raiseConsumerEvent(0x0401);
    // The event is handled from the queue some time after it is raised, hence the wait.
    ASSERT_SOON(main.Lighting().Records().blocks[1] == record);
}

TEST_F(MainWindowTest, ARereadThatFailsIsToldAndKeepsWhatWasRead) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    SimControl& sim = SimControl::Get();
    const auto before = LightingRecordOf(1);
    auto record = before;
    record[LIGHT_MODE_OFFSET] = 5;
    ASSERT_GT(sim.writeArea(SIM_AREA_LIGHTING, 42, record.data(), 42), 0);

    // Requests of the reread: the information block, CMD_BEGIN, the records of profiles 0, 1, 2, CMD_END.
    sim.setFaults("fe:3@4");
    sim.raiseConsumerEvent(0x0401);
    ASSERT_SOON(!shown.empty());
    // Cleared only after the message has come, since by then the failing requests are over.
    sim.setFaults("");
    EXPECT_EQ(shown[0].text, Lang("MAIN_LIGHTING_READ_FAILED"));
    // Profile 1's record is the fourth request in the list above and also the one that was
    // changed. Its old value must stay, not the new one and not a blank.
    EXPECT_EQ(main.Lighting().Records().blocks[1], before);
}

TEST_F(MainWindowTest, AlternateIconEventsAndTheIconRule) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    // The count is taken after the start, which sets icons of its own. From here on it shows which
    // calls reach the notification area.
    const int changes = tray->iconChanges;
    SimControl::Get().raiseConsumerEvent(0x1811);
    ASSERT_SOON(main.TrayIconShown() == ICON_ALTERNATE);
    SimControl::Get().raiseConsumerEvent(0x1810);
    ASSERT_SOON(main.TrayIconShown() == ICON_CONNECTED);
    EXPECT_EQ(tray->iconChanges, changes + 2);
    // The icon shown already: nothing goes to the notification area.
    main.SetTrayIconResource(0, ICON_CONNECTED);
    // An icon of 0 names no new one: in state 0 it stands for the last normal icon. That is
    // ICON_CONNECTED, already on show, so the count stays at 2.
    main.SetTrayIconResource(0, 0);
    EXPECT_EQ(tray->iconChanges, changes + 2);
    // The last normal icon is the one the alternate state goes back to.
    main.SetTrayIconResource(0, ICON_APP);
    main.SetTrayIconResource(1, 0);
    main.SetTrayIconResource(0, 0);
    EXPECT_EQ(main.TrayIconShown(), ICON_APP);
    // Three more changes since the 2 above: to ICON_APP, to the alternate icon, and back to
    // ICON_APP.
    EXPECT_EQ(tray->iconChanges, changes + 5);
}

TEST_F(MainWindowTest, TrayMenuIsTextedInTheLanguageEachTimeItOpens) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    CTrayIcon* icon = main.Tray();
    QMenu* menu = icon->Menu();
    // A message for another icon's id is refused with 0 and opens no menu.
    EXPECT_EQ(icon->HandleTrayMessage(TRAY_ICON_ID + 1, WM_RBUTTONUP), 0);
    EXPECT_EQ(tray->popups, 0);
    // The texts are spoilt before each opening and the menu is opened twice, so texts set once,
    // when the menu was built or first opened, would not pass.
    for (int opening = 0; opening < 2; ++opening) {
        for (QAction* action : menu->actions()) {
            action->setText(QStringLiteral("stale"));
        }
        EXPECT_EQ(icon->HandleTrayMessage(TRAY_ICON_ID, WM_RBUTTONUP), 1);
        const auto actions = menu->actions();
        ASSERT_EQ(actions.size(), 3);
        EXPECT_EQ(actions[0]->text(), Lang("MENU_11"));
        EXPECT_EQ(actions[1]->text(), Lang("MENU_22"));
        EXPECT_EQ(actions[2]->text(), Lang("MENU_33"));
        EXPECT_EQ(menu->defaultAction(), actions[0]);
    }
    EXPECT_EQ(tray->popups, 2);
    // The host's double click runs the default command: Open.
    ASSERT_TRUE(tray->handler);
    // Called as the host would call it, through the handler the program registered, so the path
    // from the host to the window is covered as well.
    tray->handler(WM_LBUTTONDBLCLK);
    EXPECT_TRUE(main.isVisible());
}

TEST_F(MainWindowTest, AboutBoxIsOneWindowWithTheLanguageTexts) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    main.OnCommand(ID_TRAY_ABOUT);
    CAboutDlg* about = main.AboutBox();
    ASSERT_NE(about, nullptr);
    main.OnCommand(ID_TRAY_ABOUT);
    // The second command brings up the box that is already there instead of building another.
    EXPECT_EQ(main.AboutBox(), about);
    EXPECT_EQ(about->windowTitle(), Lang("LANG_ABOUT_TITLE"));
    EXPECT_EQ(about->Text()->text(), Lang("GUANYU_JIESHAO"));
    EXPECT_EQ(about->Copyright()->text(), Lang("GUANYU_BANQUAN"));
    EXPECT_EQ(about->OkButton()->text(), Lang("LANG_ABOUT_OK"));
    EXPECT_EQ(about->Link()->Link(), main.LinkTarget());
    QTest::mouseClick(about->Link(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(main.LinkTarget()));

    QTest::mouseClick(about->OkButton(), Qt::LeftButton);
    // The box does not have to be gone when the click returns, hence the wait. `about` must not be
    // used after this point; the next command makes a new box.
    ASSERT_SOON(main.AboutBox() == nullptr);
    main.OnCommand(ID_TRAY_ABOUT);
    EXPECT_NE(main.AboutBox(), nullptr);
    // Removing the keyboard closes it.
    SimControl::Get().setAttached(0);
    SettleDevice(0);
    ASSERT_SOON(main.AboutBox() == nullptr);
}

// Without a tray host About must still be reachable: the window's own menu has it.
TEST_F(MainWindowTest, TheWindowsMenuOpensTheAboutBoxInTheLanguagesWords) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    main.OpenMainWindow();
    QTest::mouseClick(main.GetDlgItem(IDC_MENU), Qt::LeftButton);
    const auto actions = main.BackupMenu()->actions();
    // Seven entries: undo, redo, a separator, the backup, the restore, a separator, About.
    // Asserted before the list is indexed.
    ASSERT_EQ(actions.size(), 7);
    // Undo and redo come first (nothing to undo or redo yet), then the backup and About.
    EXPECT_EQ(actions[0]->text(), Lang("UNDO_MENU_NO_UNDO"));
    EXPECT_EQ(actions[1]->text(), Lang("UNDO_MENU_NO_REDO"));
    EXPECT_TRUE(actions[2]->isSeparator());
    // Back up before Restore.
    EXPECT_EQ(actions[3]->text(), Lang("MENU_2"));
    EXPECT_EQ(actions[3]->data().toInt(), profiles::ID_MENU_BACKUP);
    EXPECT_EQ(actions[4]->text(), Lang("MENU_1"));
    EXPECT_EQ(actions[4]->data().toInt(), profiles::ID_MENU_RESTORE);
    EXPECT_TRUE(actions[5]->isSeparator());
    EXPECT_EQ(actions[6]->text(), Lang("MENU_22"));
    // trigger() does not close an open menu as a real click on the entry would, so the popup is
    // hidden first and cannot hold on to the input.
    main.BackupMenu()->hide();
    actions[6]->trigger();
    ASSERT_NE(main.AboutBox(), nullptr);
    EXPECT_TRUE(main.AboutBox()->isVisible());
}

// A setting of the system clock applies the changes, as WM_TIMECHANGE does on other systems.
TEST_F(MainWindowTest, SettingTheClockApplies) {
    // Shared between the test and the source the window gets, so the test can set the clock and
    // count the arms while the window owns its source. The factory has to be in place before
    // StartWindow, where the first arming takes place.
    auto clock = std::make_shared<FakeClock>();
    context->makeClockSource = [clock] { return std::make_unique<FakeClockSource>(clock); };
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    ASSERT_EQ(clock->arms, 1);
    const auto before = KeyMatrixOf(0);
    {
        std::lock_guard lock(context->core.workingLock);
        KeyAction action;
        action.kind = KIND_DISABLED;
        context->core.working.image->SetRecord(RecordAddress(0, 0x1E), action);
    }
    main.EnableApply(true);
    ASSERT_TRUE(clock->Set());
    ASSERT_SOON(main.ApplyEnabled() == 0);
    EXPECT_NE(KeyMatrixOf(0), before);
    EXPECT_EQ(clock->arms, 2); // watching for the next setting
}

// Message boxes carry the program's name, no picture and words only on their buttons.
TEST_F(MainWindowTest, MessageBoxesAreTitledWithTheCaptionAndHaveNoPictures) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    // MakeBox builds a box without running it, so its title, picture and buttons can be looked at
    // without anybody having to answer.
    for (const auto kind : {QtPrompts::Kind::Inform, QtPrompts::Kind::AskYesNo, QtPrompts::Kind::AskYesNoCancel}) {
        const auto box = context->qtPrompts.MakeBox(kind, QStringLiteral("text"));
        EXPECT_EQ(box->windowTitle(), main.windowTitle());
        EXPECT_EQ(box->windowTitle(), Lang("MAIN_CAPTION"));
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        EXPECT_EQ(box->buttons().size(), kind == QtPrompts::Kind::Inform     ? 1
                                         : kind == QtPrompts::Kind::AskYesNo ? 2
                                                                             : 3);
        for (QAbstractButton* button : box->buttons()) {
            EXPECT_TRUE(button->icon().isNull());
        }
        // No is the default, so an Enter pressed without reading does not agree to anything.
        if (kind == QtPrompts::Kind::AskYesNo) {
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        }
    }
    // The three-button question carries its own words, and staying is the default and Escape's answer.
    const auto choice = context->qtPrompts.MakeChoiceBox(
        QStringLiteral("text"), {QStringLiteral("on"), QStringLiteral("off"), QStringLiteral("back")});
    // The words are given in the order Yes, No, Cancel, so the first one, "on", lands on the Yes
    // button.
    EXPECT_EQ(choice->button(QMessageBox::Yes)->text(), QStringLiteral("on"));
    EXPECT_EQ(choice->button(QMessageBox::No)->text(), QStringLiteral("off"));
    EXPECT_EQ(choice->button(QMessageBox::Cancel)->text(), QStringLiteral("back"));
    EXPECT_EQ(choice->defaultButton(), choice->button(QMessageBox::Cancel));
    EXPECT_EQ(choice->escapeButton(), choice->button(QMessageBox::Cancel));
}

// A second start while the no-keyboard message is up does not add a second one.
TEST_F(MainWindowTest, OneNoKeyboardMessageAtATime) {
    CKaltruneDlg& main = StartWindow(false);
    ASSERT_SOON(Session().WindowReady());
    int informs = 0;
    // The hook runs in place of the box, while the window still counts the message as shown. The
    // open request sent from inside it is therefore nested in the first one, as it would be with a
    // real box up. Asking for informs == 1 keeps a window without that check from recursing for
    // ever: it would stop at 2 and fail below.
    QtPrompts::SetHook([&](QtPrompts::Kind, const QString&) {
        ++informs;
        if (informs == 1) {
            // While it is shown, a second start of the program asks to open the window.
            ui::SendWindowMessage(&main, WM_MAIN_OPEN, TAG_OPEN, 0);
        }
        return false;
    });
    ui::SendWindowMessage(&main, WM_MAIN_OPEN, TAG_OPEN, 0);
    EXPECT_EQ(informs, 1);
    // Once it is gone, the next start shows it again.
    ui::SendWindowMessage(&main, WM_MAIN_OPEN, TAG_OPEN, 0);
    EXPECT_EQ(informs, 2);
}

// Without its language file the window says which file it looked for.
TEST_F(MainWindowTest, AMissingLanguageFileIsLoggedWithTheFileLookedFor) {
    const std::filesystem::path folder = ProgramFolderWithLanguage("");
    UseProgramFolder(folder);
    // Static because a Qt message handler is a plain function pointer: the lambda may not capture,
    // so it cannot reach a local. A static keeps its content when the test is run again in the
    // same process, hence the clear().
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtWarningMsg) {
                warnings << message;
            }
        });
    StartWindow(true, true);
    // The handler is put back before anything else runs, so the warning has to come from
    // StartWindow itself.
    qInstallMessageHandler(previous);
    SettleDevice(1);
    const QString expected = QString::fromStdString((folder / "Lang0409.ini").string());
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&expected](const QString& warning) {
        return warning.contains(expected);
    })) << warnings.join(QLatin1Char('\n')).toStdString();
}

// The About box is as large as its texts, long and CJK ones included: no line is cut.
TEST_F(MainWindowTest, AboutBoxFitsItsTexts) {
    std::ifstream shipped(std::filesystem::path(QUORVEL_BUILD_DIR) / "Lang0409.ini");
    std::stringstream language;
    const std::string longText(240, 'x');
    std::string words;
    for (int i = 0; i < 40; ++i) {
        words += "word ";
    }
    // Chinese text has no spaces to break at, so it checks the wrapping between characters. 80
    // rounds of two characters make 160, at three bytes each in UTF-8.
    std::string cjk;
    for (int i = 0; i < 80; ++i) {
        cjk += "键盘";
    }
    // The shipped file is copied line by line with two texts replaced, so the rest of the window
    // keeps its normal words.
    for (std::string line; std::getline(shipped, line);) {
        if (line.rfind("GUANYU_JIESHAO=", 0) == 0) {
            // substr counts bytes: 3 * 60 takes 60 whole characters, where a length that is no
            // multiple of three would cut one apart. With the 200 letters and spaces before them
            // the text has 260 characters.
            line = "GUANYU_JIESHAO=" + words + cjk.substr(0, 3 * 60);
        } else if (line.rfind("GUANYU_BANQUAN=", 0) == 0) {
            line = "GUANYU_BANQUAN=" + cjk;
        }
        language << line << '\n';
    }
    UseProgramFolder(ProgramFolderWithLanguage(language.str()));
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    main.ShowAboutBox();
    CAboutDlg* about = main.AboutBox();
    ASSERT_NE(about, nullptr);
    ASSERT_SOON(about->isVisible());
    // Lets the pending layout events run, so that the heights measured next are the final ones.
    QApplication::processEvents();
    for (QLabel* label : {about->Text(), about->Copyright()}) {
        // Makes sure that the long texts were really loaded; a short text would fit a box of
        // almost any size.
        ASSERT_GT(label->text().size(), 100);
        // heightForWidth gives the height the wrapped text needs at the label's present width. A
        // lower label would cut its last lines.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        EXPECT_TRUE(about->rect().contains(label->geometry())) << label->text().toStdString();
        EXPECT_GT(label->height(), 3 * label->fontMetrics().height()); // wrapped over several lines
    }
}

TEST_F(MainWindowTest, LinkAndWebButtonsOpenTheirPages) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    main.OnCommand(IDC_LINK);
    main.OnCommand(IDC_WEB_SITE);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl(main.LinkTarget()));
    // Only the scheme is checked, so the page itself can change without touching this test.
    EXPECT_EQ(opened[1].scheme(), QStringLiteral("https"));
}

TEST_F(MainWindowTest, SwitchButtonFlipsTheFlagAndItsCaption) {
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    ui::CPngButton* button = main.Controls().Button(keyview::IDC_SWITCH);
    EXPECT_EQ(button->text(), Lang("MAIN_SWITCH_FUNCTION_TEXT"));
    // The caption follows the flag: the function text goes with ColourMode() false and the colour
    // text with true. Two presses come back to the start.
    main.OnCommand(keyview::IDC_SWITCH);
    EXPECT_TRUE(main.KeyView().ColourMode());
    EXPECT_EQ(button->text(), Lang("MAIN_SWITCH_COLOR_TEXT"));
    main.OnCommand(keyview::IDC_SWITCH);
    EXPECT_FALSE(main.KeyView().ColourMode());
    EXPECT_EQ(button->text(), Lang("MAIN_SWITCH_FUNCTION_TEXT"));
}

// A start that stays in the tray decodes no skin picture; once opened, the window is drawn from them:
// its background, and each button from its own place in the state picture of its look.
TEST_F(MainWindowTest, AWindowStartedHiddenIsDrawnFromTheSkinOnceOpened) {
    constexpr int IDC_KEY_A = 1058;
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    ASSERT_FALSE(main.isVisible());
    EXPECT_TRUE(main.Background().isNull()) << "nothing is decoded for a window that is not shown";
    main.OpenMainWindow();
    ASSERT_SOON(main.isVisible());
    EXPECT_EQ(main.Background().size(), main.size());
    EXPECT_FALSE(main.WindowRegion().isEmpty());
    // One button for each look: key A is enabled and drawn from the normal picture, Apply has
    // nothing to do and is drawn from the disabled one.
    const struct {
        int id;
        const char* picture;
    } looks[] = {{IDC_KEY_A, "main_normal.jpg"}, {IDC_APPLY, "main_disable.jpg"}}; // Apply is disabled
    for (const auto& look : looks) {
        QImage picture;
        QString error;
        ASSERT_EQ(ui::LoadSkinImage(context->paths.skinFolder / look.picture, picture, error), 1) << look.picture;
        // Both images are brought to the same format without alpha, so that pixel() values can be
        // compared directly.
        picture = picture.convertToFormat(QImage::Format_RGB32);
        ui::CPngButton* button = main.Controls().Button(look.id);
        ASSERT_NE(button, nullptr);
        const QImage drawn = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Two points close to the edges, at the left and at the top right, to stay clear of the
        // caption, whose pixels are not in the picture.
        for (const QPoint inside : {QPoint(4, button->height() / 2), QPoint(button->width() - 5, 3)}) {
            // The button's pixel (0, 0) lies one up and one left of SourcePosition() in the
            // picture. With a source position of (10, 20), the point (4, 8) is compared with the
            // picture's pixel (13, 27).
            EXPECT_EQ(drawn.pixel(inside), picture.pixel(button->SourcePosition() - QPoint(1, 1) + inside))
                << look.picture;
        }
    }
}

TEST_F(MainWindowTest, ScreenshotOfTheMainWindow) {
    CKaltruneDlg& main = StartWindow(true);
    SettleDevice(1);
    ASSERT_SOON(main.isVisible());
    const QString folder = QStringLiteral(QUORVEL_BUILD_DIR "/screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QImage shot = main.grab().toImage();
    // The window takes its size from the background picture, so a shot of another size would mean
    // that part of the skin is cut off or left bare.
    EXPECT_EQ(shot.size(), main.Background().size());
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/main.png")));
}

} // namespace
} // namespace quorvel::app::test
