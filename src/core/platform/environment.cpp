/*
 * Takes a copy of the process environment into a map and answers queries from that copy alone, so
 * later changes to the real environment do not show. An empty value counts as missing for Has, and
 * both the HOME fallback and the choice of language rest on that.
 */
#include "platform/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace quorvel {

namespace {

std::string HomeFromPasswordDatabase() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit, hence the fallback size. The entry's strings
    // live in this buffer, so the result is returned as a copy.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr) {
        return {};
    }
    return found->pw_dir;
}

} // namespace

Environment Environment::FromProcess() {
    Environment env;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string_view text(*entry);
        size_t equals = text.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            continue;
        }
        // The split is at the first equals sign, so "A=b=c" stores "b=c" under A. emplace keeps
        // the first of duplicate names.
        env.values.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    if (!env.Has("HOME")) {
        std::string home = HomeFromPasswordDatabase();
        if (!home.empty()) {
            env.Set("HOME", home);
        }
    }
    return env;
}

std::string Environment::Get(std::string_view name) const {
    auto it = values.find(name);
    return it == values.end() ? std::string() : it->second;
}

bool Environment::Has(std::string_view name) const {
    auto it = values.find(name);
    return it != values.end() && !it->second.empty();
}

void Environment::Set(std::string_view name, std::string_view value) {
    values.insert_or_assign(std::string(name), std::string(value));
}

std::vector<std::string> Environment::PreferredLanguages() const {
    std::vector<std::string> names;
    const std::string list = Get("LANGUAGE");
    // "de::en" yields "de" from 0 to 2, skips the empty piece at 3, yields "en" from 4 to 6, and
    // stops with start at 7.
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        if (end > start) {
            names.push_back(list.substr(start, end - start));
        }
        start = end + 1;
    }
    if (!names.empty()) {
        return names;
    }
    for (std::string_view variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (Has(variable)) {
            return {Get(variable)};
        }
    }
    return names;
}

void Environment::Unset(std::string_view name) {
    auto it = values.find(name);
    if (it != values.end()) {
        values.erase(it);
    }
}

} // namespace quorvel
