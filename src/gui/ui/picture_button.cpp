#include "gui/ui/picture_button.h"

#include <QPainter>

namespace quorvel::ui {

PictureButton::PictureButton(QWidget* parent)
    : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void PictureButton::SetPicture(const QPixmap& picture_) {
    // Handlers swap pictures on every click; one that shows already costs no repaint.
    if (picture.cacheKey() == picture_.cacheKey()) {
        return;
    }
    picture = picture_;
    update();
}

void PictureButton::paintEvent(QPaintEvent*) {
    if (picture.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture);
}

QSize PictureButton::sizeHint() const {
    return picture.isNull() ? QSize(1, 1) : picture.deviceIndependentSize().toSize();
}

} // namespace quorvel::ui
