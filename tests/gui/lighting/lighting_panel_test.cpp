// The lighting panel on the main window against the simulated keyboard: what it shows of the
// keyboard's lighting, what each control writes into the keyboard's lighting area, the light switch,
// the keyboard's own changes and the defaults.
#include "lighting_fixture.h"
#include "wait_for.h"

#include "lighting/lighting_modes.h"
#include "lighting/lighting_panel_state.h"
#include "lighting/user_mode_file.h"
#include "platform/app_paths.h"
#include "platform/profile_strings.h"
#include "profiles/active_slot.h"
#include "text/language_texts.h"

#include "gui/keyview/key_view_ids.h"
#include "gui/profiles/profile_ids.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <fstream>
#include <functional>
#include <map>

namespace quorvel::app::test {
namespace {

using namespace lighting;

// Most tests here follow one pattern: fill the keyboard's records, start the window, switch the
// light on so that the controls become visible, act, then compare both the controls and the record
// in the keyboard.
class LightingPanelTest : public LightingFixture {
protected:
    /// Whether a click on Fn asks for a key colour (it does only while the light switch is on).
    bool KeyClicksPaint() {
        // The spy has to exist before the click, since it counts just the signals emitted during
        // its lifetime.
        QSignalSpy painting(&window->KeyView(), &keyview::KeyboardView::paintKeyRequested);
        Click(keyview::IDC_FN);
        return painting.count() == 1;
    }
};

// The list order 4, 1, 17 is deliberately not ascending, so a panel that sorted the modes would
// fail on the texts.
TEST_F(LightingPanelTest, ListedModesShowInTheKeyboardsOrderAndChoosingOneWritesTheModeAndTheMulticolourFlag) {
    ListModes({4, 1, 17});
    PutRecordBytes(0, {{LIGHT_MODE_OFFSET, 4}, {LIGHT_MULTICOLOUR_OFFSET, 2}});
    Start();
    SwitchOn();
    EXPECT_EQ(EffectTexts(), (QStringList{QString::fromStdString(context->texts.ModeName(4)),
                                          QString::fromStdString(context->texts.ModeName(1)),
                                          QString::fromStdString(context->texts.ModeName(17))}));
    EXPECT_EQ(Effects()->currentIndex(), 0);

    ChooseEffect(1);
    LightingBlock record = LightingRecordOf(0);
    EXPECT_EQ(record[LIGHT_MODE_OFFSET], 1);
    // Any non-zero byte reads as multicolour; the choice writes it as 1.
    EXPECT_EQ(record[LIGHT_MULTICOLOUR_OFFSET], 1);
    EXPECT_TRUE(Control(IDC_DIRECTION_FIRST)->isVisible());
    EXPECT_TRUE(Control(IDC_EFFECT_COLOUR)->isVisible());

    // The single-colour effect writes only its mode and shows the colour choice.
    PutRecordBytes(0, {{LIGHT_MULTICOLOUR_OFFSET, 7}});
    // The flag was set to 7 behind the panel's back. Its survival shows that choosing mode 17
    // sends the mode byte without the multicolour byte, unlike the choice of mode 1 above.
    ChooseEffect(17);
    record = LightingRecordOf(0);
    EXPECT_EQ(record[LIGHT_MODE_OFFSET], 17);
    EXPECT_EQ(record[LIGHT_MULTICOLOUR_OFFSET], 7);
    EXPECT_TRUE(Control(IDC_CHOICE_COLOURS[0])->isVisible());
    EXPECT_FALSE(Control(IDC_DIRECTION_FIRST)->isVisible());
}

// Two kinds of odd mode are compared: 19 is listed but the panel does not take it, while 5 is one
// it handles but has no name for. A missing name must not block a mode.
TEST_F(LightingPanelTest, AModeThePanelDoesNotKnowLeavesThePreviousOneAndAnUnnamedModeStillWorks) {
    // A program folder whose language file lacks the name of mode 5.
    std::string language;
    {
        std::ifstream in(std::filesystem::path(QUORVEL_BUILD_DIR) / "Lang0409.ini");
        std::string section;
        for (std::string line; std::getline(in, line);) {
            // rfind with start position 0 can match only at the beginning of the line, so this is
            // a "starts with" test.
            if (line.rfind('[', 0) == 0) {
                section = line;
            }
            // The section is checked as well because a key 5 in another section has to stay in the
            // copy.
            if (section != "[MODE]" || line.rfind("5=", 0) != 0) {
                language += line + '\n';
            }
        }
    }
    // The folder is set before Start so that the window comes up with the shortened language file.
    UseProgramFolder(ProgramFolderWithLanguage(language));
    ListModes({1, 19, 5});
    PutRecordBytes(0, {{LIGHT_MODE_OFFSET, 1}});
    Start();
    SwitchOn();
    ASSERT_EQ(Effects()->count(), 3);
    EXPECT_EQ(Effects()->itemText(2), QStringLiteral("#Error"));

    // Mode 19: nothing is sent, mode 1 stays in force and shown.
    const LightingBlock before = LightingRecordOf(0);
    const std::uint32_t sent = ReportsSent();
    // ChooseEffect would fail here, as it demands that the chosen entry stays selected, and this
    // one is taken back to entry 0.
    ChooseFromList(Effects(), 1);
    EXPECT_EQ(ReportsSent(), sent);
    // The report count shows that nothing went out at all; the record comparison adds that the
    // keyboard's bytes did not move.
    EXPECT_EQ(LightingRecordOf(0), before);
    EXPECT_EQ(Panel().State().settings.mode, 1);
    EXPECT_EQ(Effects()->currentIndex(), 0);
    EXPECT_TRUE(Control(IDC_SPEED_SLIDER)->isVisible());

    // The unnamed mode 5 is written and shows its controls.
    ChooseEffect(5);
    EXPECT_EQ(LightingRecordOf(0)[LIGHT_MODE_OFFSET], 5);
    EXPECT_TRUE(Control(IDC_EFFECT_COLOUR)->isVisible());
}

// Brightness equals its slider position, but speed runs the other way: position = 4 - speed. The
// face of the speed slider is numbered 6 + position, so speed 0 gives position 4 and 10.bmp, and
// speed 3 gives position 1 and 7.bmp.
TEST_F(LightingPanelTest, SlidersShowTheirFaceAndSendOnlyAChange) {
    PutRecordBytes(0, {{LIGHT_MODE_OFFSET, 1}, {LIGHT_BRIGHTNESS_OFFSET, 2}, {LIGHT_SPEED_OFFSET, 0}});
    Start();
    SwitchOn();
    auto* brightness = Control<ui::CBitmapSlider>(IDC_BRIGHTNESS_SLIDER);
    auto* speed = Control<ui::CBitmapSlider>(IDC_SPEED_SLIDER);
    EXPECT_EQ(brightness->GetPos(), 2);
    EXPECT_TRUE(ShowsFace(IDC_BRIGHTNESS_SLIDER, "2.bmp"));
    EXPECT_EQ(speed->GetPos(), 4); // speed 0 is the right end
    EXPECT_TRUE(ShowsFace(IDC_SPEED_SLIDER, "10.bmp"));

    // The right arrow on the brightness slider: brightness 3.
    brightness->setFocus();
    QTest::keyClick(brightness, Qt::Key_Right);
    // The write is awaited rather than read at once, so the test does not depend on its happening
    // inside the key event.
    ASSERT_SOON(LightingRecordOf(0)[LIGHT_BRIGHTNESS_OFFSET] == 3);
    EXPECT_TRUE(ShowsFace(IDC_BRIGHTNESS_SLIDER, "3.bmp"));

    // Speed position 1 is speed 3, sent once; the same position again sends nothing.
    const QPoint position1(speed->PixelFromPosition(1) + 1, speed->height() / 2);
    std::uint32_t sent = ReportsSent();
    QTest::mouseClick(speed, Qt::LeftButton, {}, position1);
    ASSERT_SOON(LightingRecordOf(0)[LIGHT_SPEED_OFFSET] == 3);
    EXPECT_EQ(speed->GetPos(), 1);
    EXPECT_TRUE(ShowsFace(IDC_SPEED_SLIDER, "7.bmp"));
    // A single changed byte costs three reports: the write itself and the two that bracket it.
    EXPECT_EQ(ReportsSent() - sent, 3u) << "one write in one bracket";
    sent = ReportsSent();
    QTest::mouseClick(speed, Qt::LeftButton, {}, position1);
    // Pending events are run before the count is compared, so a write that was merely put off to
    // the event loop would still be noticed.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ReportsSent(), sent);
    EXPECT_EQ(LightingRecordOf(0)[LIGHT_SPEED_OFFSET], 3);
}

// The two bytes fall back differently: report rate 7 goes to the last button, index 3, while
// colour choice 9 goes to the first colour, index 0.
TEST_F(LightingPanelTest, StoredValuesOutsideTheirRangeShowTheNearestChoice) {
    PutRecordBytes(0, {{LIGHT_MODE_OFFSET, 17}, {LIGHT_REPORT_RATE_OFFSET, 7}, {LIGHT_CHOICE_COLOUR_OFFSET, 9}});
    Start();
    SwitchOn();
    // Report rate 7 selects the fourth button.
    for (std::size_t k = 0; k < IDC_REPORT_RATES.size(); ++k) {
        // Comparing with k == 3 also demands that the other buttons are not selected.
        EXPECT_EQ(Control<ui::CPngButton>(IDC_REPORT_RATES[k])->IsSelected(), k == 3) << k;
    }
    // Colour choice 9 shows red as chosen.
    EXPECT_TRUE(Shows(IDC_CHOICE_COLOURS[0], "hongok.bmp"));
    EXPECT_TRUE(Shows(IDC_CHOICE_COLOURS[1], "huang.bmp"));
    EXPECT_TRUE(Shows(IDC_CHOICE_COLOURS[2], "lv.bmp"));
    EXPECT_TRUE(Shows(IDC_CHOICE_COLOURS[3], "lan.bmp"));
}

// Works through the controls one after another on slot 1 and compares the entire record after each
// step, so a write to a wrong offset fails as surely as a missing one. Bytes 20 and 30 hold
// non-zero marks that belong to no control used here, which would reveal an overwrite with zeros.
TEST_F(LightingPanelTest, EveryControlWritesItsOffsetOfTheEditedSlotOnly) {
    SetKeyboardSlot(1);
    PutRecordBytes(1, {{LIGHT_MODE_OFFSET, 4},
                       {LIGHT_BRIGHTNESS_OFFSET, 1},
                       {LIGHT_MULTICOLOUR_OFFSET, 0},
                       {LIGHT_SPEED_OFFSET, 0},
                       {LIGHT_DIRECTION_OFFSET, 0},
                       {20, 0xA5},
                       {30, 0x5A}});
    Start();
    ASSERT_EQ(Panel().CurrentProfile(), 1);
    SwitchOn();
    // The baselines are taken after the start and the switch, so the comparison covers just what
    // the steps below write.
    const LightingBlock slot0 = LightingRecordOf(0);
    const LightingBlock slot2 = LightingRecordOf(2);
    LightingBlock expected = LightingRecordOf(1);

    // The steps build on each other and cannot be reordered freely: a control can be clicked only
    // while the current effect shows it, so the effect steps open the way for those after them.
    // The bytes are (offset, value) pairs that the step must change.
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<std::pair<int, int>> bytes;
    } steps[] = {
        {"effect 1", [&] { ChooseEffect(1); }, {{0, 1}, {4, 0}}},
        {"brightness",
         [&] {
             auto* slider = Control<ui::CBitmapSlider>(IDC_BRIGHTNESS_SLIDER);
             slider->setFocus();
             // End goes to the right end of the slider, brightness 5.
             QTest::keyClick(slider, Qt::Key_End);
         },
         {{1, 5}}},
        {"speed",
         [&] {
             auto* slider = Control<ui::CBitmapSlider>(IDC_SPEED_SLIDER);
             slider->setFocus();
             // Home goes to position 0, which is speed 4 because the speed scale is reversed.
             QTest::keyClick(slider, Qt::Key_Home);
         },
         {{2, 4}}},
        {"direction left", [&] { Click(IDC_DIRECTION_FIRST); }, {{3, 255}}},
        {"direction right", [&] { Click(IDC_DIRECTION_SECOND); }, {{3, 0}}},
        {"multicolour", [&] { Click(IDC_EFFECT_MULTICOLOUR); }, {{4, 1}}},
        {"effect colour",
         [&] { PickColour(IDC_EFFECT_COLOUR, QColor(10, 200, 30)); },
         {{4, 0}, {5, 10}, {6, 200}, {7, 30}}},
        {"report rate", [&] { Click(IDC_REPORT3); }, {{15, 2}}},
        {"effect 17", [&] { ChooseEffect(17); }, {{0, 17}}},
        {"colour choice", [&] { Click(IDC_CHOICE_COLOURS[2]); }, {{17, 2}}},
        {"effect 6", [&] { ChooseEffect(6); }, {{0, 6}}},
        {"static colour", [&] { PickColour(IDC_STATIC_COLOUR, QColor(1, 2, 3)); }, {{4, 0}, {5, 1}, {6, 2}, {7, 3}}},
        {"static multicolour", [&] { Click(IDC_STATIC_MULTICOLOUR); }, {{4, 1}}},
    };
    for (const auto& step : steps) {
        step.act();
        for (const auto& [offset, value] : step.bytes) {
            // The expected record is carried from step to step, so what an earlier control wrote
            // must still be there after the later ones. Picking a colour, for example, sets byte 4
            // back to 0 after the multicolour step had set it to 1.
            expected[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value);
        }
        ASSERT_SOON(LightingRecordOf(1) == expected) << step.what;
    }
    EXPECT_EQ(LightingRecordOf(0), slot0);
    EXPECT_EQ(LightingRecordOf(2), slot2);
    // What the panel shows follows: the picked colour on both colour buttons, multicolour on.
    EXPECT_EQ(Control<ui::CSkinColorBtn>(IDC_EFFECT_COLOUR)->ShownColour(), QColor(1, 2, 3));
    EXPECT_TRUE(Shows(IDC_EFFECT_MULTICOLOUR, "sjsdown.bmp"));
    EXPECT_TRUE(Shows(IDC_CHOICE_COLOURS[2], "lvok.bmp"));
    EXPECT_TRUE(Control<ui::CPngButton>(IDC_REPORT3)->IsSelected());
}

// Besides the groups a mode needs, the test checks that those of the previous mode have gone,
// because the cases run in one window without a restart.
TEST_F(LightingPanelTest, EachModeShowsItsControlGroupsAndTheSwitchOffHidesThem) {
    ListModes({1, 4, 6, 12, 17, 18, 20});
    Start();
    SwitchOn();
    const std::vector<int> speed(SPEED_GROUP.begin(), SPEED_GROUP.end());
    const std::vector<int> direction(DIRECTION_GROUP.begin(), DIRECTION_GROUP.end());
    const std::vector<int> effectColour(EFFECT_COLOUR_GROUP.begin(), EFFECT_COLOUR_GROUP.end());
    const std::vector<int> staticColour(STATIC_COLOUR_GROUP.begin(), STATIC_COLOUR_GROUP.end());
    const std::vector<int> choice(IDC_CHOICE_COLOURS.begin(), IDC_CHOICE_COLOURS.end());
    const std::vector<int> userMode(USER_MODE_GROUP.begin(), USER_MODE_GROUP.end());
    // The order of the groups must match the order of the flags in each case below, as both are
    // read with the same index.
    const std::vector<std::vector<int>> groups = {speed, direction, effectColour, staticColour, choice, userMode};
    const struct {
        int mode;
        // One flag per group. Mode 1, for example, shows speed, direction and effect colour and
        // hides the other three.
        std::vector<bool> shown; // speed, direction, effect colour, static colour, choice, user mode
    } cases[] = {
        {1, {true, true, true, false, false, false}},    {4, {true, false, false, false, false, false}},
        {6, {false, false, false, true, false, false}},  {12, {true, true, false, false, false, false}},
        {17, {false, false, false, false, true, false}}, {18, {false, true, false, false, false, false}},
        {20, {false, false, false, false, false, true}},
    };
    for (const auto& c : cases) {
        ChooseEffect(c.mode);
        EXPECT_TRUE(Control(IDC_BRIGHTNESS_SLIDER)->isVisible()) << c.mode;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            for (const int id : groups[g]) {
                EXPECT_EQ(Control(id)->isVisible(), c.shown[g]) << "mode " << c.mode << " control " << id;
            }
        }
        // These controls stay hidden whatever the mode, so they are checked again after each
        // choice.
        for (const int id : NEVER_SHOWN) {
            EXPECT_FALSE(Control(id)->isVisible()) << id;
        }
    }
    // The last mode was 20, so the user mode group was visible until here and its hiding is really
    // exercised.
    Panel().SetLightSwitch(false);
    for (const auto& group : groups) {
        for (const int id : group) {
            EXPECT_FALSE(Control(id)->isVisible()) << id;
        }
    }
    EXPECT_FALSE(Effects()->isVisible());
    EXPECT_FALSE(Control(IDC_BRIGHTNESS_SLIDER)->isVisible());
    // The switch itself must remain, or the user could not turn the light on again.
    EXPECT_TRUE(Control(IDC_LIGHT_SWITCH)->isVisible());
    EXPECT_TRUE(Shows(IDC_LIGHT_SWITCH, "dengup.bmp"));
}

// Follows one stored direction through three modes, each with its own pair of pictures. Direction
// 0 marks the second control and 255 the first.
TEST_F(LightingPanelTest, DirectionPicturesFollowTheModeAndTheStoredDirection) {
    ListModes({1, 12, 18});
    PutRecordBytes(0, {{LIGHT_MODE_OFFSET, 18}, {LIGHT_DIRECTION_OFFSET, 0}});
    Start();
    SwitchOn();
    EXPECT_TRUE(Shows(IDC_DIRECTION_FIRST, "kuosan.bmp"));
    EXPECT_TRUE(Shows(IDC_DIRECTION_SECOND, "julongdown.bmp"));
    // The click stores 255, so the pressed look moves from the second control to the first.
    Click(IDC_DIRECTION_FIRST);
    EXPECT_TRUE(Shows(IDC_DIRECTION_FIRST, "kuosandown.bmp"));
    EXPECT_TRUE(Shows(IDC_DIRECTION_SECOND, "julong.bmp"));
    ChooseEffect(12);
    // The direction was not touched since the click in mode 18, so the first control is still the
    // pressed one, now with the pictures of mode 12.
    EXPECT_TRUE(Shows(IDC_DIRECTION_FIRST, "updown.bmp"));
    EXPECT_TRUE(Shows(IDC_DIRECTION_SECOND, "downup.bmp"));
    ChooseEffect(1);
    // Back to direction 0: the first control is released and the second pressed.
    Click(IDC_DIRECTION_SECOND);
    EXPECT_TRUE(Shows(IDC_DIRECTION_FIRST, "leftup.bmp"));
    EXPECT_TRUE(Shows(IDC_DIRECTION_SECOND, "rightdown.bmp"));
}

// The skin holds three sets of direction keys, told apart by a suffix: none for mode 18, "2" for
// modes 1, 2 and 3, and "3" for mode 12. Giving each set its own height lets the geometry tell
// which one was used.
TEST_F(LightingPanelTest, DirectionControlsArePlacedFromTheSkinKeysOfTheMode) {
    // A program folder whose skin puts the three direction layouts in three different places.
    const std::filesystem::path program = std::filesystem::path(scratch.path().toStdString()) / "program";
    const std::filesystem::path skins = program / "Skins";
    std::filesystem::create_directories(skins);
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QUORVEL_BUILD_DIR) / "Skins")) {
        // Main.ini is left out of the links and copied instead, because the test edits it and a
        // write through a link would reach the build tree's own file.
        if (entry.path().filename() != "Main.ini") {
            std::filesystem::create_symlink(entry.path(), skins / entry.path().filename());
        }
    }
    std::filesystem::copy_file(std::filesystem::path(QUORVEL_BUILD_DIR) / "Skins" / "Main.ini", skins / "Main.ini");
    std::filesystem::create_directory_symlink(std::filesystem::path(QUORVEL_BUILD_DIR) / "Help", program / "Help");
    std::filesystem::copy_file(std::filesystem::path(QUORVEL_BUILD_DIR) / "Lang0409.ini", program / "Lang0409.ini");
    const std::map<std::string, int> layoutY = {{"", 60}, {"2", 70}, {"3", 80}};
    {
        ProfileStrings strings;
        // Each set has the label at y and the two controls 20 below it: suffix "3" puts the label
        // at 80 and the controls at 100.
        for (const auto& [suffix, y] : layoutY) {
            ASSERT_EQ(strings.Write(skins / "Main.ini", "BUTTONINFO", "CONTROL_BLFXStatic" + suffix,
                                    "700," + std::to_string(y) + ",100,18"),
                      1);
            ASSERT_EQ(strings.Write(skins / "Main.ini", "BUTTONINFO", "CONTROL_BLFXLStaPic" + suffix,
                                    "700," + std::to_string(y + 20) + ",48,30"),
                      1);
            ASSERT_EQ(strings.Write(skins / "Main.ini", "BUTTONINFO", "CONTROL_BLFXRStaPic" + suffix,
                                    "752," + std::to_string(y + 20) + ",48,30"),
                      1);
        }
    }
    UseProgramFolder(program);
    ListModes({1, 2, 3, 12, 18});
    PutRecordBytes(0, {{LIGHT_MODE_OFFSET, 12}});
    Start();
    SwitchOn();
    // All three rectangles must match, so a label moved without its controls counts as wrong.
    const auto placedAt = [&](const std::string& suffix) {
        const int y = layoutY.at(suffix);
        return Control(IDC_DIRECTION_LABEL)->geometry() == QRect(700, y, 100, 18) &&
               Control(IDC_DIRECTION_FIRST)->geometry() == QRect(700, y + 20, 48, 30) &&
               Control(IDC_DIRECTION_SECOND)->geometry() == QRect(752, y + 20, 48, 30);
    };
    // As read from the keyboard, and as chosen.
    EXPECT_TRUE(placedAt("3"));
    // Each case needs another layout than the one before, starting from "3" for mode 12 as loaded.
    // A choice that failed to move the controls would therefore leave them visibly in the old
    // place.
    const struct {
        int mode;
        const char* suffix;
    } cases[] = {{18, ""}, {1, "2"}, {12, "3"}, {2, "2"}, {18, ""}, {3, "2"}};
    for (const auto& c : cases) {
        ChooseEffect(c.mode);
        EXPECT_TRUE(placedAt(c.suffix)) << "mode " << c.mode;
    }
}

// Covers three ways in which the edited slot or its contents change without a click in the panel:
// the slot found at the start, a change made by the keyboard, and a different slot after plugging
// in again.
TEST_F(LightingPanelTest, AtArrivalThePanelEditsTheKeyboardsActiveSlotAndFollowsTheKeyboardsOwnChanges) {
    SetKeyboardSlot(2);
    PutRecordBytes(2, {{LIGHT_MODE_OFFSET, 5}, {LIGHT_BRIGHTNESS_OFFSET, 1}});
    // Slot 0 gets different values from slot 2, so a panel that read the wrong slot would show
    // mode 1 and brightness 4.
    PutRecordBytes(0, {{LIGHT_MODE_OFFSET, 1}, {LIGHT_BRIGHTNESS_OFFSET, 4}});
    Start();
    SwitchOn();
    EXPECT_EQ(Panel().CurrentProfile(), 2);
    EXPECT_EQ(Effects()->currentText(), QString::fromStdString(context->texts.ModeName(5)));
    EXPECT_EQ(Control<ui::CBitmapSlider>(IDC_BRIGHTNESS_SLIDER)->GetPos(), 1);
    // A change goes to slot 2.
    Click(IDC_REPORT2);
    ASSERT_SOON(LightingRecordOf(2)[LIGHT_REPORT_RATE_OFFSET] == 1);
    EXPECT_EQ(LightingRecordOf(0)[LIGHT_REPORT_RATE_OFFSET], 0);

    // The keyboard changes slot 2's lighting itself and says so: the panel shows it.
    PutRecordBytes(2, {{LIGHT_MODE_OFFSET, 12}, {LIGHT_BRIGHTNESS_OFFSET, 3}});
    // Writing into the simulated memory tells the program nothing; this event is what makes the
    // panel read the record again.
    SimControl::Get().raiseConsumerEvent(0x0401);
    ASSERT_SOON(Control<ui::CBitmapSlider>(IDC_BRIGHTNESS_SLIDER)->GetPos() == 3);
    EXPECT_EQ(Effects()->currentText(), QString::fromStdString(context->texts.ModeName(12)));
    EXPECT_TRUE(ShowsFace(IDC_BRIGHTNESS_SLIDER, "3.bmp"));
    EXPECT_TRUE(Control(IDC_DIRECTION_FIRST)->isVisible());
    EXPECT_FALSE(Control(IDC_EFFECT_COLOUR)->isVisible());

    // Unplugged, moved to slot 1 and plugged in again: the panel edits slot 1 now.
    SimControl::Get().setAttached(0);
    SettleDevice(0);
    // Slot and record are changed while the keyboard is detached, so the panel can learn of them
    // only at the next arrival.
    SetKeyboardSlot(1);
    PutRecordBytes(1, {{LIGHT_MODE_OFFSET, 18}, {LIGHT_BRIGHTNESS_OFFSET, 5}});
    SimControl::Get().setAttached(1);
    SettleDevice(1);
    ASSERT_SOON(Panel().CurrentProfile() == 1);
    // Click requires visible controls, so the window is opened again before the report button is
    // used. The switch needs no second click: its earlier state was kept in the user settings and
    // is taken up at arrival.
    window->OpenMainWindow();
    EXPECT_EQ(Effects()->currentText(), QString::fromStdString(context->texts.ModeName(18)));
    EXPECT_EQ(Control<ui::CBitmapSlider>(IDC_BRIGHTNESS_SLIDER)->GetPos(), 5);
    const LightingBlock slot2 = LightingRecordOf(2);
    Click(IDC_REPORT4);
    ASSERT_SOON(LightingRecordOf(1)[LIGHT_REPORT_RATE_OFFSET] == 3);
    EXPECT_EQ(LightingRecordOf(2), slot2);
}

// The slot shown in the panel and the slot the keyboard plays can differ. This test brings them
// apart, slot 2 shown and slot 0 active, and then checks that switching the light on joins them
// again at the active one.
TEST_F(LightingPanelTest, TheLightSwitchBringsThePanelBackToTheSlotTheKeyboardPlays) {
    PutRecordBytes(0, {{LIGHT_MODE_OFFSET, 4}});
    PutRecordBytes(2, {{LIGHT_MODE_OFFSET, 12}});
    Start();
    bool keySettingOpen = true;
    // The flag is captured by reference, so the test changes the check's answer later by assigning
    // to it.
    window->Profiles().SetKeySettingOpenCheck([&keySettingOpen] { return keySettingOpen; });
    // A profile button refused while the key-setting dialog is open still shows its slot's lighting.
    Click(profiles::IDC_PROFILE3);
    ASSERT_EQ(GetActiveSlot(context->core), 0);
    EXPECT_EQ(Panel().CurrentProfile(), 2);
    EXPECT_EQ(Effects()->currentText(), QString::fromStdString(context->texts.ModeName(12)));

    keySettingOpen = false;
    SwitchOn();
    EXPECT_EQ(Panel().CurrentProfile(), 0);
    EXPECT_EQ(Effects()->currentText(), QString::fromStdString(context->texts.ModeName(4)));
    // Mode 4 has speed but no direction, mode 12 has both, so the missing direction control proves
    // that the controls follow slot 0 and not just the list text.
    EXPECT_TRUE(Control(IDC_SPEED_SLIDER)->isVisible());
    EXPECT_FALSE(Control(IDC_DIRECTION_FIRST)->isVisible());
    const LightingBlock slot2 = LightingRecordOf(2);
    Click(IDC_REPORT2);
    // The edit must land in slot 0 although slot 2 was the one shown a moment ago.
    ASSERT_SOON(LightingRecordOf(0)[LIGHT_REPORT_RATE_OFFSET] == 1);
    EXPECT_EQ(LightingRecordOf(2), slot2);
}

// A refused switch must leave no trace: besides the message, the test checks the stored setting,
// the picture, the controls and the key clicks.
TEST_F(LightingPanelTest, TheLightSwitchGoesOnOnlyWhenTheActiveProfileMayBeSwitchedTo) {
    Start();
    const std::filesystem::path settings = context->paths.userSettingsFile;
    ProfileStrings strings;
    bool keySettingOpen = true;
    window->Profiles().SetKeySettingOpenCheck([&keySettingOpen] { return keySettingOpen; });
    Click(IDC_LIGHT_SWITCH);
    EXPECT_FALSE(Panel().LightSwitch());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Lang("PROFILE_SEELCT_PROMPT2"));
    // The default "unset" tells a key that was never written from one stored as "0".
    EXPECT_EQ(strings.Read(settings, "KEYCOLOR", "DengCheck", "unset"), "unset");
    EXPECT_TRUE(Shows(IDC_LIGHT_SWITCH, "dengup.bmp"));
    EXPECT_FALSE(Effects()->isVisible());
    EXPECT_FALSE(KeyClicksPaint());

    keySettingOpen = false;
    Click(IDC_LIGHT_SWITCH);
    EXPECT_TRUE(Panel().LightSwitch());
    EXPECT_EQ(strings.Read(settings, "KEYCOLOR", "DengCheck", "unset"), "1");
    EXPECT_TRUE(Shows(IDC_LIGHT_SWITCH, "dengdown.bmp"));
    EXPECT_TRUE(Effects()->isVisible());
    EXPECT_TRUE(KeyClicksPaint());
    // The same control now turns the light off, which is stored as "0" and not by removing the
    // key.
    Click(IDC_LIGHT_SWITCH);
    EXPECT_FALSE(Panel().LightSwitch());
    EXPECT_EQ(strings.Read(settings, "KEYCOLOR", "DengCheck", "unset"), "0");
    // Still the one message from the refusal, so neither of the later clicks showed another.
    EXPECT_EQ(shown.size(), 1u);
}

// Uses the real key-setting dialog where the tests above replace the check with a flag, so it also
// covers the connection between the dialog and that check.
TEST_F(LightingPanelTest, WhileAKeysAssignmentIsEditedNeitherTheLightSwitchNorTheProfileMenuSwitches) {
    Start();
    Click(1058); // A: its key-setting dialog
    ASSERT_SOON(window->KeySetting().OpenCount() > 0);
    // The command is handed to the window directly, without Click and its need for a visible
    // control, while the dialog is open.
    window->OnCommand(IDC_LIGHT_SWITCH);
    EXPECT_FALSE(Panel().LightSwitch());
    // First slot plus 2 is the third profile, so an active slot of 0 afterwards means that the
    // menu command was refused.
    window->OnCommand(profiles::ID_PROFILE_FIRST_SLOT + 2);
    EXPECT_EQ(GetActiveSlot(context->core), 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, Lang("PROFILE_SEELCT_PROMPT2"));
    EXPECT_EQ(shown[1].text, Lang("PROFILE_SEELCT_PROMPT2"));

    window->KeySetting().CloseIfOpen();
    // The dialog's closing is awaited, since the switch would be refused as long as it counts as
    // open.
    ASSERT_SOON(window->KeySetting().OpenCount() == 0);
    window->OnCommand(IDC_LIGHT_SWITCH);
    EXPECT_TRUE(Panel().LightSwitch());
    EXPECT_EQ(shown.size(), 2u);
}

// Choosing a profile turns the light switch off and hides the controls, but they are filled all
// the same. Their contents can therefore be compared while they are invisible.
TEST_F(LightingPanelTest, AProfileButtonShowsThatSlotsLightingAndUserModesWithTheSwitchOff) {
    PutRecordBytes(0, {{LIGHT_MODE_OFFSET, 4}});
    PutRecordBytes(2, {{LIGHT_MODE_OFFSET, 12},
                       {LIGHT_BRIGHTNESS_OFFSET, 1},
                       {LIGHT_SPEED_OFFSET, 3},
                       {LIGHT_REPORT_RATE_OFFSET, 2}});
    // The folder has to exist before the mode name is written into it, and both come before Start
    // so that the window finds the name.
    ASSERT_EQ(CreateUserFolder(context->paths), 1);
    {
        ProfileStrings strings;
        UserModeFile(strings, UserModeFilePath(context->paths, 2)).WriteModeName(0, "Third slot");
    }
    Start();
    SwitchOn();
    Click(profiles::IDC_PROFILE3);
    // Here the profile button is accepted, so the panel's slot and the active slot move together.
    EXPECT_EQ(Panel().CurrentProfile(), 2);
    EXPECT_EQ(GetActiveSlot(context->core), 2);
    EXPECT_FALSE(Panel().LightSwitch());
    EXPECT_FALSE(Effects()->isVisible());
    EXPECT_EQ(Effects()->currentText(), QString::fromStdString(context->texts.ModeName(12)));
    EXPECT_EQ(Control<ui::CBitmapSlider>(IDC_BRIGHTNESS_SLIDER)->GetPos(), 1);
    // Speed 3 on the reversed scale is position 4 - 3 = 1.
    EXPECT_EQ(Control<ui::CBitmapSlider>(IDC_SPEED_SLIDER)->GetPos(), 1);
    EXPECT_TRUE(Control<ui::CPngButton>(IDC_REPORT3)->IsSelected());
    EXPECT_EQ(Control<QComboBox>(IDC_USER_MODE_COMBO)->itemText(0), QStringLiteral("Third slot"));

    // Switched on again, it edits the slot shown.
    const LightingBlock slot0 = LightingRecordOf(0);
    SwitchOn();
    EXPECT_TRUE(Control(IDC_DIRECTION_FIRST)->isVisible());
    Click(IDC_REPORT1);
    // The stored rate was 2, so seeing 0 proves that the click was written.
    ASSERT_SOON(LightingRecordOf(2)[LIGHT_REPORT_RATE_OFFSET] == 0);
    EXPECT_EQ(LightingRecordOf(0), slot0);
}

// The same button asks a different question and resets a different amount depending on the light
// switch, so both the wording and the record are checked for each state.
TEST_F(LightingPanelTest, DefaultResetsTheLightingOnlyWhileTheSwitchIsOn) {
    PutRecordBytes(0, {{LIGHT_MODE_OFFSET, 6}, {LIGHT_BRIGHTNESS_OFFSET, 1}});
    Start();
    // Supplies the reply to the next question in advance. It is set anew before the second click.
    answers = {true};
    Click(profiles::IDC_DEFAULT);
    ASSERT_EQ(shown.size(), 1u);
    // The question says what is reset: the keys alone while the switch is off...
    EXPECT_EQ(shown[0].text, Lang("MAIN_PROMPT_DEFAULT").replace(QStringLiteral("%s"), Lang("PROFILE_1")));
    // The values put in at the start must survive, although the question was answered with yes.
    EXPECT_EQ(LightingRecordOf(0)[LIGHT_MODE_OFFSET], 6);
    EXPECT_EQ(LightingRecordOf(0)[LIGHT_BRIGHTNESS_OFFSET], 1);

    SwitchOn();
    answers = {true};
    Click(profiles::IDC_DEFAULT);
    ASSERT_EQ(shown.size(), 2u);
    // ...and the lighting, the user modes and the report rate too while it is on.
    EXPECT_EQ(shown[1].text, Lang("MAIN_PROMPT_DEFAULT_LIGHTING").replace(QStringLiteral("%s"), Lang("PROFILE_1")));
    const auto defaults = DefaultLightingRecord();
    const LightingBlock record = LightingRecordOf(0);
    // Compares just the length of the default record; the bytes after it are not looked at here.
    EXPECT_TRUE(std::equal(defaults.begin(), defaults.end(), record.begin()));
    EXPECT_EQ(Effects()->currentText(), QString::fromStdString(context->texts.ModeName(1)));
}

// The setting works in both directions: the panel writes it on each change of the switch and reads
// it back when a keyboard arrives.
TEST_F(LightingPanelTest, TheLightSwitchIsKeptInTheUserSettingsAndTakenExactlyAtArrival) {
    Start();
    const std::filesystem::path settings = context->paths.userSettingsFile;
    ProfileStrings strings;
    Panel().SetLightSwitch(true);
    EXPECT_EQ(strings.Read(settings, "KEYCOLOR", "DengCheck", ""), "1");
    EXPECT_TRUE(KeyClicksPaint());
    Panel().SetLightSwitch(false);
    EXPECT_EQ(strings.Read(settings, "KEYCOLOR", "DengCheck", ""), "0");
    EXPECT_FALSE(KeyClicksPaint());

    // Unplugged and plugged in again with the switch on in the file: the panel comes back on.
    ASSERT_EQ(strings.Write(settings, "KEYCOLOR", "DengCheck", "1"), 1);
    SimControl::Get().setAttached(0);
    SettleDevice(0);
    SimControl::Get().setAttached(1);
    SettleDevice(1);
    ASSERT_SOON(Panel().LightSwitch());
    // KeyClicksPaint clicks a key of the window, which must be visible for that.
    window->OpenMainWindow();
    EXPECT_TRUE(Shows(IDC_LIGHT_SWITCH, "dengdown.bmp"));
    EXPECT_TRUE(Effects()->isVisible());
    EXPECT_TRUE(KeyClicksPaint());
}

// The record is filled with values that differ from the defaults, so each control checked below
// has to move. Slot 1 is used to show that the reset follows the edited profile and not slot 0.
TEST_F(LightingPanelTest, DefaultsShowAndWriteTheDefaultRecordOfTheEditedProfile) {
    SetKeyboardSlot(1);
    PutRecordBytes(1, {{LIGHT_MODE_OFFSET, 6},
                       {LIGHT_BRIGHTNESS_OFFSET, 1},
                       {LIGHT_SPEED_OFFSET, 4},
                       {LIGHT_DIRECTION_OFFSET, 255},
                       {LIGHT_MULTICOLOUR_OFFSET, 0},
                       {5, 9},
                       {6, 8},
                       {7, 7},
                       {LIGHT_REPORT_RATE_OFFSET, 3},
                       {40, 0x77}});
    Start();
    SwitchOn();
    const LightingBlock other = LightingRecordOf(0);
    Panel().RestoreLightingDefaults();

    // The expectation starts from the record after the reset and lays the defaults over it, so
    // this comparison speaks for the default bytes alone. The mark at byte 40 stands for those
    // behind them.
    LightingBlock expected = LightingRecordOf(1);
    const auto defaults = DefaultLightingRecord();
    std::copy(defaults.begin(), defaults.end(), expected.begin());
    EXPECT_EQ(LightingRecordOf(1), expected);
    EXPECT_EQ(LightingRecordOf(1)[40], 0x77) << "bytes past the default record are left alone";
    EXPECT_EQ(LightingRecordOf(0), other);

    EXPECT_EQ(Effects()->currentText(), QString::fromStdString(context->texts.ModeName(1)));
    EXPECT_EQ(Control<ui::CBitmapSlider>(IDC_BRIGHTNESS_SLIDER)->GetPos(), 4);
    EXPECT_TRUE(ShowsFace(IDC_BRIGHTNESS_SLIDER, "4.bmp"));
    // Position 2 is speed 2 on the reversed scale, and 6 + 2 gives face 8.bmp.
    EXPECT_EQ(Control<ui::CBitmapSlider>(IDC_SPEED_SLIDER)->GetPos(), 2);
    EXPECT_TRUE(ShowsFace(IDC_SPEED_SLIDER, "8.bmp"));
    EXPECT_TRUE(Shows(IDC_DIRECTION_FIRST, "leftup.bmp"));
    EXPECT_TRUE(Shows(IDC_DIRECTION_SECOND, "rightdown.bmp"));
    // The colour buttons turn white even though multicolour is on at the same time; the two are
    // stored in separate bytes.
    EXPECT_EQ(Control<ui::CSkinColorBtn>(IDC_EFFECT_COLOUR)->ShownColour(), QColor(255, 255, 255));
    EXPECT_EQ(Control<ui::CSkinColorBtn>(IDC_STATIC_COLOUR)->ShownColour(), QColor(255, 255, 255));
    EXPECT_TRUE(Shows(IDC_EFFECT_MULTICOLOUR, "sjsdown.bmp"));
    EXPECT_TRUE(Shows(IDC_STATIC_MULTICOLOUR, "sjsdown.bmp"));
    EXPECT_TRUE(Control<ui::CPngButton>(IDC_REPORT1)->IsSelected());
    EXPECT_FALSE(Control<ui::CPngButton>(IDC_REPORT4)->IsSelected());
    EXPECT_TRUE(Control(IDC_SPEED_SLIDER)->isVisible());
}

// The limit applies while typing. For "256" the field holds 25 and then becomes 255 with the last
// digit; "007" loses its leading zeros; an empty field stays empty and does not turn into 0.
TEST_F(LightingPanelTest, RedGreenAndBlueEditsKeepANumberUpTo255) {
    Start();
    auto* red = Control<QLineEdit>(IDC_RGB_EDITS[0]);
    ASSERT_NE(red, nullptr);
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"12", "12"}, {"255", "255"}, {"256", "255"}, {"999", "255"}, {"007", "7"}, {"", ""}};
    for (const auto& c : cases) {
        // Each case starts from an empty field, or its digits would be added to the previous
        // result.
        red->clear();
        QTest::keyClicks(red, QString::fromLatin1(c.typed));
        EXPECT_EQ(red->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

// Saves pictures for a person to look at. It fails when a step or the saving fails, but does not
// judge the pixels.
TEST_F(LightingPanelTest, ScreenshotsOfThePanelInThreeEffects) {
    ListModes({1, 4, 17, 20});
    PutRecordBytes(0, {{LIGHT_MODE_OFFSET, 1}, {LIGHT_MULTICOLOUR_OFFSET, 0}, {5, 255}, {6, 140}, {7, 0}});
    Start();
    SwitchOn();
    Shoot("lighting_wave.png");
    ChooseEffect(17);
    // The colour choice buttons are visible in mode 17, so the effect has to be chosen first.
    Click(IDC_CHOICE_COLOURS[3]);
    Shoot("lighting_colour_choice.png");
    ChooseEffect(20);
    Shoot("lighting_user_mode.png");
}

} // namespace
} // namespace quorvel::app::test
