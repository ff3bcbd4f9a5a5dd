// CSkinColorBtn: the colour-picker button of the lighting panel. A click drops down a palette of
// colour swatches (and, when enabled, an "other" entry that opens the full colour dialog); a pick
// sets the colour and is reported as a click.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace quorvel::ui {

class CSkinColorBtn : public QAbstractButton {
    Q_OBJECT

public:
    /// The value of a button that holds no explicit colour: its automatic colour is meant.
    static constexpr std::int64_t AUTOMATIC_COLOUR = -1;
    /// Asks for a colour outside the palette; nothing when the user cancels.
    using ColourDialog = std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)>;

    explicit CSkinColorBtn(QWidget* parent = nullptr);
    ~CSkinColorBtn() override;

    /// 0x00BBGGRR, or AUTOMATIC_COLOUR.
    void SetColour(std::int64_t colourRef);
    std::int64_t GetColour() const { return colour; }
    void SetAutomaticColour(const QColor& automatic);
    QColor GetAutomaticColour() const { return automaticColour; }
    /// The colour the button shows: its own, or the automatic one.
    QColor ShownColour() const;
    /// ShownColour() as 0x00BBGGRR: what a button without a colour of its own stands for.
    std::uint32_t ShownColourRef() const;

    void SetColumnsNumber(int columns);
    int ColumnsNumber() const { return columns; }
    void SetPaletteColours(const QList<QColor>& colours);
    const QList<QColor>& PaletteColours() const { return paletteColours; }
    /// Adds the "other" entry with this caption (the full colour dialog).
    void EnableOtherButton(const QString& caption);
    /// Replaces the full colour dialog (AskColour() unless set).
    void SetColourDialog(ColourDialog dialog);

    /// Drops the palette down below the button.
    void ShowPalette();
    void HidePalette();
    /// The open palette, or nothing.
    QFrame* Palette() const { return popup.data(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Pick(const QColor& picked);
    void PickOther();

    std::int64_t colour = AUTOMATIC_COLOUR;
    QColor automaticColour{255, 255, 255};
    int columns = 10;
    QList<QColor> paletteColours;
    QString otherCaption;
    ColourDialog colourDialog;
    QPointer<QFrame> popup;
    bool hovered = false;
};

} // namespace quorvel::ui
