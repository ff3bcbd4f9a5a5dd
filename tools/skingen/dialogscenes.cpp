#include "dialogscenes.h"

#include "skinpaint.h"

#include <QLinearGradient>
#include <QPainter>

namespace skingen {

namespace {

// Outside the rounded window the mask cuts everything away; a dark fill keeps JPEG edges clean.
const QColor kOutside(0x0e, 0x10, 0x14);

QImage blankImage(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(kOutside);
    return img;
}

void beginPainter(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

bool isKey(const Control& c) {
    return c.role == Role::KeyCap || c.role == Role::GKey || c.role == Role::ExtraKey;
}

void paintTitleBar(QPainter& p, const MainZones& z) {
    PaintLogoMark(p, QRectF(22, 12, 28, 28));
    QFont word = SkinFont(18, true);
    word.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(word);
    p.setPen(colours::text);
    p.drawText(QRectF(60, 10, 220, 32), Qt::AlignLeft | Qt::AlignVCenter, "QUORVEL");
    QLinearGradient line(QPointF(z.titleBar.left(), 0), QPointF(z.titleBar.right(), 0));
    line.setColorAt(0, QColor(255, 255, 255, 0));
    line.setColorAt(0.5, QColor(255, 255, 255, 22));
    line.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(QPen(QBrush(line), 1));
    p.drawLine(QPointF(20, z.titleBar.bottom() + 0.5), QPointF(z.titleBar.right() - 20, z.titleBar.bottom() + 0.5));
}

void paintMainBackdrop(QPainter& p, const DialogLayout& d) {
    const MainZones z = MainWindowZones();
    PaintWindowBase(p, d.size, d.cornerRadius);
    paintTitleBar(p, z);

    // Lighting panel: a card with the spectrum along its top edge; a divider after the light switch.
    PaintCard(p, z.lightingPanel, 10);
    PaintSpectrumLine(
        p, QRectF(z.lightingPanel.left() + 14, z.lightingPanel.top() + 0.5, z.lightingPanel.width() - 28, 2));
    QLinearGradient divider(QPointF(0, z.lightingPanel.top() + 14), QPointF(0, z.lightingPanel.bottom() - 14));
    divider.setColorAt(0, QColor(255, 255, 255, 0));
    divider.setColorAt(0.5, QColor(255, 255, 255, 30));
    divider.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(QPen(QBrush(divider), 1));
    p.drawLine(QPointF(140.5, z.lightingPanel.top() + 14), QPointF(140.5, z.lightingPanel.bottom() - 14));

    // Keyboard deck: the case, the recessed plate the keys sit in, and a soft underglow.
    PaintCard(p, z.deck, 14);
    // Esc to Num . spans the board; the plate also holds the strip above the function row.
    const QRect board = d.at("KEY_001").rect.united(d.at("KEY_053").rect).adjusted(-8, -8, 8, 8);
    PaintWell(p, QRectF(board.united(z.keyStrip)), 9);
    QRect gColumn = d.at("FUNC_G1").rect.united(d.at("FUNC_G9").rect);
    PaintWell(p, QRectF(gColumn).adjusted(-5, -6, 5, 6), 8);
    PaintSpectrumLine(p, QRectF(z.deck.left() + 60, z.deck.bottom() - 4, z.deck.width() - 120, 2), 0.55);

    PaintCard(p, z.bottomBar, 10);
    p.setPen(QPen(QColor(255, 255, 255, 14), 1));
    p.drawLine(QPointF(z.footer.left() + 10, z.footer.top() + 0.5),
               QPointF(z.footer.right() - 10, z.footer.top() + 0.5));
}

void paintCompositeBackdrop(QPainter& p, const DialogLayout& d) {
    PaintWindowBase(p, d.size, d.cornerRadius);
}

void paintProfileBackdrop(QPainter& p, const DialogLayout& d) {
    PaintWindowBase(p, d.size, d.cornerRadius);
    PaintLogoMark(p, QRectF(20, 16, 26, 26));
    QFont word = SkinFont(15, true);
    word.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(word);
    p.setPen(colours::text);
    p.drawText(QRectF(56, 14, 200, 30), Qt::AlignLeft | Qt::AlignVCenter, "QUORVEL");
    PaintSpectrumLine(p, QRectF(20, 52, d.size.width() - 40, 2), 0.8);
    const QRect list = d.at("PROGRAM_LIST").rect;
    PaintWell(p, QRectF(list).adjusted(-4, -4, 4, 4), 6);
}

Look setLook(SetState s) {
    switch (s) {
    case SetState::Over:
        return Look::Hover;
    case SetState::Down:
        return Look::Pressed;
    case SetState::Disable:
        return Look::Disabled;
    case SetState::Normal:
        break;
    }
    return Look::Normal;
}

} // namespace

Look MainLook(const Control& c, MainPicture picture) {
    // D1..D6 hold no setting the program can make: every picture draws them dimmed, as the window
    // shows them disabled.
    if (c.role == Role::ExtraKey && c.key.startsWith("FUNC_D")) {
        return Look::Disabled;
    }
    switch (picture) {
    case MainPicture::Background:
    case MainPicture::Normal:
        return Look::Normal;
    case MainPicture::Over:
        return c.role == Role::Version ? Look::Normal : Look::Hover;
    case MainPicture::Down:
        return c.role == Role::Version ? Look::Normal : Look::Pressed;
    case MainPicture::Disable:
        if (c.key == "CONTROL2_APPLY") {
            return Look::Disabled;
        }
        if (c.key == "VELDOR_LINK") {
            return Look::Pressed;
        }
        if (c.role == Role::LockLed || c.role == Role::BankLed || c.role == Role::Version ||
            c.role == Role::IconButton) {
            return Look::Normal;
        }
        return Look::Selected;
    case MainPicture::Color0:
        return isKey(c) ? Look::Mark0 : Look::Normal;
    case MainPicture::Color1:
        return isKey(c) ? Look::Mark1 : Look::Normal;
    }
    return Look::Normal;
}

QImage RenderMainScene(const DialogLayout& d, MainPicture picture, const QString& version) {
    QImage img = blankImage(d.size);
    QPainter p(&img);
    beginPainter(p);
    paintMainBackdrop(p, d);
    SceneContext ctx;
    ctx.version = version;
    for (const Control& c : d.controls) {
        PaintControl(p, c, MainLook(c, picture), ctx);
    }
    return img;
}

QImage RenderCompositeScene(const DialogLayout& d, Page page, PageTag buttonsOf, SetState state) {
    QImage img = blankImage(d.size);
    QPainter p(&img);
    beginPainter(p);
    paintCompositeBackdrop(p, d);
    SceneContext ctx;
    ctx.page = page;
    const Look look = setLook(state);
    for (const Control& c : d.controls) {
        if (c.page != PageTag::Common && c.page != buttonsOf) {
            continue;
        }
        PaintControl(p, c, c.role == Role::Plate || c.role == Role::PagePanel ? Look::Normal : look, ctx);
    }
    return img;
}

QImage RenderProfileScene(const DialogLayout& d, SetState state) {
    QImage img = blankImage(d.size);
    QPainter p(&img);
    beginPainter(p);
    paintProfileBackdrop(p, d);
    const Look look = setLook(state);
    for (const Control& c : d.controls) {
        // The down picture is also every button's disabled look here. Apply, Delete and Restore are
        // the buttons ever disabled, for much of their life (Apply by a click on it, the other two
        // while no file's row is chosen): they show as disabled, not as held.
        const bool disabledOften = c.key == "CONTROL2_APPLY" || c.key == "FUNC_DELETE" || c.key == "FUNC_RESTORE";
        PaintControl(p, c, state == SetState::Down && disabledOften ? Look::Disabled : look, SceneContext{});
    }
    return img;
}

QImage ShiftForButtons(const QImage& scene) {
    QImage shifted(scene.size(), scene.format());
    shifted.fill(kOutside);
    QPainter p(&shifted);
    p.drawImage(QPoint(-1, -1), scene);
    return shifted;
}

QImage RenderMask(const DialogLayout& d) {
    QImage mask(d.size, QImage::Format_RGB32);
    mask.fill(Qt::white);
    QPainter p(&mask);
    // No antialiasing: every pixel is either in the window (black) or cut away (pure white).
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRect(QPoint(0, 0), d.size), d.cornerRadius, d.cornerRadius);
    return mask;
}

} // namespace skingen
