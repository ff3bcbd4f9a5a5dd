/*
 * Turns one key message into a KeyCode by testing its scan code against the tables and otherwise
 * falling back to the virtual key's row.
 */
#include "model/keycodes_keystroke.h"

namespace quorvel {

KeyCode KeyCodeFromKeystroke(std::uint32_t virtualKey, std::uint32_t keystrokeFlags) {
    const KeyCode scan = static_cast<KeyCode>((keystrokeFlags >> 16) & 0x1FF);
    const unsigned vkRow = VirtualKeyRowTable[virtualKey & 0xFF];
    const KeyCode fromVirtualKey = CodeOfRow(vkRow);

    if (scan == 54) {
        return 54;
    }
    if ((virtualKey & 0xFF) == 0xFF) {
        return scan;
    }
    if (((keystrokeFlags >> 16) & 0xFF) == 0) {
        return fromVirtualKey;
    }
    const KeyCodeRow& scanRow = KeyCodeTable[RowOfCode(scan)];
    // Keypad Enter passes the last test: VK_RETURN's row is 28, the low byte of 0x11C, so 0x11C is
    // kept.
    if (virtualKey == scanRow.virtualKey || virtualKey == scanRow.virtualKeyNumLockOff || (scan & 0xFF) == vkRow) {
        return scan;
    }
    return fromVirtualKey;
}

} // namespace quorvel
