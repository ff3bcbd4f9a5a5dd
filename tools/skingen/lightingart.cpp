/*
 * Draws the lighting panel's opaque bitmaps, the flip arrow sheet and the tray icons.
 * LightingPictures cuts each control's rectangle out of the finished main-window background and
 * hands the cut to a small painter function, which copies it, paints one state on the copy and
 * returns it to be stored under a file name. States of one control start from the same cut, so
 * swapping them leaves the surroundings unchanged. ArrowSheet does the same inside one larger
 * picture, while the tray icons start from a transparent square that PaintIcon fills.
 */
#include "lightingart.h"

#include "skincontrols.h"
#include "skinpaint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace skingen {

namespace {

const QColor kLit = colours::hover; // lighting choices light up in the accent orange

// The cut has exactly the size of r, and parts of r outside the background come out as zero
// pixels. RGB32 drops the alpha channel, which keeps the pictures opaque.
QImage crop(const QImage& background, const QRect& r) {
    return background.copy(r).convertToFormat(QImage::Format_RGB32);
}

void begin(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
}

// The colours are pinned to the left and right ends of r, so pass the same rectangle that is
// filled afterwards; a shape elsewhere would show a different part of the run.
QLinearGradient spectrum(const QRectF& r) {
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, QColor(0xff, 0x8a, 0x1f));
    g.setColorAt(0.35, QColor(0xff, 0x3d, 0x71));
    g.setColorAt(0.7, QColor(0xa8, 0x55, 0xf7));
    g.setColorAt(1, QColor(0x2f, 0x7d, 0xff));
    return g;
}

// A small square-ish tile holding a glyph: released (dim) or selected (lit).
QImage tile(const QImage& base, bool selected, const QString& glyph) {
    // QImage shares its pixels until one side writes. Opening a painter on img detaches it, so
    // base stays untouched and can serve the other states; the painters below rely on this too.
    QImage img = base;
    QPainter p(&img);
    begin(p);
    // The inset keeps the outline inside the picture: the wider pen is 1.6, so it reaches 0.8
    // beyond r, less than the 1.5 left free.
    const QRectF r = QRectF(img.rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    if (selected) {
        g.setColorAt(0, QColor(0x44, 0x30, 0x1e));
        g.setColorAt(1, QColor(0x2c, 0x20, 0x16));
        p.setPen(QPen(kLit, 1.6));
    } else {
        g.setColorAt(0, QColor(0x2c, 0x30, 0x39));
        g.setColorAt(1, QColor(0x22, 0x25, 0x2c));
        p.setPen(QPen(QColor(0x3b, 0x41, 0x4d), 1));
    }
    p.setBrush(g);
    p.drawRoundedRect(r, 6, 6);
    // The glyph box is centred and 4 wider than high. A tile 30 pixels high gives r a height of
    // 27, side 17 and a box of 21 by 17.
    const qreal side = r.height() - 10;
    const QRectF box(r.center().x() - side / 2 - 2, r.center().y() - side / 2, side + 4, side);
    PaintGlyph(p, box, glyph, selected ? QColor(0xff, 0xb0, 0x5c) : QColor(0x8d, 0x95, 0xa3), 2.0);
    return img;
}

// A pill switch; `big` adds a bulb on the knob (the light switch).
QImage pillSwitch(const QImage& base, bool on, bool big) {
    QImage img = base;
    QPainter p(&img);
    begin(p);
    const qreal h = big ? 28 : 22;
    // The track is centred in height with 2 pixels free at each end, so the control must be at
    // least h high to show it whole: 28 for the light switch, 22 for the plain one.
    const QRectF track(2, (img.height() - h) / 2, img.width() - 4, h);
    if (on) {
        // The halo reaches 0.6 of the track width from its centre, a little past both ends. At an
        // end, 0.5 widths out, a sixth of the strength is left, so alpha 60 has dropped to 10.
        QRadialGradient halo(track.center(), track.width() * 0.6);
        halo.setColorAt(0, QColor(0xff, 0x6a, 0x3d, 60));
        halo.setColorAt(1, QColor(0xff, 0x6a, 0x3d, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawRect(img.rect());
        p.setBrush(spectrum(track));
        p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    } else {
        p.setBrush(QColor(0x24, 0x27, 0x2e));
        p.setPen(QPen(QColor(0x3b, 0x41, 0x4d), 1));
    }
    p.drawRoundedRect(track, h / 2, h / 2);
    // The knob leaves a rim of 3 inside the track: radius 11 for the light switch, 8 for the plain
    // one. Its centre lies h / 2 from the end, the same point the rounded end curves around.
    const qreal knobR = h / 2 - 3;
    const QPointF knob(on ? track.right() - h / 2 : track.left() + h / 2, track.center().y());
    p.setPen(Qt::NoPen);
    // The shadow goes first and 1.2 lower, so that the knob covers all but its bottom edge.
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(knob + QPointF(0, 1.2), knobR, knobR);
    p.setBrush(on ? QColor(0xff, 0xff, 0xff) : QColor(0x8b, 0x93, 0xa1));
    p.drawEllipse(knob, knobR, knobR);
    if (big) {
        // The box is centred on the knob and its corners lie about 0.94 knobR from the centre, so
        // the bulb stays within the disc.
        const QRectF bulb(knob.x() - knobR * 0.62, knob.y() - knobR * 0.7, knobR * 1.24, knobR * 1.4);
        PaintGlyph(p, bulb, "bulb", on ? QColor(0xff, 0x7a, 0x1a) : QColor(0x3a, 0x3f, 0x49), 1.5);
    }
    return img;
}

QImage choiceSwatch(const QImage& base, const QColor& colour, bool chosen) {
    QImage img = base;
    QPainter p(&img);
    begin(p);
    const QPointF c = QRectF(img.rect()).center();
    const qreal r = 9.5;
    if (chosen) {
        QRadialGradient glow(c, 15);
        // The glow holds its strength up to radius 7.5, which the disc of 9.5 hides, then fades
        // out at 15. Both stops use the same red, green and blue, so that just the alpha changes
        // on the way.
        QColor g = colour;
        g.setAlpha(120);
        glow.setColorAt(0.5, g);
        g.setAlpha(0);
        glow.setColorAt(1, g);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(c, 15, 15);
    }
    p.setPen(chosen ? QPen(QColor(255, 255, 255), 2.2) : QPen(QColor(0x3b, 0x41, 0x4d), 1.2));
    QColor fill = colour;
    if (!chosen) {
        // darker(165) divides the brightness by 1.65, so a full channel of 255 drops to about 154
        // and the released swatch looks unlit.
        fill = fill.darker(165);
    }
    p.setBrush(fill);
    p.drawEllipse(c, r, r);
    if (chosen) {
        QPen tick(QColor(0x10, 0x12, 0x16), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(tick);
        // The two strokes share the point (-1.2, 3.4), where the round caps merge them into one
        // tick.
        p.drawLine(c + QPointF(-4, 0.5), c + QPointF(-1.2, 3.4));
        p.drawLine(c + QPointF(-1.2, 3.4), c + QPointF(4.2, -2.8));
    }
    return img;
}

// One face of a bitmap slider: the track, a tick per position, the filled part and the thumb.
QImage sliderFace(const QImage& base, int position, int count) {
    QImage img = base;
    QPainter p(&img);
    begin(p);
    // The margin leaves room for the thumb and its shadow, radius 7.5, at both end positions; the
    // glow of radius 12 loses one faint pixel there.
    const qreal margin = 11;
    const qreal cy = img.height() / 2.0;
    const qreal span = img.width() - 2 * margin;
    // Expects position in 0..count - 1. With a width of 122, span is 100, and position 2 of 6
    // lands at 11 + 100 * 2 / 5 = 51. A single position would divide by zero, so it is put at the
    // left end.
    const qreal x = margin + (count > 1 ? span * position / (count - 1) : 0);

    const QRectF track(margin, cy - 2.5, span, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0f, 0x11, 0x14));
    p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), 3.5, 3.5);
    p.setBrush(QColor(0x2a, 0x2e, 0x36));
    p.drawRoundedRect(track, 2.5, 2.5);
    QRectF filled(track.left(), track.top(), x - track.left(), track.height());
    // The gradient spans the whole track and not the filled part, so a given spot keeps its colour
    // as the thumb moves.
    QLinearGradient g(track.topLeft(), track.topRight());
    g.setColorAt(0, QColor(0xff, 0x8a, 0x1f));
    g.setColorAt(1, QColor(0xff, 0x3d, 0x71));
    p.setBrush(g);
    // Position 0 has nothing to fill, because the thumb's centre is the track's left end.
    if (filled.width() > 0.5) {
        p.drawRoundedRect(filled, 2.5, 2.5);
    }
    for (int i = 0; i < count; ++i) {
        const qreal tx = margin + (count > 1 ? span * i / (count - 1) : 0);
        // Passed ticks are bright and those ahead are dim; the tick at position itself disappears
        // under the thumb, which is drawn later.
        p.setBrush(i <= position ? QColor(255, 255, 255, 150) : QColor(0x4a, 0x50, 0x5c));
        p.drawEllipse(QPointF(tx, cy), 1.3, 1.3);
    }
    QRadialGradient glow(QPointF(x, cy), 12);
    glow.setColorAt(0, QColor(0xff, 0x8a, 0x1f, 110));
    glow.setColorAt(1, QColor(0xff, 0x8a, 0x1f, 0));
    p.setBrush(glow);
    p.drawEllipse(QPointF(x, cy), 12, 12);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawEllipse(QPointF(x, cy + 1), 7.5, 7.5);
    p.setBrush(QColor(0xf4, 0xf5, 0xf7));
    p.drawEllipse(QPointF(x, cy), 7, 7);
    p.setBrush(colours::hover);
    p.drawEllipse(QPointF(x, cy), 2.6, 2.6);
    return img;
}

// A ring of ten dots with a bright head that moves one dot per frame.
QImage busyFrame(const QImage& base, int frame) {
    QImage img = base;
    QPainter p(&img);
    begin(p);
    const QPointF c = QRectF(img.rect()).center();
    // The 5 pixels kept free hold the largest dot, the head with radius 3.2.
    const qreal radius = std::min(img.width(), img.height()) / 2.0 - 5;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 10; ++i) {
        // Dots are 36 degrees apart. Subtracting 90 puts dot 0 at the top, and since y grows
        // downwards the head runs clockwise.
        const double angle = (i * 36.0 - 90.0) * M_PI / 180.0;
        // Adding 10 keeps the left side of % positive for frames 0..9: in frame 2, dot 5 has age
        // 7, and dot 1 right behind the head has age 1.
        const int age = (frame - i + 10) % 10; // 0 = head
        QColor dot = colours::hover;
        // Alpha falls by 40 a step, 255, 215, 175 and so on to 55 at age 5, then stays at 40 so
        // the ring never vanishes.
        dot.setAlpha(std::max(40, 255 - age * 40));
        p.setBrush(dot);
        const qreal size = age == 0 ? 3.2 : std::max(1.6, 2.8 - age * 0.18);
        p.drawEllipse(QPointF(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle)), size, size);
    }
    return img;
}

QImage colourSwatch(const QImage& base, const QColor& colour) {
    QImage img = base;
    QPainter p(&img);
    begin(p);
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(img.rect()).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    return img;
}

QString bmp(const QString& name) {
    return name + ".bmp";
}

QImage trayIcon(int state) {
    QImage img(ICON_UNITS, ICON_UNITS, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before an icon with empty corners
    // is painted on it.
    img.fill(Qt::transparent);
    QPainter p(&img);
    PaintIcon(p, state);
    return img;
}

} // namespace

// All coordinates are fixed in icon units, so a caller wanting another size scales the painter
// first. A state other than 128 and 142 gives the lit cap without a badge, which is how 141 is
// drawn. The painter's hints, pen and brush stay changed afterwards.
void PaintIcon(QPainter& p, int state) {
    begin(p);
    const bool muted = state == 128;
    const QRectF cap(8, 8, 112, 112);
    QLinearGradient skirt(cap.topLeft(), cap.bottomLeft());
    skirt.setColorAt(0, muted ? QColor(0x2a, 0x2c, 0x31) : QColor(0x25, 0x28, 0x30));
    skirt.setColorAt(1, muted ? QColor(0x17, 0x18, 0x1b) : QColor(0x12, 0x14, 0x18));
    p.setPen(QPen(muted ? QColor(0x4a, 0x4d, 0x54) : QColor(0x3d, 0x43, 0x4f), 3));
    p.setBrush(skirt);
    p.drawRoundedRect(cap, 24, 24);
    // The face sits higher than the cap's middle, 7 from its top but 17 from its bottom, which
    // leaves the front of the keycap visible.
    const QRectF face = cap.adjusted(10, 7, -10, -17);
    QLinearGradient top(face.topLeft(), face.bottomLeft());
    top.setColorAt(0, muted ? QColor(0x44, 0x46, 0x4c) : QColor(0x3d, 0x43, 0x51));
    top.setColorAt(1, muted ? QColor(0x30, 0x32, 0x37) : QColor(0x2a, 0x2e, 0x38));
    p.setPen(Qt::NoPen);
    p.setBrush(top);
    p.drawRoundedRect(face, 18, 18);
    if (!muted) {
        // Light spilling from under the cap: the keyboard is there and lit.
        QLinearGradient glow(cap.bottomLeft(), cap.topLeft());
        // The gradient runs upwards from the cap's bottom and is spent at 0.3 of its height, 33.6
        // units up, so it also tints the lower part of the face.
        glow.setColorAt(0, QColor(0xff, 0x6a, 0x3d, 150));
        glow.setColorAt(0.3, QColor(0xff, 0x6a, 0x3d, 0));
        p.setBrush(glow);
        p.drawRoundedRect(cap, 24, 24);
    }
    PaintLogoMark(p, face.adjusted(16, 12, -16, -12), muted);
    if (state == 128 || state == 142) {
        // The badge overlaps the cap's lower right corner. Its dark pen of 4 separates the two and
        // ends at 124, inside the 128 units.
        const QRectF badge(78, 78, 44, 44);
        p.setPen(QPen(QColor(0x0e, 0x10, 0x14), 4));
        p.setBrush(state == 128 ? QColor(0x5a, 0x5e, 0x66) : colours::selected);
        p.drawEllipse(badge);
        PaintGlyph(p, badge.adjusted(10, 10, -10, -10), state == 128 ? "slash" : "lock", QColor(255, 255, 255), 3.2);
    }
}

// The background must be in the same coordinates as the rectangles of main, since each cut is
// taken straight from it.
std::vector<NamedImage> LightingPictures(const DialogLayout& main, const QImage& background) {
    std::vector<NamedImage> out;
    auto base = [&](const char* key) { return crop(background, main.at(key).rect); };

    const QImage deng = base("CONTROL_DengStaPic");
    out.push_back({bmp("dengup"), pillSwitch(deng, false, true)});
    out.push_back({bmp("dengdown"), pillSwitch(deng, true, true)});

    const QImage dirL = base("CONTROL_BLFXLStaPic2");
    const QImage dirR = base("CONTROL_BLFXRStaPic2");
    const struct {
        const char* released;
        const char* selected;
        bool right;
        const char* glyph;
    } directions[] = {{"leftup", "leftdown", false, "left"},
                      {"rightup", "rightdown", true, "right"},
                      {"upup", "updown", false, "up"},
                      {"downup", "downdown", true, "down"},
                      {"kuosan", "kuosandown", false, "outward"},
                      {"julong", "julongdown", true, "inward"}};
    // Three pairs share the left control and three the right one, so the flag has to name the
    // control a pair is shown in; otherwise the tile would carry the wrong piece of background.
    for (const auto& d : directions) {
        const QImage& b = d.right ? dirR : dirL;
        out.push_back({bmp(d.released), tile(b, false, d.glyph)});
        out.push_back({bmp(d.selected), tile(b, true, d.glyph)});
    }

    const struct {
        const char* name;
        const char* key;
        QColor colour;
    } choices[] = {{"hong", "CONTROL_HONGPIC", QColor(0xff, 0x3b, 0x3b)},
                   {"huang", "CONTROL_HUANGPIC", QColor(0xff, 0xd2, 0x1f)},
                   {"lv", "CONTROL_LVPIC", QColor(0x2f, 0xd1, 0x6b)},
                   {"lan", "CONTROL_LANPIC", QColor(0x2f, 0x7d, 0xff)}};
    for (const auto& c : choices) {
        const QImage b = base(c.key);
        out.push_back({bmp(c.name), choiceSwatch(b, c.colour, false)});
        out.push_back({bmp(QString(c.name) + "ok"), choiceSwatch(b, c.colour, true)});
    }

    const QImage toggleBase = base("CONTROL_HXsjsStaPic");
    out.push_back({bmp("sjsup"), pillSwitch(toggleBase, false, false)});
    out.push_back({bmp("sjsdown"), pillSwitch(toggleBase, true, false)});

    const QImage tool1 = base("CONTROL_USERgjStaPic1");
    const QImage tool2 = base("CONTROL_USERgjStaPic2");
    out.push_back({bmp("user1up"), tile(tool1, false, "brush")});
    out.push_back({bmp("user1down"), tile(tool1, true, "brush")});
    out.push_back({bmp("user2up"), tile(tool2, false, "bucket")});
    out.push_back({bmp("user2down"), tile(tool2, true, "bucket")});

    const QImage busy = base("CONTROL_JDTStatic");
    // File numbers start at 1 and frames at 0: jdt1 has its head at the top, jdt10 one dot before
    // it, so the sequence loops without a jump.
    for (int f = 1; f <= 10; ++f) {
        out.push_back({bmp(QString("jdt%1").arg(f)), busyFrame(busy, f - 1)});
    }

    // Slider faces: 0..5 brightness positions, 6..10 speed positions; 11..25 are spare faces of a
    // fifteen-step slider of the same size, for skins that want a finer control.
    const QImage bright = base("CONTROL_LightSlider");
    const QImage speed = base("CONTROL_SpeedSlider");
    for (int i = 0; i <= 5; ++i) {
        out.push_back({bmp(QString::number(i)), sliderFace(bright, i, 6)});
    }
    for (int i = 0; i <= 4; ++i) {
        // The number in the name carries on from the brightness faces, so 6.bmp is the lowest
        // speed and 10.bmp the highest. Adding a position to either slider would shift the names
        // after it.
        out.push_back({bmp(QString::number(6 + i)), sliderFace(speed, i, 5)});
    }
    for (int i = 0; i < 15; ++i) {
        out.push_back({bmp(QString::number(11 + i)), sliderFace(bright, i, 15)});
    }

    const QColor swatches[] = {QColor(0xff, 0x3b, 0x3b), QColor(0xff, 0x8a, 0x1f), QColor(0xff, 0xd2, 0x1f),
                               QColor(0x2f, 0xd1, 0x6b), QColor(0x19, 0xd8, 0xd8), QColor(0x2f, 0x7d, 0xff),
                               QColor(0xa8, 0x55, 0xf7), QColor(0xf4, 0xf5, 0xf7)};
    // The loop bound must match the length of swatches. Control keys and file names count from 1,
    // the array from 0, so CONTROL_Color1 takes swatches[0].
    for (int i = 0; i < 8; ++i) {
        const QString key = QString("CONTROL_Color%1").arg(i + 1);
        out.push_back(
            {bmp(QString("Color%1").arg(i + 1)), colourSwatch(crop(background, main.at(key).rect), swatches[i])});
    }
    return out;
}

QImage ArrowSheet(const DialogLayout& main, const QImage& background) {
    QImage sheet(main.arrowSheet, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter p(&sheet);
    begin(p);
    for (const ArrowFrame& f : main.arrowFrames) {
        const QRect shownAt = main.at(f.left ? "LEFT_ARROW" : "RIGHT_ARROW").rect;
        // The piece is copied unscaled, so a frame should have the size of its arrow control; a
        // larger control would spill over the neighbouring frame. It must precede PaintArrowFrame,
        // which paints no ground of its own.
        p.drawImage(f.frame.topLeft(), background.copy(shownAt));
        PaintArrowFrame(p, f.frame, f.up, f.lit);
    }
    return sheet;
}

std::vector<NamedImage> TrayIcons() {
    // File names follow the icon resource numbers the program uses for the three tray states.
    return {{"Icon128.png", trayIcon(128)}, {"Icon141.png", trayIcon(141)}, {"Icon142.png", trayIcon(142)}};
}

} // namespace skingen
