// CBitmapSlider: a slider drawn as one whole picture (its face); the window shows a different
// face per value. Moves are posted to the parent as WM_SLIDER_MOVED (wParam = the slider's
// control id, lParam = the new position).
#pragma once

#include <QPixmap>
#include <QWidget>

#include <cstdint>

namespace quorvel::ui {

inline constexpr std::uint32_t WM_SLIDER_MOVED = 0x28D1;

class CBitmapSlider : public QWidget {
    Q_OBJECT

public:
    explicit CBitmapSlider(QWidget* parent = nullptr);

    /// Draws `face` as the whole slider; the slider takes the face's size.
    void SetFace(const QPixmap& face);
    void SetRange(int minimum, int maximum);
    void SetPageSize(int page);
    /// Clamps into the range and redraws; posts nothing.
    void SetPos(int position);
    void SetVertical(bool vertical);

    int GetPos() const { return position; }
    int GetMin() const { return minimum; }
    int GetMax() const { return maximum; }
    int GetPageSize() const { return page; }
    const QPixmap& Face() const { return face; }

    /// Pixel along the slider → position (not clamped). A range of one value maps every pixel to it.
    int PositionFromPixel(int pixel) const;
    /// Position → pixel along the slider.
    int PixelFromPosition(int position) const;
    /// Whether the left button holds the slider.
    bool Dragging() const { return dragging; }

signals:
    /// The left button took the slider; the moves of the drag are posted after this.
    void dragStarted();
    /// The drag ended (the button was let go, or the slider hidden), after its last move was posted.
    void dragFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    QSize sizeHint() const override;

private:
    int Clamp(int value) const;
    int PixelAlong(const QPointF& point) const;
    void TrackPointer(const QPointF& point);
    void MoveTo(int value); // clamps, redraws and posts WM_SLIDER_MOVED
    void PostMoved();

    int minimum = 0;
    int maximum = 100;
    int position = 0;
    int page = 10;
    QPixmap face;
    bool vertical = false;
    bool dragging = false;
    int wheelRemainder = 0;
};

} // namespace quorvel::ui
