// The bitmap slider: pixel/position mapping, mouse, keys and wheel, and what it posts.
#include "gui/ui/CBaseDialog.h"
#include "gui/ui/CBitmapSlider.h"
#include "gui/ui/WindowMessage.h"
#include "skin_fixture.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

// The slider carries this as a property, and the sink expects it back as wParam of each message.
constexpr int SLIDER_ID = 1178;

// The slider's parent window: keeps what it is posted.
class MessageSink : public QWidget {
public:
    bool event(QEvent* event) override {
        // The event number comes from a call, and the cast below is valid only once it has
        // matched. Other events have to go on to QWidget, or showing and painting would stop
        // working.
        if (event->type() == WindowMessageEvent::EventType()) {
            const auto* message = static_cast<const WindowMessageEvent*>(event);
            EXPECT_EQ(message->message, WM_SLIDER_MOVED);
            EXPECT_EQ(message->wParam, static_cast<std::uintptr_t>(SLIDER_ID));
            positions.push_back(static_cast<int>(message->lParam));
            return true;
        }
        return QWidget::event(event);
    }

    // Delivers what is still queued and empties the list, so each call gives the positions posted
    // since the call before.
    std::vector<int> Take() {
        QCoreApplication::sendPostedEvents(this);
        return std::exchange(positions, {});
    }

    // Reading this directly shows what has been delivered so far without delivering more, which
    // the drag test depends on.
    std::vector<int> positions;
};

class BitmapSliderTest : public ::testing::Test {
protected:
    // Sets up a slider whose face width is the pixel span that positions are spread over. The
    // closing Take() throws away anything the setup itself posted, so a test counts just its own
    // messages.
    void Make(int minimum, int maximum, int page, int width = 60) {
        slider.SetFace(QPixmap::fromImage(test::SolidImage(width, 12, QColor(30, 30, 30))));
        slider.SetRange(minimum, maximum);
        slider.SetPageSize(page);
        slider.setProperty("controlId", SLIDER_ID);
        sink.Take();
    }

    // A delta of 120 is one notch of a common wheel; positive turns it away from the user. The
    // event goes straight to the slider, so neither a real pointer nor a visible window is needed.
    void Wheel(int delta) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&slider, &wheel);
    }

    // The sink is the slider's parent and has to be declared first: the slider is then destroyed
    // before it and is not deleted a second time.
    MessageSink sink;
    CBitmapSlider slider{&sink};
};

TEST_F(BitmapSliderTest, FaceSetsTheSize) {
    Make(0, 5, 10, 60);
    EXPECT_EQ(slider.size(), QSize(60, 12));
}

TEST_F(BitmapSliderTest, PixelsMapToPositionsAndBack) {
    Make(0, 5, 10, 60);
    // The expected values follow (pixel + 10) / 60 × 5, rounded down and held to the maximum.
    // Pixel 1 gives 0.9 and so 0, pixel 2 gives exactly 1, and pixel 59 gives 5.75 and so 5.
    const std::vector<std::pair<int, int>> pixelToPosition = {{0, 0},  {1, 0},  {2, 1},  {20, 2}, {25, 2},
                                                              {26, 3}, {49, 4}, {50, 5}, {59, 5}};
    for (const auto& [pixel, position] : pixelToPosition) {
        EXPECT_EQ(slider.PositionFromPixel(pixel), position) << "pixel " << pixel;
    }
    // The way back adds no offset: position 2 is 2 / 5 × 60 = 24. The maximum gives 60, one past
    // the last pixel of the face. Put through PositionFromPixel again, each of these pixels
    // returns its position.
    EXPECT_EQ(slider.PixelFromPosition(0), 0);
    EXPECT_EQ(slider.PixelFromPosition(2), 24);
    EXPECT_EQ(slider.PixelFromPosition(5), 60);

    Make(3, 7, 10, 40);                         // a range that does not start at 0
    EXPECT_EQ(slider.PositionFromPixel(0), 4);  // (0 + 10) / 40 × 4 + 3 = 4
    EXPECT_EQ(slider.PixelFromPosition(5), 20); // (5 − 3) / 4 × 40
}

// Range 0..5 on a 60-pixel face: a click at pixel 20 gives 2.
TEST_F(BitmapSliderTest, ClickSetsThePositionAndPostsIt) {
    Make(0, 5, 10, 60);
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(20, 6));
    EXPECT_EQ(slider.GetPos(), 2);
    EXPECT_EQ(sink.Take(), (std::vector<int>{2, 2})); // on the press, and again on the release
}

TEST_F(BitmapSliderTest, DragFollowsThePointerAndClamps) {
    Make(0, 5, 10, 60);
    // Position 0 sits at pixel 0, so this press starts a drag without changing or posting
    // anything.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(0, 6));
    // Built by hand so that the event names the left button as held, which is what makes the move
    // part of a drag. Pixel 40 gives (40 + 10) / 12 = 4.2, so 4.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 6), QPointF(40, 6), QPointF(40, 6), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
    // Far beyond the 60-pixel face the mapping alone would give 25, so the position has to be held
    // to 5.
    QMouseEvent beyond(QEvent::MouseMove, QPointF(300, 6), QPointF(300, 6), QPointF(300, 6), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &beyond);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(300, 6));
    EXPECT_EQ(slider.GetPos(), 5);
    // the press hits the pixel of the current position: nothing posted until the pointer moves
    EXPECT_EQ(sink.Take(), (std::vector<int>{4, 5, 5}));
}

TEST_F(BitmapSliderTest, ADragIsToldBeforeItsFirstMoveAndAfterItsLast) {
    Make(0, 5, 10, 60);
    int started = 0;
    std::vector<std::size_t> movesAtEnd; // the moves the parent had taken when the queued end ran
    // Connected directly, this runs inside the press. The list holds delivered moves, so it shows
    // that the parent has not yet handled a move of this drag.
    QObject::connect(&slider, &CBitmapSlider::dragStarted, [&] {
        ++started;
        EXPECT_TRUE(sink.positions.empty());
    });
    // With the sink as context and a queued connection, the call waits in the same event queue as
    // the slider's messages and runs after those posted before it.
    QObject::connect(
        &slider, &CBitmapSlider::dragFinished, &sink, [&] { movesAtEnd.push_back(sink.positions.size()); },
        Qt::QueuedConnection);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(40, 6));
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(slider.Dragging());
    QMouseEvent move(QEvent::MouseMove, QPointF(59, 6), QPointF(59, 6), QPointF(59, 6), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(59, 6));
    EXPECT_FALSE(slider.Dragging());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(movesAtEnd, (std::vector<std::size_t>{3})) << "the end is queued behind the drag's moves";
    // Press, move and release post one position each. Emptying the list here also matters for the
    // second drag, whose start again checks that no move has been delivered.
    EXPECT_EQ(sink.Take(), (std::vector<int>{4, 5, 5}));

    // A slider hidden while held ends its drag; keys and the wheel make no drag.
    sink.show();
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(10, 6));
    // No release will reach a hidden slider, so hiding has to end the drag. The sink was shown
    // first because a widget that is not visible gets no hide event.
    slider.hide();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(started, 2);
    EXPECT_EQ(movesAtEnd.size(), 2u);
    EXPECT_FALSE(slider.Dragging());
    slider.show();
    QTest::keyClick(&slider, Qt::Key_Right);
    Wheel(-120);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(started, 2);
    EXPECT_EQ(movesAtEnd.size(), 2u);
}

TEST_F(BitmapSliderTest, KeysMoveClampAndPost) {
    Make(0, 5, 10, 60);
    slider.SetPos(3);
    EXPECT_TRUE(sink.Take().empty()); // SetPos posts nothing

    struct KeyCase {
        Qt::Key key;
        int expected;
    };
    // The cases are one chain, each starting where the last ended. Left at 0 and Right at 5 stay
    // at the ends; a page of 10 exceeds the range, so Page Up from 5 gives 0 and Page Down from 0
    // gives 5.
    const std::vector<KeyCase> keys = {{Qt::Key_Home, 0},  {Qt::Key_Left, 0},   {Qt::Key_Right, 1},
                                       {Qt::Key_Down, 2},  {Qt::Key_Up, 1},     {Qt::Key_End, 5},
                                       {Qt::Key_Right, 5}, {Qt::Key_PageUp, 0}, {Qt::Key_PageDown, 5}};
    for (const KeyCase& key : keys) {
        QTest::keyClick(&slider, key.key);
        EXPECT_EQ(slider.GetPos(), key.expected) << QTest::toString(key.key);
        // One message per key press, also when the position was already at its end and did not
        // change.
        EXPECT_EQ(sink.Take(), (std::vector<int>{key.expected})) << QTest::toString(key.key);
    }
}

// Page Down on a range of 0..4 with page 10 gives 4.
TEST_F(BitmapSliderTest, PageDownClampsToTheMaximum) {
    Make(0, 4, 10, 60);
    QTest::keyClick(&slider, Qt::Key_PageDown);
    EXPECT_EQ(slider.GetPos(), 4);
    EXPECT_EQ(sink.Take(), (std::vector<int>{4}));
}

TEST_F(BitmapSliderTest, WheelAwayFromTheUserLowers) {
    Make(0, 5, 10, 60);
    slider.SetPos(2);
    Wheel(120);
    EXPECT_EQ(slider.GetPos(), 1);
    Wheel(-120);
    Wheel(-120);
    EXPECT_EQ(slider.GetPos(), 3);
    // The slider adds up partial turns: 60 is kept, and the next 60 completes a notch and takes 3
    // to 2. The final list shows that the first half posted nothing.
    Wheel(60); // half a notch does nothing yet
    EXPECT_EQ(slider.GetPos(), 3);
    Wheel(60);
    EXPECT_EQ(slider.GetPos(), 2);
    EXPECT_EQ(sink.Take(), (std::vector<int>{1, 2, 3, 2}));
}

// A range of one value maps every pixel to it, without dividing by zero.
TEST_F(BitmapSliderTest, MinimumEqualToMaximumMapsEverythingToIt) {
    Make(3, 3, 10, 60);
    EXPECT_EQ(slider.PositionFromPixel(0), 3);
    EXPECT_EQ(slider.PositionFromPixel(59), 3);
    EXPECT_EQ(slider.PixelFromPosition(3), 0);
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(30, 6));
    QTest::keyClick(&slider, Qt::Key_PageDown);
    EXPECT_EQ(slider.GetPos(), 3);
    // Posting does not depend on a change of position: two messages come from the click's press
    // and release, the third from the key.
    EXPECT_EQ(sink.Take(), (std::vector<int>{3, 3, 3}));
}

TEST_F(BitmapSliderTest, DisabledSliderIgnoresInput) {
    Make(0, 5, 10, 60);
    // Enabled, each of these inputs would show: pixel 50 and End lead to 5, and one notch towards
    // the user raises the position.
    slider.setEnabled(false);
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(50, 6));
    QTest::keyClick(&slider, Qt::Key_End);
    Wheel(-120);
    EXPECT_EQ(slider.GetPos(), 0);
    EXPECT_TRUE(sink.Take().empty());
}

TEST_F(BitmapSliderTest, FaceIsDrawnOverTheWholeSlider) {
    Make(0, 5, 10, 60);
    const QImage face = test::PatternImage(60, 12, 2);
    // Replaces the plain face from Make with one whose pixels differ by place. Opposite corners
    // and an inner point then reveal a shifted, scaled or partly drawn face.
    slider.SetFace(QPixmap::fromImage(face));
    const QImage shot = slider.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixel(0, 0), face.pixel(0, 0));
    EXPECT_EQ(shot.pixel(59, 11), face.pixel(59, 11));
    EXPECT_EQ(shot.pixel(31, 7), face.pixel(31, 7));
}

} // namespace
} // namespace quorvel::ui
