// The user lighting modes on the main window against the simulated keyboard: what a user mode shows,
// painting keys through the widgets into the keyboard's colour area and the user-mode file, the two
// tools with the base colour, choosing and renaming user modes.
#include "lighting_fixture.h"
#include "wait_for.h"

#include "lighting/led_index.h"
#include "lighting/user_mode_file.h"
#include "platform/app_paths.h"
#include "platform/profile_strings.h"

#include "gui/keyview/key_view_ids.h"
#include "gui/profiles/profile_ids.h"
#include "gui/ui/SkinStyle.h"

#include <QLineEdit>
#include <QTest>

#include <fstream>
#include <iterator>
#include <string>

namespace quorvel::app::test {
namespace {

using namespace lighting;

constexpr int KEY_A = 1058;
constexpr int KEY_B = 1075;
constexpr std::uint32_t RED = 0x0000FF;
constexpr std::uint32_t BLACK = 0;

class UserModeGroupTest : public LightingFixture {
protected:
    /// The program on a keyboard whose `slot` plays the user mode, the light switch on.
    void StartInUserMode(int slot = 0) {
        SetKeyboardSlot(slot);
        PutRecordBytes(slot, {{LIGHT_MODE_OFFSET, USER_LIGHTING_MODE}});
        Start();
        SwitchOn();
        ASSERT_EQ(Panel().State().settings.mode, USER_LIGHTING_MODE);
    }
    UserModeFile File(int slot) { return UserModeFile(strings, UserModeFilePath(context->paths, slot)); }
    QComboBox* UserModes() { return Control<QComboBox>(IDC_USER_MODE_COMBO); }

    ProfileStrings strings;
};

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(UserModeGroupTest, AFreshUserModeShowsEveryKeyRedWithBlackToolsAndThePaintTool) {
    // A per-user folder without user-mode files: every value reads as its default.
    ASSERT_EQ(CreateUserFolder(context->paths), 1);
    StartInUserMode();
    for (const KeyLed& key : UserModeKeyLeds()) {
        EXPECT_EQ(FrameOf(key.controlId), std::int64_t{RED}) << key.controlId;
        EXPECT_EQ(KeyColourInKeyboard(0, key.ledIndex), RED) << key.ledIndex;
    }
    for (const int id : G_KEY_CONTROL_IDS) {
        EXPECT_EQ(FrameOf(id), std::int64_t{RED}) << id;
    }
    EXPECT_EQ(Control<ui::CSkinColorBtn>(IDC_PAINT_COLOUR)->ShownColour(), QColor(0, 0, 0));
    EXPECT_EQ(Control<ui::CSkinColorBtn>(IDC_BASE_COLOUR)->ShownColour(), QColor(0, 0, 0));
    EXPECT_TRUE(Shows(IDC_TOOL_PAINT, "user1down.bmp"));
    EXPECT_TRUE(Shows(IDC_TOOL_BASE, "user2up.bmp"));
    ASSERT_EQ(UserModes()->count(), USER_MODE_COUNT);
    EXPECT_EQ(UserModes()->itemText(9), QStringLiteral("0"));
    EXPECT_EQ(UserModes()->currentIndex(), 0);
}

TEST_F(UserModeGroupTest, PaintingThroughTheWidgetsLandsInTheKeyboardAndTheFileAndFollowsTheBase) {
    StartInUserMode(1);
    const UserModeFile file = File(1);
    const int ledA = LedIndexOfControl(KEY_A);
    const int ledB = LedIndexOfControl(KEY_B);
    const int ledFn = LedIndexOfControl(keyview::IDC_FN);
    const std::uint32_t otherSlot = KeyColourInKeyboard(0, ledA);

    // Tool 0: the paint colour; the key no longer follows the base colour.
    PickColour(IDC_PAINT_COLOUR, QColor(0, 200, 100));
    Click(KEY_A);
    Click(keyview::IDC_FN);
    // Tool 1: the base colour, and the key follows it.
    PickColour(IDC_BASE_COLOUR, QColor(30, 30, 30));
    Click(IDC_TOOL_BASE);
    EXPECT_TRUE(Shows(IDC_TOOL_PAINT, "user1up.bmp"));
    EXPECT_TRUE(Shows(IDC_TOOL_BASE, "user2down.bmp"));
    Click(KEY_B);
    const struct {
        int id;
        int ledIndex;
        std::uint32_t colour;
        bool followsBase;
    } painted[] = {
        {KEY_A, ledA, ColourFromRgb(0, 200, 100), false},
        {keyview::IDC_FN, ledFn, ColourFromRgb(0, 200, 100), false},
        {KEY_B, ledB, ColourFromRgb(30, 30, 30), true},
    };
    for (const auto& p : painted) {
        EXPECT_EQ(FrameOf(p.id), std::int64_t{p.colour}) << p.id;
        EXPECT_EQ(KeyColourInKeyboard(1, p.ledIndex), p.colour) << p.id;
        EXPECT_EQ(file.KeyEntry(0, p.ledIndex), (KeyColourEntry{p.colour, p.followsBase})) << p.id;
    }
    EXPECT_EQ(KeyColourInKeyboard(0, ledA), otherSlot) << "another slot is left alone";
    EXPECT_EQ(file.Tools(0), (UserModeTools{TOOL_BASE, ColourFromRgb(30, 30, 30), ColourFromRgb(0, 200, 100)}));

    // A new base colour recolours the keys that follow it (B), not the painted ones (A, Fn).
    PickColour(IDC_BASE_COLOUR, QColor(250, 0, 250));
    EXPECT_EQ(FrameOf(KEY_B), std::int64_t{ColourFromRgb(250, 0, 250)});
    EXPECT_EQ(KeyColourInKeyboard(1, ledB), ColourFromRgb(250, 0, 250));
    EXPECT_EQ(file.KeyEntry(0, ledB), (KeyColourEntry{ColourFromRgb(250, 0, 250), true}));
    EXPECT_EQ(FrameOf(KEY_A), std::int64_t{ColourFromRgb(0, 200, 100)});
    EXPECT_EQ(KeyColourInKeyboard(1, ledA), ColourFromRgb(0, 200, 100));

    // The same base colour again writes and sends nothing.
    const std::uint32_t sent = ReportsSent();
    const auto written = std::filesystem::last_write_time(file.Path());
    PickColour(IDC_BASE_COLOUR, QColor(250, 0, 250));
    EXPECT_EQ(ReportsSent(), sent);
    EXPECT_EQ(std::filesystem::last_write_time(file.Path()), written);
    Shoot("user_mode_painted.png");
}

TEST_F(UserModeGroupTest, ChoosingAUserModeSendsItsColoursAndTypingRenamesIt) {
    // User mode 2 of slot 0 has a blue A that does not follow the base colour.
    ASSERT_EQ(CreateUserFolder(context->paths), 1);
    const int ledA = LedIndexOfControl(KEY_A);
    ASSERT_EQ(File(0).WriteKeyEntry(2, ledA, {ColourFromRgb(0, 0, 255), false}), 1);
    ASSERT_EQ(File(0).WriteModeName(2, "Night"), 1);
    StartInUserMode();
    EXPECT_EQ(KeyColourInKeyboard(0, ledA), RED);
    EXPECT_EQ(UserModes()->itemText(2), QStringLiteral("Night"));

    ChooseFromList(UserModes(), 2);
    EXPECT_EQ(File(0).PresentMode(), 2);
    EXPECT_EQ(KeyColourInKeyboard(0, ledA), ColourFromRgb(0, 0, 255));
    EXPECT_EQ(FrameOf(KEY_A), std::int64_t{ColourFromRgb(0, 0, 255)});
    EXPECT_EQ(KeyColourInKeyboard(0, LedIndexOfControl(KEY_B)), RED);

    // Each keystroke in the list's edit renames the selected user mode.
    QLineEdit* edit = UserModes()->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Dusk"));
    EXPECT_EQ(File(0).ModeName(2), "Dusk");
    EXPECT_EQ(UserModes()->itemText(2), QStringLiteral("Dusk"));
    EXPECT_EQ(UserModes()->itemText(1), QString::fromStdString(File(0).ModeName(1)));
}

TEST_F(UserModeGroupTest, DefaultPutsTheTemplateBackIntoTheEditedSlotsUserModesOnly) {
    ASSERT_EQ(CreateUserFolder(context->paths), 1);
    const int ledA = LedIndexOfControl(KEY_A);
    ASSERT_EQ(File(1).WriteKeyEntry(0, ledA, {ColourFromRgb(0, 0, 255), false}), 1);
    ASSERT_EQ(File(1).WriteModeName(0, "Mine"), 1);
    ASSERT_EQ(File(0).WriteModeName(0, "Kept"), 1);
    const std::string slot0 = FileBytes(File(0).Path());
    StartInUserMode(1);
    ASSERT_EQ(KeyColourInKeyboard(1, ledA), ColourFromRgb(0, 0, 255));
    ASSERT_EQ(UserModes()->itemText(0), QStringLiteral("Mine"));

    answers = {true};
    Click(profiles::IDC_DEFAULT);
    const std::filesystem::path templateFile = UserModeTemplatePath(context->paths);
    EXPECT_EQ(FileBytes(File(1).Path()), FileBytes(templateFile));
    EXPECT_EQ(FileBytes(File(0).Path()), slot0);
    const UserModeFile shipped(strings, templateFile);
    EXPECT_EQ(UserModes()->itemText(0), QString::fromStdString(shipped.ModeName(0)));
    EXPECT_EQ(KeyColourInKeyboard(1, ledA), shipped.KeyEntry(0, ledA).colour);
    EXPECT_EQ(Control<ui::CSkinColorBtn>(IDC_BASE_COLOUR)->ShownColour(),
              ui::ColourFromRef(shipped.Tools(0).baseColour));
}

TEST_F(UserModeGroupTest, KeyClicksPaintNothingUnderAnotherEffect) {
    ListModes({12, 20});
    PutRecordBytes(0, {{LIGHT_MODE_OFFSET, 12}});
    Start();
    SwitchOn();
    const std::uint32_t sent = ReportsSent();
    const std::uint32_t before = KeyColourInKeyboard(0, LedIndexOfControl(KEY_A));
    Click(KEY_A);
    EXPECT_EQ(ReportsSent(), sent);
    EXPECT_EQ(KeyColourInKeyboard(0, LedIndexOfControl(KEY_A)), before);
}

} // namespace
} // namespace quorvel::app::test
