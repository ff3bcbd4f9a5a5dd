#include "gui/ui/SkinIni.h"

#include "platform/profile_strings.h"

namespace quorvel::ui {
namespace {

// The skin files are read-only data of the program, read by every window while it places its
// controls; one parsed copy per file serves them all (it is parsed again when the file changes).
const ProfileStrings& SkinStrings() {
    static const ProfileStrings strings;
    return strings;
}

} // namespace

std::string ReadSkinString(const std::filesystem::path& iniFile, std::string_view section, std::string_view key,
                           std::string_view fallback) {
    return SkinStrings().Read(iniFile, section, key, fallback);
}

} // namespace quorvel::ui
