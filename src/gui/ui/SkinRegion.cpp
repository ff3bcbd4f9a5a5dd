/*
 * Builds a region by scanning a mask row by row and merging equal rows into taller rectangles. The
 * list grows from top to bottom and left to right without overlaps, the order QRegion::setRects
 * requires.
 */
#include "gui/ui/SkinRegion.h"

#include <QRect>

#include <vector>

namespace quorvel::ui {

QRegion MakeRegionFromMask(const QImage& mask) {
    if (mask.isNull()) {
        return {};
    }
    // One 32-bit layout lets the loop read QRgb values directly; the tests below mask out the top
    // byte, so only red, green and blue count.
    const QImage rgb = mask.convertToFormat(QImage::Format_RGB32);
    std::vector<QRect> rects;
    std::vector<QRect> row;
    std::size_t bandStart = 0; // first rectangle of the previous band
    std::size_t bandSize = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        row.clear();
        int x = 0;
        while (x < rgb.width()) {
            while (x < rgb.width() && (pixels[x] & 0x00FFFFFFu) == 0x00FFFFFFu) {
                ++x;
            }
            const int start = x;
            while (x < rgb.width() && (pixels[x] & 0x00FFFFFFu) != 0x00FFFFFFu) {
                ++x;
            }
            // White pixels at the end of a row leave start equal to x at the width, which is not a
            // run. In a row 8 wide with only pixels 2 to 4 dark, the single run has start 2 and
            // width 3.
            if (x > start) {
                row.emplace_back(start, y, x - start, 1);
            }
        }
        // A row with the same runs as the band above it extends that band, which keeps the
        // rectangle list short for the usual masks (large uniform areas).
        bool extends = bandSize == row.size() && bandSize > 0 && rects[bandStart].bottom() == y - 1;
        // One run that differs in left edge or width makes the whole row start a new band;
        // extending only some runs would break the band order.
        for (std::size_t i = 0; extends && i < row.size(); ++i) {
            extends = rects[bandStart + i].left() == row[i].left() && rects[bandStart + i].width() == row[i].width();
        }
        if (extends) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                rects[bandStart + i].setBottom(y);
            }
        } else if (!row.empty()) {
            bandStart = rects.size();
            bandSize = row.size();
            rects.insert(rects.end(), row.begin(), row.end());
        } else {
            // An all-white row ends the band, so an equal row below the gap starts new rectangles.
            bandSize = 0;
        }
    }
    QRegion region;
    if (!rects.empty()) {
        region.setRects(rects.data(), static_cast<int>(rects.size()));
    }
    return region;
}

} // namespace quorvel::ui
