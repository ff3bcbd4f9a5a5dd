// PictureButton: a picture control that reports clicks — the light switch, the direction, toggle,
// colour-choice and tool pictures of the lighting panel. It draws one picture, unscaled from its
// top-left corner, and a click on it is a click of a button (so its window's OnCommand hears it),
// never the start of a window move.
#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace quorvel::ui {

class PictureButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PictureButton(QWidget* parent = nullptr);

    /// The picture shown; an empty picture leaves the control blank.
    void SetPicture(const QPixmap& picture);
    const QPixmap& Picture() const { return picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override;

private:
    QPixmap picture;
};

} // namespace quorvel::ui
