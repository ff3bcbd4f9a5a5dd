// Control ids of the key-setting dialog (dialog 134) and the messages it answers.
#pragma once

#include <cstdint>

namespace quorvel::macros {

inline constexpr int IDD_COMPOSITE = 134;

// Macro page.
inline constexpr int IDC_MACRO_ADD = 1017;
inline constexpr int IDC_MACRO_DELETE = 1018;
inline constexpr int IDC_EVENT_LIST = 1019;
inline constexpr int IDC_RECORD = 1020;
inline constexpr int IDC_EVENT_DELETE = 1021;
inline constexpr int IDC_EVENT_CLEAR = 1022;
inline constexpr int IDC_EVENT_TOP = 1023;
inline constexpr int IDC_EVENT_UP = 1024;
inline constexpr int IDC_EVENT_DOWN = 1025;
inline constexpr int IDC_EVENT_BOTTOM = 1026;
inline constexpr int IDC_RECORD_DELAY = 1027;
inline constexpr int IDC_CYCLES = 1125;
inline constexpr int IDC_MACRO_COMBO = 1126;
inline constexpr int IDC_CYCLES_LABEL = 1130;
inline constexpr int IDC_RECORD_DELAY_LABEL = 1133;
inline constexpr int IDC_MACRO_NAME_LABEL = 1200;
/// The macro-memory figure: the bytes the macros take against the keyboard's macro area.
inline constexpr int IDC_MACRO_MEMORY = 1204;

// Page buttons: single key, macro, multimedia, function key.
inline constexpr int IDC_PAGE_KEY = 1028;
inline constexpr int IDC_PAGE_MACRO = 1029;
inline constexpr int IDC_PAGE_MEDIA = 1030;
inline constexpr int IDC_PAGE_FUNCTION = 1031;

// Single-key page.
inline constexpr int IDC_CLEAR = 1032;
inline constexpr int IDC_KEY_NAME = 1127;
inline constexpr int IDC_OSK = 1132;
inline constexpr int IDC_OPTION_KEYBOARD = 1185;
inline constexpr int IDC_OPTION_MOUSE = 1186;
inline constexpr int IDC_MOUSE_LIST = 1187;
inline constexpr int IDC_KEYBOARD_LABEL = 1134;
inline constexpr int IDC_MOUSE_LABEL = 1135;
inline constexpr int IDC_SINGLE_LABEL = 1201;
/// The line that says a combination was typed and which of its keys was taken.
inline constexpr int IDC_KEY_COMBINATION = 1136;

// Multimedia and function-key pages.
inline constexpr int IDC_MEDIA_LIST = 1128;
inline constexpr int IDC_FUNCTION_LIST = 1129;
inline constexpr int IDC_MEDIA_LABEL = 1202;
inline constexpr int IDC_FUNCTION_LABEL = 1203;

// The dialog's frame.
inline constexpr int IDC_COMPOSITE_APPLY = 1015;
inline constexpr int IDC_PAGE_PICTURE = 1033;
inline constexpr int IDC_TITLE_PLATE = 1131;
inline constexpr int IDC_TITLE = 1199;

/// G9, whose record stands in for a key when the main window's macro-edit button opens the dialog
/// for macros only.
inline constexpr int IDC_G9 = 1143;

// Messages the main window sends the dialog; their values are the ones every window of the program uses.
inline constexpr std::uint32_t WM_MAIN_INIT = 0x4D4E;
inline constexpr std::uint32_t WM_MAIN_LANGUAGE = 0x5041;
inline constexpr std::uint32_t TAG_LANG = 0x4C414E47; // "LANG"

} // namespace quorvel::macros
