// The keyboard view on the main window: what the keys show of the keyboard's assignments, the G-key
// banks, the colour marks, D1..D6, and where key clicks go and what the view says of them.
#include "app_fixture.h"
#include "wait_for.h"

#include "lighting/lighting_block.h"
#include "model/assignment_text.h"
#include "model/keycodes.h"
#include "model/profile_image.h"
#include "model/utf16.h"
#include "platform/settings_store.h"
#include "profiles/active_slot.h"

#include "gui/app/main_ids.h"
#include "gui/keyview/key_button_table.h"
#include "gui/keyview/key_view_ids.h"
#include "gui/lighting/lighting_ids.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/StateSurface.h"
#include "gui/ui/wrapped_tooltip.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <mutex>

namespace quorvel::app::test {
namespace {

using keyview::IDC_G_KEYS;

// Runs the main window against the simulated keyboard and compares what its key buttons show with
// the records behind them. Records arrive in two ways: put on the keyboard before Start, so that
// the program reads them, or set in the WorkingSet through LoadRecords, which then refreshes the
// view. Tests afterwards click buttons and look at tooltips, looks, signals and the WorkingSet.
// The window must exist before a button is looked up, and direct access to the WorkingSet takes
// workingLock.
constexpr int IDC_KEY_A = 1058;
constexpr int IDC_KEY_B = 1075;
constexpr int IDC_KEY_F1 = 1010; // F1..F4: 1010..1013
// The tests use these codes in two roles: as the function a record assigns, and as the index of
// the key's own record within a slot.
constexpr KeyCode CODE_A = 0x1E;
constexpr KeyCode CODE_B = 0x30;

// The colour mark keeps its default, so a record built here differs from a blank one by its
// function alone.
KeyAction Action(std::uint16_t kind, std::uint32_t code, std::uint16_t param = 0) {
    KeyAction action;
    action.kind = kind;
    action.code = code;
    action.param = param;
    return action;
}

class KeyboardViewTest : public ProgramFixture {
protected:
    // Starts with a keyboard attached and with the start switch set, so the window stays hidden
    // until a test opens it. Clicks and grabs work on hidden widgets too.
    CKaltruneDlg& Start() {
        CKaltruneDlg& main = StartWindow(true, true);
        SettleDevice(1);
        return main;
    }
    // The pointer belongs to the current window, so it must be looked up again after a restart.
    ui::CPngButton* Key(int id) { return window->Item<ui::CPngButton>(id); }
    // Counts from 0: G(0) is the button named G1.
    ui::CPngButton* G(int n) { return window->KeyView().GKey(n); }
    /// Presses the keyboard's bank key until the window shows `bank`.
    void ShowBank(int bank) {
        if (window->KeyView().Bank() != bank) {
            // One press is enough to get from either of the two banks to the other; the window
            // follows once the event has been handled.
            SimControl::Get().raiseConsumerEvent(0x02FF);
            ASSERT_SOON(window->KeyView().Bank() == bank);
        }
    }
    /// A blank configuration with `records` set in slot `slot`, made the WorkingSet as from a file.
    void LoadRecords(int slot, const std::vector<std::pair<unsigned, KeyAction>>& records,
                     std::vector<MacroRecord> macros = {}) {
        WorkingSet set;
        set.image = MakeBlankImage();
        for (const auto& [index, action] : records) {
            // Callers give indexes within the slot, and RecordAddress turns slot and index into a
            // place in the whole image.
            set.image->SetRecord(RecordAddress(static_cast<unsigned>(slot), index), action);
        }
        set.macros = std::move(macros);
        // The image started out blank, so records that are not listed, in the other slots too,
        // lose what they held.
        LoadWorkingSet(set);
        window->KeyView().RefreshKeyView();
    }
    // The prompts for the details leave their bracket open, which is why the expected texts add
    // the closing one themselves.
    QString Assigned(const QString& name) const { return name + Lang("KEY_PROMPT_SET"); }
    void Shoot(const char* name) {
        const QString folder = QStringLiteral(QUORVEL_BUILD_DIR "/screenshots");
        // Saves a picture for people to look at; its content is compared with nothing.
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(window->grab().save(folder + QLatin1Char('/') + QLatin1String(name)));
    }
};

TEST_F(KeyboardViewTest, AnAssignmentReadFromTheKeyboardShowsTheSelectedLookAndWhatItDoes) {
    auto image = MakeBlankImage();
    image->SetRecord(RecordAddress(0, CODE_A), Action(KIND_KEY, CODE_B));
    // Has to come before Start, because the read at the start is what brings the record into the
    // view.
    PutKeyMatrix(0, *image);
    Start();
    // The record was put in slot 0, and the view shows the active slot.
    ASSERT_EQ(GetActiveSlot(context->core), 0);
    EXPECT_TRUE(Key(IDC_KEY_A)->IsSelected());
    EXPECT_EQ(Key(IDC_KEY_A)->toolTip(),
              QStringLiteral("A") + Lang("KEY_PROMPT_SET") + Lang("KEY_PROMPT_SINGLE") + QStringLiteral("B)"));
    EXPECT_FALSE(Key(IDC_KEY_B)->IsSelected());
    EXPECT_EQ(Key(IDC_KEY_B)->toolTip(), QStringLiteral("B"));
    // The G buttons have records of their own, so an assignment on key A leaves G1 plain.
    EXPECT_FALSE(G(0)->IsSelected());
    EXPECT_EQ(G(0)->toolTip(), QStringLiteral("G1"));
}

TEST_F(KeyboardViewTest, EveryKindOfAssignmentIsDescribed) {
    Start();
    MacroRecord burst;
    burst.SetMacroId(7);
    burst.SetName(u"Burst fire");
    const QString media = QString::fromStdString(MultimediaName(context->texts, 1));
    // An empty name here would let the Y row pass without showing that the name is looked up.
    ASSERT_FALSE(media.isEmpty());
    // A record may refer to something that does not exist, such as macro 99, media position 18 or
    // function position 11. The button then still counts as assigned, and its tooltip ends in the
    // bare prompt and bracket.
    const struct {
        int id;
        KeyCode code;
        KeyAction record;
        QString tooltip;
    } cases[] = {
        {1044, 0x10, Action(KIND_DISABLED, 0), Assigned("Q")},
        {1045, 0x11, Action(KIND_PROGRAM, 0), Assigned("W")}, // from a file: the prompt only
        {1046, 0x12, Action(KIND_MACRO, 7, 1), Assigned("E") + Lang("KEY_PROMPT_MACRO") + "Burst fire)"},
        {1047, 0x13, Action(KIND_STOP_MACRO, 0), Assigned("R")},
        {1048, 0x14, Action(KIND_TEXT, 0), Assigned("T")}, // from a file: the prompt only
        {1049, 0x15, Action(KIND_MEDIA, 1), Assigned("Y") + Lang("KEY_PROMPT_MEDIA") + media + ")"},
        {1050, 0x16, Action(KIND_FUNCTION, 0),
         Assigned("U") + Lang("KEY_PROMPT_FUNCTION") + Lang("FUNC_KEY_DESC1") + ")"},
        {1051, 0x17, Action(KIND_MACRO, 99, 1), Assigned("I") + Lang("KEY_PROMPT_MACRO") + ")"}, // no such macro
        {1052, 0x18, Action(KIND_DEFAULT, 0), QStringLiteral("O")},
        // Positions past the lists name nothing.
        {1053, 0x19, Action(KIND_MEDIA, 18), Assigned("P") + Lang("KEY_PROMPT_MEDIA") + ")"},
        {1064, 0x24, Action(KIND_FUNCTION, 11), Assigned("J") + Lang("KEY_PROMPT_FUNCTION") + ")"},
    };
    std::vector<std::pair<unsigned, KeyAction>> records;
    for (const auto& c : cases) {
        // RowOfCode gives the index of the record that belongs to a key code.
        records.emplace_back(RowOfCode(c.code), c.record);
    }
    LoadRecords(0, records, {burst});
    for (const auto& c : cases) {
        // Just the default kind leaves a button plain; a disabled key counts as assigned.
        EXPECT_EQ(Key(c.id)->IsSelected(), c.record.kind != KIND_DEFAULT) << c.id;
        EXPECT_EQ(Key(c.id)->toolTip(), c.tooltip) << c.id;
    }
}

TEST_F(KeyboardViewTest, BankBShowsItsOwnGRecordsAndLeavesTheKeysAlone) {
    Start();
    ShowBank(0);
    const QString keyA = Assigned("A") + Lang("KEY_PROMPT_SINGLE") + "B)";
    // GKeyRecordIndex takes the button and then the bank, both from 0. The record also carries its
    // G code, numbered through both banks with nine keys each: G2 in bank B is 9 + 1 = 10.
    LoadRecords(0, {{GKeyRecordIndex(0, 0), Action(KIND_KEY, CODE_B, GKeyCodeOfRecord(0))},
                    {GKeyRecordIndex(1, 1), Action(KIND_MEDIA, 2, GKeyCodeOfRecord(10))},
                    {CODE_A, Action(KIND_KEY, CODE_B)}});
    // The caption carries the bank letter, while the tooltip keeps the key's fixed name.
    EXPECT_EQ(G(0)->text(), QStringLiteral("A1"));
    EXPECT_TRUE(G(0)->IsSelected());
    EXPECT_EQ(G(0)->toolTip(), Assigned("G1") + Lang("KEY_PROMPT_SINGLE") + "B)");
    EXPECT_FALSE(G(1)->IsSelected());

    ShowBank(1);
    for (int n = 0; n < 9; ++n) {
        EXPECT_EQ(G(n)->text(), QStringLiteral("B%1").arg(n + 1));
    }
    // The G buttons now show bank B's records, still named G1..G9.
    EXPECT_FALSE(G(0)->IsSelected());
    EXPECT_EQ(G(0)->toolTip(), QStringLiteral("G1"));
    EXPECT_TRUE(G(1)->IsSelected());
    EXPECT_EQ(G(1)->toolTip(), Assigned("G2") + Lang("KEY_PROMPT_MEDIA") +
                                   QString::fromStdString(MultimediaName(context->texts, 2)) + ")");
    // An ordinary key has one record for both banks, so switching must not change it.
    EXPECT_TRUE(Key(IDC_KEY_A)->IsSelected());
    EXPECT_EQ(Key(IDC_KEY_A)->toolTip(), keyA);
    Shoot("main_bank_b.png");
    ShowBank(0);
}

TEST_F(KeyboardViewTest, ResetAllKeysInBankALeavesBankBAndTheOtherSlotsUntouched) {
    CKaltruneDlg& main = Start();
    ShowBank(0);
    const KeyAction gA = Action(KIND_KEY, CODE_B, GKeyCodeOfRecord(0));
    // 9 is the first G record of bank B, behind the nine of bank A.
    const KeyAction gB = Action(KIND_KEY, CODE_A, GKeyCodeOfRecord(9));
    LoadRecords(0, {{GKeyRecordIndex(0, 0), gA}, {GKeyRecordIndex(0, 1), gB}, {CODE_A, Action(KIND_KEY, CODE_B)}});
    {
        std::lock_guard lock(context->core.workingLock);
        // LoadRecords fills a single slot and blanks the rest, so the record in slot 1 is added
        // afterwards. The braces give the lock back before the view is called.
        context->core.working.image->SetRecord(RecordAddress(1, CODE_A), Action(KIND_KEY, CODE_B));
    }
    // Apply is turned off first, so that finding it on below proves the reset did it.
    main.EnableApply(false);
    main.KeyView().ResetAllKeys();
    EXPECT_EQ(main.ApplyEnabled(), 1);
    EXPECT_FALSE(G(0)->IsSelected());
    EXPECT_FALSE(Key(IDC_KEY_A)->IsSelected());
    EXPECT_EQ(Key(IDC_KEY_A)->toolTip(), QStringLiteral("A"));
    // Held to the end of the test, because image refers straight into the shared WorkingSet.
    std::lock_guard lock(context->core.workingLock);
    const ProfileImage& image = *context->core.working.image;
    EXPECT_EQ(image.Record(RecordAddress(0, GKeyRecordIndex(0, 0))), KeyAction{}); // its G code goes too
    EXPECT_EQ(image.Record(RecordAddress(0, CODE_A)), KeyAction{});
    EXPECT_EQ(image.Record(RecordAddress(0, GKeyRecordIndex(0, 1))), gB);
    EXPECT_EQ(image.Record(RecordAddress(1, CODE_A)), Action(KIND_KEY, CODE_B));
}

TEST_F(KeyboardViewTest, OneRecordShownAsClearedAndAllLooksCleared) {
    CKaltruneDlg& main = Start();
    ShowBank(0);
    LoadRecords(0, {{GKeyRecordIndex(1, 0), Action(KIND_DISABLED, 0)},
                    {GKeyRecordIndex(2, 1), Action(KIND_DISABLED, 0)},
                    {CODE_A, Action(KIND_DISABLED, 0)},
                    {CODE_B, Action(KIND_DISABLED, 0)}});
    keyview::KeyboardView& view = main.KeyView();
    // A record of the bank not shown, and one no button stands for, change nothing.
    view.ResetKeyTooltip(GKeyRecordIndex(2, 1));
    view.ResetKeyTooltip(0x7F);
    // Had the calls above gone by button position alone, bank B's G3 record or the unknown index
    // could have cleared a button shown here.
    EXPECT_TRUE(G(1)->IsSelected());
    EXPECT_TRUE(Key(IDC_KEY_A)->IsSelected());
    view.ResetKeyTooltip(GKeyRecordIndex(1, 0));
    view.ResetKeyTooltip(CODE_A);
    EXPECT_FALSE(G(1)->IsSelected());
    EXPECT_EQ(G(1)->toolTip(), QStringLiteral("G2"));
    EXPECT_FALSE(Key(IDC_KEY_A)->IsSelected());
    EXPECT_EQ(Key(IDC_KEY_A)->toolTip(), QStringLiteral("A"));
    // B's record was not named, so its button keeps the look.
    EXPECT_TRUE(Key(IDC_KEY_B)->IsSelected());

    // Takes one button of each sort. The looks are set by hand because Fn has no assignment that
    // could select it.
    for (ui::CPngButton* button : {G(0), Key(IDC_KEY_B), Key(keyview::IDC_FN)}) {
        button->SetFrameColour(QColor(255, 0, 0), 80, true);
        button->SetSelected(true);
    }
    view.ClearKeyButtonLooks();
    for (ui::CPngButton* button : {G(0), Key(IDC_KEY_B), Key(keyview::IDC_FN)}) {
        EXPECT_FALSE(button->IsFrameColourEnabled());
        EXPECT_FALSE(button->IsSelected());
    }
}

TEST_F(KeyboardViewTest, ClicksGoToTheKeySettingHookOrToThePainterAndFnNeverSetsAKey) {
    CKaltruneDlg& main = Start();
    QSignalSpy setting(&main.KeyView(), &keyview::KeyboardView::keySettingRequested);
    QSignalSpy painting(&main.KeyView(), &keyview::KeyboardView::paintKeyRequested);
    // With the switch off, a click on A, F1 or G1 asks for the key setting. With it on, A and Fn
    // go to the painter, but G1 still asks for the setting. D1 does neither in both states.
    const struct {
        bool lightSwitch;
        int id;
        bool setting;
        bool painting;
    } cases[] = {
        {false, IDC_KEY_A, true, false},        {false, IDC_G_KEYS[0], true, false},
        {false, keyview::IDC_D1, false, false}, {false, keyview::IDC_FN, false, false},
        {false, IDC_KEY_F1, true, false},       {true, IDC_KEY_A, false, true},
        {true, IDC_G_KEYS[0], true, false},     {true, keyview::IDC_D1, false, false},
        {true, keyview::IDC_FN, false, true},
    };
    for (const auto& c : cases) {
        // The spies are shared by the rows, so counts from the row before must go.
        setting.clear();
        painting.clear();
        main.Lighting().SetLightSwitch(c.lightSwitch);
        QTest::mouseClick(Key(c.id), Qt::LeftButton);
        EXPECT_EQ(setting.count(), c.setting ? 1 : 0) << c.id << " switch " << c.lightSwitch;
        EXPECT_EQ(painting.count(), c.painting ? 1 : 0) << c.id << " switch " << c.lightSwitch;
        if (c.setting) {
            // Stops here if no signal came, since front() on an empty list is undefined.
            ASSERT_FALSE(setting.isEmpty());
            EXPECT_EQ(setting.front().front().toInt(), c.id);
        }
    }
    main.Lighting().SetLightSwitch(false);
    // The macro button opens the key-setting dialog for macros only, for no key.
    main.KeySetting().CloseIfOpen();
    // The clicks in the table may have opened the dialog; with it closed just before, its being
    // visible now is due to this button.
    QTest::mouseClick(main.GetDlgItem(IDC_MACRO_EDITOR), Qt::LeftButton);
    EXPECT_TRUE(main.KeySetting().isVisible());
    EXPECT_TRUE(main.KeySetting().MacroOnly());
    EXPECT_FALSE(main.KeySetting().EditsKey());
    EXPECT_EQ(main.KeySetting().EditControlId(), 0);
    main.KeySetting().CloseIfOpen();
}

TEST_F(KeyboardViewTest, TheColourMarkOfG1InBankAAlsoShowsOnKeyA) {
    CKaltruneDlg& main = Start();
    ShowBank(0);
    {
        std::lock_guard lock(context->core.workingLock);
        // Nothing but the mark is set, so the look checked below cannot come from an assignment.
        KeyAction marked;
        marked.colourMark = 1;
        context->core.working.image->SetRecord(RecordAddress(0, 0), marked); // position 0 is key A's
    }
    ui::CPngButton* toggle = Key(keyview::IDC_SWITCH);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(main.KeyView().ColourMode());
    EXPECT_EQ(toggle->text(), Lang("MAIN_SWITCH_COLOR_TEXT"));
    // Both buttons take their mark from the same record.
    for (ui::CPngButton* marked : {G(0), Key(IDC_KEY_A)}) {
        EXPECT_TRUE(marked->IsMarkEnabled());
        EXPECT_EQ(marked->Mark(), 1);
        EXPECT_EQ(marked->CurrentLook(), ui::ButtonLook::Mark);
    }
    // In this mode a button without a mark still has marks enabled, with the value 0.
    for (ui::CPngButton* plain : {G(1), Key(IDC_KEY_B)}) {
        EXPECT_TRUE(plain->IsMarkEnabled());
        EXPECT_EQ(plain->Mark(), 0);
    }
    // Key A is drawn from the skin's picture of mark 1, whose surface is made when marks are first shown.
    QImage markPicture;
    QString error;
    ASSERT_EQ(ui::LoadSkinImage(context->paths.skinFolder / "main_color1.jpg", markPicture, error), 1);
    // Both pictures are brought to the same format, so that their pixel values can be compared
    // directly.
    markPicture = markPicture.convertToFormat(QImage::Format_RGB32);
    ui::CPngButton* keyA = Key(IDC_KEY_A);
    const QImage drawn = keyA->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const QPoint inside : {QPoint(4, keyA->height() / 2), QPoint(keyA->width() - 5, keyA->height() - 5)}) {
        // The button's own pixels are offset by one from its source position: with a source
        // position of (100, 50), the button's point (4, 10) is compared with the picture's point
        // (103, 59).
        EXPECT_EQ(drawn.pixel(inside), markPicture.pixel(keyA->SourcePosition() - QPoint(1, 1) + inside));
    }
    Shoot("main_colour_marks.png");
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(main.KeyView().ColourMode());
    EXPECT_EQ(toggle->text(), Lang("MAIN_SWITCH_FUNCTION_TEXT"));
    EXPECT_FALSE(Key(IDC_KEY_A)->IsMarkEnabled());
}

// Marks live only in the per-user cache: an Apply of marks alone sends nothing, and the next read of
// the keyboard (the next start) takes them back from the cache beside what the keyboard holds.
TEST_F(KeyboardViewTest, ColourMarksSendNothingAndSurviveARestart) {
    CKaltruneDlg& main = Start();
    ShowBank(0);
    QTest::mouseClick(Key(keyview::IDC_SWITCH), Qt::LeftButton);
    // In colour mode a click on a key sets its mark, here from 0 to 1, instead of opening the key
    // setting.
    QTest::mouseClick(Key(IDC_KEY_A), Qt::LeftButton);
    ASSERT_EQ(Key(IDC_KEY_A)->Mark(), 1);
    // Without this, the check that nothing was sent would also pass if Apply had been off and the
    // click had done nothing.
    ASSERT_EQ(main.ApplyEnabled(), 1);
    const std::uint32_t reports = SimControl::Get().commandReportCount();
    QTest::mouseClick(main.GetDlgItem(IDC_APPLY), Qt::LeftButton);
    EXPECT_EQ(main.ApplyEnabled(), 0);
    EXPECT_EQ(SimControl::Get().commandReportCount(), reports) << "the keyboard holds no marks";

    // Meanwhile A was given B's function on the keyboard (from another computer, say).
    ProfileImage elsewhere;
    InitProfileBlock(elsewhere, 0);
    elsewhere.SetRecord(RecordAddress(0, CODE_A), Action(KIND_KEY, CODE_B));
    PutKeyMatrix(0, elsewhere);
    // Work still in progress uses the window, so it must end before the window is destroyed for
    // the restart.
    ASSERT_SOON(Session().HandlingsInProgress() == 0);
    window.reset();
    Start();
    QTest::mouseClick(Key(keyview::IDC_SWITCH), Qt::LeftButton);
    // The keyboard was given a record without a mark, so the mark must come from the cache.
    EXPECT_EQ(Key(IDC_KEY_A)->Mark(), 1);
    EXPECT_EQ(Key(IDC_KEY_B)->Mark(), 0);
    // Leaves colour mode, because the selected look belongs to the function view.
    QTest::mouseClick(Key(keyview::IDC_SWITCH), Qt::LeftButton);
    EXPECT_TRUE(Key(IDC_KEY_A)->IsSelected()) << "what the keyboard holds wins";
}

// F1..F4 can always be set: no flip control takes them out of use for D1..D6, not even a flip kept
// by an earlier version. D1..D6, which nothing can set or paint, are disabled and say why.
TEST_F(KeyboardViewTest, F1ToF4StaySettableAndD1ToD6SayWhyTheyCannotBeSet) {
    // Written before Start, so that the program finds the old setting when it comes up.
    context->settings.WriteString(SettingsStore::PROFILES_SECTION, "Flip", "1");
    CKaltruneDlg& main = Start();
    for (const int flipControl : {1129, 1130, 1131, 1132, 1133}) {
        EXPECT_EQ(main.GetDlgItem(flipControl), nullptr) << flipControl;
    }
    QSignalSpy setting(&main.KeyView(), &keyview::KeyboardView::keySettingRequested);
    for (int f = 0; f < 4; ++f) {
        ASSERT_TRUE(Key(IDC_KEY_F1 + f)->isEnabled()) << "F" << f + 1;
        QTest::mouseClick(Key(IDC_KEY_F1 + f), Qt::LeftButton);
        // Closes what the click opened, so that the next key is clicked with no dialog in the way.
        main.KeySetting().CloseIfOpen();
    }
    EXPECT_EQ(setting.count(), 4);
    for (int d = 0; d < keyview::D_KEY_COUNT; ++d) {
        ui::CPngButton* key = Key(keyview::IDC_D1 + d);
        EXPECT_FALSE(key->isEnabled());
        const QString name = QStringLiteral("D%1").arg(d + 1);
        // The text holds a %s for the key's name, so the first button's tooltip speaks of D1.
        EXPECT_EQ(key->toolTip(), Lang("MAIN_D_KEY_PROMPT").replace(QStringLiteral("%s"), name));
    }
    // The colour-mark mode leaves them as they are.
    QTest::mouseClick(Key(keyview::IDC_SWITCH), Qt::LeftButton);
    EXPECT_FALSE(Key(keyview::IDC_D1)->isEnabled());
    EXPECT_FALSE(Key(keyview::IDC_D1)->IsMarkEnabled());
}

// While the Lighting switch is on a click on a key sets nothing: the view says so and what a click
// does instead, also at once after a start that finds the switch left on.
TEST_F(KeyboardViewTest, TheViewSaysWhatKeyClicksDoWhileTheLightingIsEdited) {
    const auto open = [this]() -> CKaltruneDlg& {
        CKaltruneDlg& main = Start();
        main.OpenMainWindow();
        // The ASSERT form returns without a value, which does not compile in a lambda that returns
        // a reference.
        EXPECT_SOON(main.isVisible());
        return main;
    };
    CKaltruneDlg* main = &open();
    // Looks the label up on each call and captures main by reference, so it follows when main is
    // pointed at the window of the second start.
    const auto hint = [&main] { return main->Item<QLabel>(keyview::IDC_KEY_HINT); };
    ASSERT_NE(hint(), nullptr);
    EXPECT_FALSE(hint()->isVisible());
    QWidget* lightSwitch = main->GetDlgItem(lighting::IDC_LIGHT_SWITCH);
    EXPECT_EQ(lightSwitch->toolTip(), ui::WrappedTooltip(Lang("MAIN_LIGHT_SWITCH_PROMPT")));
    QTest::mouseClick(lightSwitch, Qt::LeftButton);
    ASSERT_TRUE(main->Lighting().LightSwitch());
    // The wording of the hint depends on the effect, so the test makes sure it begins with one
    // that cannot be painted.
    ASSERT_NE(main->Lighting().State().settings.mode, USER_LIGHTING_MODE);
    EXPECT_TRUE(hint()->isVisible());
    EXPECT_EQ(hint()->text(), Lang("MAIN_LIGHT_SWITCH_HINT"));
    QTest::mouseClick(Key(IDC_KEY_A), Qt::LeftButton);
    EXPECT_FALSE(main->KeySetting().isVisible());
    Shoot("main_light_switch_hint.png");

    // With the Custom effect a click paints the key.
    auto* effects = main->Item<QComboBox>(lighting::IDC_EFFECT_COMBO);
    const int custom = main->Lighting().State().modeTable.IndexOfMode(USER_LIGHTING_MODE);
    ASSERT_GE(custom, 0);
    effects->setCurrentIndex(custom);
    // Qt emits activated for a choice made by the user, not for setCurrentIndex, so the test emits
    // it itself to have the choice handled.
    emit effects->activated(custom);
    ASSERT_EQ(main->Lighting().State().settings.mode, USER_LIGHTING_MODE);
    EXPECT_EQ(hint()->text(), Lang("MAIN_LIGHT_SWITCH_PAINT_HINT"));

    // The switch is kept: the next start says it before any click.
    ASSERT_SOON(Session().HandlingsInProgress() == 0);
    window.reset();
    main = &open();
    // The switch was not touched after the restart; its state and the custom effect both come from
    // what the first run kept.
    ASSERT_TRUE(main->Lighting().LightSwitch());
    EXPECT_TRUE(hint()->isVisible());
    EXPECT_EQ(hint()->text(), Lang("MAIN_LIGHT_SWITCH_PAINT_HINT"));
    QTest::mouseClick(main->GetDlgItem(lighting::IDC_LIGHT_SWITCH), Qt::LeftButton);
    ASSERT_FALSE(main->Lighting().LightSwitch());
    EXPECT_FALSE(hint()->isVisible());
    QTest::mouseClick(Key(IDC_KEY_A), Qt::LeftButton);
    // With the switch off again, the same click that did nothing before opens the key setting.
    EXPECT_SOON(main->KeySetting().isVisible());
    main->KeySetting().CloseIfOpen();
}

TEST_F(KeyboardViewTest, ScreenshotWithAssignments) {
    CKaltruneDlg& main = Start();
    ShowBank(0);
    // Mixes G keys of bank A with ordinary keys of several kinds, so that one picture shows
    // assigned and plain buttons side by side.
    LoadRecords(0, {{GKeyRecordIndex(0, 0), Action(KIND_KEY, CODE_B, GKeyCodeOfRecord(0))},
                    {GKeyRecordIndex(2, 0), Action(KIND_MEDIA, 1, GKeyCodeOfRecord(2))},
                    {CODE_A, Action(KIND_KEY, CODE_B)},
                    {0x39, Action(KIND_DISABLED, 0)},
                    {0x3B, Action(KIND_FUNCTION, 0)}});
    main.OpenMainWindow();
    ASSERT_SOON(main.isVisible());
    Shoot("main_assignments.png");
}

} // namespace
} // namespace quorvel::app::test
