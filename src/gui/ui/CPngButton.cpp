/*
 * Paints a button in layers: a picture cut from a larger surface or a plain frame, then the
 * caption, then an optional callback. The setters store state that paintEvent reads; it picks one
 * look through CurrentLook and uses it for the picture, the text colour and the callback's flag.
 * Level text of normal weight is at most cut to the width, while turned or heavy text goes through
 * FitSlantedCaption, which shrinks it first and then cuts it. ShownCaption makes the same choice,
 * so the tooltip logic can tell whether the drawn caption is cut.
 */
#include "gui/ui/CPngButton.h"

#include "gui/ui/SkinStyle.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel::ui {
namespace {

// "&&" stands for one '&'; a single '&' only marks the next character.
QString WithoutMnemonic(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&Save && Exit" becomes "Save & Exit": each mark is skipped and the character after it
        // is copied unseen, even another '&'. A '&' at the very end has nothing to mark and is
        // kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return shown;
}

} // namespace

CPngButton::CPngButton(QWidget* parent)
    : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
}

void CPngButton::SetImages(int x, int y, const QPixmap& normal, const QPixmap& hover, const QPixmap& pressed,
                           const QPixmap& disabled, const QPixmap& selected_, bool redraw) {
    sourceX = x;
    sourceY = y;
    SetStateSurfaces(normal, hover, pressed, disabled, selected_, redraw);
}

void CPngButton::SetStateSurfaces(const QPixmap& normal, const QPixmap& hover, const QPixmap& pressed,
                                  const QPixmap& disabled, const QPixmap& selected_, bool redraw) {
    // The order must match ButtonLook, because paintEvent uses the look's value as the index.
    surfaces = {normal, hover, pressed, disabled, selected_};
    // If the pointer is resting on the button, the hover look stays off until the pointer enters
    // again.
    hovered = false;
    setDown(false);
    Redraw(redraw);
}

void CPngButton::SetMarkSurfaces(const QPixmap& mark0, const QPixmap& mark1, bool enabled, int mark_, bool redraw) {
    markSurfaces = {mark0, mark1};
    markEnabled = enabled;
    mark = mark_;
    hovered = false;
    setDown(false);
    Redraw(redraw);
}

void CPngButton::SetTextStyle(bool enabled, double pointSize, const QString& face, const QColor& normal,
                              const QColor& hover, const QColor& pressed, const QColor& disabled,
                              const QColor& selected_, int format) {
    textEnabled = enabled;
    textPointSize = pointSize;
    textFace = face;
    // Same order as ButtonLook; DrawCaption indexes this array by the look.
    textColours = {normal, hover, pressed, disabled, selected_};
    textFormat = format;
    UpdateCaptionFont();
    update();
}

void CPngButton::SetTextAngle(int tenthsOfDegree, bool heavy) {
    textAngle = tenthsOfDegree;
    textHeavy = heavy;
    UpdateCaptionFont();
    update();
}

void CPngButton::UpdateCaptionFont() {
    // Measuring and drawing both start from this font, so it has to be remade after a change of
    // face, size or weight.
    captionFont = SkinFont(textFace, textPointSize, textHeavy ? FONT_WEIGHT_HEAVY : FONT_WEIGHT_NORMAL);
}

void CPngButton::SetSelected(bool state, bool redraw) {
    selected = state;
    Redraw(redraw);
}

void CPngButton::SetFrameColour(const QColor& colour, int percent, bool enabled) {
    frameColour = colour;
    framePercent = std::clamp(percent, 0, 100);
    frameEnabled = enabled;
    update();
}

void CPngButton::SetTooltip(const QString& text) {
    // Kept apart from the widget's own tooltip, which UpdateCaptionTooltip may replace with the
    // caption.
    ownTooltip = text;
    setToolTip(text);
    UpdateCaptionTooltip();
}

void CPngButton::SetTextMargin(int left, int right) {
    textMarginLeft = std::max(0, left);
    textMarginRight = right < 0 ? textMarginLeft : right;
    update();
}

QRect CPngButton::CaptionRect() const {
    return rect().adjusted(textMarginLeft, 0, -textMarginRight, 0);
}

QString CPngButton::WholeCaption() const {
    // Without the mnemonic flag a '&' is ordinary text and stays in.
    return (TextFlagsFromFormat(textFormat) & Qt::TextShowMnemonic) != 0 ? WithoutMnemonic(text()) : text();
}

CPngButton::SlantedCaption CPngButton::FitSlantedCaption() const {
    SlantedCaption fitted{captionFont, WholeCaption()};
    // The turned caption's extent: w·cos θ + h·sin θ across and w·sin θ + h·cos θ up; it must stay
    // inside the room the button leaves it, so a long caption is drawn smaller, and only a caption
    // too long even then is cut.
    const double theta = std::abs(textAngle) / 10.0 * std::numbers::pi / 180.0;
    // Theta comes from the angle without its sign, since a caption takes the same room whichever
    // way it is turned.
    const double cosine = std::cos(theta);
    const double sine = std::sin(theta);
    const QRect room = CaptionRect();
    const auto extent = [&](const QFont& font, const QString& text) {
        const QFontMetricsF metrics(font);
        const double w = metrics.horizontalAdvance(text);
        const double h = metrics.height();
        return std::pair{w * cosine + h * sine, w * sine + h * cosine};
    };
    const auto [across, up] = extent(fitted.font, fitted.shown);
    // Font sizes do not scale their metrics exactly: a little to spare keeps the smaller caption whole.
    constexpr double SPARE = 0.96;
    // In a room of 100 by 30, a caption reaching 150 across and 20 up gives min(1, 0.64, 1.44) =
    // 0.64; the font then shrinks only to 0.65 and the cut below does the rest. The lower limit of
    // 1.0 keeps an empty caption from dividing by zero.
    const double scale =
        std::min({1.0, SPARE * room.width() / std::max(across, 1.0), SPARE * room.height() / std::max(up, 1.0)});
    // Qt reports a point size of -1 for a font sized in pixels; such a font is not scaled.
    if (scale < 1.0 && fitted.font.pointSizeF() > 0) {
        fitted.font.setPointSizeF(fitted.font.pointSizeF() * std::max(scale, SLANTED_CAPTION_MIN_SCALE));
    }
    const QFontMetricsF metrics(fitted.font);
    const double h = metrics.height();
    // Solves the two extent formulas for w, the longest text that fits both ways. At 30° with h =
    // 12 in a room of 100 by 60 the bounds are about 108.5 and 99.2, so 99 pixels remain. The 1e-6
    // limits avoid dividing by zero for upright and level text, and a negative result is cut to 0
    // below.
    double widest = (room.width() - h * sine) / std::max(cosine, 1e-6);
    if (sine > 1e-6) {
        widest = std::min(widest, (room.height() - h * cosine) / sine);
    }
    fitted.shown = QFontMetrics(fitted.font).elidedText(fitted.shown, Qt::ElideRight, std::max(0, int(widest)));
    return fitted;
}

QString CPngButton::ShownCaption() const {
    const int flags = TextFlagsFromFormat(textFormat);
    const QString caption = WholeCaption();
    // Heavy text takes this path even at angle 0, as it does in DrawCaption; the two conditions
    // must stay alike.
    if (textAngle != 0 || textHeavy) {
        return FitSlantedCaption().shown;
    }
    // Text not limited to a single line is never cut here.
    if ((flags & Qt::TextSingleLine) == 0) {
        return caption;
    }
    return QFontMetrics(captionFont).elidedText(caption, Qt::ElideRight, CaptionRect().width());
}

void CPngButton::UpdateCaptionTooltip() {
    const bool cut = textEnabled && ShownCaption() != WholeCaption();
    const QString wanted = cut && ownTooltip.isEmpty() ? text() : ownTooltip;
    // This runs on every paint, so the tooltip is set only when it differs. Once the caption fits
    // again, the button's own tooltip returns, even if that is empty.
    if (toolTip() != wanted) {
        setToolTip(wanted);
    }
}

void CPngButton::SetDrawCallback(DrawCallback callback) {
    drawCallback = std::move(callback);
}

ButtonLook CPngButton::CurrentLook() const {
    if (!isEnabled()) {
        return ButtonLook::Disabled;
    }
    if (markEnabled) {
        return ButtonLook::Mark;
    }
    if (isDown()) {
        return ButtonLook::Pressed;
    }
    // Tested before the selected state, so a selected button still shows the hover look under the
    // pointer.
    if (hovered) {
        return ButtonLook::Hover;
    }
    if (selected) {
        return ButtonLook::Selected;
    }
    return ButtonLook::Normal;
}

void CPngButton::paintEvent(QPaintEvent*) {
    // The caption's length against the button is known for sure only now (text, font and size).
    UpdateCaptionTooltip();
    const ButtonLook look = CurrentLook();
    {
        // The inner block ends this painter before the callback runs, because Qt allows only one
        // active painter on a widget and the callback may open its own.
        QPainter painter(this);
        if (frameEnabled) {
            painter.setPen(QPen(frameColour, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.setBrush(Qt::NoBrush);
            // A 2-pixel pen reaches one pixel to either side of its path, so the inset of 1 keeps
            // the whole frame inside the button.
            painter.drawRect(QRectF(1, 1, width() - 2, height() - 2));
        } else {
            const QPixmap& surface =
                look == ButtonLook::Mark ? markSurfaces[mark != 0 ? 1 : 0] : surfaces[static_cast<std::size_t>(look)];
            // A state without a picture draws none, but the caption still follows.
            if (!surface.isNull()) {
                painter.drawPixmap(0, 0, surface, sourceX - 1, sourceY - 1, width(), height());
            }
        }
        if (textEnabled && !text().isEmpty()) {
            DrawCaption(painter, look);
        }
    }
    if (drawCallback) {
        drawCallback(this, look == ButtonLook::Normal);
    }
}

void CPngButton::DrawCaption(QPainter& painter, ButtonLook look) const {
    // Mark has the value 5, one past the end of the five colours, so it needs this mapping.
    const std::size_t colourIndex = look == ButtonLook::Mark ? 0 : static_cast<std::size_t>(look);
    painter.setPen(textColours[colourIndex]);
    painter.setFont(captionFont);
    const int flags = TextFlagsFromFormat(textFormat);
    if (textAngle == 0 && !textHeavy) {
        const QString shown = ShownCaption();
        if (shown != WholeCaption()) {
            // Cut: drawn as it is, with both its beginning and the ellipsis in view.
            painter.drawText(CaptionRect(), flags & ~Qt::TextShowMnemonic, shown);
        } else {
            // Uncut text keeps its marks for the painter to interpret. Cut text has already lost
            // them, so there the flag is removed, or a real '&' would be taken for a mark.
            painter.drawText(CaptionRect(), flags, text());
        }
        return;
    }

    // A slanted caption is laid out as if unrotated and then turned about the top-left corner of
    // its text cell, so its place in the button follows the text format.
    const SlantedCaption fitted = FitSlantedCaption();
    painter.setFont(fitted.font);
    const QFontMetrics metrics(fitted.font);
    const QString& shown = fitted.shown;
    const int w = metrics.horizontalAdvance(shown);
    const int h = metrics.height();
    const double theta = textAngle / 10.0 * std::numbers::pi / 180.0;
    const QRect room = CaptionRect();
    int left = room.left();
    int top = room.top();
    // QRect::right() and bottom() name the last pixel inside; adding 1 makes right - left the full
    // width.
    int right = room.right() + 1;
    int bottom = room.bottom() + 1;
    // Shifts the left and bottom edges by half the spare room, corrected for the text's height. At
    // 45° with w = 60 and h = 12 in a room of 100 by 60 at the origin, wCos and wSin are 42, so
    // left becomes 29 - 4 = 25 and bottom 60 - 9 + 4 = 55. The alignment below then works from
    // these edges; a side without spare room is left alone.
    if (textHeavy) {
        const int W = right - left;
        const int H = bottom - top;
        const int wCos = static_cast<int>(w * std::cos(theta));
        const int wSin = static_cast<int>(w * std::sin(theta));
        if (wCos < W) {
            left = left + (W - wCos) / 2 - static_cast<int>(h * std::sin(theta) / 2);
        }
        if (wSin < H) {
            bottom = bottom - (H - wSin) / 2 + static_cast<int>(h * std::cos(theta) / 2);
        }
    }
    int x = left;
    if ((flags & Qt::AlignHCenter) != 0) {
        x = left + (right - left - w) / 2;
    } else if ((flags & Qt::AlignRight) != 0) {
        x = right - w;
    }
    int y = top;
    if ((flags & Qt::AlignVCenter) != 0) {
        y = top + (bottom - top - h) / 2;
    } else if ((flags & Qt::AlignBottom) != 0) {
        y = bottom - h;
    }
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(x, y);
    // Qt turns clockwise for positive angles while textAngle counts the other way: 450 becomes -45
    // and the text rises to the right.
    painter.rotate(-textAngle / 10.0);
    painter.drawText(QRect(0, 0, w + 1, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    painter.restore();
}

void CPngButton::enterEvent(QEnterEvent* event) {
    hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CPngButton::leaveEvent(QEvent* event) {
    hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CPngButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // CurrentLook depends on isEnabled(), so the change needs a repaint.
        update();
    }
    QAbstractButton::changeEvent(event);
}

QSize CPngButton::sizeHint() const {
    // Hinting the present size keeps adjustSize() from changing the size the button was given.
    return size();
}

void CPngButton::Redraw(bool redraw) {
    // With false, the caller can change several things first and repaint once.
    if (redraw) {
        update();
    }
}

} // namespace quorvel::ui
