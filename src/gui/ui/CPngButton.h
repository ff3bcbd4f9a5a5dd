// CPngButton: the skinned image button. It draws itself by copying its own rectangle out of
// full-window state surfaces (normal, hover, pressed, disabled, selected), or draws a coloured
// frame instead, and draws its caption in the text style its window gives it.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

#include <array>
#include <functional>

namespace quorvel::ui {

enum class ButtonLook { Normal, Hover, Pressed, Disabled, Selected, Mark };

class CPngButton : public QAbstractButton {
    Q_OBJECT

public:
    /// Called after every drawing with the button and whether it was drawn in its normal look.
    using DrawCallback = std::function<void(QWidget* window, bool normalLook)>;

    explicit CPngButton(QWidget* parent = nullptr);

    /// Source position (the button's place in the dialog) and the five state surfaces; clears the
    /// hover and pressed flags. The look is copied from (x − 1, y − 1) of the surface.
    void SetImages(int x, int y, const QPixmap& normal, const QPixmap& hover, const QPixmap& pressed,
                   const QPixmap& disabled, const QPixmap& selected, bool redraw = true);
    /// As SetImages, keeping the source position.
    void SetStateSurfaces(const QPixmap& normal, const QPixmap& hover, const QPixmap& pressed, const QPixmap& disabled,
                          const QPixmap& selected, bool redraw = true);
    /// Colour-mark mode: while enabled, every look but the disabled one comes from `mark1` when
    /// `mark` is non-zero and from `mark0` otherwise, with the normal text colour.
    void SetMarkSurfaces(const QPixmap& mark0, const QPixmap& mark1, bool enabled, int mark, bool redraw = true);
    /// Caption style; without it (enabled false) no caption is drawn.
    void SetTextStyle(bool enabled, double pointSize, const QString& face, const QColor& normal, const QColor& hover,
                      const QColor& pressed, const QColor& disabled, const QColor& selected, int format);
    /// Caption angle in tenths of a degree (counter-clockwise); `heavy` makes it heavy and
    /// re-centres the slanted caption in the button.
    void SetTextAngle(int tenthsOfDegree, bool heavy);
    void SetSelected(bool state, bool redraw = true);
    /// Frame-colour mode: a 2-pixel frame of `colour` is drawn instead of the picture.
    /// `percent` is kept (at most 100) for the callers that scale colours by it.
    void SetFrameColour(const QColor& colour, int percent, bool enabled);
    /// The tooltip. A caption too long for the button is drawn cut with "…"; without a tooltip of
    /// its own the button then shows the whole caption as its tooltip.
    void SetTooltip(const QString& text);
    /// Room kept free between the button's left and right edges and its caption (the right one the
    /// same as the left one unless given).
    void SetTextMargin(int left, int right = -1);
    void SetDrawCallback(DrawCallback callback);

    bool IsSelected() const { return selected; }
    bool IsHovered() const { return hovered; }
    bool IsFrameColourEnabled() const { return frameEnabled; }
    QColor FrameColour() const { return frameColour; }
    int FramePercent() const { return framePercent; }
    bool IsMarkEnabled() const { return markEnabled; }
    int Mark() const { return mark; }
    QPoint SourcePosition() const { return {sourceX, sourceY}; }
    /// The look the next drawing uses (first match: disabled, mark, pressed, hover, selected).
    ButtonLook CurrentLook() const;
    /// The caption as drawn: cut with "…" when it does not fit on its line (a slanted caption is first
    /// drawn smaller, and cut only when even that does not fit the button).
    QString ShownCaption() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    QSize sizeHint() const override;

private:
    /// A slanted caption as it fits the button: its font (smaller for a long caption) and its text.
    struct SlantedCaption {
        QFont font;
        QString shown;
    };
    /// A slanted caption is drawn down to this part of its size before it is cut.
    static constexpr double SLANTED_CAPTION_MIN_SCALE = 0.65;

    SlantedCaption FitSlantedCaption() const;
    void DrawCaption(QPainter& painter, ButtonLook look) const;
    QRect CaptionRect() const;
    /// The caption's text as drawn when it fits (the mnemonic marks taken out).
    QString WholeCaption() const;
    /// The caption tells its whole text as tooltip while it is cut and the button has none of its own.
    void UpdateCaptionTooltip();
    void UpdateCaptionFont();
    void Redraw(bool redraw);

    int sourceX = 0;
    int sourceY = 0;
    std::array<QPixmap, 5> surfaces;
    std::array<QPixmap, 2> markSurfaces;
    bool markEnabled = false;
    int mark = 0;
    bool hovered = false;
    bool selected = false;

    bool textEnabled = false;
    double textPointSize = 8;
    QString textFace = QStringLiteral("Tahoma Unicode MS");
    std::array<QColor, 5> textColours{QColor(255, 255, 255), QColor(255, 130, 0), QColor(255, 155, 4),
                                      QColor(127, 127, 127), QColor(0, 100, 255)};
    int textFormat = 37;
    int textAngle = 0;
    bool textHeavy = false;
    QFont captionFont; // made when the style changes, not on every drawing
    int textMarginLeft = 0;
    int textMarginRight = 0;
    QString ownTooltip;

    QColor frameColour;
    int framePercent = 0;
    bool frameEnabled = false;
    DrawCallback drawCallback;
};

} // namespace quorvel::ui
