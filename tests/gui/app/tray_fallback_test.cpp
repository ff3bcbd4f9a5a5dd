// The program on a desktop without a tray host: the window opens at start instead of waiting behind
// an icon nobody can see, and the user is told once how to get a tray.
#include "app_fixture.h"

#include "gui/app/CTrayIcon.h"
#include "gui/app/tray_fallback.h"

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

TEST_F(TrayFallbackTest, StartSwitchStillOpensTheWindowAndTheHintComesOnce) {
    // "/Start", as the autostart entry gives it.
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    ASSERT_SOON(main.isVisible());
    EXPECT_FALSE(main.Tray()->IsAdded());
    EXPECT_FALSE(tray->shown);
    EXPECT_EQ(Hints(), 1);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_FALSE(Lang("MAIN_NO_TRAY_PROMPT").isEmpty());
    EXPECT_EQ(HintShownSetting(), 1);

    // Hidden and opened again (a second start of the program): no second hint.
    main.OnCancel();
    EXPECT_FALSE(main.isVisible());
    main.OpenMainWindow();
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(Hints(), 1);
}

TEST_F(TrayFallbackTest, AHintShownAtAnEarlierStartIsNotShownAgain) {
    ASSERT_EQ(context->settings.WriteInt(SettingsStore::GENERAL_SECTION, TrayFallback::HINT_SHOWN_VALUE, 1), 1);
    CKaltruneDlg& main = StartWindow(true, true);
    SettleDevice(1);
    ASSERT_SOON(main.isVisible());
    EXPECT_TRUE(shown.empty());
}

TEST_F(TrayFallbackTest, WithoutKeyboardTheKeyboardPluggedInLaterOpensTheWindow) {
    CKaltruneDlg& main = StartWindow(false);
    ASSERT_SOON(Session().WindowReady());
    QCoreApplication::processEvents();
    // Nothing to show yet: no keyboard, and the hint waits for the window.
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(shown.empty());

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
