// Undo and redo in the main window on real widgets against the simulated keyboard: a key assigned in
// the key-setting dialog, applied and undone, a lighting slider's drag undone, the window menu's items,
// and what starts the history again.
#include "key_setting_fixture.h"

#include "gui/app/main_ids.h"
#include "gui/app/main_window_undo.h"
#include "gui/lighting/lighting_ids.h"
#include "gui/profiles/profile_ids.h"
#include "gui/ui/CBitmapSlider.h"
#include "gui/ui/CPngButton.h"
#include "lighting/led_index.h"
#include "lighting/lighting_block.h"
#include "profiles/profile_file.h"
#include "profiles/profile_file_list.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPainter>

namespace quorvel::app::test {
namespace {

class WindowUndoTest : public KeySettingFixture {
protected:
    MainWindowUndo& Undo() { return window->Undo(); }
    QMenu* Menu() { return window->BackupMenu(); }

    /// Shortcut keys as the user types them on the main window.
    void Type(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        window->activateWindow();
        ASSERT_SOON(window->isActiveWindow());
        QTest::keyClick(window.get(), key, modifiers);
    }

    /// A key assigned as the user does it: the dialog for `button`, a key typed, OK.
    void Assign(int button, unsigned evdev) {
        OpenFor(button);
        Tap(evdev);
        Click(ui::IDOK);
        ASSERT_FALSE(Dialog().isVisible());
    }

    ui::CPngButton* KeyButton(int id) { return window->Item<ui::CPngButton>(id); }

    /// The window's menu opened from its menu button.
    void OpenMenu() {
        QWidget* button = window->GetDlgItem(IDC_MENU);
        ASSERT_NE(button, nullptr);
        QCursor::setPos(button->mapToGlobal(button->rect().center()));
        window->OnCommand(IDC_MENU);
        ASSERT_SOON(Menu()->isVisible());
    }

    /// The window with its open menu drawn over it, saved in the build's screenshots.
    void Shoot(const QString& name) {
        QPixmap shot = window->grab();
        {
            QPainter painter(&shot);
            painter.drawPixmap(window->mapFromGlobal(Menu()->pos()), Menu()->grab());
        }
        const QString folder = QStringLiteral(QUORVEL_SCREENSHOT_DIR);
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + name)) << name.toStdString();
    }

    std::uint32_t KeyColourInKeyboard(int ledIndex) const {
        std::uint8_t rgb[3] = {};
        SimControl::Get().readArea(SIM_AREA_KEY_COLOURS, static_cast<std::uint32_t>(3 * ledIndex), rgb, 3);
        return ColourFromRgb(rgb[0], rgb[1], rgb[2]);
    }

    void PutLightingBytes(std::initializer_list<std::pair<int, int>> bytes) {
        LightingBlock record = LightingRecordOf(0);
        for (const auto& [offset, value] : bytes) {
            record[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value);
        }
        ASSERT_GT(
            SimControl::Get().writeArea(SIM_AREA_LIGHTING, 0, record.data(), static_cast<std::uint32_t>(record.size())),
            0);
    }
};

TEST_F(WindowUndoTest, AnAppliedKeyUndoneIsUnappliedAndApplyGivesTheKeyboardTheOldAssignment) {
    StartWithKeyboard();
    ASSERT_SOON(window->isVisible());
    const std::vector<std::uint8_t> keyboardBefore = KeyMatrixOf(0);
    const KeyAction recordBefore = Record(ROW_A);
    const QString tipBefore = KeyButton(ID_KEY_A)->toolTip();
    ASSERT_FALSE(KeyButton(ID_KEY_A)->IsSelected());

    Assign(ID_KEY_A, EV_B);
    EXPECT_TRUE(KeyButton(ID_KEY_A)->IsSelected());
    QTest::mouseClick(window->GetDlgItem(IDC_APPLY), Qt::LeftButton);
    ASSERT_EQ(window->ApplyEnabled(), 0);
    const std::vector<std::uint8_t> keyboardApplied = KeyMatrixOf(0);
    ASSERT_NE(keyboardApplied, keyboardBefore);
    EXPECT_EQ(Undo().UndoAction()->text(), QStringLiteral("Undo: Key A → B"));

    // Ctrl+Z: the view shows the old assignment, which is not on the keyboard yet.
    Type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Record(ROW_A), recordBefore);
    EXPECT_FALSE(KeyButton(ID_KEY_A)->IsSelected());
    EXPECT_EQ(KeyButton(ID_KEY_A)->toolTip(), tipBefore);
    EXPECT_EQ(window->ApplyEnabled(), 1);
    EXPECT_TRUE(window->GetDlgItem(IDC_APPLY)->isEnabled());
    EXPECT_EQ(KeyMatrixOf(0), keyboardApplied) << "an undo of a key sends nothing";
    EXPECT_FALSE(Undo().UndoAction()->isEnabled());
    EXPECT_EQ(Undo().RedoAction()->text(), QStringLiteral("Redo: Key A → B"));

    // Apply: the keyboard holds the old assignment again.
    QTest::mouseClick(window->GetDlgItem(IDC_APPLY), Qt::LeftButton);
    EXPECT_EQ(window->ApplyEnabled(), 0);
    EXPECT_EQ(KeyMatrixOf(0), keyboardBefore);

    // Ctrl+Y redoes; Ctrl+Z back to what the keyboard holds leaves Apply nothing to do; Ctrl+Shift+Z
    // redoes too.
    Type(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Record(ROW_A).code, 0x30u);
    EXPECT_EQ(window->ApplyEnabled(), 1);
    Type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Record(ROW_A), recordBefore);
    EXPECT_EQ(window->ApplyEnabled(), 0);
    Type(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Record(ROW_A).code, 0x30u);
    EXPECT_TRUE(KeyButton(ID_KEY_A)->IsSelected());
    EXPECT_EQ(window->ApplyEnabled(), 1);
}

TEST_F(WindowUndoTest, ALightingSliderDragIsOneStepWhoseUndoSendsTheOldValue) {
    PutLightingBytes({{LIGHT_MODE_OFFSET, 1}, {LIGHT_BRIGHTNESS_OFFSET, 2}});
    StartWithKeyboard();
    ASSERT_SOON(window->isVisible());
    QTest::mouseClick(window->GetDlgItem(lighting::IDC_LIGHT_SWITCH), Qt::LeftButton);
    ASSERT_TRUE(window->Lighting().LightSwitch());
    auto* slider = window->Item<ui::CBitmapSlider>(lighting::IDC_BRIGHTNESS_SLIDER);
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(slider->isVisible());
    ASSERT_EQ(slider->GetPos(), 2);

    // Pressed at 3, dragged over 4 to 5 and let go there: the keyboard took each position.
    const int middle = slider->height() / 2;
    const auto at = [&](int position) { return QPointF(slider->PixelFromPosition(position) + 1, middle); };
    QTest::mousePress(slider, Qt::LeftButton, {}, at(3).toPoint());
    for (const int position : {4, 5}) {
        QMouseEvent move(QEvent::MouseMove, at(position), slider->mapToGlobal(at(position)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at(5).toPoint());
    ASSERT_SOON(LightingRecordOf(0)[LIGHT_BRIGHTNESS_OFFSET] == 5 && !Undo().History().InGroup());
    EXPECT_EQ(Undo().History().Steps().size(), 1u);
    EXPECT_EQ(Undo().UndoAction()->text(), QStringLiteral("Undo: Brightness: 2 → 5"));

    Type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(LightingRecordOf(0)[LIGHT_BRIGHTNESS_OFFSET], 2) << "sent back at once";
    EXPECT_EQ(slider->GetPos(), 2);
    EXPECT_EQ(window->ApplyEnabled(), 0) << "lighting needs no Apply";
    EXPECT_FALSE(Undo().UndoAction()->isEnabled());
    Type(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(LightingRecordOf(0)[LIGHT_BRIGHTNESS_OFFSET], 5);
    EXPECT_EQ(slider->GetPos(), 5);
}

TEST_F(WindowUndoTest, TheMenuNamesTheStepsAndCancelOrARestoreStartsAgain) {
    StartWithKeyboard();
    ASSERT_SOON(window->isVisible());
    OpenMenu();
    const QList<QAction*> items = Menu()->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items[0], Undo().UndoAction());
    EXPECT_EQ(items[1], Undo().RedoAction());
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[0]->text(), Lang("UNDO_MENU_NO_UNDO"));
    EXPECT_FALSE(items[0]->isEnabled());
    EXPECT_EQ(items[1]->text(), Lang("UNDO_MENU_NO_REDO"));
    EXPECT_FALSE(items[1]->isEnabled());
    Menu()->hide();

    Assign(ID_KEY_A, EV_B);
    Assign(ID_KEY_C, EV_A);
    Type(Qt::Key_Z, Qt::ControlModifier);
    OpenMenu();
    EXPECT_EQ(items[0]->text(), QStringLiteral("Undo: Key A → B"));
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_EQ(items[1]->text(), QStringLiteral("Redo: Key C → A"));
    EXPECT_TRUE(items[1]->isEnabled());
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    Shoot(QStringLiteral("undo_menu.png"));
    // The menu's own item acts as the key does.
    items[0]->trigger();
    EXPECT_EQ(Record(ROW_A).kind, KIND_DEFAULT);
    Menu()->hide();

    // Cancel forgets the changes not applied: nothing is left to undo or redo.
    Assign(ID_KEY_A, EV_B);
    ASSERT_TRUE(Undo().History().CanUndo());
    window->OnCommand(ui::IDCANCEL);
    EXPECT_EQ(Record(ROW_A).kind, KIND_DEFAULT);
    EXPECT_FALSE(Undo().UndoAction()->isEnabled());
    EXPECT_FALSE(Undo().RedoAction()->isEnabled());
    EXPECT_EQ(Undo().UndoAction()->text(), Lang("UNDO_MENU_NO_UNDO"));

    // A restore replaces everything: nothing to undo either.
    window->OpenMainWindow();
    Assign(ID_KEY_A, EV_B);
    QTest::mouseClick(window->GetDlgItem(IDC_APPLY), Qt::LeftButton);
    const std::filesystem::path backup = scratch.Path() / "backup.ktp";
    {
        std::lock_guard lock(context->core.workingLock);
        ASSERT_TRUE(WriteProfileFile(backup, context->core.working));
    }
    ASSERT_TRUE(Undo().History().CanUndo());
    window->Profiles().RestoreFile(QString::fromStdString(backup.string()));
    EXPECT_FALSE(Undo().History().CanUndo());
    EXPECT_FALSE(Undo().UndoAction()->isEnabled());
}

TEST_F(WindowUndoTest, TheProfileManagersListAPaintedKeyAndDefaultAreUndoneEachAsOneStep) {
    StartWithKeyboard();
    ASSERT_SOON(window->isVisible());
    Assign(ID_KEY_A, EV_B);
    QTest::mouseClick(window->GetDlgItem(IDC_APPLY), Qt::LeftButton);

    // The profile manager's Apply of a file it loaded into its list.
    profiles::CKaltrune_DlgProfile& manager = window->Profiles().Manager();
    QTest::mouseClick(window->GetDlgItem(profiles::IDC_PROFILE_NAME), Qt::LeftButton);
    ASSERT_SOON(manager.isVisible());
    const QString file = scratch.filePath(QStringLiteral("evening.ktp"));
    fileAnswers = {file};
    QTest::mouseClick(manager.GetDlgItem(profiles::CKaltrune_DlgProfile::IDC_LOAD), Qt::LeftButton);
    QTest::mouseClick(manager.GetDlgItem(profiles::CKaltrune_DlgProfile::IDC_APPLY), Qt::LeftButton);
    manager.OnCancel();
    const std::vector<std::filesystem::path> listed = ReadProfileFileList(context->settings);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(Undo().UndoAction()->text(), QStringLiteral("Undo: Add evening to the profile list"));
    Type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(ReadProfileFileList(context->settings).empty());
    Type(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(ReadProfileFileList(context->settings), listed);

    // A key painted in the user mode.
    QTest::mouseClick(window->GetDlgItem(lighting::IDC_LIGHT_SWITCH), Qt::LeftButton);
    ASSERT_TRUE(window->Lighting().LightSwitch());
    auto* effects = window->Item<QComboBox>(lighting::IDC_EFFECT_COMBO);
    const int userMode = window->Lighting().State().modeTable.IndexOfMode(USER_LIGHTING_MODE);
    ASSERT_GE(userMode, 0);
    effects->setCurrentIndex(userMode);
    emit effects->activated(userMode);
    ASSERT_EQ(LightingRecordOf(0)[LIGHT_MODE_OFFSET], USER_LIGHTING_MODE);
    const int ledA = LedIndexOfControl(ID_KEY_A);
    const std::uint32_t colourBefore = KeyColourInKeyboard(ledA);
    const std::uint32_t paint = window->Lighting().UserModes().Editor()->State().paintColour;
    ASSERT_NE(paint, colourBefore) << "the template paints with another colour than the key has";
    QTest::mouseClick(KeyButton(ID_KEY_A), Qt::LeftButton);
    ASSERT_EQ(KeyColourInKeyboard(ledA), paint);
    EXPECT_EQ(Undo().UndoAction()->text(), QStringLiteral("Undo: Keys painted: 1"));
    Type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(KeyColourInKeyboard(ledA), colourBefore) << "sent back at once";
    EXPECT_EQ(window->Lighting().UserModes().Editor()->Colours().Colour(0, ledA), colourBefore);

    // Default, with the light switch on, resets the keys and the lighting and applies: one step whose undo
    // gives the keys back unapplied and sends the lighting back.
    const LightingBlock lightingBefore = LightingRecordOf(0);
    const KeyAction keyBefore = Record(ROW_A);
    const std::size_t steps = Undo().History().Position();
    answers = {true};
    QTest::mouseClick(window->GetDlgItem(profiles::IDC_DEFAULT), Qt::LeftButton);
    ASSERT_EQ(Record(ROW_A).kind, KIND_DEFAULT);
    ASSERT_NE(LightingRecordOf(0), lightingBefore);
    ASSERT_EQ(window->ApplyEnabled(), 0);
    EXPECT_EQ(Undo().History().Position(), steps + 1);
    EXPECT_EQ(Undo().UndoAction()->text(), QStringLiteral("Undo: ") + Lang("PROFILE_DEFAULT"));
    Type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Record(ROW_A), keyBefore);
    EXPECT_EQ(window->ApplyEnabled(), 1);
    EXPECT_EQ(LightingRecordOf(0), lightingBefore);
    EXPECT_EQ(window->Lighting().State().settings.mode, USER_LIGHTING_MODE);
}

TEST_F(WindowUndoTest, AnotherSlotStartsAgainWhileAReadOfTheSameKeepsTheSteps) {
    StartWithKeyboard();
    ASSERT_SOON(window->isVisible());
    Assign(ID_KEY_A, EV_B);
    QTest::mouseClick(window->GetDlgItem(IDC_APPLY), Qt::LeftButton);
    // The keyboard's lighting read again, as after a lighting change it reports, finds what was known.
    window->Lighting().LoadLightingFromDevice();
    EXPECT_TRUE(Undo().History().CanUndo());
    // Another profile from the profile menu (the lighting stays on the first): Apply would send the new
    // profile's keys only, so the steps of the first one go.
    window->OnCommand(profiles::ID_PROFILE_FIRST_SLOT + 1);
    ASSERT_EQ(context->core.activeSlotCache.load(), 1);
    EXPECT_FALSE(Undo().History().CanUndo());
    EXPECT_FALSE(Undo().UndoAction()->isEnabled());
}

} // namespace
} // namespace quorvel::app::test
