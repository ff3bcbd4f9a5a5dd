#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

/// A snapshot of the process environment, passed to whatever derives paths or the language from it.
///
/// The core never calls getenv() behind its callers' backs: the program takes one snapshot at start and
/// passes it on, and a test builds its own with the folders and locale it needs.
class Environment {
public:
    Environment() = default;

    /// The environment of the running process. HOME is filled from the password database when the
    /// environment lacks it, so that the per-user folders can still be found.
    static Environment FromProcess();

    /// The value of a variable; an empty string when it is not set.
    std::string Get(std::string_view name) const;

    /// Whether the variable is set and not empty.
    bool Has(std::string_view name) const;

    /// Sets a variable of this snapshot (the process environment is not touched).
    void Set(std::string_view name, std::string_view value);

    /// Removes a variable of this snapshot.
    void Unset(std::string_view name);

    /// The languages the desktop asks programs to speak, most wanted first, as locale names
    /// ("de_DE.UTF-8", "pt_BR"): the entries of LANGUAGE (a colon-separated list) when it names any,
    /// else the locale of LC_ALL, LC_MESSAGES or LANG, the first that is set. Empty when none is set.
    /// Qt's locale reads them so too: LANGUAGE, when set, replaces the locale.
    std::vector<std::string> PreferredLanguages() const;

private:
    std::map<std::string, std::string, std::less<>> values;
};

} // namespace quorvel
