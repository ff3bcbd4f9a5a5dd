#pragma once

// What the key-setting dialog has chosen for a key, page by page, and the key capture of its
// single-key page. The dialog's widgets show this state; the record built from it is written by
// ApplyKeySetting().

#include <array>
#include <cstdint>

#include "macros/macro_recorder.h"
#include "model/keycodes.h"
#include "model/media_keys.h"
#include "model/profile_image.h"

namespace quorvel {

class MacroEditor;

/// The mouse functions of the single-key page, in list order: left, right, middle button, wheel up,
/// wheel down.
inline constexpr std::array<KeyCode, 5> MouseFunctionList = {0x171, 0x172, 0x173, 0x161, 0x162};

/// Whether `code` is one of the mouse functions of the single-key page.
bool IsMouseFunctionCode(KeyCode code);

/// What a keystroke on the single-key page did.
struct CaptureResult {
    KeyHandling handling = KeyHandling::Pass;
    /// The key became the captured key (the page shows its name and enables Apply).
    bool captured = false;
    bool operator==(const CaptureResult&) const = default;
};

/**
 * The dialog's choice. `kind` is the kind being edited (0 nothing assigned, 2 single key, 4 macro,
 * 7 multimedia, 8 function key, or a kind the dialog has no page for, read from the record); it also
 * says which page is shown. The operations return whether the choice changed, so that the dialog
 * enables its Apply button.
 */
struct KeyChoice {
    std::uint16_t kind = KIND_DEFAULT;
    /// The single-key page's mouse option is checked (else its keyboard option).
    bool mouseOption = false;
    KeyCode capturedCode = 0;
    unsigned mouseEntry = 0;       ///< position in MouseFunctionList
    unsigned mediaPosition = 0;    ///< position in MediaKeyList
    unsigned functionPosition = 0; ///< 0..10

    /**
     * The choice for a key's record when the dialog opens: its kind (4 when opened only for macros)
     * and the stored code on the page of that kind. A mouse code checks the mouse option with its
     * entry; a list position outside its list leaves the first entry chosen.
     */
    static KeyChoice FromRecord(const KeyAction& record, bool macroOnly);

    /// The page shown: 4, 7 or 8 for their kinds, else the single-key page (2).
    std::uint16_t Page() const;

    /// A page button (2, 4, 7 or 8). The single-key button acts only from the macro, multimedia and
    /// function pages; the others act unless their page is shown. Acting makes `kind` the page's kind.
    bool ChoosePage(std::uint16_t page);

    /// Clear: back to the single-key page with nothing captured and the keyboard option; the key will
    /// get its default, whatever it had (a program or text block read from a file too).
    bool Clear();

    /// The keyboard (false) or mouse (true) option: the key becomes a single-key assignment. The
    /// captured key stays through both; a mouse function read from the record is no key, so the
    /// keyboard option drops it.
    bool ChooseOption(bool mouse);
    bool ChooseMouseEntry(unsigned entry);
    bool ChooseMediaPosition(unsigned position);
    bool ChooseFunctionPosition(unsigned position);

    /**
     * A keystroke while the single-key page is shown. Unknown keys and multimedia keys pass on; every
     * other keystroke is taken. With the keyboard option a fresh press (and any keystroke of Print
     * Screen, whose press some systems never deliver) captures the key. Nothing is taken while another
     * page is shown.
     */
    CaptureResult Capture(KeyCode code, bool released, bool autoRepeat);

    bool operator==(const KeyChoice&) const = default;
};

/**
 * The macro the macro page shows when it is shown the first time: the macro the key plays when its
 * record is a macro record and that macro exists, else the first; -1 without macros.
 */
int MacroToShow(const MacroEditor& editor, const KeyAction& storedRecord);

} // namespace quorvel
