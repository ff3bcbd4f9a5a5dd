// The window shape of a skinned dialog, taken from its mask picture.
#pragma once

#include <QImage>
#include <QRegion>

namespace quorvel::ui {

/// Every horizontal run of pixels that are not pure white (255, 255, 255), as one region in
/// picture coordinates. An all-white (or null) mask gives an empty region.
QRegion MakeRegionFromMask(const QImage& mask);

} // namespace quorvel::ui
