// Whole uses of the key-setting dialog: assignments and a recorded macro reaching the simulated
// keyboard and a profile exported from it by quorvelctl; the loose ends of the dialog (a pause edited
// during a recording, a key's text freed by Apply, a macro named into the empty list, the key
// button's look); pictures of every page for looking at.
#include "key_setting_fixture.h"

#include "gui/app/main_ids.h"
#include "gui/keyview/key_view_ids.h"
#include "gui/macros/composite_ids.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/CReportCtrl.h"
#include "gui/ui/wrapped_tooltip.h"
#include "macros/macro_block.h"
#include "model/key_matrix.h"
#include "model/utf16.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <mutex>

namespace quorvel::app::test {
namespace {

using namespace macros;

class KeySettingFlowTest : public KeySettingFixture {
protected:
    std::vector<std::uint8_t> Area(int area, std::uint32_t offset, std::uint32_t length) {
        std::vector<std::uint8_t> bytes(length);
        // The buffer starts zeroed and is returned even when the read fails, so a caller goes on
        // with a test already marked as failed.
        EXPECT_EQ(SimControl::Get().readArea(area, offset, bytes.data(), length), 1);
        return bytes;
    }
    /// The position of the key matrix whose factory entry is key `code`.
    unsigned PositionOf(KeyCode code) {
        // Tests look positions up in the factory map, which Apply leaves alone, because an
        // assigned key no longer carries its own code in the slot's matrix. The scan returns the
        // first match. A missing code records a failure and yields 0, so the caller then checks
        // the wrong entry in a test that has failed anyway.
        KeyMatrix factory{};
        const auto bytes = Area(SIM_AREA_FACTORY_KEYMAP, 0, static_cast<std::uint32_t>(factory.size()));
        std::copy(bytes.begin(), bytes.end(), factory.begin());
        for (unsigned p = 0; p < KEY_MATRIX_ENTRIES; ++p) {
            if (DecodeSlotCode(EntryAt(factory, p)) == code) {
                return p;
            }
        }
        ADD_FAILURE() << "no factory entry for " << code;
        return 0;
    }
    /// The simulated keyboard's memory as its state file holds it, for another process to load.
    void WriteStateFile(const QString& path) {
        // The size is where the last area ends: 0x1000 + 32640 = 36736. The areas do not touch;
        // the keymaps, for instance, end at 256 + 1134 = 1390, before the factory map at 1536. The
        // gaps between them stay zero.
        std::vector<std::uint8_t> state(36736);
        const struct {
            int area;
            std::size_t at;
            std::uint32_t length;
        } areas[] = {{SIM_AREA_INFO, 0x0000, 44},          {SIM_AREA_LIGHTING, 0x0040, 126},
                     {SIM_AREA_KEYMAPS, 0x0100, 1134},     {SIM_AREA_FACTORY_KEYMAP, 0x0600, 378},
                     {SIM_AREA_KEY_COLOURS, 0x0800, 1536}, {SIM_AREA_MACROS, 0x1000, 32640}};
        for (const auto& a : areas) {
            const auto bytes = Area(a.area, 0, a.length);
            std::copy(bytes.begin(), bytes.end(), state.begin() + static_cast<std::ptrdiff_t>(a.at));
        }
        // The file is closed by its destructor when the helper returns, so the contents are on
        // disk before a tool is started on them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(state.data()), static_cast<qint64>(state.size()));
    }
    // Runs quorvelctl as a process of its own on the given state file. Its settings and data go to
    // folders inside the test's scratch folder, so it neither reads nor changes those of the user.
    // The output is returned even after a failed run; the JSON made from it is then empty and the
    // later checks fail too.
    QByteArray RunTool(const QStringList& arguments, const QString& stateFile) {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DEVBRIDGE_SIM_STATE"), stateFile);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("tool-config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), scratch.filePath(QStringLiteral("tool-data")));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(QUORVELCTL_PATH), arguments);
        EXPECT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return tool.readAllStandardOutput();
    }
};

TEST_F(KeySettingFlowTest, AssignmentsAndARecordedMacroReachTheKeyboardAndItsExport) {
    StartWithKeyboard();
    // A sends B.
    OpenFor(ID_KEY_A);
    // The press is what gets captured. OK then puts the choice into the working set, and the
    // keyboard's memory is checked after the main window's Apply further down.
    Tap(EV_B);
    Click(ui::IDOK);
    // G1 plays a recorded macro: A down, 120 ms, A up, 35 ms, B down, 0 ms, B up.
    OpenFor(ID_G1);
    Click(IDC_PAGE_MACRO);
    Click(IDC_MACRO_ADD);
    // The option is a toggle, so it is clicked just when it is off; a blind click could switch the
    // measured pauses off.
    if (!qobject_cast<QAbstractButton*>(Control(IDC_RECORD_DELAY))->isChecked()) {
        Click(IDC_RECORD_DELAY);
    }
    Click(IDC_RECORD);
    // The clock is set before each event, since the recorder takes the time as the event arrives.
    // The differences are 1120 - 1000 = 120, 1155 - 1120 = 35 and 1155 - 1155 = 0.
    for (const auto& [evdev, release, at] : {std::tuple{EV_A, false, 1000}, std::tuple{EV_A, true, 1120},
                                             std::tuple{EV_B, false, 1155}, std::tuple{EV_B, true, 1155}}) {
        *now = static_cast<std::uint64_t>(at);
        Key(evdev, release);
    }
    Click(IDC_RECORD);
    Click(ui::IDOK);
    // C plays the third multimedia function.
    OpenFor(ID_KEY_C);
    Click(IDC_PAGE_MEDIA);
    auto* media = Dialog().Item<QComboBox>(IDC_MEDIA_LIST);
    media->setCurrentIndex(2);
    // Qt emits `activated` for a user's choice and not for setCurrentIndex, so the test emits it
    // itself to stand for the click.
    emit media->activated(2);
    Click(ui::IDOK);

    // The three OKs have left one pending change set; a single Apply writes them all and turns the
    // button off again.
    ASSERT_EQ(window->ApplyEnabled(), 1);
    window->OnCommand(IDC_APPLY);
    ASSERT_EQ(window->ApplyEnabled(), 0);

    KeyMatrix matrix{};
    const std::vector<std::uint8_t> bytes = KeyMatrixOf(0);
    std::copy(bytes.begin(), bytes.end(), matrix.begin());
    EXPECT_EQ(DecodeSlotCode(EntryAt(matrix, PositionOf(0x1E))), 0x30);   // A sends B
    EXPECT_EQ(EntryAt(matrix, PositionOf(0x200)), (SlotAction{5, 1, 0})); // G1 plays macro 0
    const SlotAction c = EntryAt(matrix, PositionOf(0x2E));
    // The usage is stored low byte first: a usage of 0x0123 would give 0x23 and then 0x01.
    EXPECT_EQ(c, (SlotAction{3, static_cast<std::uint8_t>(MediaUsageList[2] & 0xFF),
                             static_cast<std::uint8_t>(MediaUsageList[2] >> 8)}));
    EXPECT_EQ(DecodeSlotCode(EntryAt(matrix, PositionOf(0x30))), 0x30); // B is untouched

    std::vector<MacroRecord> stored;
    // This is an assertion because `stored[0]` is read below and must exist.
    ASSERT_EQ(UnpackMacroBlock(Area(SIM_AREA_MACROS, 0, 32640), stored, u"#"), 1);
    // Each event carries the pause that follows it, so A down holds 120. The 35 ms after A up are
    // cut to 30, and the last event has nothing after it and holds 0.
    const std::vector<MacroEvent> recorded = {{120, 0x1E, 0}, {30, 0x1E, 1}, {0, 0x30, 0}, {0, 0x30, 1}};
    ASSERT_EQ(stored[0].EventCount(), recorded.size());
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        EXPECT_EQ(stored[0].Event(i), recorded[i]) << i; // pauses kept in 10 ms steps
    }
    EXPECT_EQ(Utf8FromUtf16(stored[0].Name()), Lang("MACRO_NEW_PREFIX").toStdString() + "1");

    // quorvelctl sees the same keyboard.
    const QString state = scratch.filePath(QStringLiteral("keyboard.state"));
    const QString exported = scratch.filePath(QStringLiteral("exported.ktp"));
    WriteStateFile(state);
    // The order matters: export reads the keyboard from the state file and writes the profile, and
    // dump then reads that profile.
    RunTool({QStringLiteral("--simulate"), QStringLiteral("export"), exported}, state);
    const QJsonObject dump =
        QJsonDocument::fromJson(RunTool({QStringLiteral("--json"), QStringLiteral("dump"), exported}, state)).object();
    QJsonObject slot0;
    for (const QJsonValue slot : dump[QStringLiteral("slots")].toArray()) {
        // The slot is found by its number, not by its place in the array. If there is none,
        // `slot0` stays empty and the record checks below fail.
        if (slot[QStringLiteral("slot")].toInt() == 0) {
            slot0 = slot.toObject();
        }
    }
    std::map<int, std::tuple<QString, int, int>> records; // index → kind, code, param
    for (const QJsonValue record : slot0[QStringLiteral("records")].toArray()) {
        records[record[QStringLiteral("index")].toInt()] = {record[QStringLiteral("kind")].toString(),
                                                            record[QStringLiteral("code")].toInt(),
                                                            record[QStringLiteral("param")].toInt()};
    }
    // Indexing the map with a missing record creates an empty tuple, which fails the comparison
    // without stopping the test.
    EXPECT_EQ(records[ROW_A], std::make_tuple(QStringLiteral("key"), 0x30, 0));
    // The profile keeps the entry's place in the media list, 2, where the keyboard's matrix held
    // the usage bytes from MediaUsageList.
    EXPECT_EQ(records[ROW_C], std::make_tuple(QStringLiteral("media"), 2, 0));
    EXPECT_EQ(std::get<0>(records[GKeyRecordIndex(0, 0)]), QStringLiteral("macro"));
    const QJsonArray macros = dump[QStringLiteral("macros")].toArray();
    ASSERT_EQ(macros.size(), 1);
    const QJsonArray events = macros[0][QStringLiteral("events")].toArray();
    // The count is asserted before the events are indexed. The pause of the first one, 120, is
    // already a multiple of 10 and comes through unchanged.
    ASSERT_EQ(events.size(), 4);
    EXPECT_EQ(events[0][QStringLiteral("code")].toInt(), 0x1E);
    EXPECT_EQ(events[0][QStringLiteral("delayMs")].toInt(), 120);
    EXPECT_EQ(events[1][QStringLiteral("direction")].toString(), QStringLiteral("up"));
    EXPECT_EQ(events[2][QStringLiteral("code")].toInt(), 0x30);
}

// G6..G9 are set as G1..G5 are, G9 too: with the whole dialog, not its macro page alone.
TEST_F(KeySettingFlowTest, G6ToG9AreSetWithTheWholeDialogAndReachTheKeyboard) {
    StartWithKeyboard();
    const struct {
        int n; // 0-based G key
        unsigned evdev;
        KeyCode code;
    } cases[] = {{5, EV_A, 0x1E}, {6, EV_B, 0x30}, {7, EV_C, 0x2E}, {8, EV_5, 0x06}};
    // Each round goes through the whole dialog and leaves its assignment pending, so the Apply
    // after the loop has to write four G keys at once.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n + 1);
        ui::CPngButton* g = window->KeyView().GKey(c.n);
        ASSERT_TRUE(g->isEnabled());
        // The caption counts from 1: n = 5 shows "A6".
        EXPECT_EQ(g->text(), QStringLiteral("A%1").arg(c.n + 1));
        QTest::mouseClick(g, Qt::LeftButton);
        // Showing and activating a window takes a turn of the event loop, so the test waits; a key
        // sent too early would find the dialog inactive.
        ASSERT_SOON(Dialog().isVisible() && Dialog().isActiveWindow());
        EXPECT_FALSE(Dialog().MacroOnly());
        for (const int page : {IDC_PAGE_KEY, IDC_PAGE_MACRO, IDC_PAGE_MEDIA, IDC_PAGE_FUNCTION, IDC_CLEAR}) {
            EXPECT_TRUE(Control(page)->isEnabled()) << page;
        }
        EXPECT_TRUE(Control(IDC_KEY_NAME)->isVisible());
        Tap(c.evdev);
        Click(ui::IDOK);
        // The dialog is closed by now, so the selected look comes from the new assignment and not
        // from the key being edited.
        EXPECT_TRUE(g->IsSelected());
    }
    ASSERT_EQ(window->ApplyEnabled(), 1);
    window->OnCommand(IDC_APPLY);
    ASSERT_EQ(window->ApplyEnabled(), 0);
    KeyMatrix matrix{};
    const std::vector<std::uint8_t> bytes = KeyMatrixOf(0);
    std::copy(bytes.begin(), bytes.end(), matrix.begin());
    for (const auto& c : cases) {
        // The keyboard knows G key n + 1 of bank A by its factory entry 06 A2 n + 1.
        EXPECT_EQ(DecodeSlotCode(EntryAt(matrix, PositionOf(static_cast<KeyCode>(0x200 + c.n)))), c.code)
            << "G" << c.n + 1;
    }
}

// A click on the AB indicator shows bank B for editing without telling the keyboard: a G key set
// there reaches bank B's key in the keyboard's memory, and bank A's stays as it was.
TEST_F(KeySettingFlowTest, TheBankIndicatorShowsTheOtherBankForEditingAndItsKeysReachTheKeyboard) {
    StartWithKeyboard();
    keyview::KeyboardView& view = window->KeyView();
    ui::CPngButton* ab = window->Item<ui::CPngButton>(keyview::IDC_AB);
    ASSERT_EQ(view.Bank(), 0);
    EXPECT_EQ(ab->toolTip(), ui::WrappedTooltip(Lang("MAIN_BANK_A_PROMPT")));
    // The count is taken before the click and compared after it, which shows that changing the
    // view sends no command.
    const std::uint32_t reports = SimControl::Get().commandReportCount();
    QTest::mouseClick(ab, Qt::LeftButton);
    EXPECT_EQ(view.Bank(), 1);
    EXPECT_EQ(ab->toolTip(), ui::WrappedTooltip(Lang("MAIN_BANK_B_PROMPT")));
    EXPECT_EQ(view.GKey(0)->text(), QStringLiteral("B1"));
    // Two banks are in play: the one the view shows and the one the keyboard uses. The click moves
    // the first, and the second has to stay at 0.
    EXPECT_EQ(Session().Link()->Bank(), 0) << "the keyboard's own bank stays";
    EXPECT_EQ(SimControl::Get().commandReportCount(), reports) << "the keyboard is told nothing";

    QTest::mouseClick(view.GKey(0), Qt::LeftButton);
    ASSERT_SOON(Dialog().isVisible() && Dialog().isActiveWindow());
    // The record edited follows the bank shown in the view, although the keyboard itself is still
    // on bank A.
    EXPECT_EQ(Dialog().EditIndex(), GKeyRecordIndex(0, 1));
    Tap(EV_C);
    Click(ui::IDOK);
    window->OnCommand(IDC_APPLY);
    ASSERT_EQ(window->ApplyEnabled(), 0);
    KeyMatrix matrix{};
    const std::vector<std::uint8_t> bytes = KeyMatrixOf(0);
    std::copy(bytes.begin(), bytes.end(), matrix.begin());
    // Bank B follows the nine keys of bank A, so its G1 is 0x200 + 9 = 0x209. Bank A's G1 was left
    // alone and still decodes to its own code, 0x200.
    EXPECT_EQ(DecodeSlotCode(EntryAt(matrix, PositionOf(0x209))), 0x2E) << "G1 of bank B sends C";
    EXPECT_EQ(DecodeSlotCode(EntryAt(matrix, PositionOf(0x200))), 0x200) << "G1 of bank A is itself";

    // Back on bank A, whose G1 has nothing set.
    QTest::mouseClick(ab, Qt::LeftButton);
    EXPECT_EQ(view.Bank(), 0);
    EXPECT_EQ(view.GKey(0)->text(), QStringLiteral("A1"));
    EXPECT_FALSE(view.GKey(0)->IsSelected());
    // The keyboard's bank key still brings the view to the bank the keyboard uses.
    SimControl::Get().raiseConsumerEvent(0x02FF);
    // The event comes from the keyboard's side and reaches the window later, hence the wait. The
    // view was on bank A and has to follow the keyboard to bank B, where G1 now has its assignment
    // and looks selected.
    ASSERT_SOON(view.Bank() == 1);
    EXPECT_TRUE(view.GKey(0)->IsSelected());
    EXPECT_EQ(ab->toolTip(), ui::WrappedTooltip(Lang("MAIN_BANK_B_PROMPT")));
    // The keyboard, shared by the tests, goes back to bank A.
    SimControl::Get().raiseConsumerEvent(0x02FF);
    ASSERT_SOON(view.Bank() == 0 && Session().Link()->Bank() == 0);
}

TEST_F(KeySettingFlowTest, EditingAPauseStopsARunningRecording) {
    StartWithKeyboard();
    OpenFor(ID_G1);
    Click(IDC_PAGE_MACRO);
    Click(IDC_MACRO_ADD);
    Click(IDC_RECORD);
    // The tap records two events, A down and A up, so there is a row 0 whose pause can be edited.
    Tap(EV_A);
    ASSERT_TRUE(Dialog().Recording());
    auto* list = Dialog().Item<ui::CReportCtrl>(IDC_EVENT_LIST);
    // Column 2 is the pause. Opening the editor must end the recording by itself, with no click on
    // the record button; the checks below follow at once, without waiting.
    ASSERT_TRUE(list->BeginEdit(0, 2));
    EXPECT_FALSE(Dialog().Recording());
    EXPECT_FALSE(Dialog().KeyboardGrabbed());
    // While the dialog held the keyboard grab, typed digits would go to it instead of the cell.
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    EXPECT_EQ(Dialog().Item<ui::CPngButton>(IDC_RECORD)->text(), Lang("MACRO_ACTION_RECORD"));
    // The digits go into the cell, not into the macro.
    auto* cell = qobject_cast<QLineEdit*>(list->ActiveEditor());
    ASSERT_NE(cell, nullptr);
    cell->clear();
    QTest::keyClicks(cell, QStringLiteral("250"));
    list->EndEdit(true);
    // Still the two events of the tap: the three digits were not recorded as keys.
    EXPECT_EQ(Dialog().Editor().EventCount(), 2u);
    EXPECT_EQ(Rows()[0][2], QStringLiteral("250"));
}

TEST_F(KeySettingFlowTest, ApplyFreesTheKeysText) {
    StartWithKeyboard();
    const unsigned address = RecordAddress(0, ROW_A);
    {
        // The lock is held for this block alone, because SetRecord below takes the same lock.
        std::lock_guard lock(context->core.workingLock);
        context->core.working.texts.Set(address, u"/usr/bin/game --fullscreen");
        context->core.working.texts.Set(RecordAddress(0, ROW_B), u"hello");
    }
    // The record is set straight in the image as a program launch, so that the text at its address
    // belongs to it when the dialog opens.
    SetRecord(ROW_A, {KIND_PROGRAM, 0, 0, 0, 0});
    OpenFor(ID_KEY_A);
    Tap(EV_C);
    Click(ui::IDOK);
    // The lock is taken after OK, since the dialog's own store has to reach the working set first.
    std::lock_guard lock(context->core.workingLock);
    EXPECT_EQ(context->core.working.texts.Length(address), 0u);
    // Only B's text is left in the total.
    EXPECT_EQ(context->core.working.texts.Total(), context->core.working.texts.Length(RecordAddress(0, ROW_B)));
    // Without this check the comparison above would also pass if both texts had been thrown away,
    // as 0 equals 0.
    EXPECT_GT(context->core.working.texts.Total(), 0u);
    EXPECT_EQ(Record(ROW_A), (KeyAction{KIND_KEY, 0, 0x2E, 0, 0}));
    EXPECT_EQ(window->ApplyEnabled(), 1);
}

TEST_F(KeySettingFlowTest, ANameTypedIntoTheEmptyMacroListMakesAMacro) {
    StartWithKeyboard();
    OpenFor(ID_G2);
    Click(IDC_PAGE_MACRO);
    auto* combo = Dialog().Item<QComboBox>(IDC_MACRO_COMBO);
    ASSERT_EQ(combo->count(), 0);
    EXPECT_FALSE(Control(IDC_RECORD)->isEnabled());
    EXPECT_EQ(combo->lineEdit()->placeholderText(), Lang("MACRO_NAME_HINT"));
    // The four letters arrive one by one. The first has to create the macro and the others have to
    // extend its name, so the list ends with one entry and not four.
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("Boss"));
    EXPECT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Boss"));
    EXPECT_EQ(combo->lineEdit()->text(), QStringLiteral("Boss"));
    EXPECT_TRUE(combo->lineEdit()->placeholderText().isEmpty()); // the macro's name may be emptied
    EXPECT_TRUE(Control(IDC_RECORD)->isEnabled());
    EXPECT_TRUE(Dialog().ApplyEnabled());
    Click(ui::IDOK);
    std::lock_guard lock(context->core.workingLock);
    ASSERT_EQ(context->core.working.macros.size(), 1u);
    EXPECT_EQ(context->core.working.macros[0].Name(), u"Boss");
    // Param 1 is the number of cycles, which the test left as it was, and code 1 refers to the one
    // macro just made.
    EXPECT_EQ(Record(GKeyRecordIndex(1, 0)), (KeyAction{KIND_MACRO, 1, 1, 0, 0}));
}

TEST_F(KeySettingFlowTest, TheKeyButtonLooksSelectedWhileItsDialogIsOpen) {
    StartWithKeyboard();
    SetRecord(GKeyRecordIndex(3, 0), {KIND_KEY, 0x0304, 0x30, 0, 0});
    // SetRecord writes to the image behind the view's back, so the view is refreshed before its
    // buttons are checked.
    window->KeyView().RefreshKeyView();
    const struct {
        int id;
        bool assigned;
        bool apply; // OK instead of Cancel, after capturing B
    } cases[] = {{ID_G1, false, false}, {ID_G1 + 3, true, false}, {ID_G2, false, true}};
    for (const auto& c : cases) {
        auto* button = window->Item<ui::CPngButton>(c.id);
        ASSERT_EQ(button->IsSelected(), c.assigned) << c.id;
        OpenFor(c.id);
        EXPECT_TRUE(button->IsSelected()) << c.id;
        if (c.apply) {
            Tap(EV_B);
        }
        Click(c.apply ? ui::IDOK : ui::IDCANCEL);
        EXPECT_EQ(button->IsSelected(), c.assigned || c.apply) << c.id;
    }
}

TEST_F(KeySettingFlowTest, Screenshots) {
    StartWithKeyboard();
    SetRecord(ROW_A, {KIND_KEY, 0, 0x30, 0, 0});
    OpenFor(ID_KEY_A);
    Shot("key");
    Click(IDC_OPTION_MOUSE);
    Shot("mouse");
    Click(IDC_PAGE_MEDIA);
    Shot("media");
    Click(IDC_PAGE_FUNCTION);
    Shot("function");
    Click(IDC_PAGE_MACRO);
    Click(IDC_MACRO_ADD);
    // The pictures show the measured pauses between the keys, not the fixed ones.
    if (!qobject_cast<QAbstractButton*>(Control(IDC_RECORD_DELAY))->isChecked()) {
        Click(IDC_RECORD_DELAY);
    }
    Click(IDC_RECORD);
    std::uint64_t at = 1000;
    // Each key is pressed 90 ms after the last step and held for 60 ms: A goes down at 1090 and up
    // at 1150, B goes down at 1240. The event rows therefore start with 60, the hold, and 90, the
    // gap.
    for (const unsigned evdev : {EV_A, EV_B, EV_C}) {
        *now = at += 90;
        Key(evdev);
        *now = at += 60;
        Key(evdev, true);
    }
    Shot("recording");
    Click(IDC_RECORD);
    ASSERT_EQ(Rows().size(), 6u);
    EXPECT_EQ(Rows()[0][2], QStringLiteral("60"));
    EXPECT_EQ(Rows()[1][2], QStringLiteral("90"));
    Shot("macro");
    auto* list = Dialog().Item<ui::CReportCtrl>(IDC_EVENT_LIST);
    ASSERT_TRUE(list->BeginEdit(1, 2));
    Shot("pause_edit");
    // False discards the edit, so the next picture shows the recorded list unchanged.
    list->EndEdit(false);
    ASSERT_TRUE(list->BeginEdit(2, 0));
    Shot("key_edit");
    list->EndEdit(false);
    // The macro editor is the same dialog opened another way, so it is closed before the editor
    // command.
    Click(ui::IDCANCEL);
    window->OnCommand(IDC_MACRO_EDITOR);
    ASSERT_SOON(Dialog().isVisible());
    Shot("macro_editor");
    Click(ui::IDCANCEL);
}

} // namespace
} // namespace quorvel::app::test
