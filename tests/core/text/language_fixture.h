#pragma once

#include "platform/app_paths.h"
#include "platform/settings_store.h"
#include "temp_folder.h"
#include "text/language_texts.h"

#include <memory>
#include <string_view>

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
    /// Writes the language file of `language`.
    void WriteLanguageFile(LanguageId language, std::string_view content) {
        WriteFile(texts->LangFilePath(language), content);
    }

    TempFolder root;
    Environment env;
    AppPaths paths;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<LanguageTexts> texts;
};

} // namespace quorvel::test
