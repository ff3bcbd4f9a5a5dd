// The profile file check and reader on arbitrary bytes: neither may read outside the file, crash or
// hang, and the reader must agree with itself whether it reads the file (only the texts the records
// use, piece by piece) or the same bytes in memory.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_files.h"
#include "macros/macro_block.h"
#include "platform/app_paths.h"
#include "platform/environment.h"
#include "platform/prompts.h"
#include "platform/settings_store.h"
#include "profiles/profile_file.h"
#include "text/language_texts.h"

namespace {

using namespace quorvel;

class SilentPrompts : public Prompts {
public:
    void Inform(std::string_view) override {}
    bool AskYesNo(std::string_view) override { return false; }
};

struct Scene {
    Scene() {
        file = folder.Path() / "input.ktp";
        environment.Set("HOME", folder.Path().string());
        paths = AppPaths::Build(folder.Path() / "bin" / "quorvel", environment);
        settings = std::make_unique<SettingsStore>(paths.settingsFile);
        texts = std::make_unique<LanguageTexts>(paths, *settings, environment);
    }

    fuzz::FuzzFolder folder;
    std::filesystem::path file;
    Environment environment;
    AppPaths paths;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<LanguageTexts> texts;
    SilentPrompts prompts;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scene scene;
    fuzz::WriteInput(scene.file, data, size);

    CheckProfileFile(scene.file, *scene.texts, scene.prompts);

    WorkingSet fromFile;
    WorkingSet fromBytes;
    const int fileResult = ReadProfileFile(scene.file, fromFile);
    const int bytesResult = ReadProfileBytes(std::span(data, size), fromBytes);
    if (fileResult != bytesResult || fromFile.MacroCount() != fromBytes.MacroCount() ||
        fromFile.TextTotal() != fromBytes.TextTotal()) {
        std::abort();
    }
    for (unsigned i = 0; i < RECORD_COUNT; ++i) {
        // Read from the file piece by piece or from memory, every text is the same, and none is
        // longer than a file may hold.
        if (fromFile.texts.Length(i) != fromBytes.texts.Length(i) || fromFile.texts.Length(i) > KEY_TEXT_MAX_BYTES) {
            std::abort();
        }
    }
    if (fileResult == 1) {
        // Whatever the records hold, sizing and packing the macros stays inside them.
        const BlockSizes sizes = MacroBlockSizes(fromFile.macros);
        if (sizes.minimal <= 0xFFFF) {
            std::vector<std::uint8_t> block(sizes.minimal);
            if (PackMacroBlock(fromFile.macros, block, false) != 1) {
                std::abort();
            }
        }
    }
    return 0;
}
