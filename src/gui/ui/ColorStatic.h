// ColorStatic: a label drawn without a background, so the dialog picture shows through its text. A
// one-line text longer than the label is drawn cut with "…" and shown whole as the label's tooltip.
#pragma once

#include <QColor>
#include <QLabel>

namespace quorvel::ui {

class ColorStatic : public QLabel {
    Q_OBJECT

public:
    explicit ColorStatic(QWidget* parent = nullptr);

    /// Text colour (white until set); redraws at once.
    void SetTextColour(const QColor& colour);
    /// Font size in points; redraws at once.
    void SetFontSize(double pointSize);
    QColor TextColour() const { return textColour; }
    /// The text as drawn: cut with "…" when a one-line label is too narrow for it.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor textColour{255, 255, 255};
};

} // namespace quorvel::ui
