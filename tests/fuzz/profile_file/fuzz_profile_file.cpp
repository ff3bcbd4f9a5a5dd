// The profile file check and reader on arbitrary bytes: neither may read outside the file, crash or
// hang, and the reader must agree with itself whether it reads the file or the same bytes in memory.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder = pattern;
        file = folder / "input.ktp";
        environment.Set("HOME", folder.string());
        paths = AppPaths::Build(folder / "bin" / "quorvel", environment);
        settings = std::make_unique<SettingsStore>(paths.settingsFile);
        texts = std::make_unique<LanguageTexts>(paths, *settings, environment);
    }
    ~Scene() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::filesystem::path file;
    Environment environment;
    AppPaths paths;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<LanguageTexts> texts;
    SilentPrompts prompts;
};

void WriteInput(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::abort();
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(fd, data + done, size - done);
        if (written <= 0) {
            std::abort();
        }
        done += static_cast<std::size_t>(written);
    }
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scene scene;
    WriteInput(scene.file, data, size);

    CheckProfileFile(scene.file, *scene.texts, scene.prompts);

    WorkingSet fromFile;
    WorkingSet fromBytes;
    const int fileResult = ReadProfileFile(scene.file, fromFile);
    const int bytesResult = ReadProfileBytes(std::span(data, size), fromBytes);
    if (fileResult != bytesResult || fromFile.MacroCount() != fromBytes.MacroCount() ||
        fromFile.TextTotal() != fromBytes.TextTotal()) {
        std::abort();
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
