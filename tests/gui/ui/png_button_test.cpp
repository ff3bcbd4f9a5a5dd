// The image button: where it takes its looks from, which look it shows, frame-colour mode,
// captions and the draw callback.
#include "gui/ui/CPngButton.h"
#include "gui/ui/SkinPlacement.h"
#include "gui/ui/SkinStyle.h"
#include "gui/ui/StateSurface.h"
#include "skin_fixture.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>

namespace quorvel::ui {
namespace {

// Smaller than the state surfaces, which reach 100 pixels beyond the window on the right and at
// the bottom.
constexpr int WINDOW_W = 200;
constexpr int WINDOW_H = 120;
// Fills the window behind the buttons, so it shows wherever a button paints nothing; the
// frame-colour test counts these pixels.
const QColor BACKDROP(255, 0, 255);

// Sends the enter or leave event straight to the button, so the result does not depend on where
// the real pointer is.
void Hover(CPngButton& button, bool on) {
    if (on) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(&button, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
    }
}

// What the user sees where the button is: the button drawn over its window.
QImage Shot(QWidget& window, const CPngButton& button) {
    // Pixel (0, 0) of the result is the button's top left corner. Going through the window, not
    // the button, lets the window's background show through unpainted parts, and the fixed format
    // keeps an alpha channel out of the comparisons.
    return window.grab(button.geometry()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The button alone drawn on black, and the bounds of its lit (caption) pixels; invalid when none.
QImage RenderOnBlack(CPngButton& button) {
    QImage shot(button.size(), QImage::Format_RGB32);
    shot.fill(Qt::black);
    // The flags leave out DrawWindowBackground, so the black fill stays wherever the button paints
    // nothing and a white caption can be found by brightness.
    button.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    return shot;
}

// The threshold decides how much of the soft, smoothed edge of the letters counts. The bounds
// start as a null rectangle, which adds nothing to the union, so without a lit pixel the result
// stays invalid.
QRect LitBounds(const QImage& shot, int threshold) {
    QRect bounds;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (qGray(shot.pixel(x, y)) > threshold) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

class PngButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(WINDOW_W, WINDOW_H);
        // A child window would not fill its own background by itself; with this and the palette
        // the backdrop is really painted.
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, BACKDROP);
        window.setPalette(palette);
        // State pictures as the skin ships them (JPEG files), decoded into surfaces.
        for (int state = 0; state < 5; ++state) {
            // The name ends in .jpg while the content is PNG. The loader therefore has to go by
            // content, and because PNG loses nothing the tests can compare pixels exactly.
            const auto file = skin.WriteImage("state" + std::to_string(state) + ".jpg",
                                              test::PatternImage(WINDOW_W, WINDOW_H, state), "PNG");
            EXPECT_EQ(LoadStateSurface(surfaces[state], file, &window), 1);
        }
        // The four numbers are x, y, width and height. As a place in the window they are used as
        // they stand; as a place in a surface, x and y count from 1, so 10,20 means pixel (9, 19).
        ini = skin.WriteText("Main.ini", "[BUTTONINFO]\n"
                                         "CONTROL_OK=10,20,80,24\n"
                                         "LEFT_ARROW=100,30,20,12\n"
                                         "[BUTTONINFO2]\n"
                                         "UP_ARROW_LEFT1=41,51,20,12\n");
    }

    // The order is fixed: normal, hover, pressed, disabled, selected. The surface numbers in the
    // tests below rely on it.
    StateSurfaces Set() const { return {surfaces[0], surfaces[1], surfaces[2], surfaces[3], surfaces[4]}; }

    test::SkinFixture skin;
    QWidget window;
    // Indexed by look, and each made from a different pattern, so a button that draws the wrong
    // look differs in its pixels.
    std::array<QPixmap, 5> surfaces;
    std::filesystem::path ini;
};

TEST_F(PngButtonTest, StateSurfaceIsTheWindowPlusAHundredPixels) {
    // 200 × 120 becomes 300 × 220.
    EXPECT_EQ(surfaces[0].size(), QSize(WINDOW_W + 100, WINDOW_H + 100));
    const QImage image = surfaces[0].toImage();
    // The picture is copied to the top left corner without scaling, so its coordinates stay valid
    // in the surface.
    EXPECT_EQ(image.pixel(7, 9), test::PatternImage(WINDOW_W, WINDOW_H, 0).pixel(7, 9));
    EXPECT_EQ(QColor(image.pixel(WINDOW_W + 50, 10)), QColor(Qt::black)); // beyond the picture: unpainted

    QPixmap missing;
    // A failed load returns 0 but still leaves a surface of the full size, not a null pixmap.
    EXPECT_EQ(LoadStateSurface(missing, skin.File("absent.jpg"), &window), 0);
    EXPECT_EQ(missing.size(), QSize(WINDOW_W + 100, WINDOW_H + 100));

    // A picture smaller than the window (the arrows' strip) keeps its pixels and the black margin,
    // without the window's worth of black beyond them.
    QPixmap strip;
    const QImage small = test::PatternImage(36, 60, 1);
    EXPECT_EQ(LoadStateSurface(strip, skin.WriteImage("strip.png", small, "PNG"), &window), 1);
    // The size follows the picture here: 136 × 160, not the 300 × 220 that the window would give.
    EXPECT_EQ(strip.size(), QSize(36 + 100, 60 + 100));
    const QImage stripImage = strip.toImage();
    EXPECT_EQ(stripImage.pixel(35, 59), small.pixel(35, 59));
    EXPECT_EQ(QColor(stripImage.pixel(36 + 50, 60 + 50)), QColor(Qt::black));
}

// A button placed at 10,20,80,24 copies each look from (9,19) of that look's surface.
TEST_F(PngButtonTest, PlacedButtonCopiesEachLookFromItsPlaceInTheSurface) {
    CPngButton button(&window);
    const SkinRect placed = PlaceImageButton(&button, ini, "BUTTONINFO", "CONTROL_OK", Set());
    EXPECT_EQ(placed, (SkinRect{10, 20, 80, 24}));
    EXPECT_EQ(button.geometry(), QRect(10, 20, 80, 24));
    EXPECT_TRUE(button.isEnabled());

    // Each case brings the button into a state with enter and has to undo all of it with leave,
    // because the cases share one button and the next one starts from the normal look.
    struct LookCase {
        const char* name;
        int surface;
        std::function<void()> enter;
        std::function<void()> leave;
    };
    const std::vector<LookCase> looks = {
        {"normal", 0, [] {}, [] {}},
        {"hover", 1, [&] { Hover(button, true); }, [&] { Hover(button, false); }},
        {"pressed", 2, [&] { button.setDown(true); }, [&] { button.setDown(false); }},
        {"disabled", 3, [&] { button.setEnabled(false); }, [&] { button.setEnabled(true); }},
        {"selected", 4, [&] { button.SetSelected(true); }, [&] { button.SetSelected(false); }},
        // pressed outranks hover and selected; disabled outranks everything
        {"pressed over hover+selected", 2,
         [&] {
             // All three conditions hold at once and the pressed look has to win. They are undone
             // one by one below, since clearing one leaves the others in force.
             button.SetSelected(true);
             Hover(button, true);
             button.setDown(true);
         },
         [&] {
             button.setDown(false);
             Hover(button, false);
             button.SetSelected(false);
         }},
        {"disabled over selected", 3,
         [&] {
             button.SetSelected(true);
             button.setEnabled(false);
         },
         [&] {
             button.setEnabled(true);
             button.SetSelected(false);
         }},
    };
    for (const LookCase& look : looks) {
        look.enter();
        const QImage shot = Shot(window, button);
        const QImage surface = surfaces[look.surface].toImage();
        int wrong = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                // Shot pixel (0, 0) belongs to surface pixel (9, 19), and the last one, (79, 23),
                // to (88, 42). Mismatches are counted, so a wrong look gives one failure and not
                // one per pixel.
                wrong += shot.pixel(x, y) != surface.pixel(9 + x, 19 + y) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << look.name;
        look.leave();
    }
}

TEST_F(PngButtonTest, MissingKeyPlacesOneByOneAtOneOneAndDisables) {
    CPngButton button(&window);
    // The ini file has no CONTROL_HELP. The button is still given a place, but one pixel in size
    // and disabled, so a user cannot reach it.
    PlaceImageButton(&button, ini, "BUTTONINFO", "CONTROL_HELP", Set());
    EXPECT_EQ(button.geometry(), QRect(1, 1, 1, 1));
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.CurrentLook(), ButtonLook::Disabled);
}

TEST_F(PngButtonTest, MoveControlToKeepsTheSize) {
    QWidget label(&window);
    label.setGeometry(0, 0, 33, 11);
    // Takes x and y from the entry and leaves the 33 × 11 alone, while PlaceControl below applies
    // all four numbers. Both work on a plain QWidget, not just on buttons.
    MoveControlTo(&label, ini, "BUTTONINFO", "CONTROL_OK");
    EXPECT_EQ(label.geometry(), QRect(10, 20, 33, 11));
    PlaceControl(&label, ini, "BUTTONINFO", "CONTROL_OK");
    EXPECT_EQ(label.geometry(), QRect(10, 20, 80, 24));
}

TEST_F(PngButtonTest, ArrowButtonTakesEveryLookFromTheFramePosition) {
    CPngButton arrow(&window);
    // Two entries take part: the first gives the place in the window, the second the place in the
    // surface from which the picture is copied. One surface serves all looks.
    PlaceArrowButton(&arrow, ini, "BUTTONINFO", "LEFT_ARROW", "BUTTONINFO2", "UP_ARROW_LEFT1", surfaces[2]);
    EXPECT_EQ(arrow.geometry(), QRect(100, 30, 20, 12));
    EXPECT_EQ(arrow.SourcePosition(), QPoint(41, 51));
    // Hovering must not change what is drawn, since the arrow has no picture of its own for it.
    Hover(arrow, true);
    const QImage shot = Shot(window, arrow);
    const QImage surface = surfaces[2].toImage();
    // The source 41,51 counts from 1, so copying starts at (40, 50) and the last pixel of the 20 ×
    // 12 arrow is (40 + 19, 50 + 11) = (59, 61).
    EXPECT_EQ(shot.pixel(0, 0), surface.pixel(40, 50));
    EXPECT_EQ(shot.pixel(19, 11), surface.pixel(59, 61));
}

TEST_F(PngButtonTest, MarkSurfacesReplaceEveryLookButDisabled) {
    CPngButton button(&window);
    PlaceImageButton(&button, ini, "BUTTONINFO", "CONTROL_OK", Set());
    // Single-coloured surfaces in two clearly different colours: one pixel is enough to tell which
    // mark is drawn.
    const QPixmap mark0 = QPixmap::fromImage(test::SolidImage(WINDOW_W + 100, WINDOW_H + 100, QColor(10, 200, 10)));
    const QPixmap mark1 = QPixmap::fromImage(test::SolidImage(WINDOW_W + 100, WINDOW_H + 100, QColor(200, 10, 10)));
    // The flag turns the marks on and the number picks one: 1 is the second surface, 0 the first.
    // The button is then both selected and hovered, and the mark still wins.
    button.SetMarkSurfaces(mark0, mark1, true, 1);
    button.SetSelected(true);
    Hover(button, true);
    EXPECT_EQ(QColor(Shot(window, button).pixel(5, 5)), QColor(200, 10, 10));
    button.SetMarkSurfaces(mark0, mark1, true, 0);
    button.setDown(true);
    EXPECT_EQ(QColor(Shot(window, button).pixel(5, 5)), QColor(10, 200, 10));
    button.setEnabled(false);
    // Disabled outranks the mark. Pixel (5, 5) of the button lies at (9 + 5, 19 + 5) = (14, 24) in
    // the surface.
    EXPECT_EQ(Shot(window, button).pixel(5, 5), surfaces[3].toImage().pixel(14, 24));
    // Disabling a pressed button also releases it, so it comes back unpressed and the selected
    // look can show once the marks are off.
    button.setEnabled(true);
    button.SetMarkSurfaces(mark0, mark1, false, 0);
    EXPECT_EQ(Shot(window, button).pixel(5, 5), surfaces[4].toImage().pixel(14, 24)); // selected again
}

// In frame-colour mode no pixel of any surface shows: only the backdrop, the frame and the caption.
TEST_F(PngButtonTest, FrameColourModeDrawsOnlyFrameAndTextInEveryState) {
    CPngButton button(&window);
    PlaceImageButton(&button, ini, "BUTTONINFO", "CONTROL_OK", Set());
    // The marks are handed over but turned off; the last case below turns them on to show that
    // they stay hidden in this mode too.
    button.SetMarkSurfaces(surfaces[1], surfaces[2], false, 0);
    button.setText(QStringLiteral("HM"));
    const std::array<QColor, 5> textColours = {QColor(255, 255, 255), QColor(255, 130, 0), QColor(255, 155, 4),
                                               QColor(127, 127, 127), QColor(0, 100, 255)};
    button.SetTextStyle(true, 14, QStringLiteral("Arial Unicode MS"), textColours[0], textColours[1], textColours[2],
                        textColours[3], textColours[4], TEXT_CENTRED);
    const QColor frame(0, 220, 120);
    button.SetFrameColour(frame, 150, true);
    // The 150 asked for is held to 100 percent. The test needs the full strength, because the ring
    // is compared with the exact frame colour.
    EXPECT_EQ(button.FramePercent(), 100);

    struct StateCase {
        const char* name;
        std::function<void()> enter;
        std::function<void()> leave;
        // The caption colour the state should have. A mark has none of its own, so its case
        // expects the normal colour.
        QColor text;
    };
    const std::vector<StateCase> states = {
        {"normal", [] {}, [] {}, textColours[0]},
        {"hover", [&] { Hover(button, true); }, [&] { Hover(button, false); }, textColours[1]},
        {"pressed", [&] { button.setDown(true); }, [&] { button.setDown(false); }, textColours[2]},
        {"disabled", [&] { button.setEnabled(false); }, [&] { button.setEnabled(true); }, textColours[3]},
        {"selected", [&] { button.SetSelected(true); }, [&] { button.SetSelected(false); }, textColours[4]},
        {"mark", [&] { button.SetMarkSurfaces(surfaces[1], surfaces[2], true, 1); },
         [&] { button.SetMarkSurfaces(surfaces[1], surfaces[2], false, 0); }, textColours[0]},
    };
    for (const StateCase& state : states) {
        state.enter();
        const QImage shot = Shot(window, button);
        int frameWrong = 0;
        int surfacePixels = 0;
        int backdrop = 0;
        int textPixels = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb pixel = shot.pixel(x, y);
                // The outermost two pixels on each side are the frame. They are checked on their
                // own and left out of the other counts.
                const bool ring = x < 2 || y < 2 || x >= shot.width() - 2 || y >= shot.height() - 2;
                if (ring) {
                    frameWrong += QColor(pixel) != frame ? 1 : 0;
                    continue;
                }
                // Each surface is compared at the place this pixel would be copied from, so a look
                // that still shines through is noticed whichever it is.
                for (const QPixmap& surface : surfaces) {
                    surfacePixels += pixel == surface.toImage().pixel(9 + x, 19 + y) ? 1 : 0;
                }
                backdrop += QColor(pixel) == BACKDROP ? 1 : 0;
                textPixels += QColor(pixel) == state.text ? 1 : 0;
            }
        }
        EXPECT_EQ(frameWrong, 0) << state.name;
        EXPECT_EQ(surfacePixels, 0) << state.name;
        // The inner area is 76 × 20 = 1520 pixels, and more than 760 must show the backdrop: the
        // inside is see-through but for the caption.
        EXPECT_GT(backdrop, (shot.width() - 4) * (shot.height() - 4) / 2) << state.name;
        // Smoothed letter edges mix colours and do not match, so the test asks for at least one
        // pixel in the pure text colour, not for a number.
        EXPECT_GT(textPixels, 0) << state.name << ": caption not drawn in its colour";
        state.leave();
    }
}

TEST_F(PngButtonTest, CaptionOnlyWithATextStyle) {
    CPngButton button(&window);
    PlaceImageButton(&button, ini, "BUTTONINFO", "CONTROL_OK", Set());
    button.setText(QStringLiteral("HM"));
    // The text is set but no style yet, so this shot has to equal the bare picture. It is also the
    // reference against which the styled button must differ.
    const QImage plain = Shot(window, button);
    button.SetTextStyle(true, 12, QStringLiteral("Arial Unicode MS"), Qt::white, Qt::white, Qt::white, Qt::white,
                        Qt::white, TEXT_CENTRED);
    const QImage styled = Shot(window, button);
    EXPECT_EQ(plain, surfaces[0].toImage().copy(9, 19, 80, 24));
    EXPECT_NE(styled, plain);
}

// The slanted heavy caption rises to the right and sits about in the middle of the button.
TEST_F(PngButtonTest, SlantedHeavyCaptionRisesAndIsCentred) {
    // A window without the coloured backdrop, with a button large enough for the whole slanted
    // caption.
    QWidget plain;
    plain.resize(260, 120);
    CPngButton button(&plain);
    button.setGeometry(0, 0, 260, 120);
    button.setText(QStringLiteral("PROFILE 1"));
    button.SetTextStyle(true, 14, QStringLiteral("Arial Unicode MS"), Qt::white, Qt::white, Qt::white, Qt::white,
                        Qt::white, TEXT_LEFT_BOTTOM);
    // The caption's style asks for the lower left, yet once slanted it is expected in the middle,
    // as the last two checks show.
    button.SetTextAngle(268, true);
    const QImage shot = RenderOnBlack(button);
    const QRect lit = LitBounds(shot, 128);
    ASSERT_TRUE(lit.isValid());
    // The lit rows of the left and the right half are averaged separately to find the direction of
    // the slant.
    long long leftHalfY = 0;
    long long rightHalfY = 0;
    int leftHalfCount = 0;
    int rightHalfCount = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (qGray(shot.pixel(x, y)) > 128) {
                if (x < shot.width() / 2) {
                    leftHalfY += y;
                    ++leftHalfCount;
                } else {
                    rightHalfY += y;
                    ++rightHalfCount;
                }
            }
        }
    }
    // Both counts are divisors below, so the test has to stop here if one half holds no lit pixel.
    ASSERT_GT(leftHalfCount, 0);
    ASSERT_GT(rightHalfCount, 0);
    // y grows downwards, so a rising caption has the smaller average on the right. With 70 on the
    // left, the right has to be below 60.
    EXPECT_LT(rightHalfY / rightHalfCount, leftHalfY / leftHalfCount - 10) << "caption does not rise";
    // Up to 12 pixels off the centre (130, 60) are allowed, since glyph shapes and fonts differ
    // between machines.
    EXPECT_LE(std::abs(lit.center().x() - shot.width() / 2), 12);
    EXPECT_LE(std::abs(lit.center().y() - shot.height() / 2), 12);
}

// A caption longer than its button keeps its beginning, ends in "…" and is told whole as tooltip,
// unless the button has a tooltip of its own.
TEST_F(PngButtonTest, CaptionTooLongIsCutAndToldWholeAsTooltip) {
    const QString whole = QStringLiteral("Tastenfunktionen und Makros");
    // Each case tells whether the caption is to be cut and which tooltip is to remain. A caption
    // that fits must not bring up a tooltip that merely repeats it.
    const struct {
        QString caption;
        QString ownTooltip;
        bool cut;
        QString tooltip;
    } cases[] = {
        {QStringLiteral("OK"), QString(), false, QString()},
        {whole, QString(), true, whole},
        {whole, QStringLiteral("own"), true, QStringLiteral("own")},
    };
    for (const auto& c : cases) {
        // A new button for each case, so that a tooltip from the case before cannot carry over.
        CPngButton button(&window);
        button.setGeometry(0, 0, 60, 20);
        button.SetTextStyle(true, 10, QStringLiteral("Arial Unicode MS"), Qt::white, Qt::white, Qt::white, Qt::white,
                            Qt::white, TEXT_CENTRED);
        button.setText(c.caption);
        if (!c.ownTooltip.isEmpty()) {
            button.SetTooltip(c.ownTooltip);
        }
        // The drawing has to come before the checks, which look at the caption as shown and the
        // tooltip as they stand after a paint.
        window.grab(); // drawn once, as on the screen
        const QString shown = button.ShownCaption();
        EXPECT_EQ(shown != c.caption, c.cut) << shown.toStdString();
        if (c.cut) {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // Without its last character, the ellipsis, the shown text has to be an unchanged
            // beginning of the caption.
            EXPECT_TRUE(c.caption.startsWith(shown.left(shown.size() - 1))) << shown.toStdString();
        }
        EXPECT_EQ(button.toolTip(), c.tooltip);
    }
}

// A left-aligned caption keeps its distance from the button's left edge.
TEST_F(PngButtonTest, TextMarginKeepsTheCaptionOffTheEdge) {
    // The column of the leftmost lit pixel, or -1 if nothing is lit, so that a caption which is
    // not drawn at all cannot pass for one at the edge.
    const auto firstLitColumn = [](CPngButton& button) {
        const QRect lit = LitBounds(RenderOnBlack(button), 128);
        return lit.isValid() ? lit.left() : -1;
    };
    CPngButton button;
    button.resize(120, 24);
    button.setText(QStringLiteral("Key functions"));
    button.SetTextStyle(true, 10, QStringLiteral("Arial Unicode MS"), Qt::white, Qt::white, Qt::white, Qt::white,
                        Qt::white, TEXT_LEFT_CENTRED);
    // Measured first without a margin, to prove that the caption starts near the edge and that the
    // distance found later comes from the margin.
    const int flush = firstLitColumn(button);
    ASSERT_GE(flush, 0);
    EXPECT_LT(flush, 4);
    button.SetTextMargin(10);
    EXPECT_GE(firstLitColumn(button), 10);
}

// A slanted caption too long for its button is drawn smaller so that it stays whole inside the room
// its margins leave; one too long even then is cut, and told whole as tooltip.
TEST_F(PngButtonTest, SlantedCaptionShrinksToStayInsideItsRoom) {
    // The first two captions have to stay whole, drawn smaller if needed; the third is too long
    // for that and has to be cut.
    const struct {
        QString caption;
        bool cut;
    } cases[] = {
        {QStringLiteral("Profile 1"), false},
        {QStringLiteral("Default profile"), false},
        {QStringLiteral("Standardprofil der Tastatur mit Makros"), true},
    };
    for (const auto& c : cases) {
        CPngButton button;
        button.resize(184, 44);
        button.setText(c.caption);
        button.SetTextStyle(true, 10, QStringLiteral("Arial Unicode MS"), Qt::white, Qt::white, Qt::white, Qt::white,
                            Qt::white, TEXT_LEFT_BOTTOM);
        button.SetTextAngle(268, true);
        // 6 pixels are kept free on the left and 42 on the right, so the caption's room in the
        // 184-pixel button ends at 142.
        button.SetTextMargin(6, 42);
        // A lower threshold than in the other tests, so that dimmer edge pixels of the letters
        // count as leaving the room too.
        const QRect lit = LitBounds(RenderOnBlack(button), 96);
        SCOPED_TRACE(c.caption.toStdString());
        ASSERT_TRUE(lit.isValid());
        // Smoothing may spill over a little: two pixels on the left and one on the right are
        // allowed. Above and below, rows 0 and 43 have to stay unlit, which shows that the letters
        // are not clipped there.
        EXPECT_GE(lit.left(), 4);
        EXPECT_LE(lit.right(), 184 - 42 + 1);
        EXPECT_GT(lit.top(), 0);
        EXPECT_LT(lit.bottom(), 43);
        EXPECT_EQ(button.ShownCaption() != c.caption, c.cut) << button.ShownCaption().toStdString();
        if (c.cut) {
            EXPECT_EQ(button.toolTip(), c.caption);
        }
    }
}

TEST_F(PngButtonTest, DrawCallbackTellsWhetherTheNormalLookWasDrawn) {
    CPngButton button(&window);
    PlaceImageButton(&button, ini, "BUTTONINFO", "CONTROL_OK", Set());
    std::vector<bool> calls;
    // Called while the button paints, with the button itself and whether the normal look was used.
    // The list is filled through a reference, so it has to outlive the drawing.
    button.SetDrawCallback([&](QWidget* drawn, bool normal) {
        EXPECT_EQ(drawn, &button);
        calls.push_back(normal);
    });
    Shot(window, button);
    button.SetSelected(true);
    Shot(window, button);
    // Each Shot paints the button once, so two entries are expected: normal first, then not normal
    // once the button is selected.
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

TEST_F(PngButtonTest, TooltipAndSetImagesClearHoverAndPress) {
    CPngButton button(&window);
    button.SetTooltip(QStringLiteral("A (set: B)"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("A (set: B)"));
    Hover(button, true);
    button.setDown(true);
    // Confirms that hover and press really took effect; otherwise the normal look at the end would
    // prove nothing.
    EXPECT_EQ(button.CurrentLook(), ButtonLook::Pressed);
    // New surfaces put the button back to rest, although neither a leave event nor a release was
    // sent.
    button.SetStateSurfaces(surfaces[0], surfaces[1], surfaces[2], surfaces[3], surfaces[4]);
    EXPECT_EQ(button.CurrentLook(), ButtonLook::Normal);
}

} // namespace
} // namespace quorvel::ui
