// The macro page on real widgets: recording with the test's clock, editing the event list in place,
// the macro list, and what reaches the WorkingSet on Apply and on Cancel.
#include "key_setting_fixture.h"

#include "gui/app/main_ids.h"
#include "gui/macros/composite_ids.h"
#include "gui/ui/CReportCtrl.h"
#include "macros/macro_record.h"
#include "model/key_matrix.h"
#include "model/utf16.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <mutex>

namespace quorvel::app::test {
namespace {

using namespace macros;
using Rowset = std::vector<std::vector<QString>>;

// Rows() hands back the cell texts, so these must match the list exactly, including the two spaces
// before the up arrow.
const QString DOWN = QStringLiteral("↓");
const QString UP = QStringLiteral("  ↑");

// ShowMacroAt is public because a test passes lambdas that call it through a plain MacroPageTest
// reference. The class generated for a test derives from this one, and C++ does not let it reach
// protected members through a reference to the base.
class MacroPageTest : public KeySettingFixture {
public:
    /// Shows macro `index` of the macro list, as choosing it there does.
    void ShowMacroAt(int index) {
        auto* combo = Dialog().Item<QComboBox>(IDC_MACRO_COMBO);
        combo->setCurrentIndex(index);
        // Qt emits activated only when the user picks an entry; setCurrentIndex alone does not.
        // Without this line a handler connected to activated would not run.
        emit combo->activated(index);
    }

protected:
    /// Opens the macro page for G1 with a fresh macro made by Add.
    void OpenWithNewMacro() {
        OpenFor(ID_G1);
        Click(IDC_PAGE_MACRO);
        Click(IDC_MACRO_ADD);
    }
    void SetRecordDelays(bool on) {
        // A click toggles the box, and the choice outlives the dialog, so the present state is
        // read first. A blind click would turn the option off when an earlier opening had left it
        // on.
        auto* check = Dialog().Item<QCheckBox>(IDC_RECORD_DELAY);
        if (check->isChecked() != on) {
            Click(IDC_RECORD_DELAY);
        }
    }
    std::vector<MacroRecord> WorkingMacros() {
        std::lock_guard lock(context->core.workingLock);
        // The copy is made before the lock is released, so callers can compare the result at
        // leisure without holding workingLock.
        return context->core.working.macros;
    }
    void SetWorkingMacros(std::vector<MacroRecord> macros) {
        std::lock_guard lock(context->core.workingLock);
        context->core.working.macros = std::move(macros);
    }
    QStringList MacroNames() {
        auto* combo = Dialog().Item<QComboBox>(IDC_MACRO_COMBO);
        QStringList names;
        for (int i = 0; i < combo->count(); ++i) {
            names << combo->itemText(i);
        }
        return names;
    }
    QString A() { return Lang("IDS_KEYBOARD_A"); }
    QString B() { return Lang("IDS_KEYBOARD_B"); }
};

// Builds a macro with one cycle from events written as {pause in ms, key code, 0 for press or 1
// for release}. The pause is the one after the event, so {30, 0x1E, 0} is A pressed, then 30 ms
// until the next event.
MacroRecord Macro(std::uint16_t id, const char16_t* name, std::vector<MacroEvent> events) {
    MacroRecord macro;
    macro.SetMacroId(id);
    macro.SetName(name);
    macro.SetCycles(1);
    for (std::size_t i = 0; i < events.size(); ++i) {
        macro.SetEvent(i, events[i]);
    }
    // The count is stored separately from the events and has 16 bits, so a list passed here must
    // stay below 65536 entries.
    macro.SetEventCount(static_cast<std::uint16_t>(events.size()));
    return macro;
}

// A pause belongs to the event before it and is known only when the next one arrives: a press at
// 1000 and a release at 1120 give the press 120 and leave the last row at 0. With delays off, the
// press gets a fixed 50 instead. For a held key the repeats are dropped, so the pause runs from
// 1000 to 1800, which is 800. A gap of 89000 is cut to 40000.
TEST_F(MacroPageTest, RecordingTimesEachPauseWithTheClock) {
    StartWithKeyboard();
    const struct {
        const char* name;
        bool delays;
        std::vector<std::tuple<unsigned, bool, bool, std::uint64_t>> keys; // evdev, release, repeat, at ms
        Rowset rows;
    } cases[] = {
        {"press, 120 ms, release",
         true,
         {{EV_A, false, false, 1000}, {EV_A, true, false, 1120}},
         {{A(), DOWN, "120"}, {A(), UP, "0"}}},
        {"without recorded pauses",
         false,
         {{EV_A, false, false, 1000}, {EV_A, true, false, 1120}},
         {{A(), DOWN, "50"}, {A(), UP, "0"}}},
        {"a held key records one press and one release",
         true,
         {{EV_A, false, false, 1000},
          {EV_A, true, true, 1500},
          {EV_A, false, true, 1500},
          {EV_A, false, true, 1530},
          {EV_A, true, false, 1800}},
         {{A(), DOWN, "800"}, {A(), UP, "0"}}},
        {"a pause is at most 40000 ms",
         true,
         {{EV_A, false, false, 1000}, {EV_B, false, false, 90000}},
         {{A(), DOWN, "40000"}, {B(), DOWN, "0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWithNewMacro();
        SetRecordDelays(c.delays);
        *now = 500;
        // Recording starts at 500 and the first key comes at 1000, yet no expected row holds those
        // 500 ms: waiting before the first key is not recorded.
        Click(IDC_RECORD);
        ASSERT_TRUE(Dialog().Recording());
        // While recording, the dialog grabs the keyboard so that keys reach it and not the focused
        // control. The grab must end with the recording, which is checked after the second click.
        EXPECT_EQ(QWidget::keyboardGrabber(), &Dialog());
        EXPECT_FALSE(Control(IDC_MACRO_ADD)->isEnabled());
        for (const auto& [evdev, release, repeat, at] : c.keys) {
            *now = at;
            // Repeats too must be reported as handled, although they add no row.
            EXPECT_TRUE(Key(evdev, release, repeat));
        }
        EXPECT_EQ(Rows(), c.rows);
        Click(IDC_RECORD);
        EXPECT_FALSE(Dialog().Recording());
        EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
        EXPECT_TRUE(Control(IDC_MACRO_ADD)->isEnabled());
        // Cancel drops the macro just recorded, so the next case starts again from a single new
        // one.
        Click(ui::IDCANCEL);
    }
}

TEST_F(MacroPageTest, RecordDelayChoiceIsKeptInTheSettings) {
    StartWithKeyboard();
    OpenWithNewMacro();
    SetRecordDelays(true);
    Click(ui::IDCANCEL);
    // The choice is written although the dialog was cancelled: it is a setting of the program, not
    // part of the macro being edited. Its key in the section is the looked-up text, not the
    // identifier.
    EXPECT_EQ(context->settings.ReadString(SettingsStore::PROFILES_SECTION,
                                           context->texts.Text("MACRO_ACTION_RECORD_DELAY"), ""),
              "1");
    OpenWithNewMacro();
    EXPECT_TRUE(Dialog().Item<QCheckBox>(IDC_RECORD_DELAY)->isChecked());
}

TEST_F(MacroPageTest, EventCellsAreEditedInPlace) {
    StartWithKeyboard();
    SetWorkingMacros({Macro(1, u"Edit", {{30, 0x1E, 0}, {40, 0x1E, 1}, {0, 0x30, 0}})});
    // The third field of a macro assignment is the macro's id. As G1 already plays macro 1, the
    // test needs no click on the macro page button after opening.
    SetRecord(GKeyRecordIndex(0, 0), {KIND_MACRO, 1, 1, 0, 0});
    OpenFor(ID_G1);
    ASSERT_EQ(Rows().size(), 3u);
    // 40005 is above the limit by less than ten. The message shows that the limit is tested on the
    // typed value; dropping the last digit first would give 40000 and pass silently.
    EditCell(0, 2, 0, QStringLiteral("40005"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Lang("MACRO_ACTION_ERR_DELAY_MAX").replace(QStringLiteral("%d"), QStringLiteral("40000")));
    // Pauses are kept in steps of 10 ms, so 12345 becomes 12340. No message is shown for this,
    // which the later check of shown.size() confirms.
    EditCell(1, 2, 0, QStringLiteral("12345"));
    EditCell(2, 1, 1);
    EditCell(2, 0, static_cast<int>(PositionOfCode(0x2E))); // C
    EXPECT_EQ(Rows(), (Rowset{{A(), DOWN, "40000"}, {A(), UP, "12340"}, {Lang("IDS_KEYBOARD_C"), UP, "0"}}));
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(Dialog().ApplyEnabled());
    // A click on a heading never reorders the events.
    auto* list = Dialog().Item<ui::CReportCtrl>(IDC_EVENT_LIST);
    // The pauses are now 40000, 12340 and 0, so an ascending sort on this column would move the
    // first row. The order of the rows is the order of playing and must not change.
    emit list->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(Rows()[0][2], QStringLiteral("40000"));
    Click(ui::IDOK);
    const std::vector<MacroRecord> macros = WorkingMacros();
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].Event(0), (MacroEvent{40000, 0x1E, 0}));
    EXPECT_EQ(macros[0].Event(1), (MacroEvent{12340, 0x1E, 1}));
    EXPECT_EQ(macros[0].Event(2), (MacroEvent{0, 0x2E, 1}));
}

TEST_F(MacroPageTest, AddNamesNumberedAndIdsReused) {
    StartWithKeyboard();
    OpenFor(ID_G1);
    Click(IDC_PAGE_MACRO);
    const QString prefix = Lang("MACRO_NEW_PREFIX");
    for (int i = 0; i < 3; ++i) {
        Click(IDC_MACRO_ADD);
    }
    EXPECT_EQ(MacroNames(), (QStringList{prefix + "1", prefix + "2", prefix + "3"}));
    for (int i = 0; i < 3; ++i) {
        Click(IDC_MACRO_DELETE);
    }
    EXPECT_TRUE(MacroNames().isEmpty());
    EXPECT_FALSE(Control(IDC_RECORD)->isEnabled());
    Click(IDC_MACRO_ADD);
    // Numbering starts again at 1 once the earlier names are gone, so it follows the macros
    // present and not a running counter.
    EXPECT_EQ(MacroNames(), QStringList{prefix + "1"});
    Click(ui::IDCANCEL);

    // Macro 2 is played by key B; deleting it and adding another gives the new one id 2, and B loses
    // its assignment on Apply.
    SetWorkingMacros({Macro(1, u"One", {}), Macro(2, u"Two", {}), Macro(3, u"Three", {})});
    SetRecord(ROW_B, {KIND_MACRO, 1, 2, 0, 0});
    OpenFor(ID_G1);
    Click(IDC_PAGE_MACRO);
    auto* combo = Dialog().Item<QComboBox>(IDC_MACRO_COMBO);
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    answers = {true}; // yes, delete although a key plays it
    Click(IDC_MACRO_DELETE);
    // The question appears because a key plays the macro; it names the profile and then the key,
    // here B in the first profile.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Lang("MACRO_DELETE_CONFIRM_OF_KEYS")
                                 .replace(QStringLiteral("%s"), Lang("PROFILE_1") + QStringLiteral(": ") + B()));
    EXPECT_EQ(MacroNames(), (QStringList{"One", "Three"}));
    Click(IDC_MACRO_ADD);
    Click(ui::IDOK);
    const std::vector<MacroRecord> macros = WorkingMacros();
    ASSERT_EQ(macros.size(), 3u);
    // The new macro takes the free id 2 but goes to the end of the list, so position and id
    // differ: the ids now run 1, 3, 2.
    EXPECT_EQ(macros[2].MacroId(), 2);
    // Since id 2 is in use again, an assignment left on B would make it play the new, unrelated
    // macro. That is why the deletion has to clear B even though a macro with that id exists on
    // Apply.
    EXPECT_EQ(Record(ROW_B).kind, KIND_DEFAULT);
    EXPECT_EQ(Record(GKeyRecordIndex(0, 0)), (KeyAction{KIND_MACRO, 1, 2, 0, 0})); // G1 plays the new one
}

TEST_F(MacroPageTest, EventButtonsMoveDeleteAndClearTheSelectedEvents) {
    StartWithKeyboard();
    SetWorkingMacros({Macro(1, u"Moves", {{10, 0x1E, 0}, {20, 0x1E, 1}, {30, 0x30, 0}, {0, 0x30, 1}})});
    SetRecord(GKeyRecordIndex(0, 0), {KIND_MACRO, 1, 1, 0, 0});
    OpenFor(ID_G1);
    auto* list = Dialog().Item<ui::CReportCtrl>(IDC_EVENT_LIST);
    // Sends a real mouse click to the middle of the row's first cell. It goes to the viewport,
    // because that is the widget of an item view which receives the mouse, and visualRect uses its
    // coordinates.
    const auto clickRow = [list](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(list->model()->index(row, 0)).center());
    };
    // Each event moves with its own pause.
    const std::vector<QString> a_down = {A(), DOWN, "10"}, a_up = {A(), UP, "20"}, b_down = {B(), DOWN, "30"},
                               b_up = {B(), UP, "0"};
    // The steps build on one another, so their order matters. The release of B goes from row 3 to
    // 0, then to 1, 3 and 2, and the selection follows it each time, which lets a step with -1
    // move the same event again. After a deletion nothing is selected.
    const struct {
        int row; // clicked first, -1: the selection stays
        int button;
        Rowset rows;
        int selected;
    } steps[] = {
        {3, IDC_EVENT_TOP, {b_up, a_down, a_up, b_down}, 0},     {-1, IDC_EVENT_DOWN, {a_down, b_up, a_up, b_down}, 1},
        {-1, IDC_EVENT_BOTTOM, {a_down, a_up, b_down, b_up}, 3}, {-1, IDC_EVENT_UP, {a_down, a_up, b_up, b_down}, 2},
        {0, IDC_EVENT_UP, {a_down, a_up, b_up, b_down}, 0}, // the first cannot go higher
        {1, IDC_EVENT_DELETE, {a_down, b_up, b_down}, -1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.button);
        if (step.row >= 0) {
            clickRow(step.row);
            ASSERT_EQ(list->GetSelectedItem(), step.row);
        }
        Click(step.button);
        EXPECT_EQ(Rows(), step.rows);
        EXPECT_EQ(list->GetSelectedItem(), step.selected);
    }
    EXPECT_TRUE(Dialog().ApplyEnabled());
    // Clear asks first: No keeps the events, Yes removes them all.
    answers = {false};
    Click(IDC_EVENT_CLEAR);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Lang("MACRO_ACTION_CLEAR_CONFIRM"));
    EXPECT_EQ(Rows().size(), 3u);
    answers = {true};
    Click(IDC_EVENT_CLEAR);
    EXPECT_TRUE(Rows().empty());
    Click(IDC_EVENT_CLEAR); // an empty list is not asked about
    // Two messages in all, one for No and one for Yes; a question about the empty list would make
    // it three.
    EXPECT_EQ(shown.size(), 2u);
    Click(ui::IDOK);
    const std::vector<MacroRecord> macros = WorkingMacros();
    ASSERT_EQ(macros.size(), 1u);
    // Clearing removes the events, not the macro: it is still stored, with a count of 0.
    EXPECT_EQ(macros[0].EventCount(), 0u);
}

TEST_F(MacroPageTest, TheEventAfterTwoThousandIsNotAdded) {
    std::vector<MacroEvent> full(MAX_MACRO_EVENTS, MacroEvent{10, 0x1E, 0});
    StartWithKeyboard();
    SetWorkingMacros({Macro(1, u"Full", full)});
    OpenFor(ID_G1);
    Click(IDC_PAGE_MACRO);
    Click(IDC_RECORD);
    // The key is still taken by the recording, so it does not act elsewhere, but no event is
    // added. Both the rows and the editor's own count are checked, as the two could drift apart.
    EXPECT_TRUE(Key(EV_B));
    EXPECT_EQ(Rows().size(), MAX_MACRO_EVENTS);
    EXPECT_EQ(Dialog().Editor().EventCount(), MAX_MACRO_EVENTS);
}

TEST_F(MacroPageTest, CancelLeavesRecordAndMacrosUnchanged) {
    const std::vector<MacroRecord> before = {Macro(4, u"Kept", {{20, 0x1E, 0}, {0, 0x1E, 1}})};
    StartWithKeyboard();
    SetWorkingMacros(before);
    const KeyAction g1{KIND_MACRO, 2, 4, 1, 0};
    SetRecord(GKeyRecordIndex(0, 0), g1);
    OpenFor(ID_G1);
    // Four kinds of change follow: a macro added, events recorded, a name typed and a pause
    // edited. All of them must stay in the dialog's own copy until Apply, so that Cancel has
    // nothing to undo in the WorkingSet.
    Click(IDC_MACRO_ADD);
    Click(IDC_RECORD);
    Tap(EV_B);
    Click(IDC_RECORD);
    auto* name = Dialog().Item<QComboBox>(IDC_MACRO_COMBO)->lineEdit();
    QTest::keyClicks(name, QStringLiteral("x"));
    EditCell(0, 2, 0, QStringLiteral("70"));
    ASSERT_TRUE(Dialog().ApplyEnabled());
    Click(ui::IDCANCEL);
    EXPECT_EQ(WorkingMacros(), before);
    EXPECT_EQ(Record(GKeyRecordIndex(0, 0)), g1);
    EXPECT_EQ(window->ApplyEnabled(), 0);
}

TEST_F(MacroPageTest, MemoryFigureFollowsTheMacros) {
    StartWithKeyboard();
    // Read before the test overwrites macroAreaSize, since the first two figures are expected to
    // show the real size.
    const std::uint32_t area = context->core.macroAreaSize.load();
    ASSERT_GT(area, 0u);
    OpenWithNewMacro();
    auto* figure = Dialog().Item<QLabel>(IDC_MACRO_MEMORY);
    ASSERT_TRUE(figure->isVisible());
    // The length is counted in UTF-16 units, each taking two bytes in the figure.
    const auto name = static_cast<std::uint32_t>((Lang("MACRO_NEW_PREFIX") + "1").size());
    // replace() changes every "%d" it finds, so each text is filled in before they are joined.
    // Otherwise the byte count would also land where the total belongs.
    const auto filled = [this](const char* suffix, std::uint32_t bytes, std::uint32_t total) {
        return Lang("MACRO_MEMORY_USE").replace(QStringLiteral("%d"), QString::number(bytes)) +
               Lang("MACRO_MEMORY_AREA").replace(QStringLiteral("%d"), QString::number(total)) +
               (suffix != nullptr ? Lang(suffix) : QString());
    };
    // 16-byte header, one offset, a 4-byte entry and the name.
    EXPECT_EQ(figure->text(), filled(nullptr, 16 + 2 + 4 + 2 * name, area));
    Click(IDC_RECORD);
    Tap(EV_A);
    // A tap is two events of 4 bytes each, hence the 8.
    EXPECT_EQ(figure->text(), filled(nullptr, 16 + 2 + 4 + 8 + 2 * name, area));
    // Towards the space message: too large even without the names, then only without them.
    context->core.macroAreaSize = 16 + 2 + 4 + 8 + 1;
    Tap(EV_B);
    Click(IDC_RECORD);
    EXPECT_EQ(figure->text(), filled("MACRO_MEMORY_FULL", 16 + 2 + 4 + 16, 31));
    // Now the area is exactly 38, enough for the macro without its name but not with it. Adding
    // and deleting a macro leaves the contents as they were and only brings the figure up to date.
    context->core.macroAreaSize = 16 + 2 + 4 + 16;
    Click(IDC_MACRO_ADD);
    Click(IDC_MACRO_DELETE);
    EXPECT_EQ(figure->text(), filled("MACRO_MEMORY_TIGHT", 16 + 2 + 4 + 16, 38));
}

// The Macros button's editor edits the macros and no key: its Apply and OK neither give G9 the macro
// shown nor take G9's assignment when no macro is left.
TEST_F(MacroPageTest, TheMacrosButtonsEditorAssignsNoKey) {
    // Key and bank are counted from zero, so 8 and 0 mean G9 in bank A.
    const unsigned g9 = GKeyRecordIndex(8, 0);
    const KeyAction sendsB{KIND_KEY, 0x0309, 0x30, 0, 0};
    const struct Case {
        const char* what;
        KeyAction g9;
        std::function<void(MacroPageTest&)> act;
        std::size_t macrosAfter;
    } cases[] = {
        {"G9 plays a macro, another one shown",
         {KIND_MACRO, 3, 1, 0, 0},
         [](MacroPageTest& t) { t.ShowMacroAt(1); },
         2},
        {"G9 sends a key, a macro added and applied", sendsB,
         [](MacroPageTest& t) {
             t.Click(IDC_MACRO_ADD);
             t.Click(IDC_COMPOSITE_APPLY);
         },
         3},
        {"G9 sends a key, no macro left", sendsB,
         [](MacroPageTest& t) {
             t.Click(IDC_MACRO_DELETE);
             t.Click(IDC_MACRO_DELETE);
         },
         0},
    };
    StartWithKeyboard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetWorkingMacros({Macro(1, u"One", {{0, 0x1E, 0}}), Macro(2, u"Two", {{0, 0x30, 0}})});
        SetRecord(g9, c.g9);
        // Clears what the previous case left behind, so the check at the end of the loop sees only
        // this case's changes.
        window->EnableApply(false);
        window->OnCommand(IDC_MACRO_EDITOR);
        ASSERT_SOON(Dialog().isVisible());
        c.act(*this);
        Click(ui::IDOK);
        ASSERT_FALSE(Dialog().isVisible());
        EXPECT_EQ(WorkingMacros().size(), c.macrosAfter);
        EXPECT_EQ(Record(g9), c.g9);
        // Only a change of the macros is something for the main window's Apply to send.
        EXPECT_EQ(window->ApplyEnabled(), c.macrosAfter != 2 ? 1 : 0);
    }
    EXPECT_TRUE(shown.empty());
}

// Deleting a macro names every key that plays it, of every profile and both G-key banks (G1 of bank A
// too); after Yes, Apply takes it from exactly those keys, also in the keyboard's memory.
TEST_F(MacroPageTest, DeletingAMacroNamesEveryKeyThatPlaysItAndApplyClearsThoseOnTheKeyboard) {
    StartWithKeyboard();
    WorkingSet set;
    set.image = MakeBlankImage();
    set.macros = {Macro(1, u"One", {{0, 0x1E, 0}, {0, 0x1E, 1}}), Macro(2, u"Two", {{0, 0x30, 0}, {0, 0x30, 1}})};
    // One player per profile, covering both G-key banks and an ordinary key.
    const struct {
        unsigned slot;
        unsigned index;
    } players[] = {{0, GKeyRecordIndex(0, 0)}, {1, ROW_C}, {2, GKeyRecordIndex(2, 1)}};
    for (const auto& player : players) {
        set.image->SetRecord(RecordAddress(player.slot, player.index), {KIND_MACRO, 1, 1, 1, 0});
    }
    set.image->SetRecord(RecordAddress(0, ROW_A), {KIND_MACRO, 1, 2, 0, 0}); // the other macro
    // An independent copy taken before anything is deleted. Only the players' records are changed
    // in it later, so comparing against it also reveals a key that was altered by mistake.
    auto expected = std::make_unique<ProfileImage>(*set.image);
    LoadWorkingSet(set);
    // This first Apply puts the assignments into the simulated keyboard. Without it the keyboard
    // would never have held them, and their removal there would prove nothing.
    window->EnableApply(true);
    window->OnCommand(IDC_APPLY);
    ASSERT_EQ(window->ApplyEnabled(), 0);
    ASSERT_TRUE(shown.empty());

    window->OnCommand(IDC_MACRO_EDITOR);
    ASSERT_SOON(Dialog().isVisible());
    // The editor opens on the first macro, so Delete acts on "One" without choosing it first.
    ASSERT_EQ(Dialog().Item<QComboBox>(IDC_MACRO_COMBO)->currentText(), QStringLiteral("One"));
    const QString question =
        Lang("MACRO_DELETE_CONFIRM_OF_KEYS")
            .replace(QStringLiteral("%s"),
                     QStringLiteral("%1: G1 of bank A; %2: %3; %4: G3 of bank B")
                         .arg(Lang("PROFILE_1"), Lang("PROFILE_2"), Lang("IDS_KEYBOARD_C"), Lang("PROFILE_3")));
    answers = {false};
    Click(IDC_MACRO_DELETE);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, question);
    EXPECT_EQ(MacroNames(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    answers = {true};
    Click(IDC_MACRO_DELETE);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, question);
    EXPECT_EQ(MacroNames(), QStringList{QStringLiteral("Two")});
    // OK only passes the change to the WorkingSet and enables the main window's Apply; the
    // keyboard is written by the command below.
    Click(ui::IDOK);
    ASSERT_EQ(window->ApplyEnabled(), 1);
    window->OnCommand(IDC_APPLY);
    ASSERT_EQ(window->ApplyEnabled(), 0);

    // Those keys are back to their defaults (a G key keeps its G code); A still plays the other macro.
    for (const auto& player : players) {
        const bool gKey = player.index >= G_KEY_FIRST_RECORD;
        const KeyAction cleared{KIND_DEFAULT,
                                gKey ? GKeyCodeOfRecord(player.index - G_KEY_FIRST_RECORD) : std::uint16_t{0}, 0, 1, 0};
        expected->SetRecord(RecordAddress(player.slot, player.index), cleared);
        std::lock_guard lock(context->core.workingLock);
        EXPECT_EQ(context->core.working.image->Record(RecordAddress(player.slot, player.index)), cleared);
    }
    KeyMatrix factory{};
    // The factory key map is read from the simulated keyboard because EncodeKeyMatrix takes it as
    // an input next to the profile's records.
    SimControl::Get().readArea(SIM_AREA_FACTORY_KEYMAP, 0, factory.data(), static_cast<std::uint32_t>(factory.size()));
    const std::vector<MacroRecord> left = WorkingMacros();
    ASSERT_EQ(left.size(), 1u);
    // Compares the whole matrix of each profile that had a player, using the macros that are left.
    // Slot 0 also holds key A, which must still play macro 2.
    for (unsigned slot = 0; slot < 3; ++slot) {
        const KeyMatrix matrix = EncodeKeyMatrix(*expected, slot, factory, left);
        EXPECT_EQ(KeyMatrixOf(static_cast<int>(slot)), std::vector<std::uint8_t>(matrix.begin(), matrix.end()))
            << "slot " << slot;
    }
}

} // namespace
} // namespace quorvel::app::test
