#pragma once

#include "platform/app_paths.h"
#include "platform/settings_store.h"
#include "temp_folder.h"
#include "text/language_texts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

namespace quorvel::test {

/// A program folder and a per-user configuration of their own, and a LanguageTexts on them.
class LanguageFixture {
public:
    explicit LanguageFixture(std::string_view locale = "en_US.UTF-8") {
        WriteFile(root / "prog/Skins/Main.ini", "[SCREEN]\n");
        env.Set("HOME", root.Path().string());
        env.Set("XDG_CONFIG_HOME", (root / "config").string());
        env.Set("XDG_DATA_HOME", (root / "data").string());
        env.Set("LANG", locale);
        paths = AppPaths::Build(root / "prog/quorvel", env);
        settings = std::make_unique<SettingsStore>(paths.settingsFile);
        texts = std::make_unique<LanguageTexts>(paths, *settings, env);
    }

    /// Writes the English language file.
    void WriteLanguageFile(std::string_view content) { WriteLanguageFile(ENGLISH_LANGUAGE, content); }
    /// Writes the language file of `language`, and waits until `texts` has been told of it.
    void WriteLanguageFile(LanguageId language, std::string_view content) {
        EXPECT_TRUE(AfterNotice([&] { WriteFile(texts->LangFilePath(language), content); }))
            << "no notice of the changed file";
    }

    /**
     * Changes files with `change`, then waits until `texts` has been told of a change by the file
     * system, at most `limit`: its next lookup sees the change. False when no notice came in time.
     * Without a watch (the file system cannot be watched) every lookup looks at the files, and
     * there is nothing to wait for.
     */
    bool AfterNotice(const std::function<void()>& change,
                     std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        const std::uint64_t before = texts->FileChangeNotices();
        change();
        if (!texts->FilesWatched()) {
            return true;
        }
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (texts->FileChangeNotices() == before) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    TempFolder root;
    Environment env;
    AppPaths paths;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<LanguageTexts> texts;
};

} // namespace quorvel::test
