/*
 * Feeds key events to a MacroRecorder whose clock the test controls, and checks the rows that
 * arrive in the editor. SetUp adds a macro because recording needs a current one. Key moves the
 * clock on and passes the event; the recorder inserts it into the editor, where the elapsed time
 * ends up in the row before. The return value says whether the key is swallowed or passed on. The
 * last test covers how the setting for recorded pauses is stored.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_harness.h"
#include "macros/macro_editor.h"
#include "macros/macro_recorder.h"
#include "macros/record_delay_setting.h"
#include "scan_codes.h"

namespace quorvel::test {
namespace {

constexpr KeyCode PRINT_SCREEN = 0x137;
constexpr KeyCode HANJA = 0x071;
constexpr KeyCode VOLUME_UP = 0x130;

// The pause is the one after the event, so the last row of a recording is expected with 0.
MacroEvent Down(KeyCode code, std::uint32_t pause) {
    return {pause, code, DIRECTION_PRESS};
}

MacroEvent Up(KeyCode code, std::uint32_t pause) {
    return {pause, code, DIRECTION_RELEASE};
}

class MacroRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor.Load();
        editor.AddMacro();
    }

    /// A key event `afterMs` after the previous one.
    KeyHandling Key(KeyCode code, bool released, std::uint64_t afterMs, bool autoRepeat = false) {
        // The clock moves first, so the recorder sees afterMs as the time before this event.
        now += afterMs;
        return recorder.KeyEvent(code, released, autoRepeat);
    }

    std::vector<MacroEvent> Rows() const {
        std::vector<MacroEvent> rows;
        for (std::size_t i = 0; i < editor.EventCount(); ++i) {
            rows.push_back(editor.Event(i));
        }
        return rows;
    }

    CoreHarness harness;
    MacroEditor editor{*harness.context};
    std::uint64_t now = 1'000'000;
    // The lambda reads now when it is called, so the recorder follows the clock as Key advances
    // it.
    MacroRecorder recorder{editor, [this] { return now; }};
};

TEST_F(MacroRecorderTest, PressPauseReleaseWithAndWithoutRecordedPauses) {
    struct Case {
        bool recordDelays;
        std::vector<MacroEvent> rows;
    };
    const Case cases[] = {
        {true, {Down(A, 120), Up(A, 0)}},
        {false, {Down(A, 50), Up(A, 0)}},
    };
    for (const Case& c : cases) {
        // The added macro becomes current, so the case starts without rows. The 30 ms before the
        // press are lost because no row stands before it; the 120 go to the press, or a fixed 50
        // when pauses are not recorded.
        editor.AddMacro();
        recorder.SetRecordDelays(c.recordDelays);
        ASSERT_TRUE(recorder.Start());
        EXPECT_EQ(Key(A, false, 30), KeyHandling::Swallow);
        EXPECT_EQ(Key(A, true, 120), KeyHandling::Swallow);
        recorder.Stop();
        EXPECT_EQ(Rows(), c.rows) << "record delays " << c.recordDelays;
    }
}

TEST_F(MacroRecorderTest, HeldKeyRecordsOnePressAndOneRelease) {
    recorder.SetRecordDelays(true);
    ASSERT_TRUE(recorder.Start());
    Key(A, false, 10);
    // Auto-repeat as flagged presses, as flagged release and press pairs, and a repeated press without
    // the flag: none of them is a key stroke.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Key(A, false, 33, true), KeyHandling::Swallow);
        EXPECT_EQ(Key(A, true, 0, true), KeyHandling::Swallow);
        EXPECT_EQ(Key(A, false, 0, true), KeyHandling::Swallow);
    }
    EXPECT_EQ(Key(A, false, 5), KeyHandling::Swallow);
    Key(A, true, 20);
    // Ignored repeats do not restart the pause: it runs from the first press to the real release,
    // 165 + 5 + 20 = 190.
    EXPECT_EQ(Rows(), (std::vector<MacroEvent>{Down(A, 5 * 33 + 5 + 20), Up(A, 0)}));
}

TEST_F(MacroRecorderTest, UnknownAndMultimediaKeysPassUnrecorded) {
    EXPECT_EQ(Key(A, false, 1), KeyHandling::Pass) << "not recording";
    ASSERT_TRUE(recorder.Start());
    // Even while recording, a key that is not recorded is passed on.
    EXPECT_EQ(Key(0, false, 1), KeyHandling::Pass);
    EXPECT_EQ(Key(VOLUME_UP, false, 1), KeyHandling::Pass);
    EXPECT_EQ(Key(VOLUME_UP, true, 1), KeyHandling::Pass);
    recorder.Stop();
    EXPECT_EQ(Key(A, false, 1), KeyHandling::Pass);
    EXPECT_EQ(editor.EventCount(), 0u);
}

// For Print Screen and Hanja a release can come without its press. The recorder then inserts the
// press and gives it the measured time, 70 here. The row before gets a short 2 instead, or both
// get 50 with fixed pauses. If the press did arrive, nothing is added; a lone release of A stays
// alone.
TEST_F(MacroRecorderTest, PressIsInsertedOnlyWhenItNeverArrived) {
    struct Case {
        const char* what;
        bool recordDelays;
        bool eventBefore; // B pressed first (its pause 0 as the last row)
        bool pressArrives;
        KeyCode code;
        std::vector<MacroEvent> rows;
    };
    const Case cases[] = {
        {"Print Screen alone", true, false, false, PRINT_SCREEN, {Down(PRINT_SCREEN, 70), Up(PRINT_SCREEN, 0)}},
        {"after an event", true, true, false, PRINT_SCREEN, {Down(B, 2), Down(PRINT_SCREEN, 70), Up(PRINT_SCREEN, 0)}},
        {"after an event, fixed pauses",
         false,
         true,
         false,
         PRINT_SCREEN,
         {Down(B, 50), Down(PRINT_SCREEN, 50), Up(PRINT_SCREEN, 0)}},
        {"Hanja alone", true, false, false, HANJA, {Down(HANJA, 70), Up(HANJA, 0)}},
        {"press delivered", true, false, true, PRINT_SCREEN, {Down(PRINT_SCREEN, 30), Up(PRINT_SCREEN, 0)}},
        {"delivered after an event",
         true,
         true,
         true,
         PRINT_SCREEN,
         {Down(B, 40), Down(PRINT_SCREEN, 30), Up(PRINT_SCREEN, 0)}},
        {"other keys get no press", true, false, false, A, {Up(A, 0)}},
    };
    for (const Case& c : cases) {
        editor.AddMacro();
        recorder.SetRecordDelays(c.recordDelays);
        // B is pressed in several cases and not released. A new recording must not take it for
        // held, or its next press would be dropped as a repeat.
        ASSERT_TRUE(recorder.Start());
        if (c.eventBefore) {
            Key(B, false, 5);
        }
        if (c.pressArrives) {
            Key(c.code, false, 40);
            Key(c.code, true, 30);
        } else {
            Key(c.code, true, 70);
        }
        recorder.Stop();
        EXPECT_EQ(Rows(), c.rows) << c.what;
    }
}

TEST_F(MacroRecorderTest, LongPausesAreStoredAs40000) {
    recorder.SetRecordDelays(true);
    ASSERT_TRUE(recorder.Start());
    Key(A, false, 0);
    Key(A, true, 123'456);
    EXPECT_EQ(Rows(), (std::vector<MacroEvent>{Down(A, 40000), Up(A, 0)}));
}

TEST_F(MacroRecorderTest, RecordsAfterTheSelectedRowAndNeedsAMacro) {
    recorder.SetRecordDelays(true);
    ASSERT_TRUE(recorder.Start());
    Key(A, false, 0);
    Key(A, true, 100);
    recorder.Stop();
    editor.SelectEvent(0);
    ASSERT_TRUE(recorder.Start());
    Key(B, false, 30);
    // The selected press of A held 100. It takes the 30 that passed before B, and B takes over the
    // 100 in front of the release.
    EXPECT_EQ(Rows(), (std::vector<MacroEvent>{Down(A, 30), Down(B, 100), Up(A, 0)}));
    EXPECT_EQ(editor.SelectedEvent(), 1);
    recorder.Stop();

    editor.SelectMacro(-1);
    EXPECT_FALSE(recorder.Start());
    EXPECT_FALSE(recorder.Recording());
    EXPECT_EQ(Key(A, false, 1), KeyHandling::Pass);
}

TEST(RecordDelaySetting, StoredUnderTheLanguageTextAsZeroOrOne) {
    CoreHarness harness;
    SettingsStore& settings = *harness.settings;
    const std::string name = harness.texts->Text("MACRO_ACTION_RECORD_DELAY");
    struct Case {
        const char* stored; // nullptr: missing
        bool on;
    };
    // Only "1" turns the setting on. The missing case has to run first, because loading writes the
    // value back as 1 or 0 and the entry exists from then on.
    const Case cases[] = {{nullptr, false}, {"1", true}, {"0", false}, {"7", false}, {"yes", false}};
    for (const Case& c : cases) {
        if (c.stored != nullptr) {
            ASSERT_EQ(settings.WriteString(SettingsStore::PROFILES_SECTION, name, c.stored), 1);
        }
        EXPECT_EQ(LoadRecordDelaySetting(settings, *harness.texts), c.on) << (c.stored ? c.stored : "missing");
        EXPECT_EQ(settings.ReadString(SettingsStore::PROFILES_SECTION, name, ""), c.on ? "1" : "0");
    }
    EXPECT_EQ(StoreRecordDelaySetting(settings, *harness.texts, true), 1);
    EXPECT_TRUE(LoadRecordDelaySetting(settings, *harness.texts));
}

} // namespace
} // namespace quorvel::test
