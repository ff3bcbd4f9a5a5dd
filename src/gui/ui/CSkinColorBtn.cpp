/*
 * A button that drops down a grid of swatches and emits clicked for a choice instead of for the
 * press. Mouse and keyboard both lead to ShowPalette; a swatch calls Pick directly, while the
 * extra entry goes through PickOther and the colour dialog function before it reaches Pick. The
 * value is kept as 0x00BBGGRR or as the automatic marker, which ShownColour resolves for painting
 * and for the dialog. Setting the colour from code repaints the button but emits nothing.
 */
#include "gui/ui/CSkinColorBtn.h"

#include "gui/ui/SkinStyle.h"
#include "gui/ui/colour_prompt.h"

#include <QEnterEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolButton>

namespace quorvel::ui {
namespace {

// A row of greys and four rows of ten hues (full, deep, light, pale).
QList<QColor> DefaultPalette() {
    QList<QColor> colours;
    for (int i = 0; i < 10; ++i) {
        // Spreads ten greys evenly from black to white: 0, 28, 56 and so on up to 255.
        const int level = i * 255 / 9;
        colours.append(QColor(level, level, level));
    }
    const int hues[10] = {0, 28, 55, 90, 120, 165, 190, 215, 270, 310};
    const int shades[4][2] = {{255, 255}, {255, 165}, {130, 255}, {60, 255}}; // saturation, value
    for (const auto& shade : shades) {
        for (const int hue : hues) {
            colours.append(QColor::fromHsv(hue, shade[0], shade[1]).toRgb());
        }
    }
    return colours;
}

std::optional<QColor> AskColourDialog(const QColor& initial, QWidget* parent) {
    return AskColour(parent, initial);
}

} // namespace

CSkinColorBtn::CSkinColorBtn(QWidget* parent)
    : QAbstractButton(parent)
    , paletteColours(DefaultPalette())
    , colourDialog(AskColourDialog) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
}

CSkinColorBtn::~CSkinColorBtn() = default;

void CSkinColorBtn::SetColour(std::int64_t colourRef) {
    // Any negative value means automatic. Otherwise the top byte is dropped, so 0xFF0000FF is kept
    // as 0x000000FF, which is red in this byte order.
    colour = colourRef < 0 ? AUTOMATIC_COLOUR : (colourRef & 0x00FFFFFF);
    update();
}

void CSkinColorBtn::SetAutomaticColour(const QColor& automatic) {
    automaticColour = automatic;
    update();
}

QColor CSkinColorBtn::ShownColour() const {
    return colour == AUTOMATIC_COLOUR ? automaticColour : ColourFromRef(static_cast<std::uint32_t>(colour));
}

std::uint32_t CSkinColorBtn::ShownColourRef() const {
    return RefFromColour(ShownColour());
}

void CSkinColorBtn::SetColumnsNumber(int columns_) {
    // ShowPalette divides by this number, so it may not fall below 1. A palette that is already
    // open keeps its layout.
    columns = std::max(1, columns_);
}

void CSkinColorBtn::SetPaletteColours(const QList<QColor>& colours) {
    paletteColours = colours;
}

void CSkinColorBtn::EnableOtherButton(const QString& caption) {
    otherCaption = caption;
}

void CSkinColorBtn::SetColourDialog(ColourDialog dialog) {
    // An empty function restores the default, so PickOther can call colourDialog without a check.
    colourDialog = dialog ? std::move(dialog) : ColourDialog(AskColourDialog);
}

void CSkinColorBtn::ShowPalette() {
    // Closes a palette that is still open, so that popup tracks the only one.
    HidePalette();
    auto* frame = new QFrame(this, Qt::Popup);
    // A popup window also closes by itself on a click outside it; this attribute then frees the
    // frame, and the QPointer turns null.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    for (int i = 0; i < paletteColours.size(); ++i) {
        const QColor swatchColour = paletteColours[i];
        auto* swatch = new QToolButton(frame);
        swatch->setObjectName(QStringLiteral("swatch"));
        swatch->setAutoRaise(true);
        swatch->setFixedSize(20, 20);
        QPixmap chip(14, 14);
        chip.fill(swatchColour);
        swatch->setIcon(QIcon(chip));
        swatch->setIconSize(chip.size());
        swatch->setToolTip(swatchColour.name());
        connect(swatch, &QToolButton::clicked, this, [this, swatchColour] { Pick(swatchColour); });
        // Fills row by row: with 10 columns, swatch 23 goes to row 2, column 3.
        grid->addWidget(swatch, i / columns, i % columns);
    }
    if (!otherCaption.isEmpty()) {
        auto* other = new QPushButton(otherCaption, frame);
        other->setObjectName(QStringLiteral("otherColour"));
        connect(other, &QPushButton::clicked, this, &CSkinColorBtn::PickOther);
        // Rounds up to the first free row: 50 colours in 10 columns give 59 / 10 = 5, below rows 0
        // to 4, and 51 colours give row 6. The entry spans the full width.
        grid->addWidget(other, (static_cast<int>(paletteColours.size()) + columns - 1) / columns, 0, 1, columns);
    }
    popup = frame;
    // Covers a close that did not come through HidePalette: the border must lose its open-palette
    // colour then too.
    connect(frame, &QObject::destroyed, this, [this] { update(); });
    frame->adjustSize();
    frame->move(mapToGlobal(QPoint(0, height())));
    frame->show();
    update();
}

void CSkinColorBtn::HidePalette() {
    if (popup) {
        // The frame is deleted later, not inside close, so a swatch whose click is being handled
        // outlives this call. Resetting popup by hand makes Palette() report nothing at once.
        popup->close();
        popup = nullptr;
    }
    update();
}

void CSkinColorBtn::Pick(const QColor& picked) {
    HidePalette();
    // Stored before the signal, so that a slot reading GetColour() gets the new value.
    colour = RefFromColour(picked);
    update();
    emit clicked(false);
}

void CSkinColorBtn::PickOther() {
    HidePalette();
    // The palette is closed before the dialog opens, since a popup holds mouse and keyboard input.
    // A cancelled dialog or an invalid colour leaves the value as it was and emits nothing.
    if (const std::optional<QColor> chosen = colourDialog(ShownColour(), window()); chosen && chosen->isValid()) {
        Pick(*chosen);
    }
}

void CSkinColorBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel centres the one-pixel outline on whole pixels: a 40 by 20 button gets a 33 by
    // 13 swatch at (3.5, 3.5).
    const QRectF swatch = QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5);
    painter.setPen(QPen(hovered || popup ? QColor(255, 130, 0) : QColor(0x5A, 0x5F, 0x6A), 1));
    // A factor of 200 halves the brightness, which marks the disabled state.
    painter.setBrush(isEnabled() ? ShownColour() : ShownColour().darker(200));
    painter.drawRoundedRect(swatch, 3, 3);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CSkinColorBtn::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled()) {
        // The base class is not told of a left press, so the button does not go down and no click
        // of its own follows.
        ShowPalette();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void CSkinColorBtn::mouseReleaseEvent(QMouseEvent* event) {
    // Only a pick is a click; releasing the button that opened the palette is not.
    event->accept();
}

void CSkinColorBtn::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        // Returning without the base class matters for Space, which would otherwise press the
        // button and click it on release.
        ShowPalette();
        return;
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

void CSkinColorBtn::enterEvent(QEnterEvent* event) {
    hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CSkinColorBtn::leaveEvent(QEvent* event) {
    hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace quorvel::ui
