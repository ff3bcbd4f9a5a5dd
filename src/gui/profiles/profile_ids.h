// Control ids and menu commands of the profile controls on the main window.
#pragma once

namespace quorvel::profiles {

inline constexpr int IDC_PROFILE_NAME = 1005;
inline constexpr int IDC_PROFILE_MENU = 1009;
inline constexpr int IDC_PROFILE1 = 1135; // slots 0..2: 1135..1137
inline constexpr int IDC_PROFILE2 = 1136;
inline constexpr int IDC_PROFILE3 = 1137;
inline constexpr int IDC_DEFAULT = 1138;

// Profile menu: the default entry, then slots 0..2 (slot = command − ID_PROFILE_FIRST_SLOT).
inline constexpr int ID_PROFILE_DEFAULT = 9000;
inline constexpr int ID_PROFILE_FIRST_SLOT = 9001;
inline constexpr int ID_PROFILE_LAST = 9200;

// Restore and backup, from the window's menu (menu 144).
inline constexpr int ID_MENU_RESTORE = 32776;
inline constexpr int ID_MENU_BACKUP = 32777;

// The file dialogs' filter for profile files: the program's own first, then any file.
inline constexpr const char* PROFILE_FILTER = "(*.ktp);;(*)";

} // namespace quorvel::profiles
