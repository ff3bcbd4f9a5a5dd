/*
 * Translates skin text formats, fonts and colours into their Qt counterparts. The functions share
 * no state and each builds its result afresh from its arguments or from fixed colours.
 */
#include "gui/ui/SkinStyle.h"

#include <algorithm>

namespace quorvel::ui {

// Centre wins over right, and vertical centre over bottom, when both bits are set. TEXT_CENTRED
// (37 = 1 + 4 + 32) gives AlignHCenter, TextSingleLine, AlignVCenter and, as the no-prefix bit is
// clear, TextShowMnemonic.
int TextFlagsFromFormat(int format) {
    int flags = 0;
    if ((format & TEXT_CENTRE) != 0) {
        flags |= Qt::AlignHCenter;
    } else if ((format & TEXT_RIGHT) != 0) {
        flags |= Qt::AlignRight;
    } else {
        flags |= Qt::AlignLeft;
    }
    if ((format & TEXT_SINGLE_LINE) != 0) {
        flags |= Qt::TextSingleLine;
        if ((format & TEXT_VCENTRE) != 0) {
            flags |= Qt::AlignVCenter;
        } else if ((format & TEXT_BOTTOM) != 0) {
            flags |= Qt::AlignBottom;
        } else {
            flags |= Qt::AlignTop;
        }
    } else {
        // Without the single-line bit the vertical bits are ignored and the text starts at the
        // top; word wrap is looked at only here.
        flags |= Qt::AlignTop;
        if ((format & TEXT_WORD_BREAK) != 0) {
            flags |= Qt::TextWordWrap;
        }
    }
    if ((format & TEXT_NO_PREFIX) == 0) {
        flags |= Qt::TextShowMnemonic;
    }
    return flags;
}

QFont SkinFont(const QString& face, double pointSize, int weight) {
    // The fallback is left to the font matching when the text is first drawn: asking the font
    // database here which faces exist would load it, and list every face, for each of the window's
    // hundreds of controls before the window is ever shown.
    QFont font;
    font.setFamilies({face, QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif, QFont::PreferAntialias);
    // A size of zero or less keeps QFont's default size, as setPointSizeF needs a positive one.
    if (pointSize > 0) {
        font.setPointSizeF(pointSize);
    }
    // QFont accepts weights from 1 to 1000, so 0 becomes 1 and 1200 becomes 1000, while 956 passes
    // unchanged although it has no named enum value.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    return font;
}

QPalette SkinPalette() {
    QPalette palette;
    const QColor text(0xE4, 0xE4, 0xE4);
    palette.setColor(QPalette::Window, QColor(0x2A, 0x2D, 0x34));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x1B, 0x1D, 0x22));
    palette.setColor(QPalette::AlternateBase, QColor(0x22, 0x25, 0x2B));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x2A, 0x2D, 0x34));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(0, 100, 255));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    palette.setColor(QPalette::ToolTipBase, QColor(0x1B, 0x1D, 0x22));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x80, 0x84, 0x8C));
    // Setting a role without a group fills the active, inactive and disabled groups alike, so the
    // grey for disabled text has to come after the calls above or they would overwrite it.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    }
    return palette;
}

} // namespace quorvel::ui
