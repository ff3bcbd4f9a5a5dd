/*
 * Paints the controls of a dialog picture. PaintControl chooses a painter by the control's role,
 * and that painter draws at the control's own rectangle in window coordinates, with Look selecting
 * the colours. Indicators have no looks of their own and read Look::Hover as lit or as the second
 * segment. The painters set the pen, brush and font they need and leave them changed, so nothing
 * may count on the state left by the control before. PageAccent and PaintArrowFrame are shared
 * with code outside.
 */
#include "skincontrols.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace skingen {

namespace {

// Glyphs named here are drawn without a button body; PaintControl gives an icon button with
// another glyph a full button. A new flat glyph has to be added to this list.
bool isFlatGlyph(const QString& glyph) {
    return glyph == "menu" || glyph == "help" || glyph == "minimize" || glyph == "close" || glyph == "globe" ||
           glyph == "people" || glyph == "bubble";
}

QColor captionColour(Look look) {
    // The same colours the program gives its captions, so painted legends and drawn captions agree.
    switch (look) {
    case Look::Hover:
        return QColor(255, 130, 0);
    case Look::Pressed:
        return QColor(255, 155, 4);
    case Look::Selected:
        return QColor(0x7f, 0xb2, 0xff);
    case Look::Disabled:
        return QColor(127, 127, 127);
    default:
        return QColor(255, 255, 255);
    }
}

void paintGlyphInButton(QPainter& p, const QRectF& r, const QString& glyph, Look look) {
    // Leaves 7 pixels on each side along the shorter edge: a button of 40 by 30 gets a glyph of 16
    // by 16. The shorter edge must therefore exceed 14.
    const qreal side = std::min(r.width(), r.height()) - 14;
    QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    if (look == Look::Pressed) {
        // A pressed button moves its content down by one pixel, as if pushed in; the other
        // painters do the same.
        box.translate(0, 1);
    }
    PaintGlyph(p, box, glyph, GlyphColour(look), 1.8);
}

void paintReportButton(QPainter& p, const Control& c, Look look) {
    PaintButton(p, c.rect, look, false);
    const QFont number = SkinFont(12, true);
    const QFont unit = SkinFont(8, false);
    const QFontMetricsF nm(number), um(unit);
    // Number, gap of 2 and unit are measured together, so that the pair is centred as one although
    // it uses two fonts.
    const qreal total = nm.horizontalAdvance(c.legend) + 2 + um.horizontalAdvance("Hz");
    const QRectF r = QRectF(c.rect).translated(0, look == Look::Pressed ? 1 : 0);
    qreal x = r.center().x() - total / 2;
    // drawText takes the baseline here, not the top. Half the capital height below the centre puts
    // the digits in the middle: with a centre of 20 and a capital height of 9 the baseline is
    // 24.5. The unit shares it.
    const qreal baseline = r.center().y() + nm.capHeight() / 2;
    p.setPen(captionColour(look));
    p.setFont(number);
    p.drawText(QPointF(x, baseline), c.legend);
    // This gap must equal the one counted in total, or the text moves off centre.
    x += nm.horizontalAdvance(c.legend) + 2;
    p.setFont(unit);
    QColor unitColour = captionColour(look);
    unitColour.setAlpha(170);
    p.setPen(unitColour);
    p.drawText(QPointF(x, baseline), "Hz");
}

void paintProfilePlate(QPainter& p, const Control& c, Look look) {
    const QRectF r = QRectF(c.rect).adjusted(1, 1, -1, -1);
    // The top edge starts 12 further right and the bottom edge ends 12 further left, which makes
    // the plate a parallelogram.
    const qreal slant = 12;
    QPainterPath plate;
    plate.moveTo(r.left() + slant, r.top());
    plate.lineTo(r.right(), r.top());
    plate.lineTo(r.right() - slant, r.bottom());
    plate.lineTo(r.left(), r.bottom());
    plate.closeSubpath();

    // These are the normal colours. Hover and Selected replace the top shade and the border,
    // Pressed the bottom shade as well.
    QColor top(0x2b, 0x2f, 0x39), bottom(0x1e, 0x21, 0x28), border(0x3d, 0x43, 0x4f);
    if (look == Look::Hover) {
        top = QColor(0x36, 0x3b, 0x47);
        border = colours::hover;
    } else if (look == Look::Pressed) {
        top = QColor(0x17, 0x19, 0x1e);
        bottom = QColor(0x1e, 0x21, 0x27);
        border = colours::pressed;
    } else if (look == Look::Selected) {
        top = QColor(0x13, 0x1c, 0x2f);
        border = colours::selected;
    }
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(border, look == Look::Normal ? 1.0 : 1.6));
    p.setBrush(g);
    p.drawPath(plate);

    // A stripe of the spectrum along the slanted right end, and a chevron: this plate opens the profiles.
    p.save();
    // The clip keeps the stripe inside the plate. It would also cut off whatever is painted later,
    // so it is enclosed in save and restore.
    p.setClipPath(plate);
    QLinearGradient stripe(r.topRight(), r.bottomRight());
    stripe.setColorAt(0, QColor(0xff, 0x8a, 0x1f));
    stripe.setColorAt(1, QColor(0xa8, 0x55, 0xf7));
    QPainterPath band;
    // The band is 8 wide and follows the slanted right edge, both ends shifted by the same slant.
    band.moveTo(r.right() - 8, r.top());
    band.lineTo(r.right(), r.top());
    band.lineTo(r.right() - slant, r.bottom());
    band.lineTo(r.right() - slant - 8, r.bottom());
    band.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(stripe);
    p.drawPath(band);
    p.restore();
    // The chevron ends 30 from the right and the stripe begins at most 20 from it, so at least 10
    // pixels stay free between them.
    const QRectF chevron(r.right() - slant - 36, r.center().y() - 9, 18, 18);
    PaintGlyph(p, chevron.translated(0, look == Look::Pressed ? 1 : 0), "chevron", GlyphColour(look), 2.0);
}

void paintSwitchButton(QPainter& p, const Control& c, Look look) {
    PaintButton(p, c.rect, look, false);
    const QRectF r(c.rect);
    // The caption is left-aligned by the program; the right end shows what the button does: a toggle.
    const QRectF toggle(r.right() - 38, r.center().y() - 8, 28, 16);
    // The toggle ends 10 pixels before the right edge, and a caption has to stop before its left
    // side, 38 from that edge.
    PaintGlyph(p, toggle.translated(0, look == Look::Pressed ? 1 : 0), "toggle", GlyphColour(look), 1.6);
}

void paintIndicatorPlate(QPainter& p, const QRectF& r) {
    p.setPen(QPen(QColor(0x2a, 0x2e, 0x37), 1));
    p.setBrush(QColor(0x13, 0x15, 0x19));
    p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
}

void paintLockLed(QPainter& p, const Control& c, bool lit) {
    const QRectF r(c.rect);
    paintIndicatorPlate(p, r);
    // The LED ends 12.2 below the top, and the legend's box starts at 13, so they don't touch. The
    // glow of radius 9 just reaches the control's top edge.
    const QPointF led(r.center().x(), r.top() + 9);
    if (lit) {
        QRadialGradient glow(led, 9);
        glow.setColorAt(0, QColor(0x3d, 0xe0, 0x8a, 170));
        glow.setColorAt(1, QColor(0x3d, 0xe0, 0x8a, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(led, 9, 9);
        p.setBrush(colours::ledOn);
    } else {
        p.setPen(QPen(QColor(0x0b, 0x0c, 0x0e), 1));
        p.setBrush(QColor(0x2c, 0x31, 0x3a));
    }
    // Both branches leave the pen and brush ready for this one ellipse: no outline when lit, a
    // dark one when off.
    p.drawEllipse(led, 3.2, 3.2);
    p.setFont(SkinFont(8, true));
    p.setPen(lit ? QColor(0xe8, 0xff, 0xf0) : colours::textDim);
    p.drawText(QRectF(r.left(), r.top() + 13, r.width(), r.height() - 15), Qt::AlignCenter, c.legend);
}

// Two segments, one of them lit: the A/B bank and the F/D group indicators.
void paintSegments(QPainter& p, const Control& c, const QString& first, const QString& second, int litSegment) {
    const QRectF r(c.rect);
    paintIndicatorPlate(p, r);
    const QRectF inner = r.adjusted(4, 4, -4, -4);
    const qreal half = inner.width() / 2;
    for (int i = 0; i < 2; ++i) {
        // Each segment gives up one pixel at the middle, which leaves a gap of 2. A control 60
        // wide has an inner width of 52 and a half of 26, so the segments cover 0 to 25 and 27 to
        // 52.
        const QRectF seg(inner.left() + i * half + (i == 1 ? 1 : 0), inner.top(), half - 1, inner.height());
        const bool lit = i == litSegment;
        if (lit) {
            QLinearGradient g(seg.topLeft(), seg.bottomLeft());
            g.setColorAt(0, QColor(0xff, 0x8a, 0x1f, 80));
            g.setColorAt(1, QColor(0xff, 0x8a, 0x1f, 150));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRoundedRect(seg, 3, 3);
        }
        p.setFont(SkinFont(seg.width() > 24 ? 9 : 10, true));
        p.setPen(lit ? QColor(255, 255, 255) : colours::textFaint);
        p.drawText(seg, Qt::AlignCenter, i == 0 ? first : second);
    }
}

void paintLink(QPainter& p, const Control& c, Look look) {
    const QRectF r = QRectF(c.rect).adjusted(1, 1, -1, -1);
    // In the other looks no frame is drawn and the background shows through; just the glyph's
    // colour tells them apart.
    if (look == Look::Hover || look == Look::Pressed) {
        p.setPen(QPen(look == Look::Hover ? colours::hover : colours::pressed, 1.2));
        p.setBrush(look == Look::Hover ? QColor(0x2c, 0x27, 0x24) : QColor(0x12, 0x13, 0x16));
        p.drawRoundedRect(r.adjusted(0.6, 0.6, -0.6, -0.6), 5, 5);
    }
    const QRectF glyph(r.left() + 5, r.center().y() - 7, 14, 14);
    PaintGlyph(p, glyph, "link", look == Look::Normal ? colours::textDim : GlyphColour(look), 1.6);
}

void paintVersion(QPainter& p, const Control& c, const QString& version) {
    p.setFont(SkinFont(10, false));
    p.setPen(colours::textFaint);
    // The text is aligned to the right with 4 pixels to spare, so a longer version grows to the
    // left.
    p.drawText(QRectF(c.rect).adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, "Quorvel " + version);
}

void paintTitlePlate(QPainter& p, const Control& c) {
    const QRectF r(c.rect);
    PaintCard(p, r, 8);
    QLinearGradient accent(r.topLeft(), r.bottomLeft());
    accent.setColorAt(0, QColor(0xff, 0x8a, 0x1f));
    accent.setColorAt(1, QColor(0xff, 0x4f, 0x6d));
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    // The bar stops 8 pixels short of the plate's top and bottom, clear of the rounded corners, so
    // the plate must be higher than 16.
    p.drawRoundedRect(QRectF(r.left() + 1, r.top() + 8, 3, r.height() - 16), 1.5, 1.5);
    PaintGlyph(p, QRectF(r.left() + 14, r.center().y() - 11, 24, 22), "keyboard", QColor(0xc9, 0xce, 0xd8), 1.6);
    PaintLogoMark(p, QRectF(r.right() - 34, r.center().y() - 12, 24, 24));
}

void paintPagePanel(QPainter& p, const Control& c, Page page) {
    const QRectF r(c.rect);
    PaintCard(p, r, 10);
    const QColor accent = PageAccent(page);
    // Each page is lit in its own colour from the top, so the page shows at a glance.
    QLinearGradient tint(r.topLeft(), QPointF(r.left(), r.top() + r.height() * 0.55));
    // Both stops share the accent's red, green and blue and differ in alpha, so the tint fades
    // without changing hue. Below 55 percent of the height the gradient repeats its last,
    // transparent stop, which is why the whole panel can be filled.
    QColor glow = accent;
    glow.setAlpha(42);
    tint.setColorAt(0, glow);
    glow.setAlpha(0);
    tint.setColorAt(1, glow);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 10, 10);
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(r.left() + 12, r.top() + 1, r.width() - 24, 2.5), 1.2, 1.2);
    // A large faint emblem of the page in the lower right corner, clear of every control of the page.
    const char* emblem = nullptr;
    // The macro page gets no emblem: the pointer stays null and the drawing below is skipped.
    switch (page) {
    case Page::Key:
        emblem = "keyboard";
        break;
    case Page::Media:
        emblem = "note";
        break;
    case Page::Function:
        emblem = "bolt";
        break;
    case Page::Macro:
        break;
    }
    if (emblem != nullptr) {
        QColor faint = accent;
        faint.setAlpha(46);
        // The emblem is 104 by 96 and keeps 26 pixels from the right edge and 16 from the bottom.
        // A control added in that corner would lie on top of it.
        PaintGlyph(p, QRectF(r.right() - 130, r.bottom() - 112, 104, 96), emblem, faint, 5);
    }
}

} // namespace

QColor PageAccent(Page page) {
    switch (page) {
    case Page::Macro:
        return QColor(0xa8, 0x55, 0xf7);
    case Page::Media:
        return QColor(0xff, 0x3d, 0x9a);
    case Page::Function:
        return QColor(0x19, 0xd8, 0xb0);
    // The key page has no colour of its own and leaves the switch to take the general accent
    // orange.
    case Page::Key:
        break;
    }
    return colours::hover;
}

// Draws just the glow and the chevron, so the caller has to paint the ground first, as ArrowSheet
// does.
void PaintArrowFrame(QPainter& p, const QRectF& r, bool up, bool lit) {
    const qreal side = std::min(r.width(), r.height()) - 2;
    const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    if (lit) {
        // The glow ends at the edge of box, which lies within r, so it can't run into the next
        // frame of the sheet.
        QRadialGradient glow(box.center(), side / 2);
        glow.setColorAt(0, QColor(0xff, 0x8a, 0x1f, 90));
        glow.setColorAt(1, QColor(0xff, 0x8a, 0x1f, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(box);
    }
    PaintGlyph(p, box, up ? "chevron-up" : "chevron-down", lit ? colours::hover : QColor(0x7a, 0x82, 0x90), 2.2);
}

// The context matters for two roles: the version text and the page shown by the panel. The switch
// has no default, so a compiler can warn when a new role is not handled.
void PaintControl(QPainter& p, const Control& c, Look look, const SceneContext& ctx) {
    switch (c.role) {
    case Role::KeyCap:
    case Role::GKey:
    case Role::ExtraKey:
        PaintKeyCap(p, c, look);
        break;
    case Role::Button:
        // A plain button's legend is not drawn here: the value "primary" serves as a flag for the
        // emphasised style.
        PaintButton(p, c.rect, look, c.legend == "primary");
        break;
    case Role::ProfilePlate:
        paintProfilePlate(p, c, look);
        break;
    case Role::SwitchButton:
        paintSwitchButton(p, c, look);
        break;
    case Role::IconButton:
        // For icon buttons the legend is the glyph's name, and "close" additionally switches on
        // the last argument of the flat style.
        if (isFlatGlyph(c.legend)) {
            PaintFlatIconButton(p, c.rect, look, c.legend, c.legend == "close");
        } else {
            PaintButton(p, c.rect, look, false);
            paintGlyphInButton(p, c.rect, c.legend, look);
        }
        break;
    case Role::IconTextButton: {
        PaintButton(p, c.rect, look, false);
        const QRectF r(c.rect);
        // The glyph takes 14 by 14 pixels, 9 from the left edge; the button's text is not painted
        // here.
        const QRectF box(r.left() + 9, r.center().y() - 7 + (look == Look::Pressed ? 1 : 0), 14, 14);
        PaintGlyph(p, box, c.legend, GlyphColour(look), 1.8);
        break;
    }
    case Role::ReportButton:
        paintReportButton(p, c, look);
        break;
    case Role::Tab:
        PaintTab(p, c.rect, look);
        break;
    case Role::LockLed:
        // Look::Hover stands for lit here, so the normal picture holds the LED switched off and
        // the hover picture the LED switched on.
        paintLockLed(p, c, look == Look::Hover);
        break;
    case Role::BankLed:
        // The normal picture lights A and the hover picture lights B, so one of the two is lit in
        // each look.
        paintSegments(p, c, "A", "B", look == Look::Hover ? 1 : 0);
        break;
    case Role::Link:
        paintLink(p, c, look);
        break;
    case Role::Version:
        paintVersion(p, c, ctx.version);
        break;
    case Role::Plate:
        paintTitlePlate(p, c);
        break;
    case Role::PagePanel:
        paintPagePanel(p, c, ctx.page);
        break;
    case Role::Arrow: // its frames come from Arrow.jpg, painted over this very background
    case Role::Busy:
    case Role::Bitmap:
    case Role::Slider:
    case Role::Label:
    case Role::Field:
    case Role::Hidden:
        // Drawn by their own pictures or by the program; the background under them stays clean.
        break;
    }
}

} // namespace skingen
