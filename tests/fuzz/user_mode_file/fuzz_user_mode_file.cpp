// The user-mode file's reads on arbitrary bytes: whatever the file holds, every value reads inside
// its range (a user mode 0..9, tool 0 or 1, colours of three bytes, names of at most 260
// characters), without a crash or a hang.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_files.h"
#include "lighting/led_index.h"
#include "lighting/user_mode_file.h"
#include "platform/profile_strings.h"
#include "text/utf8.h"

namespace {

using namespace quorvel;

struct Scene {
    fuzz::FuzzFolder folder;
    std::filesystem::path file = folder.Path() / "UserDengColor_0.userd";
};

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scene scene;
    fuzz::WriteInput(scene.file, data, size);

    // A fresh layer per input: the parse cache must not hand back the previous input.
    ProfileStrings strings;
    const UserModeFile file(strings, scene.file);
    const int present = file.PresentMode();
    Check(present >= 0 && present < USER_MODE_COUNT);
    for (int mode = 0; mode < USER_MODE_COUNT; ++mode) {
        Check(Utf8Length(file.ModeName(mode)) <= USER_MODE_NAME_MAX_CHARS);
        const UserModeTools tools = file.Tools(mode);
        Check(tools.tool == TOOL_PAINT || tools.tool == TOOL_BASE);
        Check(tools.baseColour <= 0xFFFFFF && tools.paintColour <= 0xFFFFFF);
    }
    for (int led = 0; led < LED_ENTRY_COUNT; ++led) {
        Check(file.KeyEntry(present, led).colour <= 0xFFFFFF);
    }
    return 0;
}
