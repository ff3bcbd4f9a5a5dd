// The program on a desktop without a tray host: the window opens at start instead of waiting behind
// an icon nobody can see, and the user is told once how to get a tray.
#include "app_fixture.h"

#include "gui/app/CTrayIcon.h"
#include "gui/app/main_ids.h"
#include "gui/app/tray_fallback.h"
#include "gui/ui/WindowMessage.h"

#include "wait_for.h"

#include <algorithm>

namespace quorvel::app::test {
namespace {

class TrayFallbackTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        tray->available = false;
    }

    std::int64_t HintShownSetting() const {
        return context->settings.ReadInt(SettingsStore::GENERAL_SECTION, TrayFallback::HINT_SHOWN_VALUE, 0);
    }

    int Hints() const {
        const QString hint = Lang("MAIN_NO_TRAY_PROMPT");
        return static_cast<int>(std::count_if(shown.begin(), shown.end(), [&](const Shown& s) {
            return s.kind == QtPrompts::Kind::Inform && s.text == hint;
        }));
    }
};

// What shows at the first start, and what a second start of the program (which asks the running
// one to open its window) then shows: the program is never out of sight unless "/Start" asked for it.
TEST_F(TrayFallbackTest, TheFirstStartShowsTheWindowOrTheNoKeyboardMessageUnlessStartedHidden) {
    const struct {
        bool attached;
        bool startSwitch;
        bool visibleAtStart;
        const char* toldAtStart; // nullptr: nothing
    } cases[] = {
        {true, false, true, "MAIN_NO_TRAY_PROMPT"},
        {false, false, false, "MAIN_NO_DEVICE_PROMPT"},
        {true, true, false, nullptr},
        {false, true, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "keyboard " << c.attached << ", /Start " << c.startSwitch);
        shown.clear();
        ASSERT_EQ(context->settings.WriteInt(SettingsStore::GENERAL_SECTION, TrayFallback::HINT_SHOWN_VALUE, 0), 1);
        CKaltruneDlg& main = StartWindow(c.attached, c.startSwitch);
        SettleDevice(c.attached ? 1 : 0);
        if (c.visibleAtStart) {
            ASSERT_SOON(main.isVisible());
        } else if (c.toldAtStart != nullptr) {
            ASSERT_SOON(!shown.empty());
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(main.Tray()->IsAdded());
        EXPECT_EQ(main.isVisible(), c.visibleAtStart);
        if (c.toldAtStart == nullptr) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, Lang(c.toldAtStart));
        }

        // A second start of the program.
        shown.clear();
        main.OnCancel();
        ui::PostWindowMessage(&main, WM_MAIN_OPEN, TAG_OPEN, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(main.isVisible(), c.attached);
        if (c.attached) {
            // The hint about the tray comes with the first window only.
            EXPECT_EQ(shown.size(), c.visibleAtStart ? 0u : 1u);
            EXPECT_EQ(Hints(), c.visibleAtStart ? 0 : 1);
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, Lang("MAIN_NO_DEVICE_PROMPT"));
        }
        EXPECT_EQ(HintShownSetting(), c.attached ? 1 : 0);
        ASSERT_SOON(Session().HandlingsInProgress() == 0);
        window.reset();
    }
}

// The no-keyboard message of the program on a real keyboard's library tells how to try the program
// on the simulated keyboard; on the simulated one's, that would be no help.
TEST_F(TrayFallbackTest, TheNoKeyboardMessageTellsHowToTryTheSimulatedKeyboard) {
    const std::string empty = scratch.path().toStdString() + "/empty-device-tree";
    std::filesystem::create_directories(empty);
    context->environment.Set("QUORVEL_SYS_ROOT", empty);
    context->environment.Set("QUORVEL_DEV_ROOT", empty);
    context->libraryPath = std::filesystem::path(scratch.path().toStdString()) / "libDevBridge.so";
    StartWindow(false);
    ASSERT_SOON(!shown.empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Lang("MAIN_NO_DEVICE_PROMPT") + "\n\n" + Lang("MAIN_NO_DEVICE_SIMULATE"));
    EXPECT_TRUE(Lang("MAIN_NO_DEVICE_SIMULATE").contains("--simulate"));
}

TEST_F(TrayFallbackTest, AHintShownAtAnEarlierStartIsNotShownAgain) {
    ASSERT_EQ(context->settings.WriteInt(SettingsStore::GENERAL_SECTION, TrayFallback::HINT_SHOWN_VALUE, 1), 1);
    CKaltruneDlg& main = StartWindow(true);
    SettleDevice(1);
    ASSERT_SOON(main.isVisible());
    EXPECT_TRUE(shown.empty());
}

TEST_F(TrayFallbackTest, WithoutKeyboardTheKeyboardPluggedInLaterOpensTheWindow) {
    CKaltruneDlg& main = StartWindow(false);
    ASSERT_SOON(Session().WindowReady() && !shown.empty());
    // No window yet, but the message that no keyboard is connected; the hint waits for the window.
    EXPECT_FALSE(main.isVisible());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Lang("MAIN_NO_DEVICE_PROMPT"));

    SimControl::Get().setAttached(1);
    SettleDevice(1);
    ASSERT_SOON(main.isVisible());
    EXPECT_EQ(Hints(), 1);
}

TEST_F(TrayFallbackTest, WithATrayHostTheStartSwitchKeepsTheWindowHiddenAndNothingIsSaid) {
    tray->available = true;
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    EXPECT_TRUE(main.Tray()->IsAdded());
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(HintShownSetting(), 0);
}

} // namespace
} // namespace quorvel::app::test
