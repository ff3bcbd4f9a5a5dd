// Switching the keyboard's active slot from the window: the profile buttons and menu, the questions
// about unapplied changes, the profile-name button and the Default button.
#include "profile_fixture.h"

#include "profiles/active_slot.h"

#include "gui/app/main_ids.h"
#include "gui/keyview/key_view_ids.h"

#include <QTest>

namespace quorvel::app::test {
namespace {

using namespace profiles;
using ProfileSwitchTest = ProfileFixture;

constexpr unsigned CODE_B = 0x30;

TEST_F(ProfileSwitchTest, TheActiveSlotAgainChangesNothingAndAsksNothing) {
    CKaltruneDlg& main = Start(1);
    main.EnableApply(true); // even with changes not applied
    const std::vector<std::uint8_t> keys = KeyMatrixOf(1);
    const LightingBlock lighting = LightingRecordOf(1);
    // The button reads the slot's lighting again for the lighting panel; the menu entry sends nothing.
    QTest::mouseClick(Button(IDC_PROFILE2), Qt::LeftButton);
    const std::uint32_t reports = SimControl::Get().commandReportCount();
    main.OnCommand(ID_PROFILE_FIRST_SLOT + 1);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(KeyboardSlot(), 1);
    EXPECT_EQ(main.ApplyEnabled(), 1);
    EXPECT_TRUE(Button(IDC_PROFILE2)->IsSelected());
    EXPECT_EQ(SimControl::Get().commandReportCount(), reports);
    EXPECT_EQ(KeyMatrixOf(1), keys);
    EXPECT_EQ(LightingRecordOf(1), lighting);
}

TEST_F(ProfileSwitchTest, WhileTheKeyboardIsHeldElsewhereTheSwitchSaysSoAndKeepsTheSlot) {
    CKaltruneDlg& main = Start(0);
    {
        const KeyboardHeldElsewhere other(std::chrono::milliseconds(200));
        QTest::mouseClick(Button(IDC_PROFILE2), Qt::LeftButton);
    }
    // The button reads the slot's lighting first, then switches: each says why it could not.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, Lang("MAIN_KEYBOARD_BUSY") + "\n\n" + Lang("MAIN_LIGHTING_READ_FAILED"));
    EXPECT_EQ(shown[1].text, Lang("MAIN_KEYBOARD_BUSY"));
    EXPECT_EQ(KeyboardSlot(), 0);
    EXPECT_TRUE(Button(IDC_PROFILE1)->IsSelected());
    EXPECT_FALSE(Button(IDC_PROFILE2)->IsSelected());
    EXPECT_EQ(main.ApplyEnabled(), 0);
}

TEST_F(ProfileSwitchTest, WithUnappliedChangesNoRestoresTheCacheThenSwitches) {
    CKaltruneDlg& main = Start(0);
    const auto keyboardBefore = KeyMatrixOf(0);
    SetWorkingRecord(0, ROW_A, Assignment(KIND_KEY, CODE_B));
    main.EnableApply(true);
    answers = {false};
    QTest::mouseClick(Button(IDC_PROFILE2), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, QtPrompts::Kind::AskYesNo);
    EXPECT_EQ(shown[0].text, Lang("PROFILE_SELECT_PROMPT"));
    EXPECT_EQ(WorkingRecord(0, ROW_A), KeyAction{}); // the cache's content again
    EXPECT_EQ(main.ApplyEnabled(), 0);
    EXPECT_EQ(KeyboardSlot(), 1);
    EXPECT_EQ(KeyMatrixOf(0), keyboardBefore); // nothing was sent
    EXPECT_TRUE(Button(IDC_PROFILE2)->IsSelected());
    EXPECT_FALSE(Button(IDC_PROFILE1)->IsSelected());
    EXPECT_FALSE(Profiles().PromptShowing());
}

TEST_F(ProfileSwitchTest, WithUnappliedChangesYesAppliesFirst) {
    CKaltruneDlg& main = Start(0);
    SetWorkingRecord(0, ROW_A, Assignment(KIND_KEY, CODE_B));
    main.EnableApply(true);
    answers = {true};
    QTest::mouseClick(Button(IDC_PROFILE3), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Lang("PROFILE_SELECT_PROMPT"));
    std::unique_ptr<ProfileImage> expected = MakeBlankImage();
    expected->SetRecord(RecordAddress(0, ROW_A), Assignment(KIND_KEY, CODE_B));
    EXPECT_EQ(KeyMatrixOf(0), Encoded(*expected, 0)); // applied to slot 0 before the switch
    EXPECT_EQ(WorkingRecord(0, ROW_A), Assignment(KIND_KEY, CODE_B));
    EXPECT_EQ(main.ApplyEnabled(), 0);
    EXPECT_EQ(KeyboardSlot(), 2);
}

TEST_F(ProfileSwitchTest, RefusedWhileTheKeySettingDialogIsOpen) {
    Start(0);
    bool open = true;
    Profiles().SetKeySettingOpenCheck([&open] { return open; });
    QTest::mouseClick(Button(IDC_PROFILE2), Qt::LeftButton);
    window->OnCommand(ID_PROFILE_FIRST_SLOT + 2);
    ASSERT_EQ(shown.size(), 2u);
    for (const Shown& message : shown) {
        EXPECT_EQ(message.kind, QtPrompts::Kind::Inform);
        EXPECT_EQ(message.text, Lang("PROFILE_SEELCT_PROMPT2"));
    }
    EXPECT_EQ(KeyboardSlot(), 0);
    EXPECT_TRUE(Button(IDC_PROFILE1)->IsSelected());
    open = false;
    QTest::mouseClick(Button(IDC_PROFILE2), Qt::LeftButton);
    EXPECT_EQ(KeyboardSlot(), 1);
}

TEST_F(ProfileSwitchTest, TheKeyboardsActiveSlotFollowsEverySwitch) {
    CKaltruneDlg& main = Start(0);
    // An assignment in slot 1 only: the key view shows the slot switched to.
    SetWorkingRecord(1, ROW_A, Assignment(KIND_KEY, CODE_B));
    const struct {
        int command;
        int slot;
    } cases[] = {
        {IDC_PROFILE2, 1},
        {IDC_PROFILE3, 2},
        {ID_PROFILE_FIRST_SLOT, 0},
        {ID_PROFILE_FIRST_SLOT + 1, 1},
        {ID_PROFILE_DEFAULT, 1},        // the default entry writes no slot
        {ID_PROFILE_FIRST_SLOT + 5, 0}, // beyond the slots: the first
        {IDC_PROFILE1, 0},
    };
    for (const auto& c : cases) {
        main.OnCommand(c.command);
        EXPECT_EQ(KeyboardSlot(), c.slot) << c.command;
        EXPECT_EQ(GetActiveSlot(context->core), c.slot) << c.command;
        const auto actions = Profiles().Menu()->actions();
        ASSERT_EQ(actions.size(), 5);
        EXPECT_TRUE(actions[c.slot + 2]->isChecked()) << c.command;
        EXPECT_EQ(Button(IDC_PROFILE_NAME)->text(), Lang(("PROFILE_" + std::to_string(c.slot + 1)).c_str()));
        EXPECT_EQ(main.Item<ui::CPngButton>(1058)->IsSelected(), c.slot == 1) << c.command;
    }
    EXPECT_TRUE(shown.empty());
}

// A keyboard that does not take the slot (its information block unread, or the write refused or
// lost) is told of, and the buttons, the menu and the name show the slot it still has.
TEST_F(ProfileSwitchTest, ASlotTheKeyboardDoesNotTakeIsToldAndNotShown) {
    CKaltruneDlg& main = Start(0);
    // Requests of a switch: the information block read, then its write. A profile button first
    // reads the lighting for the panel (the information block, CMD_BEGIN, three records, CMD_END)
    // and sends the profile's key colours (CMD_BEGIN, seven pieces, CMD_END).
    struct Case {
        const char* button;
        const char* menu;
    };
    for (const Case& c : {Case{"reject:1@16", "reject:1"}, Case{"fe:3@17", "fe:3@2"}, Case{"ff:3@17", "ff:3@2"}}) {
        SCOPED_TRACE(c.button);
        shown.clear();
        SimControl::Get().setFaults(c.button);
        QTest::mouseClick(Button(IDC_PROFILE2), Qt::LeftButton);
        SimControl::Get().setFaults("");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, Lang("MAIN_PROFILE_SWITCH_FAILED"));
        EXPECT_EQ(KeyboardSlot(), 0);
        EXPECT_TRUE(Button(IDC_PROFILE1)->IsSelected());
        EXPECT_FALSE(Button(IDC_PROFILE2)->IsSelected());
        EXPECT_EQ(Button(IDC_PROFILE_NAME)->text(), Lang("PROFILE_1"));
        EXPECT_TRUE(Profiles().Menu()->actions()[2]->isChecked());
        // The menu's entry goes the same way.
        SimControl::Get().setFaults(c.menu);
        main.OnCommand(ID_PROFILE_FIRST_SLOT + 2);
        SimControl::Get().setFaults("");
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].text, Lang("MAIN_PROFILE_SWITCH_FAILED"));
        EXPECT_EQ(KeyboardSlot(), 0);
        EXPECT_TRUE(Profiles().Menu()->actions()[2]->isChecked());
        EXPECT_EQ(Button(IDC_PROFILE_NAME)->text(), Lang("PROFILE_1"));
    }
}

TEST_F(ProfileSwitchTest, MenuAndNameButtonNameTheSlotsAndTheDefaultWhenTheKeyboardIsUnreadable) {
    Start(2);
    const auto actions = Profiles().Menu()->actions();
    ASSERT_EQ(actions.size(), 5); // default, separator, three slots
    EXPECT_EQ(actions[0]->data().toInt(), ID_PROFILE_DEFAULT);
    EXPECT_EQ(actions[0]->text(), Lang("DEFAULT_PROFILE_NAME"));
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(actions[slot + 2]->text(), Lang(("PROFILE_" + std::to_string(slot + 1)).c_str()));
    }
    EXPECT_TRUE(actions[4]->isChecked());
    EXPECT_TRUE(Button(IDC_PROFILE3)->IsSelected());
    EXPECT_EQ(Button(IDC_PROFILE_NAME)->text(), Lang("PROFILE_3"));
    EXPECT_EQ(Button(IDC_PROFILE_NAME)->toolTip(), Lang("PROFILE_TIP") + Lang("PROFILE_3"));

    // Keyboard gone: the slot cannot be read, the default entry is checked and named on the button.
    SimControl::Get().setAttached(0);
    SettleDevice(0);
    Profiles().BuildProfileMenu(false);
    EXPECT_TRUE(Profiles().Menu()->actions()[0]->isChecked());
    EXPECT_EQ(Button(IDC_PROFILE_NAME)->text(), Lang("DEFAULT_PROFILE_NAME"));
}

TEST_F(ProfileSwitchTest, AProfileButtonEndsColourMarkMode) {
    CKaltruneDlg& main = Start(0);
    ui::CPngButton* toggle = Button(keyview::IDC_SWITCH);
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(main.KeyView().ColourMode());
    QTest::mouseClick(Button(IDC_PROFILE2), Qt::LeftButton);
    EXPECT_FALSE(main.KeyView().ColourMode());
    EXPECT_EQ(toggle->text(), Lang("MAIN_SWITCH_FUNCTION_TEXT"));
    EXPECT_FALSE(main.Item<ui::CPngButton>(1058)->IsMarkEnabled());
}

// Default: Yes empties the active slot's keys and the shown bank's G keys and sends them at once;
// No changes nothing.
class DefaultButtonTest : public ProfileFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(DefaultButtonTest, ClearsTheActiveSlotsKeysOnTheKeyboardOnlyAfterYes) {
    const bool yes = GetParam();
    auto image = MakeBlankImage();
    const unsigned gA = GKeyRecordIndex(0, 0);
    const unsigned gB = GKeyRecordIndex(0, 1);
    for (int slot = 0; slot < 2; ++slot) {
        image->SetRecord(RecordAddress(static_cast<unsigned>(slot), ROW_A), Assignment(KIND_KEY, CODE_B));
        image->SetRecord(RecordAddress(static_cast<unsigned>(slot), 0x3B), Assignment(KIND_DISABLED, 0));
        image->SetRecord(RecordAddress(static_cast<unsigned>(slot), gA), Assignment(KIND_KEY, CODE_B, 0x0301));
        image->SetRecord(RecordAddress(static_cast<unsigned>(slot), gB), Assignment(KIND_KEY, ROW_A, 0x1301));
        PutKeyMatrix(slot, *image);
    }
    CKaltruneDlg& main = Start(0);
    if (main.KeyView().Bank() != 0) {
        SimControl::Get().raiseConsumerEvent(0x02FF);
        ASSERT_SOON(main.KeyView().Bank() == 0);
    }
    const auto slot1 = KeyMatrixOf(1);
    const auto slot0 = KeyMatrixOf(0);
    ASSERT_NE(slot0, Encoded(*MakeBlankImage(), 0));
    answers = {yes};
    QTest::mouseClick(Button(IDC_DEFAULT), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    // The question names the profile; with the light switch off it speaks of keys alone.
    EXPECT_EQ(shown[0].text, Lang("MAIN_PROMPT_DEFAULT").replace(QStringLiteral("%s"), Lang("PROFILE_1")));
    EXPECT_EQ(KeyMatrixOf(1), slot1);
    EXPECT_EQ(main.ApplyEnabled(), 0);
    if (!yes) {
        EXPECT_EQ(KeyMatrixOf(0), slot0);
        EXPECT_EQ(WorkingRecord(0, ROW_A), Assignment(KIND_KEY, CODE_B));
        EXPECT_TRUE(main.Item<ui::CPngButton>(1058)->IsSelected());
        return;
    }
    // Sent by the button itself: only bank B's G1 is left in slot 0.
    auto expected = MakeBlankImage();
    expected->SetRecord(RecordAddress(0, gB), Assignment(KIND_KEY, ROW_A, 0x1301));
    EXPECT_EQ(KeyMatrixOf(0), Encoded(*expected, 0));
    EXPECT_EQ(WorkingRecord(0, gB), Assignment(KIND_KEY, ROW_A, 0x1301));
    EXPECT_EQ(WorkingRecord(1, ROW_A), Assignment(KIND_KEY, CODE_B));
    EXPECT_FALSE(main.Item<ui::CPngButton>(1058)->IsSelected());
    EXPECT_FALSE(main.KeyView().GKey(0)->IsSelected());
}

INSTANTIATE_TEST_SUITE_P(Answers, DefaultButtonTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Yes" : "No"; });

} // namespace
} // namespace quorvel::app::test
