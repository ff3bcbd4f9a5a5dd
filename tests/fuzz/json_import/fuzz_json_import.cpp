// The JSON reader and the conversion to a configuration on arbitrary text: neither may crash, hang or
// outgrow its limits, and what a configuration read from JSON dumps is JSON the reader takes again.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "fuzz_files.h"
#include "json_document.h"
#include "model/key_names.h"
#include "platform/app_paths.h"
#include "platform/environment.h"
#include "platform/settings_store.h"
#include "profile_dump.h"
#include "profile_import.h"
#include "text/language_texts.h"

namespace {

using namespace quorvel;

struct Scene {
    Scene() {
        environment.Set("HOME", folder.Path().string());
        paths = AppPaths::Build(folder.Path() / "bin" / "quorvel", environment);
        settings = std::make_unique<SettingsStore>(paths.settingsFile);
        texts = std::make_unique<LanguageTexts>(paths, *settings, environment);
        names = std::make_unique<KeyNames>(*texts);
    }

    fuzz::FuzzFolder folder;
    Environment environment;
    AppPaths paths;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<LanguageTexts> texts;
    std::unique_ptr<KeyNames> names;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scene scene;
    const cli::JsonDocument document =
        cli::ReadJsonDocument(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!document.error.empty()) {
        return 0;
    }
    const cli::ImportedProfile imported = cli::ProfileFromJson(document.value, *scene.names);
    if (!imported.error.empty()) {
        if (imported.set.image) {
            std::abort(); // a refused configuration is never half built
        }
        return 0;
    }
    const std::string dumped = cli::ProfileJson(imported.set, *scene.texts).dump(2);
    if (!cli::ReadJsonDocument(dumped).error.empty()) {
        std::abort();
    }
    return 0;
}
