// The key-setting dialog on real widgets, opened from the main window's key buttons against the
// simulated keyboard: what Apply stores for each page, the pages it shows, keys it takes.
#include "key_setting_fixture.h"

#include "gui/app/main_ids.h"
#include "gui/keyview/key_view_ids.h"
#include "gui/macros/composite_ids.h"
#include "gui/macros/composite_placement.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/CReportCtrl.h"
#include "gui/ui/WindowMessage.h"
#include "model/evdev_keys.h"
#include "model/media_keys.h"
#include "text/safe_format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTextBrowser>

#include <functional>
#include <mutex>

namespace quorvel::app::test {
namespace {

using namespace macros;

// The fixture's helpers are public, which lets the lambdas in the case table below call them
// through a reference to the test.
class KeySettingTest : public KeySettingFixture {};

// Picks an entry as a user does. setCurrentIndex does not emit `activated`, so the signal is
// emitted by hand afterwards, when currentIndex already holds the new entry. A null or wrong
// control ends this function but not the test that called it.
void Choose(QWidget* combo, int entry) {
    auto* list = qobject_cast<QComboBox*>(combo);
    ASSERT_NE(list, nullptr);
    list->setCurrentIndex(entry);
    emit list->activated(entry);
}

// Each case sets the record to `before`, opens the dialog on the key's button, acts, presses OK
// and compares the record with `stored`. The cases share one window and one working set, so
// whatever a case does not reset is still there for the next.
TEST_F(KeySettingTest, ApplyStoresWhatEachPageChose) {
    const struct Case {
        const char* name;
        int button;
        unsigned index;
        KeyAction before;
        std::function<void(KeySettingTest&)> act;
        KeyAction stored; // kind, param, code; colour mark and spare as before
    } cases[] = {
        {"the key's own key is its default", ID_KEY_A, ROW_A, {}, [](KeySettingTest& t) { t.Tap(EV_A); }, {}},
        {"another key", ID_KEY_A, ROW_A, {}, [](KeySettingTest& t) { t.Tap(EV_B); }, {KIND_KEY, 0, 0x30, 0, 0}},
        {"Clear of an assigned key",
         ID_KEY_C,
         ROW_C,
         {KIND_KEY, 0, 0x30, 1, 7},
         [](KeySettingTest& t) { t.Click(IDC_CLEAR); },
         {KIND_DEFAULT, 0, 0, 1, 7}},
        {"a mouse function",
         ID_KEY_B,
         ROW_B,
         {},
         [](KeySettingTest& t) {
             // The mouse option is ticked first, which makes the mouse list the source of the
             // choice; entry 1 is stored as code 0x172.
             t.Click(IDC_OPTION_MOUSE);
             Choose(t.Control(IDC_MOUSE_LIST), 1);
         },
         {KIND_KEY, 0, 0x172, 0, 0}},
        {"a G key keeps its G code",
         ID_G2,
         GKeyRecordIndex(1, 0),
         {},
         [](KeySettingTest& t) { t.Tap(EV_B); },
         {KIND_KEY, 0x0302, 0x30, 0, 0}},
        {"multimedia on a G key",
         ID_G1,
         GKeyRecordIndex(0, 0),
         {},
         [](KeySettingTest& t) {
             // The code stored for multimedia is the list entry itself, 5. The G key's param
             // 0x0301 stays, as it does for a plain key.
             t.Click(IDC_PAGE_MEDIA);
             Choose(t.Control(IDC_MEDIA_LIST), 5);
         },
         {KIND_MEDIA, 0x0301, 5, 0, 0}},
        {"a function key",
         ID_KEY_B,
         ROW_B,
         {},
         [](KeySettingTest& t) {
             t.Click(IDC_PAGE_FUNCTION);
             Choose(t.Control(IDC_FUNCTION_LIST), 10);
         },
         {KIND_FUNCTION, 0, 10, 0, 0}},
        {"the macro page without macros",
         ID_KEY_A,
         ROW_A,
         {KIND_KEY, 0, 0x30, 0, 0},
         [](KeySettingTest& t) { t.Click(IDC_PAGE_MACRO); },
         {}},
        {"a macro on a G key takes the cycles as param",
         ID_G1,
         GKeyRecordIndex(0, 0),
         {},
         [](KeySettingTest& t) {
             // SetRecord does not empty the macro list, so this case has to come after the one
             // that needs a dialog without macros.
             t.Click(IDC_PAGE_MACRO);
             t.Click(IDC_MACRO_ADD);
             auto* cycles = qobject_cast<QLineEdit*>(t.Control(IDC_CYCLES));
             // The field is cleared first so that "7" replaces the number there. A macro puts the
             // cycles in param, where other kinds on a G key keep the G code.
             cycles->clear();
             QTest::keyClicks(cycles, QStringLiteral("7"));
         },
         {KIND_MACRO, 7, 1, 0, 0}},
    };
    StartWithKeyboard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRecord(c.index, c.before);
        // The case before may have left the main window's Apply on, so it is turned off here and
        // the last check of the loop speaks for this case alone.
        window->EnableApply(false);
        OpenFor(c.button);
        c.act(*this);
        EXPECT_TRUE(Dialog().ApplyEnabled());
        Click(ui::IDOK);
        ASSERT_FALSE(Dialog().isVisible());
        EXPECT_EQ(Record(c.index), c.stored);
        // The main window has something to apply just when the record changed. For the key's own
        // key, `before` and `stored` are both empty and 0 is expected; Clear turns a key record
        // into a default one and gives 1.
        EXPECT_EQ(window->ApplyEnabled(), c.stored != c.before ? 1 : 0);
    }
}

TEST_F(KeySettingTest, OpensOnThePageOfTheStoredRecord) {
    StartWithKeyboard();
    // The kind of the record picks the page. An empty record opens the key page with no name, and
    // the macro record opens the macro page even though its code 9 has no macro behind it in this
    // test.
    const struct {
        KeyAction record;
        int pressedPage;
        int shownControl;
        QString keyName;
    } cases[] = {
        {{}, IDC_PAGE_KEY, IDC_KEY_NAME, QString()},
        {{KIND_KEY, 0, 0x30, 0, 0}, IDC_PAGE_KEY, IDC_KEY_NAME, Lang("IDS_KEYBOARD_B")},
        {{KIND_MEDIA, 0, 3, 0, 0}, IDC_PAGE_MEDIA, IDC_MEDIA_LIST, QString()},
        {{KIND_FUNCTION, 0, 4, 0, 0}, IDC_PAGE_FUNCTION, IDC_FUNCTION_LIST, QString()},
        {{KIND_MACRO, 1, 9, 0, 0}, IDC_PAGE_MACRO, IDC_EVENT_LIST, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressedPage);
        SetRecord(ROW_A, c.record);
        OpenFor(ID_KEY_A);
        // Both loops check every page, not just the expected one, so a page left pressed or
        // visible by the case before is noticed.
        for (const int page : {IDC_PAGE_KEY, IDC_PAGE_MACRO, IDC_PAGE_MEDIA, IDC_PAGE_FUNCTION}) {
            EXPECT_EQ(Dialog().Item<ui::CPngButton>(page)->IsSelected(), page == c.pressedPage) << page;
        }
        for (const int control : {IDC_KEY_NAME, IDC_EVENT_LIST, IDC_MEDIA_LIST, IDC_FUNCTION_LIST}) {
            EXPECT_EQ(Control(control)->isVisible(), control == c.shownControl) << control;
        }
        EXPECT_EQ(qobject_cast<QLineEdit*>(Control(IDC_KEY_NAME))->text(), c.keyName);
        if (c.record.kind == KIND_MEDIA) {
            // The list shows entry 3, the code of the stored record.
            EXPECT_EQ(qobject_cast<QComboBox*>(Control(IDC_MEDIA_LIST))->currentIndex(), 3);
        }
        // Opening alone is no change, so there is nothing to confirm yet.
        EXPECT_FALSE(Dialog().ApplyEnabled());
        Click(ui::IDCANCEL);
        EXPECT_EQ(Record(ROW_A), c.record); // Cancel leaves the record as it was
    }
}

TEST_F(KeySettingTest, MacroEditButtonCentresTheDialogOnItsMacroPageOnly) {
    StartWithKeyboard();
    // The editor is reached by the main window's command and not through OpenFor, as no key button
    // belongs to it.
    window->OnCommand(IDC_MACRO_EDITOR);
    ASSERT_SOON(Dialog().isVisible());
    EXPECT_TRUE(Dialog().MacroOnly());
    EXPECT_FALSE(Dialog().EditsKey());
    // It is open for no key: G9's button does not look chosen.
    EXPECT_FALSE(window->Item<ui::CPngButton>(ID_G9)->IsSelected());
    const QRect screen = Dialog().screen()->availableGeometry();
    // The distance may be 2 pixels in all, because the centre of a rectangle with an even side is
    // rounded to a whole pixel.
    EXPECT_LE((Dialog().geometry().center() - screen.center()).manhattanLength(), 2);
    EXPECT_TRUE(Control(IDC_EVENT_LIST)->isVisible());
    EXPECT_TRUE(Control(IDC_PAGE_MACRO)->isEnabled());
    // The page buttons that set a key are disabled because there is no key to set; the loop after
    // this one checks that their controls are hidden too.
    for (const int id : {IDC_PAGE_KEY, IDC_PAGE_MEDIA, IDC_PAGE_FUNCTION, IDC_CLEAR}) {
        EXPECT_FALSE(Control(id)->isEnabled()) << id;
    }
    for (const int id : {IDC_KEY_NAME, IDC_MEDIA_LIST, IDC_FUNCTION_LIST, IDC_SINGLE_LABEL, IDC_MEDIA_LABEL}) {
        EXPECT_FALSE(Control(id)->isVisible()) << id;
    }
    EXPECT_EQ(Dialog().Item<QLabel>(IDC_TITLE)->text(), Lang("MACRO_EDIT_TISHI"));
    EXPECT_TRUE(Dialog().Item<ui::CPngButton>(IDC_PAGE_KEY)->text().isEmpty());
    // No key is captured on the macro page: nothing takes the keyboard.
    EXPECT_FALSE(Dialog().KeyboardGrabbed());
    // Even in colour-mark mode the button opens the editor.
    Click(ui::IDCANCEL);
    // The switch turns colour marking on, a mode in which a key button marks its key and opens
    // nothing.
    window->OnCommand(keyview::IDC_SWITCH);
    ASSERT_TRUE(window->KeyView().ColourMode());
    window->OnCommand(IDC_MACRO_EDITOR);
    EXPECT_SOON(Dialog().isVisible());
}

TEST_F(KeySettingTest, OpensAtOnePlaceBesideTheMainWindowInsideTheScreen) {
    const QSize dialog(640, 480);
    const QRect screen(0, 0, 1920, 1080);
    // The rule is right side, then left side, then the screen's edge. The window at 100 ends at
    // 100 + 1160 = 1260, where the dialog fits. At 700 it would need 1860 + 640 = 2500 of 1920, so
    // it goes left to 700 - 640 = 60. At 380 neither side has room, which leaves 1920 - 640 =
    // 1280. Downwards, 800 + 480 passes 1080, so the top moves up to 600.
    const struct {
        const char* what;
        QRect window;
        QRect screen;
        QPoint expected;
    } cases[] = {
        {"right of the window", {100, 100, 1160, 676}, screen, {1260, 100}},
        {"left of it when the right has no room", {700, 100, 1160, 676}, screen, {60, 100}},
        {"no room on either side: at the screen's right edge", {380, 200, 1160, 676}, screen, {1280, 200}},
        {"kept above the screen's bottom", {100, 800, 1160, 676}, screen, {1260, 600}},
        {"kept below its top", {-200, -50, 1160, 676}, screen, {960, 0}},
        {"a screen right of another", {2000, 100, 1160, 676}, {1920, 0, 1920, 1080}, {3160, 100}},
        {"a screen smaller than the dialog: its top left", {0, 0, 1160, 676}, {0, 0, 600, 400}, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlaceBesideWindow(c.window, dialog, c.screen), c.expected) << c.what;
    }
    // The screen's own offset counts: 100 + (1920 - 640) / 2 = 740, and (1080 - 480) / 2 = 300.
    EXPECT_EQ(CentreOnScreen(dialog, QRect(100, 0, 1920, 1080)), QPoint(740, 300));

    // Whichever key it is opened for, the dialog opens at the same place, inside the screen.
    StartWithKeyboard();
    window->move(0, 0);
    const QRect available = window->screen()->availableGeometry();
    for (const int key : {ID_KEY_A, ID_G1, ID_KEY_C, ID_G9}) {
        OpenFor(key);
        // The expected place is worked out from the window's frame, title bar included, and from
        // the size the dialog really has. The next check repeats it with 640 by 480, the size used
        // in the table above.
        EXPECT_EQ(Dialog().pos(), PlaceBesideWindow(window->frameGeometry(), Dialog().size(), available)) << key;
        EXPECT_EQ(Dialog().pos(), PlaceBesideWindow(window->frameGeometry(), QSize(640, 480), available))
            << "the skin's size";
        // A test display smaller than the dialog cannot contain it, so the check is left out
        // there.
        if (Dialog().width() <= available.width() && Dialog().height() <= available.height()) {
            EXPECT_TRUE(available.contains(Dialog().frameGeometry())) << key;
        }
        Click(ui::IDCANCEL);
    }
}

// The caption names the key and the profile it is set in: a G key with its bank.
TEST_F(KeySettingTest, TheCaptionNamesTheKeyAndItsProfile) {
    StartWithKeyboard();
    const auto caption = [this] { return Dialog().Item<QLabel>(IDC_TITLE)->text(); };
    // Builds the key's part of the caption from the bank's text and the G key's number, counted
    // from 1.
    const auto gKey = [this](const char* bank, int n) {
        return QString::fromStdString(FillNumber(context->texts.Text(bank), n));
    };
    // Slots count from 0 and the captions from 1, so slot 1 reads "Profile 2".
    ASSERT_EQ(window->Profiles().SwitchProfile(1), 1);
    OpenFor(ID_CAPS_LOCK);
    EXPECT_EQ(caption(), QStringLiteral("Key setting — Caps Lock, Profile 2"));
    EXPECT_EQ(Dialog().windowTitle(), caption());
    Click(ui::IDCANCEL);
    const struct {
        int button;
        int bank;
        QString key;
    } cases[] = {
        {ID_KEY_A, 0, Lang("IDS_KEYBOARD_A")},
        {ID_G2, 0, gKey("G_KEY_OF_BANK_A", 2)},
        {ID_G9, 1, gKey("G_KEY_OF_BANK_B", 9)},
    };
    for (const int slot : {0, 2}) {
        ASSERT_EQ(window->Profiles().SwitchProfile(slot), 1);
        for (const auto& c : cases) {
            // ShowOtherBank is a toggle, so it is called just when the view is on the wrong bank.
            // The second slot starts on bank B, where the G9 case left the view, and has to be
            // turned back for key A.
            if (window->KeyView().Bank() != c.bank) {
                window->KeyView().ShowOtherBank();
            }
            OpenFor(c.button);
            const QString profile = Lang(slot == 0 ? "PROFILE_1" : "PROFILE_3");
            EXPECT_EQ(caption(), QString::fromStdString(FillStrings(context->texts.Text("KEY_SETTING_CAPTION"),
                                                                    {c.key.toStdString(), profile.toStdString()})))
                << c.button << " in slot " << slot;
            Click(ui::IDCANCEL);
        }
    }
}

// A combination typed on the single-key page is told: one key of the keyboard sends one key, and the
// last key pressed was taken.
TEST_F(KeySettingTest, ACombinationTypedIsToldWithTheKeyTaken) {
    StartWithKeyboard();
    OpenFor(ID_KEY_A);
    auto* line = Dialog().Item<QLabel>(IDC_KEY_COMBINATION);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->isVisible());
    // The three presses come without releases, so both modifiers are still down when F5 arrives.
    // Each press replaces the captured key, and the last one, F5 with code 0x3F, remains.
    for (const unsigned evdev : {EV_LEFTCTRL, EV_LEFTSHIFT, EV_F5}) {
        Key(evdev);
    }
    EXPECT_EQ(Dialog().Choice().capturedCode, 0x3F);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(),
              QStringLiteral("Left Ctrl+Left Shift+F5: the keyboard keeps one key, not a combination; F5 was taken."));
    Shot("combination");
    // The keys are let go in reverse order. A release captures nothing and must not take the line
    // away.
    for (const unsigned evdev : {EV_F5, EV_LEFTSHIFT, EV_LEFTCTRL}) {
        Key(evdev, true);
    }
    EXPECT_TRUE(line->isVisible()) << "the line stays with the key it speaks of";
    // A key pressed alone is no combination.
    Tap(EV_B);
    EXPECT_EQ(Dialog().Choice().capturedCode, 0x30);
    EXPECT_FALSE(line->isVisible());
    // Clear, and the next opening, start without it.
    Key(EV_LEFTCTRL);
    Key(EV_C);
    EXPECT_TRUE(line->isVisible());
    Click(IDC_CLEAR);
    EXPECT_FALSE(line->isVisible());
    // Both keys are released before the next combination, so that Ctrl does not count as still
    // held.
    Key(EV_C, true);
    Key(EV_LEFTCTRL, true);
    // Shift and C are left down when OK is clicked. The record keeps C alone, 0x2E, with no trace
    // of Shift.
    Key(EV_LEFTSHIFT);
    Key(EV_C);
    ASSERT_TRUE(line->isVisible());
    Click(ui::IDOK);
    EXPECT_EQ(Record(ROW_A), (KeyAction{KIND_KEY, 0, 0x2E, 0, 0}));
    OpenFor(ID_KEY_B);
    EXPECT_FALSE(line->isVisible());
    // The dialog never saw Shift released. If it carried its held keys over to the next opening,
    // this lone C would be reported as a combination.
    Tap(EV_C);
    EXPECT_FALSE(line->isVisible()) << "Shift was let go elsewhere";
    Click(ui::IDCANCEL);
}

// Ticking "Mouse function" and unticking it again brings back the key captured before.
TEST_F(KeySettingTest, TickingAndUntickingTheMouseFunctionKeepsTheCapturedKey) {
    StartWithKeyboard();
    OpenFor(ID_KEY_A);
    Tap(EV_B);
    auto* mouse = qobject_cast<QCheckBox*>(Control(IDC_OPTION_MOUSE));
    auto* keyboard = qobject_cast<QCheckBox*>(Control(IDC_OPTION_KEYBOARD));
    auto* name = qobject_cast<QLineEdit*>(Control(IDC_KEY_NAME));
    ASSERT_TRUE(mouse != nullptr && keyboard != nullptr && name != nullptr);
    // Checks both boxes and the controls that depend on them together. The name field is disabled
    // while the mouse function is ticked but must go on showing B, the captured key.
    const auto shows = [&](bool mouseTicked) {
        EXPECT_EQ(mouse->isChecked(), mouseTicked);
        EXPECT_EQ(keyboard->isChecked(), !mouseTicked);
        EXPECT_EQ(name->isEnabled(), !mouseTicked);
        EXPECT_EQ(Control(IDC_MOUSE_LIST)->isEnabled(), mouseTicked);
        EXPECT_EQ(name->text(), Lang("IDS_KEYBOARD_B"));
        EXPECT_EQ(Dialog().Choice().mouseOption, mouseTicked);
    };
    QTest::mouseClick(mouse, Qt::LeftButton);
    shows(true);
    Shot("mouse_ticked");
    QTest::mouseClick(mouse, Qt::LeftButton);
    shows(false);
    QTest::mouseClick(mouse, Qt::LeftButton);
    // The mouse function can be left in two ways, by unticking it as before or by ticking the
    // keyboard option as here, and both have to end in the same state.
    QTest::mouseClick(keyboard, Qt::LeftButton);
    shows(false);
    Click(ui::IDOK);
    EXPECT_EQ(Record(ROW_A), (KeyAction{KIND_KEY, 0, 0x30, 0, 0}));
}

TEST_F(KeySettingTest, EnterAndEscapeNeitherApplyNorClose) {
    StartWithKeyboard();
    OpenFor(ID_G1);
    Click(IDC_PAGE_MACRO); // no capture here: the keys reach the dialog's own handling
    ASSERT_TRUE(Dialog().ApplyEnabled());
    // The Qt key is passed along with the scan code because Qt's own dialog handling of Return and
    // Escape goes by the Qt key.
    for (const auto& [evdev, key] : {std::pair{EV_ENTER, Qt::Key_Return}, std::pair{EV_ESC, Qt::Key_Escape}}) {
        // A key that a child widget does not accept travels on to its parent, so the cycles field
        // is tried as well as the dialog itself.
        for (QWidget* target : {static_cast<QWidget*>(&Dialog()), Control(IDC_CYCLES)}) {
            EXPECT_TRUE(Key(evdev, false, false, target, key));
            EXPECT_TRUE(Key(evdev, true, false, target, key));
        }
    }
    // Gives a close that was queued rather than done at once the chance to happen before the
    // dialog is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Dialog().isVisible());
    EXPECT_TRUE(Dialog().ApplyEnabled());
    EXPECT_EQ(Record(GKeyRecordIndex(0, 0)).kind, KIND_DEFAULT);
    EXPECT_EQ(window->ApplyEnabled(), 0);
}

TEST_F(KeySettingTest, SingleKeyPageTakesEveryKeyButTheMultimediaKeys) {
    StartWithKeyboard();
    OpenFor(ID_KEY_A);
    EXPECT_TRUE(Dialog().KeyboardGrabbed());
    Click(IDC_OPTION_MOUSE); // keys are then taken without being captured
    // The keys are sent to the list and not to the dialog, since an arrow or a letter that got
    // through would visibly change its entry.
    QWidget* mouseList = Control(IDC_MOUSE_LIST);
    auto* combo = qobject_cast<QComboBox*>(mouseList);
    combo->setFocus();
    const int entry = combo->currentIndex();
    std::vector<unsigned> media;
    // Goes through the evdev codes up to 0x2FF and skips those without a key code. Multimedia keys
    // must come back untaken, and the press and the release of any other key must both be taken.
    for (unsigned evdev = 1; evdev < 0x300; ++evdev) {
        const KeyCode code = KeyOfEvdevCode(evdev).code;
        if (code == 0) {
            continue;
        }
        const bool passes = IsMediaKeyCode(code);
        if (passes) {
            media.push_back(evdev);
        }
        EXPECT_EQ(Key(evdev, false, false, mouseList), !passes) << evdev;
        EXPECT_EQ(Key(evdev, true, false, mouseList), !passes) << evdev;
    }
    EXPECT_EQ(combo->currentIndex(), entry); // the arrows and letters never reached the list
    std::vector<KeyCode> mediaCodes;
    for (const unsigned evdev : media) {
        mediaCodes.push_back(KeyOfEvdevCode(evdev).code);
    }
    // More than one evdev code may stand for the same key code, so duplicates are removed before
    // the count is compared with the number of multimedia keys.
    std::sort(mediaCodes.begin(), mediaCodes.end());
    mediaCodes.erase(std::unique(mediaCodes.begin(), mediaCodes.end()), mediaCodes.end());
    EXPECT_EQ(mediaCodes.size(), MEDIA_KEY_COUNT);
    // All those presses came while the mouse option was ticked, so none of them was captured.
    EXPECT_EQ(Dialog().Choice().capturedCode, 0);

    // With the keyboard option a fresh press is captured, a repeat or a release is not; the
    // Windows and Menu keys are captured like any other.
    Click(IDC_OPTION_KEYBOARD);
    // Each row builds on the one before. B is captured as 0x30, and the repeat and the release of
    // C leave it there; the next two fresh presses then replace it.
    const struct {
        unsigned evdev;
        bool release;
        bool repeat;
        KeyCode captured;
    } keys[] = {{EV_B, false, false, 0x30},
                {EV_C, false, true, 0x30},
                {EV_C, true, false, 0x30},
                {EV_LEFTMETA, false, false, 0x15B},
                {EV_COMPOSE, false, false, 0x15D}};
    for (const auto& k : keys) {
        EXPECT_TRUE(Key(k.evdev, k.release, k.repeat));
        EXPECT_EQ(Dialog().Choice().capturedCode, k.captured) << k.evdev;
    }
    EXPECT_EQ(qobject_cast<QLineEdit*>(Control(IDC_KEY_NAME))->text(),
              QString::fromStdString(KeyNameOf(context->texts, 0x15D)));
    // Leaving the page ends the grab; closing ends everything.
    Click(IDC_PAGE_MEDIA);
    EXPECT_FALSE(Dialog().KeyboardGrabbed());
    Click(IDC_PAGE_KEY);
    EXPECT_TRUE(Dialog().KeyboardGrabbed());
    EXPECT_EQ(QWidget::keyboardGrabber(), &Dialog());
    Click(ui::IDCANCEL);
    EXPECT_FALSE(Dialog().KeyboardGrabbed());
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
}

TEST_F(KeySettingTest, TheMainWindowsLanguageMessageRetextsTheOpenDialog) {
    StartWithKeyboard();
    // German, whose texts the build tree holds beside the English ones.
    constexpr LanguageId GERMAN = 0x0407;
    // Looks a text up in German whatever the current language is, so the expected words do not
    // depend on the switch under test.
    const auto other = [this](const char* key) {
        return QString::fromStdString(context->texts.LangText(SECTION_TEXT, key, GERMAN));
    };
    // If the German texts were missing or the same as the English ones, the checks below would
    // pass without any switch having happened.
    ASSERT_NE(other("SINGLE_KEY"), Lang("SINGLE_KEY"));
    // The captions sit on two kinds of widget, so the button is tried first and anything else is
    // read as a label.
    const auto text = [this](int id) {
        if (auto* button = qobject_cast<ui::CPngButton*>(Control(id))) {
            return button->text();
        }
        return qobject_cast<QLabel*>(Control(id))->text();
    };
    const auto heading = [this] {
        return Dialog().Item<ui::CReportCtrl>(IDC_EVENT_LIST)->horizontalHeaderItem(0)->text();
    };
    const struct {
        int id;
        const char* key;
    } texts[] = {{IDC_PAGE_KEY, "SINGLE_KEY"},
                 {IDC_PAGE_MACRO, "MACRO_SETTING"},
                 {ui::IDOK, "MACRO_OK"},
                 {IDC_KEYBOARD_LABEL, "IDS_MACRO_KB_KEY"},
                 {IDC_CYCLES_LABEL, "MACRO_CYCLES"}};
    OpenFor(ID_G1);
    Click(IDC_PAGE_MACRO);
    Click(IDC_MACRO_ADD);
    // A recording is started before the switch, to show that new texts neither stop it nor put the
    // record button back to its idle caption.
    Click(IDC_RECORD);
    // English comes second, so the dialog has to change in both directions and ends in the
    // language the rest of the test expects.
    for (const LanguageId language : {GERMAN, ENGLISH_LANGUAGE}) {
        SCOPED_TRACE(language);
        const auto expected = [&](const char* key) { return language == GERMAN ? other(key) : Lang(key); };
        ui::SendWindowMessage(window.get(), WM_MAIN_LANGUAGE, TAG_LANG, language);
        ASSERT_TRUE(Dialog().isVisible());
        for (const auto& t : texts) {
            EXPECT_EQ(text(t.id), expected(t.key)) << t.key;
        }
        // The caption: G1 of bank A in profile 1, in the language's words.
        const auto inLanguage = [&](const char* key) { return context->texts.LangText(SECTION_TEXT, key, language); };
        EXPECT_EQ(text(IDC_TITLE), QString::fromStdString(FillStrings(
                                       inLanguage("KEY_SETTING_CAPTION"),
                                       {FillNumber(inLanguage("G_KEY_OF_BANK_A"), 1), inLanguage("PROFILE_1")})));
        EXPECT_EQ(heading(), expected("MACRO_KEYS_TISHI"));
        EXPECT_EQ(text(IDC_RECORD), expected("MACRO_ACTION_STOP_RECORD")); // the recording goes on
        EXPECT_EQ(qobject_cast<QComboBox*>(Control(IDC_MOUSE_LIST))->itemText(0), expected("IDS_KEYBOARD_MOU_LEFT"));
        EXPECT_TRUE(Dialog().Recording());
    }
    // A message with another tag changes nothing.
    ui::SendWindowMessage(window.get(), WM_MAIN_LANGUAGE, TAG_OPEN, GERMAN);
    // The loop ended in English. Had the other tag been taken for a language message, the button
    // would now be German.
    EXPECT_EQ(text(IDC_PAGE_KEY), Lang("SINGLE_KEY"));
    Click(ui::IDCANCEL);
    // The macro editor keeps the other page buttons without a caption in every language.
    window->OnCommand(IDC_MACRO_EDITOR);
    ASSERT_SOON(Dialog().isVisible());
    ui::SendWindowMessage(window.get(), WM_MAIN_LANGUAGE, TAG_LANG, GERMAN);
    // The dialog takes its title from the macro editor's text, not from the caption of a key and
    // profile.
    EXPECT_EQ(text(IDC_TITLE), other("MACRO_EDIT_TISHI"));
    EXPECT_TRUE(text(IDC_PAGE_MEDIA).isEmpty());
    EXPECT_EQ(text(IDC_PAGE_MACRO), other("MACRO_SETTING"));
    ui::SendWindowMessage(window.get(), WM_MAIN_LANGUAGE, TAG_LANG, ENGLISH_LANGUAGE);
}

TEST_F(KeySettingTest, TheKeyboardIsTakenOnlyWhileTheDialogIsActive) {
    StartWithKeyboard();
    OpenFor(ID_KEY_A);
    ASSERT_EQ(QWidget::keyboardGrabber(), &Dialog());
    // Off Wayland the grab is all: the window system is asked for nothing besides.
    EXPECT_EQ(MakeShortcutInhibit(), nullptr);
    // The user clicks into another program's window: it gets the keys.
    QWidget elsewhere;
    elsewhere.setGeometry(0, 0, 200, 100);
    elsewhere.show();
    elsewhere.activateWindow();
    // The window system reports the activation later, so the grab is checked after the wait and
    // not right after the request.
    ASSERT_SOON(elsewhere.isActiveWindow());
    EXPECT_FALSE(Dialog().KeyboardGrabbed());
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    // Back in the dialog the capture goes on, and so does a recording.
    Dialog().activateWindow();
    ASSERT_SOON(Dialog().isActiveWindow());
    EXPECT_EQ(QWidget::keyboardGrabber(), &Dialog());
    Click(IDC_PAGE_MACRO);
    Click(IDC_MACRO_ADD);
    Click(IDC_RECORD);
    // The grab belongs to the recording now, where before it belonged to the key page.
    EXPECT_EQ(QWidget::keyboardGrabber(), &Dialog());
    elsewhere.activateWindow();
    ASSERT_SOON(elsewhere.isActiveWindow());
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    // Losing the grab does not end the recording; it goes on without keys until the dialog is
    // active again.
    EXPECT_TRUE(Dialog().Recording());
    Dialog().activateWindow();
    ASSERT_SOON(Dialog().isActiveWindow());
    EXPECT_EQ(QWidget::keyboardGrabber(), &Dialog());
    // Cancel during a recording has to release the keyboard as well, or the rest of the program
    // would get no keys.
    Click(ui::IDCANCEL);
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
}

TEST_F(KeySettingTest, ColourMarkModeFlipsTheMarkInsteadOfOpening) {
    StartWithKeyboard();
    window->OnCommand(keyview::IDC_SWITCH);
    ASSERT_TRUE(window->KeyView().ColourMode());
    // Colour marks are read by their own record numbers, which differ from those of the
    // assignments: key A's mark is in record 0 and its assignment in ROW_A, 0x1E. The lock covers
    // the read of the shared image.
    const auto markOf = [this](unsigned record) {
        std::lock_guard lock(context->core.workingLock);
        return context->core.working.image->Record(RecordAddress(0, record)).colourMark;
    };
    window->OnCommand(ID_KEY_B); // key button 1 marks record 1
    window->OnCommand(ID_G2);    // G2 in bank A marks record 1 + 0
    // An opening that was merely queued would show up here, before the dialog is checked to be
    // hidden.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(Dialog().OpenCount(), 0);
    EXPECT_EQ(markOf(1), 0u); // flipped twice
    window->OnCommand(ID_KEY_A);
    // Key A flips its mark once, from 0 to 1. That is a change to apply, while the key's
    // assignment stays the default.
    EXPECT_EQ(markOf(0), 1u);
    EXPECT_EQ(window->ApplyEnabled(), 1);
    EXPECT_EQ(Record(ROW_A).kind, KIND_DEFAULT);
}

TEST_F(KeySettingTest, ClosedWhenTheKeyboardGoesAndAtExit) {
    StartWithKeyboard();
    OpenFor(ID_KEY_A);
    // A choice is pending when the keyboard goes, so the check of the record can tell a cancel
    // from an apply.
    Tap(EV_B);
    ui::SendWindowMessage(window.get(), WM_MAIN_DEVICE_GONE, 0, 0);
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(Dialog().OpenCount(), 0);
    EXPECT_FALSE(Dialog().KeyboardGrabbed());
    EXPECT_EQ(Record(ROW_A).kind, KIND_DEFAULT); // closed as by Cancel

    // The dialog can be opened again after the keyboard has gone, and this second opening is the
    // one PrepareExit has to close.
    OpenFor(ID_G1);
    EXPECT_EQ(Dialog().OpenCount(), 1);
    EXPECT_EQ(window->PrepareExit(), 1);
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(Dialog().OpenCount(), 0);
}

TEST_F(KeySettingTest, HelpOnF1ButNotWhileRecording) {
    StartWithKeyboard();
    OpenFor(ID_G1);
    Click(IDC_PAGE_MACRO);
    Click(IDC_MACRO_ADD);
    // Adding a macro has not started a recording, so F1 is still the help key here.
    EXPECT_TRUE(Key(EV_F1, false, false, nullptr, Qt::Key_F1));
    ASSERT_NE(window->Help(), nullptr);
    EXPECT_TRUE(window->Help()->isVisible());
    EXPECT_TRUE(window->Help()->Browser()->source().toString().endsWith(QStringLiteral("index.html")));
    window->Help()->close();
    // The help window was in front. The dialog is activated again first, because it holds the
    // keyboard just while it is active.
    Dialog().activateWindow();
    ASSERT_SOON(Dialog().isActiveWindow());
    Click(IDC_RECORD);
    ASSERT_TRUE(Dialog().Recording());
    Key(EV_F1, false, false, nullptr, Qt::Key_F1);
    Key(EV_F1, true, false, nullptr, Qt::Key_F1);
    EXPECT_FALSE(window->Help()->isVisible());
    // The press and the release of F1 make two events.
    EXPECT_EQ(Dialog().Editor().EventCount(), 2u); // recorded instead
}

TEST_F(KeySettingTest, OnScreenKeyboardStartsOrIsSaidToBeMissing) {
    const quorvel::test::QtTempFolder bin("quorvel-bin");
    const QString marker = bin.filePath(QStringLiteral("started"));
    QFile script(bin.filePath(QStringLiteral("onboard")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(marker).toUtf8());
    // The file is closed before it is run, as Linux refuses to execute a file that is still open
    // for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // No program can be found on this path, so the first click has to end in the message.
    context->environment.Set("PATH", "/nonexistent");
    StartWithKeyboard();
    OpenFor(ID_KEY_A);
    Click(IDC_OSK);
    ASSERT_EQ(shown.size(), 1u);
    // It names the settings file the program reads, in the test's own configuration folder.
    const QString settingsFile = QString::fromStdString(context->settings.File().string());
    ASSERT_TRUE(settingsFile.startsWith(scratch.path()));
    EXPECT_EQ(shown.front().text, Lang("COMPOSITE_OSK_MISSING").replace(QStringLiteral("%s"), settingsFile));
    EXPECT_TRUE(Dialog().KeyboardGrabbed()); // the grab came back after the message

    // The path now holds the script's folder alone. The script still runs, since it names its
    // shell by full path and echo is built into the shell.
    context->environment.Set("PATH", bin.path().toStdString());
    Click(IDC_OSK);
    // The script runs as a process of its own, so the marker appears some time after the click.
    EXPECT_SOON(QFile::exists(marker));
    // Still the one message from the first click: a successful start shows none.
    EXPECT_EQ(shown.size(), 1u);
}

} // namespace
} // namespace quorvel::app::test
