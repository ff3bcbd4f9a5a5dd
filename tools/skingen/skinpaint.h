// Drawing primitives of the default skin: palette, key caps, buttons, glyphs.
#pragma once

#include "skinlayout.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>

namespace skingen {

/// How one control looks in one picture.
enum class Look { Normal, Hover, Pressed, Selected, Disabled, Mark0, Mark1 };

namespace colours {
inline const QColor windowTop{0x1b, 0x1e, 0x25};
inline const QColor windowBottom{0x0e, 0x10, 0x14};
inline const QColor windowBorder{0x30, 0x35, 0x40};
inline const QColor cardTop{0x1f, 0x23, 0x2b};
inline const QColor cardBottom{0x18, 0x1b, 0x21};
inline const QColor cardBorder{0x2d, 0x32, 0x3c};
inline const QColor text{0xe8, 0xeb, 0xf1};
inline const QColor textDim{0x8b, 0x93, 0xa1};
inline const QColor textFaint{0x5d, 0x63, 0x6e};
inline const QColor hover{0xff, 0x8a, 0x1f};    // matches the orange hover caption
inline const QColor pressed{0xd0, 0x6c, 0x12};  // deeper amber
inline const QColor selected{0x2f, 0x7d, 0xff}; // matches the blue selected caption
inline const QColor mark1{0x19, 0xd8, 0xb0};
inline const QColor ledOn{0x3d, 0xe0, 0x8a};
} // namespace colours

/// Font of legends and painted texts (DejaVu ships with every Debian desktop).
QFont SkinFont(qreal pixelSize, bool bold);

/// Window body: rounded, with a soft vertical gradient and a hairline border.
void PaintWindowBase(QPainter& p, QSize size, int radius);
/// A raised card (panel) of the window.
void PaintCard(QPainter& p, const QRectF& r, qreal radius);
/// A recessed well (channel behind keys).
void PaintWell(QPainter& p, const QRectF& r, qreal radius);
/// The product mark: a ring with a tail, drawn in the accent gradient.
void PaintLogoMark(QPainter& p, const QRectF& r, bool muted = false);
/// A horizontal spectrum line (the lighting theme).
void PaintSpectrumLine(QPainter& p, const QRectF& r, qreal alpha = 1.0);

/// A key of the board; also used for G keys, D keys and Fn.
void PaintKeyCap(QPainter& p, const Control& c, Look look);
/// A button whose caption the program draws: the caption area stays clean.
void PaintButton(QPainter& p, const QRectF& r, Look look, bool primary);
/// A flat tool button (title bar, footer): only a glyph until hovered.
void PaintFlatIconButton(QPainter& p, const QRectF& r, Look look, const QString& glyph, bool danger);
/// A tab of the key-setting dialog.
void PaintTab(QPainter& p, const QRectF& r, Look look);

/// Line glyphs, drawn with a round pen inside box.
void PaintGlyph(QPainter& p, const QRectF& box, const QString& glyph, const QColor& colour, qreal width = 2.0);

/// Text colour of glyphs on a button in that look.
QColor GlyphColour(Look look);

} // namespace skingen
