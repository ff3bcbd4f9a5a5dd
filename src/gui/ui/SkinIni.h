// Reading values of the skin INI files (Main.ini, Composite.ini, Profile.ini).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel::ui {

/// One value of a skin file through the profile-string layer (sections and keys compare without
/// case, blanks and one pair of quotes around the value are removed); `fallback` when the file,
/// the section or the key is missing.
std::string ReadSkinString(const std::filesystem::path& iniFile, std::string_view section, std::string_view key,
                           std::string_view fallback);

} // namespace quorvel::ui
