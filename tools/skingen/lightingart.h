// The lighting panel's pictures (BMP files), the flip arrow sheet and the tray icons.
#pragma once

#include "skinlayout.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include <vector>

namespace skingen {

struct NamedImage {
    QString file;
    QImage image;
};

/// Every picture of the lighting panel and the busy animation, each the size of the control it
/// shows in and painted over the background it covers (the pictures are opaque).
std::vector<NamedImage> LightingPictures(const DialogLayout& main, const QImage& background);

/// Arrow.jpg: the frames named by the BUTTONINFO2 keys, over the deck they are shown on.
QImage ArrowSheet(const DialogLayout& main, const QImage& background);

/// Program and tray icons: no keyboard, keyboard connected, alternate state.
std::vector<NamedImage> TrayIcons();

/// The icons are drawn on a square of ICON_UNITS units.
inline constexpr int ICON_UNITS = 128;

/// Paints the icon of a tray state (128 no keyboard, 141 keyboard connected, 142 alternate state):
/// a keycap with the product mark, filling ICON_UNITS × ICON_UNITS units of the painter's device.
void PaintIcon(QPainter& p, int state);

} // namespace skingen
