#include "gui/ui/ColorStatic.h"

#include <QPalette>

namespace quorvel::ui {

ColorStatic::ColorStatic(QWidget* parent)
    : QLabel(parent) {
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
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
    if (pointSize <= 0) {
        return;
    }
    QFont font = this->font();
    font.setPointSizeF(pointSize);
    setFont(font);
    repaint();
}

} // namespace quorvel::ui
