#include "gui/ui/CBitmapSlider.h"

#include "gui/ui/CBaseDialog.h"
#include "gui/ui/WindowMessage.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

CBitmapSlider::CBitmapSlider(QWidget* parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void CBitmapSlider::SetFace(const QPixmap& face_) {
    face = face_;
    if (!face.isNull()) {
        resize(face.size());
    }
    update();
}

void CBitmapSlider::SetRange(int minimum_, int maximum_) {
    minimum = std::min(minimum_, maximum_);
    maximum = std::max(minimum_, maximum_);
    position = Clamp(position);
    update();
}

void CBitmapSlider::SetPageSize(int page_) {
    page = page_;
}

void CBitmapSlider::SetPos(int position_) {
    position = Clamp(position_);
    update();
}

void CBitmapSlider::SetVertical(bool vertical_) {
    vertical = vertical_;
}

int CBitmapSlider::PositionFromPixel(int pixel) const {
    const int span = maximum - minimum;
    const int extent = vertical ? height() : width();
    if (span == 0 || extent <= 0) {
        return minimum;
    }
    // The horizontal mapping is shifted by 10 pixels so that a click lands on the value whose
    // part of the face it hits rather than on the one before it.
    // Multiplying before dividing keeps whole results exact (a pixel on a boundary gets its value).
    const double along = vertical ? pixel : pixel + 10.0;
    return static_cast<int>(std::trunc(along * span / extent + minimum));
}

int CBitmapSlider::PixelFromPosition(int position_) const {
    const int span = maximum - minimum;
    if (span == 0) {
        return 0;
    }
    const int extent = vertical ? height() : width();
    return static_cast<int>(static_cast<double>(position_ - minimum) * extent / span);
}

int CBitmapSlider::Clamp(int value) const {
    return std::clamp(value, minimum, maximum);
}

int CBitmapSlider::PixelAlong(const QPointF& point) const {
    return static_cast<int>(std::floor(vertical ? point.y() : point.x()));
}

void CBitmapSlider::TrackPointer(const QPointF& point) {
    const int pixel = PixelAlong(point);
    if (pixel != PixelFromPosition(position)) {
        position = Clamp(PositionFromPixel(pixel));
        update();
        PostMoved();
    }
}

void CBitmapSlider::MoveTo(int value) {
    position = Clamp(value);
    update();
    PostMoved();
}

void CBitmapSlider::PostMoved() {
    PostWindowMessage(parentWidget(), WM_SLIDER_MOVED, static_cast<std::uintptr_t>(CBaseDialog::ControlId(this)),
                      position);
}

void CBitmapSlider::paintEvent(QPaintEvent*) {
    if (face.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(rect(), face);
    if (dragging) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CBitmapSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Qt keeps sending the moves to the pressed widget until the button is released.
    setFocus(Qt::MouseFocusReason);
    dragging = true;
    emit dragStarted();
    TrackPointer(event->position());
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* event) {
    if (dragging) {
        TrackPointer(event->position());
    }
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging && event->button() == Qt::LeftButton) {
        dragging = false;
        update();
        PostMoved();
        emit dragFinished();
    }
}

void CBitmapSlider::hideEvent(QHideEvent* event) {
    // A slider hidden while held gets no release: its drag ends here.
    if (dragging) {
        dragging = false;
        emit dragFinished();
    }
    QWidget::hideEvent(event);
}

void CBitmapSlider::keyPressEvent(QKeyEvent* event) {
    if (!isEnabled()) {
        return;
    }
    switch (event->key()) {
    case Qt::Key_PageUp:
        MoveTo(position - page);
        break;
    case Qt::Key_PageDown:
        MoveTo(position + page);
        break;
    case Qt::Key_End:
        MoveTo(maximum);
        break;
    case Qt::Key_Home:
        MoveTo(minimum);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        MoveTo(position + 1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        MoveTo(position - 1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CBitmapSlider::wheelEvent(QWheelEvent* event) {
    if (!isEnabled()) {
        return;
    }
    // One position per wheel notch (120); a notch away from the user lowers the value. Finer
    // deltas from touchpads add up to whole notches.
    wheelRemainder += event->angleDelta().y();
    const int notches = wheelRemainder / 120;
    if (notches != 0) {
        wheelRemainder -= notches * 120;
        MoveTo(position - notches);
    }
    event->accept();
}

QSize CBitmapSlider::sizeHint() const {
    return face.isNull() ? QWidget::sizeHint() : face.size();
}

} // namespace quorvel::ui
