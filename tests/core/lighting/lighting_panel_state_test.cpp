/*
 * Checks how the lighting panel turns stored values into what it shows, and how its controls turn
 * user actions into byte writes. The mode, slider and picture functions are plain lookups and need
 * no keyboard. The control functions change the LightingPanelState passed to them and return the
 * writes to be made, or nothing when there is nothing to send; they are given no keyboard
 * connection themselves. The load tests fill the same state from a simulated keyboard and take the
 * light switch from the user settings file, with faults armed to see which parts of the state
 * survive a failed load.
 */
#include <gtest/gtest.h>

#include <string>

#include "keyboard_fixture.h"
#include "lighting/light_switch.h"
#include "lighting/lighting_modes.h"
#include "lighting/lighting_panel_state.h"
#include "lighting_print.h"
#include "platform/app_paths.h"
#include "platform/profile_strings.h"

namespace quorvel {
namespace {

using Writes = std::vector<LightingWrite>;

// ---- What each mode shows ------------------------------------------------------------------------

// One letter per group: e effect list and brightness, s speed, d direction, c effect colour,
// t static colour, k colour choice, u user mode.
std::string Groups(const ModeControls& c) {
    // The letters are appended in a fixed order, so the expected strings must list them as e, s,
    // d, c, t, k, u.
    std::string s;
    s += c.effectAndBrightness ? "e" : "";
    s += c.speed ? "s" : "";
    s += c.direction ? "d" : "";
    s += c.effectColour ? "c" : "";
    s += c.staticColour ? "t" : "";
    s += c.colourChoice ? "k" : "";
    s += c.userMode ? "u" : "";
    return s;
}

TEST(LightingModes, EachModeShowsItsControlGroups) {
    // Mode 19 is a gap between 18 and 20. Like 0, 21 and values far outside the range, it shows no
    // control group at all.
    const std::pair<int, const char*> table[] = {
        {1, "esdc"}, {2, "esdc"}, {3, "esdc"}, {4, "es"},   {5, "esc"},  {6, "et"},   {7, "esc"},  {8, "esc"},
        {9, "esc"},  {10, "esc"}, {11, "es"},  {12, "esd"}, {13, "esc"}, {14, "esc"}, {15, "esc"}, {16, "et"},
        {17, "ek"},  {18, "ed"},  {20, "eu"},  {0, ""},     {19, ""},    {21, ""},    {-1, ""},    {255, ""}};
    for (const auto& [mode, groups] : table) {
        EXPECT_EQ(Groups(ControlsOfMode(mode)), groups) << "mode " << mode;
    }
}

TEST(LightingModes, DirectionNamesPicturesAndLayoutPerMode) {
    // Each pair holds the first direction's picture, then the second's, and choosing a direction
    // changes both. In mode 12 value 255 gives updown.bmp and downup.bmp, value 0 gives upup.bmp
    // and downdown.bmp. Mode 5 shows no direction group, yet it still gets the left and right
    // names and pictures, with an empty layout suffix.
    struct Case {
        int mode;
        int direction;
        const char* name;
        DirectionPictures pictures;
        const char* suffix;
    };
    const Case cases[] = {
        {1, 255, "left", {"leftdown.bmp", "rightup.bmp"}, "2"},
        {1, 0, "right", {"leftup.bmp", "rightdown.bmp"}, "2"},
        {3, 7, "right", {"leftup.bmp", "rightdown.bmp"}, "2"}, // anything but 255 is the second direction
        {12, 255, "up", {"updown.bmp", "downup.bmp"}, "3"},
        {12, 0, "down", {"upup.bmp", "downdown.bmp"}, "3"},
        {18, 255, "outward", {"kuosandown.bmp", "julong.bmp"}, ""},
        {18, 0, "inward", {"kuosan.bmp", "julongdown.bmp"}, ""},
        {5, 255, "left", {"leftdown.bmp", "rightup.bmp"}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DirectionName(c.mode, c.direction), c.name) << c.mode << "/" << c.direction;
        EXPECT_EQ(DirectionPicturesOf(c.mode, c.direction), c.pictures) << c.mode << "/" << c.direction;
        EXPECT_EQ(DirectionLayoutSuffix(c.mode), c.suffix) << c.mode;
    }
}

TEST(LightingModes, SliderPositionsValuesAndFaces) {
    // Brightness sits at its stored value, limited to 5. Speed runs the other way: the position is
    // 4 less the stored value and not below 0, and the face number is the position plus 6. A
    // stored 2 gives speed position 2 and 8.bmp; a stored 5 would give -1, so it becomes position
    // 0 and 6.bmp.
    struct Case {
        int stored;
        int brightnessPosition;
        std::string brightnessFace;
        int speedPosition;
        std::string speedFace;
    };
    for (const Case& c :
         {Case{0, 0, "0.bmp", 4, "10.bmp"}, Case{2, 2, "2.bmp", 2, "8.bmp"}, Case{4, 4, "4.bmp", 0, "6.bmp"},
          Case{5, 5, "5.bmp", 0, "6.bmp"}, Case{200, 5, "5.bmp", 0, "6.bmp"}}) {
        const int b = BrightnessSliderPosition(c.stored);
        EXPECT_EQ(b, c.brightnessPosition) << c.stored;
        EXPECT_EQ(BrightnessFace(b), c.brightnessFace) << c.stored;
        const int s = SpeedSliderPosition(c.stored);
        EXPECT_EQ(s, c.speedPosition) << c.stored;
        EXPECT_EQ(SpeedFace(s), c.speedFace) << c.stored;
    }
    for (int position = 0; position <= 4; ++position) {
        EXPECT_EQ(SpeedOfSliderPosition(position), 4 - position);
        // Only positions 0 to 4 survive the round trip. A stored speed of 5 or 200 also shows at
        // position 0, but that position stands for speed 4.
        EXPECT_EQ(SpeedSliderPosition(SpeedOfSliderPosition(position)), position);
    }
}

TEST(LightingModes, PicturesOfTheTwoStateControls) {
    EXPECT_EQ(ChoiceColourPicture(0, true), "hongok.bmp");
    EXPECT_EQ(ChoiceColourPicture(3, false), "lan.bmp");
    EXPECT_EQ(ShownChoiceColour(9), 0) << "a choice beyond blue shows red";
    EXPECT_EQ(ShownChoiceColour(2), 2);
    // The picture falls back in the same way as the shown choice: 9 counts as 0, which is the
    // chosen red.
    EXPECT_EQ(ChoiceColourPicture(9, true), "hongok.bmp");
    EXPECT_EQ(LightSwitchPicture(true), "dengdown.bmp");
    EXPECT_EQ(MulticolourTogglePicture(false), "sjsup.bmp");
    EXPECT_EQ(ToolPicturesOf(0), (ToolPictures{"user1down.bmp", "user2up.bmp"}));
    EXPECT_EQ(ToolPicturesOf(1), (ToolPictures{"user1up.bmp", "user2down.bmp"}));
}

// ---- The panel's state and its controls' writes --------------------------------------------------

TEST(LightingPanelState, SlidersWriteOnlyWhenTheValueChanges) {
    LightingPanelState state;
    state.settings.speed = 2;
    state.settings.brightness = 2;
    // The write goes to byte 2 of the record and carries the speed, not the slider position.
    EXPECT_EQ(MoveSpeedSlider(state, 1), (LightingWrite{2, {3}})) << "position 1 is speed 3";
    EXPECT_EQ(state.settings.speed, 3);
    EXPECT_EQ(MoveSpeedSlider(state, 1), std::nullopt) << "the same position again sends nothing";
    // Brightness positions equal their values, so position 2 matches the stored 2 and yields no
    // write.
    EXPECT_EQ(MoveBrightnessSlider(state, 2), std::nullopt);
    EXPECT_EQ(MoveBrightnessSlider(state, 3), (LightingWrite{1, {3}}));
    EXPECT_EQ(state.settings.brightness, 3);
}

TEST(LightingPanelState, ControlsChangeTheStateAndReturnTheirWrites) {
    LightingPanelState state;
    state.settings.mode = 4;
    state.settings.multicolour = true;
    state.previewStarted = true;

    // Choosing mode 1 writes byte 4, the multicolour flag, along with the mode. Choosing mode 6
    // further down writes the mode alone.
    EXPECT_EQ(SelectEffect(state, 1), (Writes{{0, {1}}, {4, {1}}}));
    EXPECT_EQ(state.settings.mode, 1);
    EXPECT_FALSE(state.previewStarted);

    // Set again because the accepted change above cleared it; otherwise the check after the
    // unknown mode could not tell whether the flag was left alone.
    state.previewStarted = true;
    EXPECT_EQ(SelectEffect(state, 19), Writes{}) << "an unknown mode sends nothing";
    EXPECT_EQ(state.settings.mode, 1) << "and leaves the previous mode in force";
    EXPECT_TRUE(state.previewStarted);

    EXPECT_EQ(SelectEffect(state, 6), (Writes{{0, {6}}}));
    // Picking a colour also switches multicolour off. The flag goes to byte 4 first, then red,
    // green and blue to bytes 5 to 7 in one write.
    EXPECT_EQ(PickEffectColour(state, ColourFromRgb(1, 2, 3)), (Writes{{4, {0}}, {5, {1, 2, 3}}}));
    EXPECT_FALSE(state.settings.multicolour);
    EXPECT_EQ(state.settings.effectColour, ColourFromRgb(1, 2, 3));
    // Multicolour is off after the colour pick, so the first toggle writes 1 and the second 0.
    EXPECT_EQ(ToggleMulticolour(state), (LightingWrite{4, {1}}));
    EXPECT_EQ(ToggleMulticolour(state), (LightingWrite{4, {0}}));
    // The direction is stored as 255 or 0. Unlike the sliders, this control does not compare with
    // the current value before it returns a write.
    EXPECT_EQ(ChooseDirection(state, DIRECTION_FIRST), (LightingWrite{3, {255}}));
    EXPECT_EQ(ChooseDirection(state, DIRECTION_FIRST), (LightingWrite{3, {255}})) << "written even when unchanged";
    EXPECT_EQ(ChooseDirection(state, DIRECTION_SECOND), (LightingWrite{3, {0}}));
    EXPECT_EQ(ChooseColourChoice(state, 2), (LightingWrite{17, {2}}));
    EXPECT_EQ(ChooseReportRate(state, 3), (LightingWrite{15, {3}}));
    EXPECT_EQ(state.settings.reportRate, 3);

    // Mode, brightness, speed, direction, multicolour and colour are the same values that the
    // default record unpacks to when it is read back from the keyboard.
    const LightingSettings defaults = DefaultLightingSettings();
    EXPECT_EQ(defaults.mode, 1);
    EXPECT_EQ(defaults.brightness, 4);
    EXPECT_EQ(defaults.speed, 2);
    EXPECT_EQ(defaults.direction, 0);
    EXPECT_TRUE(defaults.multicolour);
    EXPECT_EQ(defaults.effectColour, 0xFFFFFFu);
    EXPECT_EQ(defaults.reportRate, 0);
}

class LightingPanelLoad : public test::KeyboardTest {
protected:
    // A null value writes nothing. Together with the removal of the file before each case, that
    // gives the state without a settings file.
    void SetLightSwitchFile(const char* value) {
        if (value != nullptr) {
            ASSERT_EQ(strings.Write(Context().paths.userSettingsFile, "KEYCOLOR", "DengCheck", value), 1);
        }
    }

    ProfileStrings strings;
};

TEST_F(LightingPanelLoad, LoadUnpacksTheEditedProfileAndTakesTheLightSwitch) {
    ASSERT_EQ(CreateUserFolder(Context().paths), 1);
    // In record order: mode, brightness, speed, direction, multicolour, then red, green and blue.
    // It is written at offset 84, the record of profile 2, which the state below has as its
    // current profile.
    const std::uint8_t record[] = {13, 2, 1, 255, 1, 0x11, 0x22, 0x33};
    ASSERT_GT(sim->writeArea(SIM_AREA_LIGHTING, 42 * 2, record, sizeof record), 0);

    struct Case {
        const char* file; // DengCheck as stored; null: no file
        bool before;
        LightSwitchLoad how;
        bool after;
    };
    // Exactly takes the file's value, and a missing file or any text shown here other than "1"
    // means off. SwitchOnOnly can turn the switch on but never off, so a switch that was on stays
    // on with "0" or without a file.
    const Case cases[] = {
        {nullptr, true, LightSwitchLoad::Exactly, false},  {nullptr, true, LightSwitchLoad::SwitchOnOnly, true},
        {"1", false, LightSwitchLoad::SwitchOnOnly, true}, {"0", true, LightSwitchLoad::Exactly, false},
        {"0", true, LightSwitchLoad::SwitchOnOnly, true},  {"yes", true, LightSwitchLoad::Exactly, false},
        {"1", false, LightSwitchLoad::Exactly, true},
    };
    for (const Case& c : cases) {
        // Removes the previous case's value; a file that does not exist is no error for this call.
        std::filesystem::remove(Context().paths.userSettingsFile);
        SetLightSwitchFile(c.file);
        LightSwitchSetting setting(strings, Context().paths);
        LightingPanelState state;
        state.currentProfile = 2;
        state.lightSwitch = c.before;
        ASSERT_EQ(LoadLightingPanelState(commands.get(), setting, c.how, state), 0);
        EXPECT_EQ(state.lightSwitch, c.after) << (c.file ? c.file : "no file") << " " << c.before;
        EXPECT_EQ(state.settings.mode, 13);
        EXPECT_EQ(state.settings.brightness, 2);
        EXPECT_EQ(state.settings.effectColour, ColourFromRgb(0x11, 0x22, 0x33));
        EXPECT_EQ(state.modeTable.Count(), 19) << "the simulated keyboard lists modes 1-18 and 20";
        // Indexes count from 0: modes 1 to 18 take 0 to 17, and mode 20 follows directly because
        // the gap at 19 takes no place.
        EXPECT_EQ(state.modeTable.IndexOfMode(20), 18);
    }

    // The light switch setting is written as the settings file's "0" and "1".
    LightSwitchSetting setting(strings, Context().paths);
    ASSERT_EQ(setting.Write(true), 1);
    EXPECT_EQ(strings.Read(Context().paths.userSettingsFile, "KEYCOLOR", "DengCheck", ""), "1");
    EXPECT_TRUE(setting.IsOn());
    ASSERT_EQ(setting.Write(false), 1);
    EXPECT_EQ(strings.Read(Context().paths.userSettingsFile, "KEYCOLOR", "DengCheck", ""), "0");
    EXPECT_FALSE(setting.IsOn());
}

TEST_F(LightingPanelLoad, AFailedInformationReadEmptiesTheListAndKeepsTheValues) {
    LightSwitchSetting setting(strings, Context().paths);
    LightingPanelState state;
    ASSERT_EQ(LoadLightingPanelState(commands.get(), setting, LightSwitchLoad::Exactly, state), 0);
    // Set by hand after a good load, so the failed load below has values of the panel's own to
    // preserve.
    state.settings.brightness = 3;
    state.lightSwitch = true;
    const LightingSettings before = state.settings;

    ASSERT_EQ(sim->setFaults("fe:3"), 1);
    EXPECT_EQ(LoadLightingPanelState(commands.get(), setting, LightSwitchLoad::Exactly, state), -1);
    // The mode list is the one part that does not survive: it is emptied while the settings and
    // the light switch stay.
    EXPECT_EQ(state.modeTable.Count(), 0);
    EXPECT_EQ(state.settings, before);
    EXPECT_TRUE(state.lightSwitch);
}

TEST_F(LightingPanelLoad, ARecordThatCannotBeReadLeavesTheShownValues) {
    LightSwitchSetting setting(strings, Context().paths);
    LightingPanelState state;
    state.currentProfile = 1;
    ASSERT_EQ(LoadLightingPanelState(commands.get(), setting, LightSwitchLoad::Exactly, state), 0);
    const LightingSettings shown = state.settings;
    const std::uint8_t changed[] = {7, 1};
    // Profile 0 gets the same new bytes as profile 1. When only profile 1's read fails, a load
    // that wrongly took profile 0's record would show mode 7 and be caught.
    ASSERT_GT(sim->writeArea(SIM_AREA_LIGHTING, 0, changed, sizeof changed), 0);
    ASSERT_GT(sim->writeArea(SIM_AREA_LIGHTING, 42, changed, sizeof changed), 0);

    // Requests: the information block, CMD_BEGIN, the records of profiles 0, 1, 2, CMD_END.
    struct Case {
        const char* faults;
        bool keptShown; // the record of profile 1 was not read
    };
    // The first three faults keep profile 1 from being read: by a refused CMD_BEGIN, a refused
    // read and an unplugged keyboard. The last one hits only CMD_END, so the new record is shown
    // although the load still reports itself incomplete.
    for (const Case& c : {Case{"fe:3@2", true}, Case{"ff:3@4", true}, Case{"unplug@4", true}, Case{"fe:3@6", false}}) {
        state.settings = shown;
        ASSERT_EQ(sim->setFaults(c.faults), 1);
        EXPECT_EQ(LoadLightingPanelState(commands.get(), setting, LightSwitchLoad::Exactly, state),
                  LIGHTING_LOAD_INCOMPLETE)
            << c.faults;
        // The information block is request 1 and comes before each of these faults, so the mode
        // list is filled even when the records are not.
        EXPECT_EQ(state.modeTable.Count(), 19) << c.faults;
        EXPECT_EQ(state.settings.mode, c.keptShown ? shown.mode : 7) << c.faults;
        EXPECT_EQ(state.settings.brightness, c.keptShown ? shown.brightness : 1) << c.faults;
        ASSERT_EQ(sim->setFaults(""), 1);
        sim->setAttached(1);
        ASSERT_TRUE(test::WaitUntil([&] { return sim->Count() == 1; }));
    }
}

} // namespace
} // namespace quorvel
