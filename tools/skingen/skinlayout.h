// The one description of the default skin's geometry. Every picture is painted from it and every
// INI rectangle is written from it, so the two cannot disagree.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace skingen {

/// What a placed control is, which decides how the pictures draw it.
enum class Role {
    KeyCap,         // a key of the 104-key board: legend painted into the pictures
    GKey,           // G1..G9: corner legend only, the program draws the bank caption in the middle
    ExtraKey,       // D1..D6 and Fn
    Button,         // image button whose caption the program draws (centre left clean)
    ProfilePlate,   // FUNC_PROFILES: slanted profile name drawn by the program at the bottom left
    SwitchButton,   // FUNC_SWITCH: caption left-aligned by the program, glyph on the right
    IconButton,     // image button that carries only a glyph (tooltip from the language file)
    IconTextButton, // glyph at the left edge, caption by the program in the middle
    ReportButton,   // report rate: the skin carries the rate
    Tab,            // page button of the key-setting dialog
    LockLed,        // Caps/Num/Scroll indicator
    BankLed,        // A/B indicator
    Arrow,          // flip arrow picture (drawn from Arrow.jpg)
    Link,           // link button: the program draws the address
    Version,        // version plate: the version is painted
    Plate,          // title plate of the key-setting dialog
    PagePanel,      // the key-setting dialog's page picture (CONTROL_MASK)
    Busy,           // busy animation picture (jdt*.bmp)
    Bitmap,         // a picture control showing one of the lighting bitmaps
    Slider,         // bitmap slider (0.bmp..25.bmp)
    Label,          // transparent label: the background under it stays clean
    Field,          // combo box, edit, list, colour button, check box drawn by the program
    Hidden,         // laid out but never shown
};

/// The page of the key-setting dialog a control belongs to; pages share the dialog's area, so
/// their buttons are drawn only into the picture sets of their own page.
enum class PageTag { Common, Key, Macro, Media, Function };

/// One BUTTONINFO entry.
struct Control {
    QString key;
    QRect rect;
    Role role = Role::Label;
    QString legend;    // key legend, rate, or glyph name for icon buttons
    QString legend2;   // upper (shifted) legend of a key
    int code = 0;      // key code of a KeyCap (0 otherwise)
    int ledIndex = -1; // position in the keyboard's LED grid (keys and Fn)
    PageTag page = PageTag::Common;
};

/// One BUTTONINFO2 entry: a frame of Arrow.jpg.
struct ArrowFrame {
    QString key;     // e.g. UP_ARROW_LEFT1
    QRect frame;     // where the frame lies in Arrow.jpg
    bool up = false; // arrow points up (flip group D) or down (group F)
    bool left = false;
    bool lit = false; // frame 2 is the highlighted frame
};

struct DialogLayout {
    QString iniName;
    QString backgroundFile;
    QString maskFile;
    QString link; // SCREEN/Link, main window only
    QSize size;
    int cornerRadius = 14;
    std::vector<Control> controls;
    std::vector<ArrowFrame> arrowFrames;
    QSize arrowSheet; // size of Arrow.jpg

    const Control* find(const QString& key) const;
    const Control& at(const QString& key) const; // the key must exist
};

/// Zones of the main window that the background paints as cards.
struct MainZones {
    QRect titleBar;
    QRect lightingPanel;
    QRect deck;
    QRect keyStrip; // the strip above the function row (D keys, flip cluster, indicators)
    QRect bottomBar;
    QRect footer;
};

struct CompositeZones {
    QRect pageArea; // same as CONTROL_MASK
};

/// Row of the profile image a key code addresses; names the KEY_%03X entries.
int RowOfCode(int code);

DialogLayout MainLayout();
MainZones MainWindowZones();
DialogLayout CompositeLayout();
DialogLayout ProfileLayout();

/// The ten user-mode names of the template.
QString UserModeName(int index);

} // namespace skingen
