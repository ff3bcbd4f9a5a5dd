/*
 * Paints the parts of a skin picture with QPainter: window and panel bodies, key caps, buttons,
 * tabs, a logo and line glyphs. A control's state arrives as a Look, which picks colours, border
 * widths and extras such as glows or hatching; nothing is remembered between calls. Layers go down
 * from back to front, so the order of the draw calls decides what stays visible. Key caps take
 * their colours from one table and finish with the legend, while flat icon buttons hand over to
 * the glyph painter. Apart from that glyph painter, functions leave the pen and brush they set
 * behind, so callers must set their own.
 */
#include "skinpaint.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace skingen {

namespace {

// Gives the clip for the hatching of a disabled button: clipping to round corners needs a path,
// since a clip rectangle has square ones.
QPainterPath rounded(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// The gradient line runs down the left edge of r in painter coordinates, so the colour depends on
// y alone. Pass the rectangle that is being filled: with a taller or distant one the shape would
// show only a slice of the ramp.
QLinearGradient vertical(const QRectF& r, const QColor& top, const QColor& bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// The colour comes in by value, so the shared palette constants stay untouched. Glows use one
// colour at two alphas, such as 120 and 0, and so fade out without changing hue.
QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// The field order is a contract: capColours fills the struct by position, eight colours and then
// the rim width. Swapping two colours here still compiles, because they share a type, but it
// recolours the caps.
struct CapColours {
    QColor skirtTop, skirtBottom, rim, faceTop, faceBottom, highlight, legend, legend2;
    qreal rimWidth = 1.0;
};

// Normal is the look that leaves the switch and reaches the return at the end. Without a default
// label the compiler can warn when a new Look has no row here.
CapColours capColours(Look look) {
    switch (look) {
    case Look::Hover:
        return {QColor(0x2a, 0x22, 0x1c), QColor(0x3a, 0x24, 0x12), colours::hover,
                QColor(0x4a, 0x4f, 0x5c), QColor(0x37, 0x3b, 0x46), QColor(0x62, 0x66, 0x72),
                QColor(0xff, 0xff, 0xff), QColor(0xff, 0xc0, 0x86), 1.6};
    // The face gradient is turned round: its top is darker than its bottom (red 0x1f against
    // 0x27), while the other looks are lighter at the top. With the lowered face in PaintKeyCap
    // this reads as a cap pushed in.
    case Look::Pressed:
        return {QColor(0x0f, 0x10, 0x13), QColor(0x14, 0x15, 0x19), colours::pressed,
                QColor(0x1f, 0x22, 0x29), QColor(0x27, 0x2a, 0x32), QColor(0x12, 0x13, 0x16),
                QColor(0xff, 0xb3, 0x5c), QColor(0xc8, 0x8a, 0x4a), 1.6};
    case Look::Selected:
        return {QColor(0x0c, 0x17, 0x2e), QColor(0x09, 0x12, 0x24), colours::selected,
                QColor(0x1f, 0x3c, 0x74), QColor(0x16, 0x2b, 0x54), QColor(0x3b, 0x5f, 0xa8),
                QColor(0xe2, 0xec, 0xff), QColor(0x9d, 0xbd, 0xf5), 2.0};
    case Look::Disabled:
        return {QColor(0x15, 0x17, 0x1b), QColor(0x12, 0x13, 0x17), QColor(0x26, 0x29, 0x30),
                QColor(0x21, 0x24, 0x2a), QColor(0x1e, 0x21, 0x26), QColor(0x2a, 0x2d, 0x34),
                QColor(0x58, 0x5d, 0x67), QColor(0x46, 0x4a, 0x52), 1.0};
    case Look::Mark0:
        return {QColor(0x17, 0x1a, 0x1f), QColor(0x12, 0x14, 0x18), QColor(0x6a, 0x73, 0x82),
                QColor(0x29, 0x2d, 0x35), QColor(0x23, 0x27, 0x2e), QColor(0x35, 0x3a, 0x44),
                QColor(0xa9, 0xb0, 0xbc), QColor(0x7d, 0x85, 0x92), 1.2};
    // This look has a bright face, so its legends are nearly black; a light legend would have
    // little contrast on it.
    case Look::Mark1:
        return {QColor(0x07, 0x4a, 0x3e), QColor(0x05, 0x38, 0x2f), colours::mark1,
                QColor(0x2c, 0xe6, 0xbf), QColor(0x10, 0xb0, 0x8e), QColor(0x8c, 0xf7, 0xe0),
                QColor(0x04, 0x26, 0x1f), QColor(0x0a, 0x3d, 0x32), 2.0};
    case Look::Normal:
        break;
    }
    return {QColor(0x1c, 0x1f, 0x25),
            QColor(0x12, 0x14, 0x18),
            QColor(0x3a, 0x3f, 0x4a),
            QColor(0x3b, 0x40, 0x4c),
            QColor(0x2b, 0x2f, 0x38),
            QColor(0x52, 0x57, 0x63),
            colours::text,
            colours::textDim,
            1.0};
}

// Longer legends get smaller type so that they fit the face: "A" gives 15, "Esc" 11.5, "Home" 10
// and "Insert" 9. A line break forces 9 whatever the length, because two lines must share the
// height. The length counts UTF-16 units, not drawn width, so a wide legend may still need a check
// by eye.
qreal legendSize(const QString& legend) {
    if (legend.contains('\n')) {
        return 9;
    }
    const int n = legend.size();
    if (n <= 1) {
        return 15;
    }
    if (n <= 3) {
        return 11.5;
    }
    return n <= 5 ? 10 : 9;
}

// A control shows either one centred legend or, when legend2 is filled, two stacked ones with
// legend2 on top in its own colour. Stacked legends have fixed sizes and skip legendSize, so both
// texts should be short.
void drawLegend(QPainter& p, const QRectF& face, const Control& c, const CapColours& cc) {
    if (c.role == Role::GKey) {
        // Every G key carries the program's bank caption (A1..A9, B1..B9) and no legend of its own,
        // so the two never overlap.
        return;
    }
    if (!c.legend2.isEmpty()) {
        // The two boxes overlap a little, but their centres stay well apart. On a face 30 high,
        // upper spans 1 to 16 and lower 13 to 28, so the texts are centred at 8.5 and 20.5.
        const QRectF upper(face.left(), face.top() + 1, face.width(), face.height() / 2);
        const QRectF lower(face.left(), face.center().y() - 2, face.width(), face.height() / 2);
        p.setFont(SkinFont(10.5, true));
        p.setPen(cc.legend2);
        p.drawText(upper, Qt::AlignCenter, c.legend2);
        p.setFont(SkinFont(12.5, true));
        p.setPen(cc.legend);
        p.drawText(lower, Qt::AlignCenter, c.legend);
        return;
    }
    p.setFont(SkinFont(legendSize(c.legend), true));
    p.setPen(cc.legend);
    p.drawText(face, Qt::AlignCenter, c.legend);
}

} // namespace

// QFont takes whole pixels, so halves are rounded away from zero: 10.5 becomes 11, 11.5 becomes 12
// and 12.5 becomes 13. Qt substitutes another family when DejaVu Sans is not installed, which
// changes text widths and thus the pictures.
QFont SkinFont(qreal pixelSize, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(static_cast<int>(std::lround(pixelSize)));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// The half-pixel inset puts the centre of the 1 px border on pixel centres. For a width of 800 the
// outline runs from 0.5 to 799.5 and the pen fills exactly the first and last column; on whole
// coordinates it would smear over two. The fill, glow and border share this outline, so nothing is
// painted beyond the rounded corners.
void PaintWindowBase(QPainter& p, QSize size, int radius) {
    const QRectF r(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(r, colours::windowTop, colours::windowBottom));
    p.drawRoundedRect(r, radius, radius);
    // A cool glow in the upper half keeps the large dark area from looking flat.
    QRadialGradient glow(QPointF(size.width() * 0.55, size.height() * 0.35), size.width() * 0.6);
    // Both stops have the same RGB and differ only in alpha, so the glow melts into the base
    // gradient and shows no edge at its radius.
    glow.setColorAt(0, QColor(0x2a, 0x3a, 0x5c, 70));
    glow.setColorAt(1, QColor(0x2a, 0x3a, 0x5c, 0));
    p.setBrush(glow);
    p.drawRoundedRect(r, radius, radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colours::windowBorder, 1));
    p.drawRoundedRect(r, radius, radius);
    p.setPen(QPen(QColor(255, 255, 255, 18), 1));
    // The highlight sits at y 1.5, the pixel row just under the border, and stops short of both
    // ends by the radius so that it does not cross the round corners.
    p.drawLine(QPointF(radius, 1.5), QPointF(size.width() - radius, 1.5));
}

// The shadow is the same shape moved down by 2 px and painted first, so the card covers all but a
// strip below it. That strip lies outside r: leave at least 2 px free under a card, and paint
// neighbours afterwards only if they may cover it.
void PaintCard(QPainter& p, const QRectF& r, qreal radius) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(r.translated(0, 2), radius, radius);
    p.setBrush(vertical(r, colours::cardTop, colours::cardBottom));
    p.setPen(QPen(colours::cardBorder, 1));
    // The brush still holds the card gradient, so this single call fills the card and draws its
    // border.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.setPen(QPen(QColor(255, 255, 255, 14), 1));
    p.drawLine(QPointF(r.left() + radius, r.top() + 1.5), QPointF(r.right() - radius, r.top() + 1.5));
}

// Lighting is the reverse of PaintCard: the gradient is darker at the top and the light line lies
// along the bottom edge, which makes the area look sunk. The line is drawn after the border
// because it falls on the border's own bottom row.
void PaintWell(QPainter& p, const QRectF& r, qreal radius) {
    p.setPen(QPen(QColor(0, 0, 0, 120), 1));
    p.setBrush(vertical(r, QColor(0x0c, 0x0d, 0x10), QColor(0x13, 0x15, 0x19)));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.setPen(QPen(QColor(255, 255, 255, 12), 1));
    p.drawLine(QPointF(r.left() + radius, r.bottom() - 0.5), QPointF(r.right() - radius, r.bottom() - 0.5));
}

// Sizes derive from the width of r. For a 100 px square the stroke is 16 wide and the ring runs
// from 16 to 84; with half the stroke on either side it covers 8 to 92 and stays inside r.
void PaintLogoMark(QPainter& p, const QRectF& r, bool muted) {
    QLinearGradient g(r.topLeft(), r.bottomRight());
    if (muted) {
        g.setColorAt(0, QColor(0x8a, 0x90, 0x9c));
        g.setColorAt(1, QColor(0x5a, 0x60, 0x6c));
    } else {
        g.setColorAt(0, QColor(0xff, 0xa2, 0x2e));
        g.setColorAt(0.55, QColor(0xff, 0x4f, 0x6d));
        g.setColorAt(1, QColor(0x8b, 0x5c, 0xff));
    }
    const qreal w = r.width() * 0.16;
    const QRectF ring = r.adjusted(w, w, -w, -w);
    QPainterPath arc;
    // Angles are degrees counter-clockwise from three o'clock. The arc starts at 60 and sweeps 300
    // to end at 360, which leaves a gap at the upper right. Without arcMoveTo, arcTo would first
    // draw a line from the path's origin to the start of the arc.
    arc.arcMoveTo(ring, 60);
    arc.arcTo(ring, 60, 300);
    QPainterPath tail(QPointF(ring.center().x() + ring.width() * 0.12, ring.center().y() + ring.height() * 0.12));
    // In the 100 px example the tail ends at 84 + 4.8 = 88.8 and its round cap adds 8, reaching
    // 96.8. A larger factor than 0.3 soon pushes the cap out of r.
    tail.lineTo(QPointF(ring.right() + w * 0.3, ring.bottom() + w * 0.3));
    // The strokes as one filled outline: an SVG painter cannot stroke with a gradient.
    QPainterPathStroker stroker;
    stroker.setWidth(w);
    stroker.setCapStyle(Qt::RoundCap);
    // Uniting the two outlines removes their overlap, so the gradient runs across ring and tail as
    // one shape.
    p.fillPath(stroker.createStroke(arc).united(stroker.createStroke(tail)), g);
}

// The alpha applies to the colour stops and must lie between 0 and 1. Rounding by half the height
// turns the ends of the line into half circles.
void PaintSpectrumLine(QPainter& p, const QRectF& r, qreal alpha) {
    QLinearGradient g(r.topLeft(), r.topRight());
    const QColor stops[] = {QColor(0xff, 0x8a, 0x1f), QColor(0xff, 0x3d, 0x71), QColor(0xa8, 0x55, 0xf7),
                            QColor(0x2f, 0x7d, 0xff), QColor(0x19, 0xd8, 0xb0)};
    // Five stops lie at 0, 0.25, 0.5, 0.75 and 1. The loop bound, the divisor and the array belong
    // together: a sixth colour needs 6 and 5.0. The divisor must stay a floating-point number, as
    // integer division would put the first four stops at 0.
    for (int i = 0; i < 5; ++i) {
        QColor c = stops[i];
        c.setAlphaF(static_cast<float>(alpha));
        g.setColorAt(i / 4.0, c);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

// Builds the cap from back to front: skirt, face, edge line, glow, rim, corner mark, G key edge
// and legend. The glow washes over the face, and the rim comes after it to keep its full colour;
// the legend comes last so that nothing tints it.
void PaintKeyCap(QPainter& p, const Control& c, Look look) {
    const CapColours cc = capColours(look);
    const QRectF body = QRectF(c.rect).adjusted(1, 1, -1, -1);
    const qreal radius = 6;

    // Skirt (the cap's sides), seen from slightly above: thicker at the bottom.
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(body, cc.skirtTop, cc.skirtBottom));
    p.drawRoundedRect(body, radius, radius);

    const bool sunk = look == Look::Pressed;
    const qreal bottomSkirt = body.height() > 34 ? 6 : 4;
    // A 40 px key has a body of 38, which is over 34, so the skirt shows 6 px at the bottom and
    // the face is 30 high. Pressed, the face starts 4 px down instead of 2 and leaves only 2.5 px
    // below, so it is 31.5 high and sits lower in the same body.
    QRectF face = sunk ? body.adjusted(3, 4, -3, -2.5) : body.adjusted(3, 2, -3, -bottomSkirt);
    p.setBrush(vertical(face, cc.faceTop, cc.faceBottom));
    p.drawRoundedRect(face, radius - 1.5, radius - 1.5);

    if (sunk) {
        // Inner shadow along the top edge: the cap went down into the plate.
        p.setPen(QPen(QColor(0, 0, 0, 150), 1.5));
        p.drawLine(QPointF(face.left() + 3, face.top() + 0.8), QPointF(face.right() - 3, face.top() + 0.8));
    } else {
        p.setPen(QPen(cc.highlight, 1));
        p.drawLine(QPointF(face.left() + radius - 1, face.top() + 0.5),
                   QPointF(face.right() - radius + 1, face.top() + 0.5));
    }

    if (look == Look::Hover) {
        // Warm light spilling from under the cap.
        QLinearGradient glow(body.bottomLeft(), body.topLeft());
        // The gradient line starts at the bottom, so stop 0 is the lower edge. The light is gone
        // at 45 percent of the height, about 17 px up on a 38 px body, and the upper face keeps
        // its own colours.
        glow.setColorAt(0, withAlpha(colours::hover, 120));
        glow.setColorAt(0.45, withAlpha(colours::hover, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawRoundedRect(body, radius, radius);
    }
    if (look == Look::Selected) {
        QLinearGradient glow(body.bottomLeft(), body.topLeft());
        glow.setColorAt(0, withAlpha(colours::selected, 110));
        glow.setColorAt(0.5, withAlpha(colours::selected, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawRoundedRect(body, radius, radius);
    }

    // Rim.
    QPen rim(cc.rim, cc.rimWidth);
    if (look == Look::Mark0) {
        rim.setStyle(Qt::DashLine);
        // Dash lengths count in pen widths, not pixels: at the 1.2 px rim of this look they give
        // dashes of 3 px and gaps of 2.4 px. Changing the rim width in capColours rescales them.
        rim.setDashPattern({2.5, 2.0});
    }
    p.setPen(rim);
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path moves in by half the width. A 1.6 px rim is inset
    // by 0.8 and its outer edge then meets the edge of the body.
    const qreal half = cc.rimWidth / 2;
    p.drawRoundedRect(body.adjusted(half, half, -half, -half), radius, radius);

    // State marks in the upper right corner: an assigned key carries a blue dot, a colour-marked key its mark.
    const QPointF corner(face.right() - 5, face.top() + 5);
    // A key has one Look, so it shows at most one mark. The largest, this halo of radius 4.5
    // around a point 5 px from the face edges, leaves half a pixel of room; a bigger one would run
    // onto the skirt.
    if (look == Look::Selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(colours::selected, 90));
        p.drawEllipse(corner, 4.5, 4.5);
        p.setBrush(QColor(0x8f, 0xc0, 0xff));
        p.drawEllipse(corner, 2.4, 2.4);
    } else if (look == Look::Mark0) {
        p.setPen(QPen(QColor(0x9a, 0xa2, 0xb0), 1.3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(corner, 2.6, 2.6);
    } else if (look == Look::Mark1) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xf2, 0xff, 0xfb));
        p.drawEllipse(corner, 3.0, 3.0);
    }

    if (c.role == Role::GKey) {
        // Macro keys carry a violet edge so they read as a group of their own.
        QColor edge = look == Look::Disabled ? QColor(0x4a, 0x3a, 0x6a) : QColor(0xa8, 0x55, 0xf7);
        // On the bright face of this look the edge takes the same dark green as the bottom of its
        // skirt, in place of the violet.
        if (look == Look::Mark1) {
            edge = QColor(0x05, 0x38, 0x2f);
        }
        p.setPen(QPen(edge, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(face.left() + 1.5, face.top() + 5), QPointF(face.left() + 1.5, face.bottom() - 4));
    }

    QRectF legendBox = face;
    // The legend moves with the cap. On a 38 px body the centre of the face goes from 17 to 19.75
    // when pressed, and this half pixel brings the legend box to 20.25.
    if (sunk) {
        legendBox.translate(0, 0.5);
    }
    drawLegend(p, legendBox, c, cc);
}

// Paints the body in the order fill, edge line, state extras, border. The look may replace the
// base colours chosen by primary, so the switch has to come after that choice.
void PaintButton(QPainter& p, const QRectF& rect, Look look, bool primary) {
    const QRectF r = rect.adjusted(1, 1, -1, -1);
    const qreal radius = 6;
    QColor top(0x2e, 0x33, 0x3d), bottom(0x23, 0x27, 0x2f), border(0x3d, 0x43, 0x4f);
    qreal borderWidth = 1;
    // A primary button differs in its resting and hover colours only. Pressed, Selected and
    // Disabled overwrite top, bottom and border, so there both kinds look the same.
    if (primary) {
        top = QColor(0x3b, 0x2c, 0x20);
        bottom = QColor(0x2a, 0x20, 0x19);
        border = QColor(0xc9, 0x6c, 0x1c);
    }
    switch (look) {
    case Look::Hover:
        top = primary ? QColor(0x4a, 0x34, 0x22) : QColor(0x38, 0x3e, 0x4a);
        bottom = primary ? QColor(0x33, 0x25, 0x1a) : QColor(0x2a, 0x2e, 0x37);
        border = colours::hover;
        borderWidth = 1.6;
        break;
    case Look::Pressed:
        top = QColor(0x16, 0x18, 0x1d);
        bottom = QColor(0x1f, 0x22, 0x28);
        border = colours::pressed;
        borderWidth = 1.6;
        break;
    case Look::Selected:
        top = QColor(0x12, 0x1c, 0x30);
        bottom = QColor(0x0e, 0x15, 0x24);
        border = colours::selected;
        borderWidth = 1.8;
        break;
    case Look::Disabled:
        top = QColor(0x1d, 0x20, 0x25);
        bottom = QColor(0x1a, 0x1c, 0x21);
        border = QColor(0x2a, 0x2d, 0x34);
        break;
    // Normal and the two mark looks keep the base colours set above.
    default:
        break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(r, top, bottom));
    p.drawRoundedRect(r, radius, radius);

    if (look == Look::Pressed) {
        p.setPen(QPen(QColor(0, 0, 0, 160), 2));
        p.drawLine(QPointF(r.left() + radius, r.top() + 1.5), QPointF(r.right() - radius, r.top() + 1.5));
    } else if (look != Look::Disabled) {
        // White at low alpha lightens whatever fill lies beneath it, so one line serves plain and
        // primary buttons; hover raises the alpha from 20 to 34.
        p.setPen(QPen(QColor(255, 255, 255, look == Look::Hover ? 34 : 20), 1));
        p.drawLine(QPointF(r.left() + radius, r.top() + 1.5), QPointF(r.right() - radius, r.top() + 1.5));
    }
    if (look == Look::Hover) {
        QLinearGradient glow(r.bottomLeft(), r.topLeft());
        glow.setColorAt(0, withAlpha(colours::hover, 70));
        glow.setColorAt(0.6, withAlpha(colours::hover, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawRoundedRect(r, radius, radius);
    }
    if (look == Look::Selected) {
        // An active bar along the bottom edge, as on a lit toggle.
        p.setPen(Qt::NoPen);
        p.setBrush(colours::selected);
        // The bar keeps 8 px clear on both sides, so its width is positive only for a button wider
        // than 18 px, counting the 1 px inset of r.
        p.drawRoundedRect(QRectF(r.left() + 8, r.bottom() - 4, r.width() - 16, 2.5), 1.2, 1.2);
    }
    if (look == Look::Disabled) {
        // Fine diagonal hatching makes "not available now" readable at a glance.
        p.save();
        // The hatch lines start and end outside the button, so they need the clip. The restore
        // below must come before the border is drawn, or the clip would cut the outer edge of that
        // stroke too.
        p.setClipPath(rounded(r, radius));
        p.setPen(QPen(QColor(255, 255, 255, 10), 1));
        // Each line climbs at 45 degrees from the bottom edge to the top. Starting one height to
        // the left of the button lets the lines cover its upper left corner as well. For a body of
        // 100 by 28 at x 0, x runs from -28 to 98 in steps of 6, which makes 22 lines.
        for (qreal x = r.left() - r.height(); x < r.right(); x += 6) {
            p.drawLine(QPointF(x, r.bottom()), QPointF(x + r.height(), r.top()));
        }
        p.restore();
    }
    // Drawn last, so that the border covers the outer ends of the glow and the hatching.
    p.setPen(QPen(border, borderWidth));
    p.setBrush(Qt::NoBrush);
    const qreal half = borderWidth / 2;
    p.drawRoundedRect(r.adjusted(half, half, -half, -half), radius, radius);
}

// At rest this draws the glyph alone; a plate appears for Hover and Pressed. Looks without a
// branch of their own, such as Selected, come out like Normal. The colours are chosen here and not
// through GlyphColour.
void PaintFlatIconButton(QPainter& p, const QRectF& rect, Look look, const QString& glyph, bool danger) {
    const QRectF r = rect.adjusted(1, 1, -1, -1);
    QColor glyphColour = colours::textDim;
    if (look == Look::Hover || look == Look::Pressed) {
        QColor fill = danger ? QColor(0xd9, 0x36, 0x3e) : QColor(0x33, 0x38, 0x43);
        if (look == Look::Pressed) {
            fill = danger ? QColor(0xa8, 0x24, 0x2b) : QColor(0x1a, 0x1c, 0x21);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, 5, 5);
        // A danger button shows its state by the red plate and a white glyph, so it gets no accent
        // border.
        if (!danger) {
            p.setPen(QPen(look == Look::Hover ? colours::hover : colours::pressed, 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(0.6, 0.6, -0.6, -0.6), 5, 5);
        }
        glyphColour = danger ? QColor(Qt::white) : (look == Look::Hover ? colours::hover : colours::pressed);
    } else if (look == Look::Disabled) {
        glyphColour = colours::textFaint;
    }
    // The glyph box is a centred square with 6 px of margin on the shorter side. A rect of 32 by
    // 28 gives r as 30 by 26 and a side of 14. A rect of 14 px or less leaves no room for a glyph.
    const qreal side = std::min(r.width(), r.height()) - 12;
    const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    // The glyph drops by 1 px while pressed, but the plate stays in place.
    PaintGlyph(p, box.translated(0, look == Look::Pressed ? 1 : 0), glyph, glyphColour, 1.8);
}

// The tab shape is filled and outlined first, then hatched if disabled, and the accent line along
// the bottom goes on top. The look sets the thickness of that line: 1 px at rest, 2 on hover, 3
// when active.
void PaintTab(QPainter& p, const QRectF& rect, Look look) {
    const QRectF r = rect.adjusted(1, 1, -1, -1);
    QColor top(0x22, 0x26, 0x2e), bottom(0x1c, 0x1f, 0x26), line(0x2d, 0x32, 0x3c);
    qreal lineWidth = 1;
    switch (look) {
    case Look::Hover:
        top = QColor(0x2c, 0x31, 0x3b);
        bottom = QColor(0x24, 0x28, 0x30);
        line = colours::hover;
        lineWidth = 2;
        break;
    // A tab being pressed already looks like the selected one.
    case Look::Pressed:
    case Look::Selected:
        top = QColor(0x2f, 0x34, 0x40);
        bottom = QColor(0x26, 0x2a, 0x33);
        line = colours::hover;
        lineWidth = 3;
        break;
    case Look::Disabled:
        top = QColor(0x1a, 0x1c, 0x21);
        bottom = QColor(0x18, 0x1a, 0x1e);
        line = QColor(0x26, 0x29, 0x30);
        break;
    default:
        break;
    }
    QPainterPath path;
    path.moveTo(r.bottomLeft());
    path.lineTo(r.left(), r.top() + 6);
    // The control point is the corner itself, which rounds it over 6 px. The bottom corners stay
    // square so that the tab can stand flush on what lies below.
    path.quadTo(r.topLeft(), QPointF(r.left() + 6, r.top()));
    path.lineTo(r.right() - 6, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + 6));
    path.lineTo(r.bottomRight());
    path.closeSubpath();
    p.setPen(QPen(look == Look::Disabled ? QColor(0x25, 0x28, 0x2e) : QColor(0x34, 0x39, 0x44), 1));
    p.setBrush(vertical(r, top, bottom));
    p.drawPath(path);
    if (look == Look::Disabled) {
        p.save();
        // The clip follows the tab's own path, so the hatching respects the round top corners and
        // square bottom ones. The restore lifts it again before the accent line is drawn.
        p.setClipPath(path);
        p.setPen(QPen(QColor(255, 255, 255, 9), 1));
        for (qreal x = r.left() - r.height(); x < r.right(); x += 6) {
            p.drawLine(QPointF(x, r.bottom()), QPointF(x + r.height(), r.top()));
        }
        p.restore();
    }
    p.setPen(Qt::NoPen);
    p.setBrush(line);
    // The bar ends half a pixel below r, exactly where the 1 px outline ends, so it hides the
    // bottom stroke of the outline in every look. A 3 px line covers from bottom - 2.5 to bottom +
    // 0.5.
    p.drawRect(QRectF(r.left() + 1, r.bottom() - lineWidth + 0.5, r.width() - 2, lineWidth));
}

// Pressed uses the same amber as the legend of a pressed key cap, and Selected the blue of the
// inner dot on a selected cap, not the deeper border colours from the palette. Normal and the mark
// looks share the default.
QColor GlyphColour(Look look) {
    switch (look) {
    case Look::Hover:
        return colours::hover;
    case Look::Pressed:
        return QColor(0xff, 0xb3, 0x5c);
    case Look::Selected:
        return QColor(0x8f, 0xc0, 0xff);
    case Look::Disabled:
        return QColor(0x4e, 0x53, 0x5c);
    default:
        return QColor(0xc9, 0xce, 0xd8);
    }
}

// The name selects a branch, and a name that matches none draws nothing and reports nothing, so a
// new glyph name needs a branch here. Branches may change pen and brush freely because the painter
// state is saved before and restored after them. The pen width is in pixels and does not scale
// with the box.
void PaintGlyph(QPainter& p, const QRectF& b, const QString& glyph, const QColor& colour, qreal width) {
    p.save();
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal l = b.left(), t = b.top(), w = b.width(), h = b.height();
    // Maps fractions of the box to painter coordinates: (0, 0) is the top left and (1, 1) the
    // bottom right, so y grows downwards. In a 20 px box at the origin, at(0.5, 0.15) is the point
    // (10, 3).
    auto at = [&](qreal fx, qreal fy) { return QPointF(l + fx * w, t + fy * h); };
    // Draws the two barbs only; the shaft is up to the caller. For a tip at (0, 0) pointing up,
    // direction (0, -1) and size 10, back is (0, 10) and side is (8, 0), so the barbs end at (8,
    // 10) and (-8, 10).
    auto arrowHead = [&](QPointF tip, qreal dx, qreal dy, qreal size) {
        // dx, dy: unit direction the arrow points to
        const QPointF back(tip.x() - dx * size, tip.y() - dy * size);
        const QPointF side(-dy * size * 0.8, dx * size * 0.8);
        p.drawLine(tip, back + side);
        p.drawLine(tip, back - side);
    };

    if (glyph == "menu") {
        for (qreal y : {0.25, 0.5, 0.75}) {
            p.drawLine(at(0.15, y), at(0.85, y));
        }
    } else if (glyph == "help") {
        QPainterPath q;
        q.moveTo(at(0.3, 0.32));
        q.cubicTo(at(0.3, 0.05), at(0.72, 0.05), at(0.72, 0.32));
        q.cubicTo(at(0.72, 0.5), at(0.5, 0.5), at(0.5, 0.66));
        p.drawPath(q);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        // The dot grows with the pen and not with the box: at width 2 its radius is 1.5. The
        // outline is switched off, since it would add half a pen width all round.
        p.drawEllipse(at(0.5, 0.86), width * 0.75, width * 0.75);
    } else if (glyph == "minimize") {
        p.drawLine(at(0.2, 0.62), at(0.8, 0.62));
    } else if (glyph == "close") {
        p.drawLine(at(0.22, 0.22), at(0.78, 0.78));
        p.drawLine(at(0.78, 0.22), at(0.22, 0.78));
    } else if (glyph == "globe") {
        p.drawEllipse(QRectF(at(0.1, 0.1), at(0.9, 0.9)));
        p.drawEllipse(QRectF(at(0.32, 0.1), at(0.68, 0.9)));
        p.drawLine(at(0.1, 0.5), at(0.9, 0.5));
    } else if (glyph == "people") {
        p.drawEllipse(QRectF(at(0.22, 0.12), at(0.5, 0.42)));
        // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock. This is
        // the upper half of the ellipse, so although the rectangle reaches 1.1, the shoulders end
        // at its middle, 0.8.
        p.drawArc(QRectF(at(0.08, 0.5), at(0.64, 1.1)), 0, 180 * 16);
        p.drawEllipse(QRectF(at(0.58, 0.2), at(0.8, 0.44)));
        // A sweep of 120 degrees stops the rear shoulder at about x 0.66, just right of the front
        // figure, whose arc ends at 0.64.
        p.drawArc(QRectF(at(0.56, 0.54), at(0.96, 1.0)), 0, 120 * 16);
    } else if (glyph == "bubble") {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(at(0.1, 0.14), at(0.9, 0.7)), w * 0.14, w * 0.14);
        p.drawPath(bubble);
        p.drawLine(at(0.3, 0.7), at(0.24, 0.9));
        p.drawLine(at(0.24, 0.9), at(0.46, 0.7));
    } else if (glyph == "link") {
        p.drawRoundedRect(QRectF(at(0.05, 0.36), at(0.55, 0.64)), h * 0.14, h * 0.14);
        p.drawRoundedRect(QRectF(at(0.45, 0.36), at(0.95, 0.64)), h * 0.14, h * 0.14);
    } else if (glyph == "plus") {
        p.drawLine(at(0.5, 0.18), at(0.5, 0.82));
        p.drawLine(at(0.18, 0.5), at(0.82, 0.5));
    } else if (glyph == "minus") {
        p.drawLine(at(0.18, 0.5), at(0.82, 0.5));
    } else if (glyph == "up" || glyph == "down") {
        const bool up = glyph == "up";
        p.drawLine(at(0.5, 0.15), at(0.5, 0.85));
        arrowHead(up ? at(0.5, 0.15) : at(0.5, 0.85), 0, up ? -1 : 1, h * 0.3);
    } else if (glyph == "top" || glyph == "bottom") {
        const bool top = glyph == "top";
        p.drawLine(at(0.2, top ? 0.12 : 0.88), at(0.8, top ? 0.12 : 0.88));
        p.drawLine(at(0.5, 0.3), at(0.5, 0.72));
        arrowHead(top ? at(0.5, 0.3) : at(0.5, 0.72), 0, top ? -1 : 1, h * 0.26);
    } else if (glyph == "trash") {
        p.drawLine(at(0.15, 0.22), at(0.85, 0.22));
        p.drawLine(at(0.4, 0.22), at(0.42, 0.1));
        p.drawLine(at(0.42, 0.1), at(0.58, 0.1));
        p.drawLine(at(0.58, 0.1), at(0.6, 0.22));
        QPainterPath bin;
        bin.moveTo(at(0.24, 0.3));
        bin.lineTo(at(0.3, 0.9));
        bin.lineTo(at(0.7, 0.9));
        bin.lineTo(at(0.76, 0.3));
        p.drawPath(bin);
        p.drawLine(at(0.44, 0.42), at(0.45, 0.76));
        p.drawLine(at(0.56, 0.42), at(0.55, 0.76));
    } else if (glyph == "clear") {
        p.drawLine(at(0.18, 0.25), at(0.82, 0.25));
        p.drawLine(at(0.18, 0.45), at(0.6, 0.45));
        p.drawLine(at(0.18, 0.65), at(0.45, 0.65));
        p.drawLine(at(0.62, 0.6), at(0.86, 0.84));
        p.drawLine(at(0.86, 0.6), at(0.62, 0.84));
    } else if (glyph == "eraser") {
        QPainterPath e;
        e.moveTo(at(0.12, 0.62));
        e.lineTo(at(0.5, 0.22));
        e.lineTo(at(0.86, 0.56));
        e.lineTo(at(0.6, 0.82));
        e.lineTo(at(0.32, 0.82));
        e.closeSubpath();
        p.drawPath(e);
        p.drawLine(at(0.3, 0.44), at(0.66, 0.78));
        p.drawLine(at(0.32, 0.9), at(0.9, 0.9));
    } else if (glyph == "keyboard") {
        p.drawRoundedRect(QRectF(at(0.06, 0.24), at(0.94, 0.78)), w * 0.08, w * 0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        const qreal dot = width * 0.7;
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 5; ++col) {
                p.drawEllipse(at(0.2 + col * 0.15, 0.38 + row * 0.14), dot, dot);
            }
        }
        // The dots were filled without an outline; the pen has to come back here or the bar below
        // them would be invisible.
        p.setPen(pen);
        p.drawLine(at(0.3, 0.66), at(0.7, 0.66));
    } else if (glyph == "folder") {
        QPainterPath f;
        f.moveTo(at(0.1, 0.8));
        f.lineTo(at(0.1, 0.22));
        f.lineTo(at(0.38, 0.22));
        f.lineTo(at(0.46, 0.32));
        f.lineTo(at(0.9, 0.32));
        f.lineTo(at(0.9, 0.8));
        f.closeSubpath();
        p.drawPath(f);
    } else if (glyph == "record") {
        p.setPen(Qt::NoPen);
        // The red is fixed, so this glyph ignores the colour argument and looks the same in each
        // state.
        p.setBrush(QColor(0xff, 0x45, 0x4f));
        p.drawEllipse(QRectF(at(0.22, 0.22), at(0.78, 0.78)));
    } else if (glyph == "swap") {
        p.drawLine(at(0.34, 0.14), at(0.34, 0.86));
        arrowHead(at(0.34, 0.14), 0, -1, h * 0.22);
        p.drawLine(at(0.66, 0.14), at(0.66, 0.86));
        arrowHead(at(0.66, 0.86), 0, 1, h * 0.22);
    } else if (glyph == "toggle") {
        p.drawRoundedRect(QRectF(at(0.02, 0.26), at(0.98, 0.74)), h * 0.24, h * 0.24);
        p.setBrush(colour);
        p.drawEllipse(QRectF(at(0.56, 0.34), at(0.9, 0.66)));
    } else if (glyph == "chevron") {
        p.drawLine(at(0.25, 0.38), at(0.5, 0.64));
        p.drawLine(at(0.5, 0.64), at(0.75, 0.38));
    } else if (glyph == "bulb") {
        // The arc runs from -40 to 220 degrees, which leaves a 100 degree opening centred at the
        // bottom for the neck of the bulb.
        p.drawArc(QRectF(at(0.22, 0.06), at(0.78, 0.62)), -40 * 16, 260 * 16);
        p.drawLine(at(0.36, 0.56), at(0.38, 0.72));
        p.drawLine(at(0.64, 0.56), at(0.62, 0.72));
        p.drawLine(at(0.38, 0.76), at(0.62, 0.76));
        p.drawLine(at(0.42, 0.9), at(0.58, 0.9));
    } else if (glyph == "brush") {
        p.drawLine(at(0.86, 0.1), at(0.45, 0.55));
        QPainterPath tip;
        tip.moveTo(at(0.45, 0.5));
        tip.cubicTo(at(0.2, 0.5), at(0.28, 0.78), at(0.1, 0.9));
        tip.cubicTo(at(0.4, 0.92), at(0.56, 0.78), at(0.52, 0.58));
        p.setBrush(colour);
        p.drawPath(tip);
    } else if (glyph == "note") {
        p.drawLine(at(0.38, 0.74), at(0.38, 0.16));
        p.drawLine(at(0.38, 0.16), at(0.82, 0.08));
        p.drawLine(at(0.82, 0.08), at(0.82, 0.64));
        p.setBrush(colour);
        p.drawEllipse(QRectF(at(0.16, 0.66), at(0.4, 0.86)));
        p.drawEllipse(QRectF(at(0.6, 0.56), at(0.84, 0.76)));
    } else if (glyph == "bolt") {
        QPainterPath bolt;
        bolt.moveTo(at(0.58, 0.06));
        bolt.lineTo(at(0.22, 0.56));
        bolt.lineTo(at(0.48, 0.56));
        bolt.lineTo(at(0.4, 0.94));
        bolt.lineTo(at(0.78, 0.42));
        bolt.lineTo(at(0.52, 0.42));
        bolt.closeSubpath();
        p.drawPath(bolt);
    } else if (glyph == "lock") {
        // The half circle ends at y 0.35, the middle of its rectangle. The two short lines carry
        // it down to 0.45, where the body starts.
        p.drawArc(QRectF(at(0.28, 0.1), at(0.72, 0.6)), 0, 180 * 16);
        p.drawLine(at(0.28, 0.35), at(0.28, 0.45));
        p.drawLine(at(0.72, 0.35), at(0.72, 0.45));
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(at(0.18, 0.45), at(0.82, 0.9)), w * 0.08, w * 0.08);
    } else if (glyph == "slash") {
        p.drawEllipse(QRectF(at(0.12, 0.12), at(0.88, 0.88)));
        p.drawLine(at(0.26, 0.74), at(0.74, 0.26));
    } else if (glyph == "left" || glyph == "right") {
        const bool left = glyph == "left";
        p.drawLine(at(0.15, 0.5), at(0.85, 0.5));
        arrowHead(left ? at(0.15, 0.5) : at(0.85, 0.5), left ? -1 : 1, 0, h * 0.3);
    } else if (glyph == "outward" || glyph == "inward") {
        const bool out = glyph == "outward";
        p.drawLine(at(0.05, 0.5), at(0.36, 0.5));
        p.drawLine(at(0.64, 0.5), at(0.95, 0.5));
        // Shafts are the same for both glyphs; only the tips change. Outward puts them at the
        // outer ends, 0.05 and 0.95, pointing away from the centre, and inward at 0.36 and 0.64,
        // pointing towards it.
        arrowHead(out ? at(0.05, 0.5) : at(0.36, 0.5), out ? -1 : 1, 0, h * 0.26);
        arrowHead(out ? at(0.95, 0.5) : at(0.64, 0.5), out ? 1 : -1, 0, h * 0.26);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawEllipse(at(0.5, 0.5), width * 1.1, width * 1.1);
    } else if (glyph == "chevron-up" || glyph == "chevron-down") {
        const bool up = glyph == "chevron-up";
        p.drawLine(at(0.2, up ? 0.64 : 0.36), at(0.5, up ? 0.34 : 0.66));
        p.drawLine(at(0.5, up ? 0.34 : 0.66), at(0.8, up ? 0.64 : 0.36));
    } else if (glyph == "bucket") {
        QPainterPath bucket;
        bucket.moveTo(at(0.16, 0.42));
        bucket.lineTo(at(0.46, 0.12));
        bucket.lineTo(at(0.8, 0.46));
        bucket.lineTo(at(0.5, 0.76));
        bucket.closeSubpath();
        p.drawPath(bucket);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        QPainterPath drop;
        drop.moveTo(at(0.84, 0.58));
        drop.cubicTo(at(0.96, 0.76), at(0.94, 0.9), at(0.84, 0.9));
        // The second curve returns to the starting point of the drop, so the shape is closed
        // without closeSubpath.
        drop.cubicTo(at(0.74, 0.9), at(0.72, 0.76), at(0.84, 0.58));
        p.drawPath(drop);
    }
    p.restore();
}

} // namespace skingen
