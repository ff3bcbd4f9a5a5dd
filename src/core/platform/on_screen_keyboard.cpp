/*
 * Turns the configured command line into a program path plus arguments, and falls back to a fixed
 * list of program names when that yields nothing runnable. The configured text is split into words
 * first, then its first word is resolved through the same search the fallback names use. The
 * result describes what to start; nothing is started here.
 */
#include "platform/on_screen_keyboard.h"

#include <array>
#include <system_error>

#include <unistd.h>

#include "platform/environment.h"
#include "platform/settings_store.h"

namespace quorvel {

namespace {

// On-screen keyboards that a desktop user may have installed, in the order they are tried.
constexpr std::array<std::string_view, 5> KNOWN_KEYBOARDS = {"onboard", "florence", "matchbox-keyboard",
                                                             "wvkbd-mobintl", "xvkbd"};

// The regular-file test is needed because folders usually carry the execute bit too and would pass
// access() alone.
bool IsExecutableFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) {
                words.push_back(std::move(word));
                // A moved-from string has an unspecified value, so it is cleared before the next
                // word is collected.
                word.clear();
                inWord = false;
            }
            continue;
        }
        // Set before the quotes are looked at, so that a bare "" or '' still yields an empty word.
        inWord = true;
        if (c == '\'') {
            for (++i; i < line.size() && line[i] != '\''; ++i) {
                word += line[i];
            }
        } else if (c == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                // Before any other character the backslash stays in the word: "a\"b" gives a"b,
                // while "a\n" keeps both the backslash and the n.
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    ++i;
                }
                word += line[i];
            }
        } else if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
        } else {
            // A lone backslash at the very end of the line also lands here and is kept.
            word += c;
        }
    }
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

std::filesystem::path FindExecutable(std::string_view name, const Environment& env) {
    if (name.empty()) {
        return {};
    }
    if (name.find('/') != std::string_view::npos) {
        const std::filesystem::path path(name);
        return IsExecutableFile(path) ? path : std::filesystem::path();
    }
    const std::string folders = env.Get("PATH");
    std::size_t start = 0;
    while (start <= folders.size()) {
        // Clamping npos to the size lets the last folder be handled like the others. For "/a:/b"
        // `end` is 2, then 5, and `start` becomes 6, which ends the loop.
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        // An empty entry would mean the current folder; a program started from a click never looks there.
        if (end > start) {
            const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
            if (candidate.is_absolute() && IsExecutableFile(candidate)) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return {};
}

std::optional<OnScreenKeyboardCommand> FindOnScreenKeyboard(const SettingsStore& settings, const Environment& env) {
    const std::string configured =
        settings.ReadString(SettingsStore::GENERAL_SECTION, ON_SCREEN_KEYBOARD_VALUE, DEFAULT_ON_SCREEN_KEYBOARD);
    std::vector<std::string> words = SplitCommandLine(configured);
    if (!words.empty()) {
        if (std::filesystem::path program = FindExecutable(words.front(), env); !program.empty()) {
            // The program word is removed so that `arguments` holds only what follows it.
            words.erase(words.begin());
            return OnScreenKeyboardCommand{std::move(program), std::move(words)};
        }
    }
    // Reached when the setting splits into no words or its program is not found; the configured
    // arguments are then dropped as well.
    for (std::string_view known : KNOWN_KEYBOARDS) {
        if (std::filesystem::path program = FindExecutable(known, env); !program.empty()) {
            return OnScreenKeyboardCommand{std::move(program), {}};
        }
    }
    return std::nullopt;
}

} // namespace quorvel
