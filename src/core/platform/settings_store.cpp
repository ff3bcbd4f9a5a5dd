/*
 * Puts typed settings reads and writes on top of one INI file reached through the profile-string
 * layer. Integers travel as decimal text through the string methods, so they meet the same checks
 * as any other value. Both text writers first require a file path, write access and a usable
 * folder, then count the attempt in an atomic counter that readers can compare to notice a change.
 */
#include "platform/settings_store.h"

#include "platform/app_paths.h"

#include <charconv>
#include <string>

namespace quorvel {

SettingsStore::SettingsStore(std::filesystem::path file, Access access)
    : file(std::move(file))
    , access(access) {
    // Every line of a settings file matters: one that cannot be taken whole is kept aside.
    strings.SetStrayLinesMoveFileAside(true);
}

std::string SettingsStore::ReadString(std::string_view section, std::string_view name,
                                      std::string_view fallback) const {
    if (file.empty()) {
        return std::string(fallback);
    }
    return strings.Read(file, section, name, fallback);
}

int SettingsStore::WriteString(std::string_view section, std::string_view name, std::string_view value) {
    if (file.empty() || access == Access::ReadOnly || CreateFolder(file.parent_path()) != 1) {
        return 0;
    }
    const int result = strings.Write(file, section, name, value);
    // Counted after the file is replaced, and whatever the result: a failed write may still have moved
    // a damaged file aside.
    writes.fetch_add(1, std::memory_order_acq_rel);
    return result;
}

// The empty default makes a missing value look like empty text, which the check below turns into
// the caller's fallback.
std::int64_t SettingsStore::ReadInt(std::string_view section, std::string_view name, std::int64_t fallback) const {
    std::string text = ReadString(section, name, "");
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars takes a minus sign but no plus, so "+5" is parsed from the "5".
    if (first != last && *first == '+') {
        ++first;
    }
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    // The whole text must be used up: "12x" stops at the "x" and gives the fallback, not 12.
    if (error != std::errc() || end != last || first == last) {
        return fallback;
    }
    return value;
}

int SettingsStore::WriteInt(std::string_view section, std::string_view name, std::int64_t value) {
    return WriteString(section, name, std::to_string(value));
}

int SettingsStore::WriteStrings(std::string_view section,
                                std::span<const std::pair<std::string, std::string>> namesAndValues) {
    if (file.empty() || access == Access::ReadOnly || CreateFolder(file.parent_path()) != 1) {
        return 0;
    }
    const int result = strings.WriteKeys(file, section, namesAndValues);
    // One step for the whole batch, however many values it holds.
    writes.fetch_add(1, std::memory_order_acq_rel);
    return result;
}

} // namespace quorvel
