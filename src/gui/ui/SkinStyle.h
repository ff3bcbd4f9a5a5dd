// Fonts, colours and text formats as the skinned controls name them.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <cstdint>

namespace quorvel::ui {

// Text formats of the image buttons, as bit sets.
inline constexpr int TEXT_CENTRE = 0x01;      // horizontally centred (else left-aligned)
inline constexpr int TEXT_RIGHT = 0x02;       // right-aligned
inline constexpr int TEXT_VCENTRE = 0x04;     // vertically centred (single line only)
inline constexpr int TEXT_BOTTOM = 0x08;      // on the bottom line (single line only)
inline constexpr int TEXT_WORD_BREAK = 0x10;  // wrap at word boundaries
inline constexpr int TEXT_SINGLE_LINE = 0x20; // one line
inline constexpr int TEXT_NO_PREFIX = 0x800;  // '&' is shown as is instead of underlining the next character

inline constexpr int TEXT_CENTRED = TEXT_CENTRE | TEXT_VCENTRE | TEXT_SINGLE_LINE; // 37
inline constexpr int TEXT_LEFT_CENTRED = TEXT_VCENTRE | TEXT_SINGLE_LINE;          // 36
inline constexpr int TEXT_LEFT_BOTTOM = TEXT_BOTTOM | TEXT_SINGLE_LINE;            // 40

inline constexpr int FONT_WEIGHT_NORMAL = 400;
inline constexpr int FONT_WEIGHT_HEAVY = 956;

/// Qt alignment and text flags for a text format.
int TextFlagsFromFormat(int format);

/// A font of the face the skin names at `pointSize` points. Faces this system does not have (the
/// skins name Windows faces such as "Arial Unicode MS") fall back to the sans-serif face of the
/// same size. `weight` is on the 1..1000 scale (400 normal, 956 heavy).
QFont SkinFont(const QString& face, double pointSize, int weight = FONT_WEIGHT_NORMAL);

/// The colours of the standard controls (lists, combo boxes, edits) placed on the dark skinned windows.
QPalette SkinPalette();

/// Colours are kept by the core as 0x00BBGGRR.
inline QColor ColourFromRef(std::uint32_t ref) {
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                  static_cast<int>((ref >> 16) & 0xFF));
}

inline std::uint32_t RefFromColour(const QColor& colour) {
    return static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8) |
           (static_cast<std::uint32_t>(colour.blue()) << 16);
}

} // namespace quorvel::ui
