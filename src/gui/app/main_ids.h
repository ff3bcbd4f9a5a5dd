// Control ids, private messages, tags, timers, icons and menu commands of the main window.
// The numbers are those the rest of the program (and other processes) know them by.
#pragma once

#include <array>
#include <cstdint>

namespace quorvel::app {

/// Four characters as one 32-bit value, the first character in the highest byte.
constexpr std::uint32_t Tag(char a, char b, char c, char d) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d));
}

// Dialog templates.
inline constexpr int IDD_ABOUT = 100;
inline constexpr int IDD_MAIN = 102;

// Private messages and the tags they carry in wParam; a message with another tag is ignored.
inline constexpr std::uint32_t WM_MAIN_KILL = 0x4D4B;
inline constexpr std::uint32_t WM_MAIN_OPEN = 0x5350;
inline constexpr std::uint32_t WM_MAIN_INIT = 0x4D4E;
inline constexpr std::uint32_t WM_MAIN_PROFILE = 0x5452;
inline constexpr std::uint32_t WM_MAIN_LED = 0x5045;
inline constexpr std::uint32_t WM_MAIN_LANGUAGE = 0x5041;
inline constexpr std::uint32_t WM_MAIN_DEVICE_GONE = 0x4753;
inline constexpr std::uint32_t WM_TRAY_NOTIFY = 1725;
inline constexpr std::uint32_t WM_TIMECHANGE = 0x001E;

// KILL is the one tag other processes send with its characters the other way round; the value
// is what they send, so it stays.
inline constexpr std::uint32_t TAG_KILL = 0x4C4C494B;
inline constexpr std::uint32_t TAG_OPEN = Tag('O', 'P', 'E', 'N');
inline constexpr std::uint32_t TAG_INIT = Tag('I', 'N', 'I', 'T');
inline constexpr std::uint32_t TAG_PROF = Tag('P', 'R', 'O', 'F');
inline constexpr std::uint32_t TAG_LED = 0x004C4544;
inline constexpr std::uint32_t TAG_LANG = Tag('L', 'A', 'N', 'G');
static_assert(TAG_OPEN == 0x4F50454E && TAG_INIT == 0x494E4954 && TAG_PROF == 0x50524F46 && TAG_LANG == 0x4C414E47);

// What the device worker asks of the window besides the messages above. They stay inside this
// process and carry no tag.
inline constexpr std::uint32_t WM_APP_HIDE_WINDOW = 0x8001;
/// wParam: the alternate flag; lParam: the normal icon id (0: the last normal icon).
inline constexpr std::uint32_t WM_APP_TRAY_ICON = 0x8002;
/// wParam: the new G-key bank.
inline constexpr std::uint32_t WM_APP_BANK_SWITCHED = 0x8003;
inline constexpr std::uint32_t WM_APP_LIGHTING_REREAD = 0x8004;

/// The mark of the window that answers the private messages of another process.
inline constexpr std::uint32_t MAIN_WINDOW_MARK = Tag('M', 'A', 'I', 'N');

// Timers.
inline constexpr int TIMER_BUSY = 1050;
inline constexpr int TIMER_DEVICE_CHANGED = 1051;

// Icons of the program and the tray.
inline constexpr int ICON_APP = 128;
inline constexpr int ICON_CONNECTED = 141;
inline constexpr int ICON_ALTERNATE = 142;
inline constexpr int TRAY_ICON_ID = 140;

// Tray menu (menu 140); the window's menu (menu 144) also holds restore and backup (profile commands).
inline constexpr int ID_TRAY_OPEN = 32771;
inline constexpr int ID_TRAY_ABOUT = 32773;
inline constexpr int ID_TRAY_EXIT = 32774;
inline constexpr int IDM_ABOUTBOX = 0x0010;

// Window controls.
inline constexpr int IDC_APPLY = 1006;
inline constexpr int IDC_MACRO_EDITOR = 1007;
inline constexpr int IDC_LINK = 1121;
inline constexpr int IDC_HELP = 1122;
inline constexpr int IDC_MINIMIZE = 1123;
inline constexpr int IDC_CLOSE = 1124;
inline constexpr int IDC_MENU = 1139;
inline constexpr int IDC_BUSY = 1177;
inline constexpr int IDC_WEB_SITE = 1219;
inline constexpr int IDC_WEB_FIRST_NETWORK = 1220;
inline constexpr int IDC_WEB_SECOND_NETWORK = 1221;

} // namespace quorvel::app
