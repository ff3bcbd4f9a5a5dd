// The effect preview on the keyboard view: what each tick paints, that a tick repaints only the key
// buttons whose colour changed, and that its clock runs only while someone can see it move.
#include "lighting_fixture.h"
#include "wait_for.h"

#include "lighting/preview_engine.h"

#include "gui/keyview/key_view_ids.h"

#include <QTimer>

#include <set>

namespace quorvel::app::test {
namespace {

using namespace lighting;

// Counts the paint events of every preview key button.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(CKaltruneDlg& window) {
        for (const int id : SpiralOrder) {
            QWidget* button = window.GetDlgItem(id);
            button->installEventFilter(this);
            ids[button] = id;
        }
    }
    std::set<int> painted;
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted.insert(ids.at(watched));
            ++paints;
        }
        return false;
    }

private:
    std::map<QObject*, int> ids;
};

class EffectPreviewTest : public LightingFixture {
protected:
    const QTimer& Clock() { return Panel().PreviewTimer(); }
    /// Waits until the preview clock has ticked `ticks` more times.
    void WaitTicks(int ticks) {
        int seen = 0;
        const QMetaObject::Connection counting = QObject::connect(&Clock(), &QTimer::timeout, [&] { ++seen; });
        EXPECT_SOON(seen >= ticks);
        QObject::disconnect(counting);
    }
};

TEST_F(EffectPreviewTest, EachTickRepaintsOnlyTheKeyButtonsWhoseColourChanged) {
    // Ripples in one colour: each tick lights a front and fades the keys behind it.
    PutRecordBytes(0, {{LIGHT_MODE_OFFSET, 13}, {LIGHT_MULTICOLOUR_OFFSET, 0}, {5, 255}, {6, 140}, {7, 0}});
    Start();
    QCoreApplication::processEvents();
    PaintCounter counter(*window);

    // The same engine beside the window's, ticked with it, says what each key must show.
    PreviewRandom random{[] { return 7u; }};
    PreviewEngine reference{random};
    bool started = false;
    const PreviewSettings settings{13, 0, false, ColourFromRgb(255, 140, 0)};
    std::map<int, std::int64_t> before;
    for (const int id : SpiralOrder) {
        before[id] = -1;
    }
    std::set<int> changedLastTick; // and the buttons drawn with them
    int ticks = 0;
    int partialTicks = 0; // ticks that changed some keys but not all
    int wrongLooks = 0;
    int wrongRepaints = 0;
    const QMetaObject::Connection checking = QObject::connect(&Clock(), &QTimer::timeout, [&] {
        // What was repainted since the last tick is what that tick changed, no more, no less.
        if (ticks > 0 && counter.painted != changedLastTick) {
            ++wrongRepaints;
        }
        counter.painted.clear();
        reference.Tick(settings, started);
        changedLastTick.clear();
        for (std::size_t k = 0; k < PREVIEW_KEY_COUNT; ++k) {
            const int id = SpiralOrder[k];
            const std::int64_t shown = FrameOf(id);
            const PreviewLook look = reference.Frame()[k];
            if (shown != (look == NORMAL_LOOK ? -1 : std::int64_t{look})) {
                ++wrongLooks;
            }
            if (shown != before[id]) {
                changedLastTick.insert(id);
            }
            before[id] = shown;
        }
        if (!changedLastTick.empty() && changedLastTick.size() < PREVIEW_KEY_COUNT) {
            ++partialTicks;
        }
        // The keyboard view redraws the right bracket whenever Enter draws itself (the two share
        // the Enter key's picture), so a change of Enter repaints both.
        if (changedLastTick.count(keyview::IDC_ENTER) != 0) {
            changedLastTick.insert(keyview::IDC_RIGHT_BRACKET);
        }
        ++ticks;
    });
    SwitchOn();
    ASSERT_SOON(ticks >= 40);
    QObject::disconnect(checking);
    EXPECT_EQ(wrongLooks, 0);
    EXPECT_EQ(wrongRepaints, 0);
    EXPECT_GT(partialTicks, 20) << "the effect must leave keys unchanged for the measurement to mean something";
    RecordProperty("repaints_per_tick", std::to_string(counter.paints / ticks));
}

TEST_F(EffectPreviewTest, AnEffectWithoutPreviewAndTheSwitchTurnedOffLeaveEveryKeyInItsOwnLook) {
    ListModes({1, 7});
    PutRecordBytes(0, {{LIGHT_MODE_OFFSET, 1}, {LIGHT_MULTICOLOUR_OFFSET, 1}});
    Start();
    SwitchOn();
    WaitTicks(2);
    EXPECT_NE(FrameOf(1058), -1) << "the wave colours A";
    ChooseEffect(7);
    WaitTicks(1);
    for (const int id : SpiralOrder) {
        EXPECT_EQ(FrameOf(id), -1) << id;
    }
    ChooseEffect(1);
    WaitTicks(2);
    Panel().SetLightSwitch(false);
    for (const int id : SpiralOrder) {
        EXPECT_EQ(FrameOf(id), -1) << id;
    }
}

TEST_F(EffectPreviewTest, TheClockRunsOnlyWhileSomeoneCanSeeThePreviewChange) {
    ListModes({1, 6, 20});
    PutRecordBytes(0, {{LIGHT_MODE_OFFSET, 1}});
    CKaltruneDlg& main = Start();
    EXPECT_FALSE(Clock().isActive()) << "switch off";
    SwitchOn();
    EXPECT_TRUE(Clock().isActive());
    main.hide();
    EXPECT_FALSE(Clock().isActive()) << "hidden";
    main.OpenMainWindow();
    EXPECT_TRUE(Clock().isActive());
    main.showMinimized();
    EXPECT_FALSE(Clock().isActive()) << "minimised";
    main.showNormal();
    EXPECT_TRUE(Clock().isActive());

    // A still effect is drawn once; a change of its colour once more.
    ChooseEffect(6);
    ASSERT_SOON(!Clock().isActive());
    const std::int64_t before = FrameOf(1058);
    PickColour(IDC_STATIC_COLOUR, QColor(0, 0, 255));
    EXPECT_TRUE(Clock().isActive());
    ASSERT_SOON(!Clock().isActive());
    EXPECT_NE(FrameOf(1058), before);
    EXPECT_EQ(FrameOf(1058), 0xFF0000);
    // The user mode's colours stay as they are.
    ChooseEffect(20);
    ASSERT_SOON(!Clock().isActive());
    ChooseEffect(1);
    EXPECT_TRUE(Clock().isActive());
    Panel().SetLightSwitch(false);
    EXPECT_FALSE(Clock().isActive()) << "switch off";
}

TEST_F(EffectPreviewTest, ScreenshotsOfTheWindowDuringThreeEffects) {
    ListModes({1, 13, 18});
    PutRecordBytes(0, {{LIGHT_MODE_OFFSET, 1}, {LIGHT_MULTICOLOUR_OFFSET, 1}});
    Start();
    SwitchOn();
    WaitTicks(12);
    Shoot("preview_wave.png");
    ChooseEffect(13);
    WaitTicks(9);
    Shoot("preview_ripple.png");
    ChooseEffect(18);
    WaitTicks(6);
    Shoot("preview_rings.png");
}

} // namespace
} // namespace quorvel::app::test
