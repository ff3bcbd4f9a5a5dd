/*
 * Draws label text without a background and shortens a single line that is too wide. ShownText
 * works out what fits, and paintEvent compares it with the full text to choose between QLabel's
 * own drawing and drawing the cut text itself.
 */
#include "gui/ui/ColorStatic.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace quorvel::ui {

ColorStatic::ColorStatic(QWidget* parent)
    : QLabel(parent) {
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    // The member's initial white has no effect until it is put into the palette.
    SetTextColour(textColour);
}

void ColorStatic::SetTextColour(const QColor& colour) {
    textColour = colour;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, colour);
    setPalette(palette);
    repaint();
}

void ColorStatic::SetFontSize(double pointSize) {
    // Qt needs a positive point size; other values leave the font unchanged.
    if (pointSize <= 0) {
        return;
    }
    QFont font = this->font();
    font.setPointSizeF(pointSize);
    setFont(font);
    repaint();
}

QString ColorStatic::ShownText() const {
    // Wrapped and rich text cannot be cut as one line, so it is returned whole and QLabel draws
    // it.
    if (wordWrap() || textFormat() == Qt::RichText) {
        return text();
    }
    return QFontMetrics(font()).elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void ColorStatic::paintEvent(QPaintEvent* event) {
    const QString shown = ShownText();
    const bool cut = shown != text();
    const QString tip = cut ? text() : QString();
    // Updated only on a change, as this runs at each paint. Text that fits clears the tooltip,
    // even one set elsewhere.
    if (toolTip() != tip) {
        setToolTip(tip);
    }
    if (!cut) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, shown);
}

} // namespace quorvel::ui
