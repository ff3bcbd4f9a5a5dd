/*
 * Holds the rules behind the key-setting dialog's choice, apart from its widgets. A choice starts
 * from the key's record, and the page, option and list operations then alter it, each reporting
 * whether anything changed. The kind alone determines the page shown, and the page in turn decides
 * whether a keystroke may be captured. Values belonging to other pages stay put when the page
 * changes, so going back finds them again.
 */
#include "macros/key_choice.h"

#include "macros/macro_editor.h"
#include "model/media_keys.h"

#include <algorithm>

namespace quorvel {

namespace {

constexpr KeyCode PRINT_SCREEN_CODE = 0x137;

} // namespace

bool IsMouseFunctionCode(KeyCode code) {
    return std::find(MouseFunctionList.begin(), MouseFunctionList.end(), code) != MouseFunctionList.end();
}

KeyChoice KeyChoice::FromRecord(const KeyAction& record, bool macroOnly) {
    KeyChoice choice;
    choice.kind = macroOnly ? KIND_MACRO : record.kind;
    switch (choice.kind) {
    case KIND_KEY:
        // A mouse code is kept here as well as in the entry below: 0x173 gives `capturedCode`
        // 0x173, the mouse option and entry 2. ChooseOption() relies on this to drop it later.
        choice.capturedCode = static_cast<KeyCode>(record.code);
        for (unsigned entry = 0; entry < MouseFunctionList.size(); ++entry) {
            if (record.code == MouseFunctionList[entry]) {
                choice.mouseOption = true;
                choice.mouseEntry = entry;
            }
        }
        break;
    case KIND_MEDIA:
        choice.mediaPosition = record.code < MEDIA_KEY_COUNT ? record.code : 0;
        break;
    case KIND_FUNCTION:
        choice.functionPosition = record.code < FUNCTION_KEY_COUNT ? record.code : 0;
        break;
    // A macro's code is not kept in the choice; MacroToShow() takes it from the record.
    default:
        break;
    }
    return choice;
}

std::uint16_t KeyChoice::Page() const {
    return kind == KIND_MACRO || kind == KIND_MEDIA || kind == KIND_FUNCTION ? kind : KIND_KEY;
}

bool KeyChoice::ChoosePage(std::uint16_t page) {
    if (page != KIND_KEY && page != KIND_MACRO && page != KIND_MEDIA && page != KIND_FUNCTION) {
        return false;
    }
    // Compares the page, not the kind. A key with nothing assigned already shows the single-key
    // page, so choosing that page returns false and its kind stays KIND_DEFAULT.
    if (Page() == page) {
        return false;
    }
    kind = page;
    return true;
}

bool KeyChoice::Clear() {
    const KeyChoice before = *this;
    ChoosePage(KIND_KEY);
    // Every kind shown on the single-key page is cleared, a program or text block read from a file too.
    kind = KIND_DEFAULT;
    capturedCode = 0;
    mouseOption = false;
    return *this != before;
}

bool KeyChoice::ChooseOption(bool mouse) {
    const KeyChoice before = *this;
    mouseOption = mouse;
    // Choosing an option is itself an assignment: from KIND_DEFAULT even the keyboard option
    // already shown changes the kind and returns true.
    kind = KIND_KEY;
    if (!mouse && IsMouseFunctionCode(capturedCode)) {
        capturedCode = 0;
    }
    return *this != before;
}

bool KeyChoice::ChooseMouseEntry(unsigned entry) {
    if (entry >= MouseFunctionList.size() || entry == mouseEntry) {
        return false;
    }
    mouseEntry = entry;
    return true;
}

bool KeyChoice::ChooseMediaPosition(unsigned position) {
    if (position >= MEDIA_KEY_COUNT || position == mediaPosition) {
        return false;
    }
    mediaPosition = position;
    return true;
}

bool KeyChoice::ChooseFunctionPosition(unsigned position) {
    if (position >= FUNCTION_KEY_COUNT || position == functionPosition) {
        return false;
    }
    functionPosition = position;
    return true;
}

CaptureResult KeyChoice::Capture(KeyCode code, bool released, bool autoRepeat) {
    if (Page() != KIND_KEY || code == 0 || IsMediaKeyCode(code)) {
        return {KeyHandling::Pass, false};
    }
    const bool freshPress = !released && !autoRepeat;
    // With the mouse option keystrokes are swallowed without capture. Otherwise the release or
    // repeat of an ordinary key is ignored, while a release of 0x137 still captures.
    if (mouseOption || !(freshPress || code == PRINT_SCREEN_CODE)) {
        return {KeyHandling::Swallow, false};
    }
    capturedCode = code;
    kind = KIND_KEY;
    return {KeyHandling::Swallow, true};
}

int MacroToShow(const MacroEditor& editor, const KeyAction& storedRecord) {
    if (editor.MacroCount() == 0) {
        return -1;
    }
    if (storedRecord.kind == KIND_MACRO) {
        // The macro id is the low 16 bits of the code, so 0x10005 looks for id 5. An id that is
        // not found falls through to the first macro.
        const int index = editor.IndexOfId(static_cast<std::uint16_t>(storedRecord.code & 0xFFFF));
        if (index >= 0) {
            return index;
        }
    }
    return 0;
}

} // namespace quorvel
