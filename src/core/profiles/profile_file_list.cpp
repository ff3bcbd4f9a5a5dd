/*
 * Keeps the profile manager's file list in the settings as numbered values and turns it back into
 * paths. Reading takes the row count from number 0, cuts it to the allowed range and walks the
 * numbers after the three fixed rows. Writing gathers the count, the empty fixed rows and the
 * paths into one batch and hands it over in a single call.
 */
#include "profiles/profile_file_list.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "platform/settings_store.h"

namespace quorvel {

namespace {

// Rows 1..3 of the list are the keyboard's profiles.
constexpr std::size_t SLOT_ROWS = 3;

// Two digits are the least, not the most: 4 gives "PROFILE04", 1002 gives "PROFILE1002".
std::string ValueName(std::size_t number) {
    char name[16];
    std::snprintf(name, sizeof(name), "PROFILE%02zu", number);
    return name;
}

// The settings lose blanks around a value and a pair of quotes around it; a quoted value keeps both.
std::string StoredValue(const std::string& path) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const auto quote = [](char c) { return c == '"' || c == '\''; };
    // The size test keeps a path that is one lone quote character from counting as a pair.
    const bool guard = !path.empty() && (blank(path.front()) || blank(path.back()) ||
                                         (path.size() >= 2 && quote(path.front()) && path.front() == path.back()));
    return guard ? '"' + path + '"' : path;
}

} // namespace

std::vector<std::filesystem::path> ReadProfileFileList(const SettingsStore& settings) {
    std::vector<std::filesystem::path> files;
    const std::int64_t rows = settings.ReadInt(SettingsStore::PROFILES_SECTION, ValueName(0), 0);
    // A negative count becomes 0, so the loop does not run; 5000 becomes 1002, the number of the
    // last file the list may hold.
    const auto last = static_cast<std::size_t>(std::clamp<std::int64_t>(rows, 0, SLOT_ROWS + MAX_LISTED_PROFILE_FILES));
    for (std::size_t number = SLOT_ROWS + 1; number <= last; ++number) {
        const std::filesystem::path path = settings.ReadString(SettingsStore::PROFILES_SECTION, ValueName(number), "");
        if (!path.empty() && path.is_absolute()) {
            files.push_back(path);
        }
    }
    return files;
}

bool WriteProfileFileList(SettingsStore& settings, std::span<const std::filesystem::path> files) {
    std::vector<std::pair<std::string, std::string>> values;
    // The count is also the number of the last file: two files give 5, and they are stored under 4
    // and 5.
    values.emplace_back(ValueName(0), std::to_string(SLOT_ROWS + files.size()));
    for (std::size_t number = 1; number <= SLOT_ROWS; ++number) {
        values.emplace_back(ValueName(number), std::string());
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        values.emplace_back(ValueName(SLOT_ROWS + 1 + i), StoredValue(files[i].string()));
    }
    return settings.WriteStrings(SettingsStore::PROFILES_SECTION, values) == 1;
}

} // namespace quorvel
