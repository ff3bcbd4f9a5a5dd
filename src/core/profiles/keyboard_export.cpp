#include "profiles/keyboard_export.h"

#include <array>
#include <vector>

#include "device/device_commands.h"
#include "macros/macro_block.h"
#include "model/byte_order.h"
#include "model/context.h"
#include "model/key_matrix.h"
#include "model/utf16.h"
#include "profiles/active_slot.h"
#include "profiles/profile_file.h"
#include "profiles/profile_folder.h"
#include "profiles/profile_store.h"

namespace quorvel {

namespace {

// Reads the macro block; 1 with `macros` filled (possibly none), or the failed command's result.
int ReadMacroBlock(CoreContext& context, std::vector<MacroRecord>& macros) {
    macros.clear();
    std::array<std::uint8_t, MACRO_BLOCK_HEADER_BYTES> head{};
    const int headResult = context.device->ReadMacros(head);
    if (headResult != RESULT_DONE) {
        return headResult;
    }
    if (ReadU16(head, BLOCK_MAGIC_OFFSET) != MACRO_BLOCK_MAGIC) {
        return RESULT_DONE;
    }
    const std::uint32_t blockSize = ReadU16(head, BLOCK_SIZE_OFFSET);
    const std::uint32_t area = context.macroAreaSize.load();
    const std::uint32_t limit = area > 0 ? area : MACRO_AREA_MAX_BYTES;
    if (blockSize < MACRO_BLOCK_HEADER_BYTES || blockSize > limit) {
        return RESULT_DONE;
    }
    std::vector<std::uint8_t> block(blockSize);
    const int blockResult = context.device->ReadMacros(block);
    if (blockResult != RESULT_DONE) {
        return blockResult;
    }
    UnpackMacroBlock(block, macros, Utf16FromUtf8(context.Text("MACRO_NEW_PREFIX")));
    return RESULT_DONE;
}

} // namespace

int ExportKeyboardToFile(CoreContext& context, const std::filesystem::path& path) {
    const int slot = GetActiveSlot(context);
    if (slot < 0 || slot > 3 || context.device == nullptr) {
        return 0;
    }
    std::array<KeyMatrix, PROFILE_SLOT_COUNT> matrices{};
    for (int p = 0; p < PROFILE_SLOT_COUNT; ++p) {
        if (context.device->ReadKeymap(matrices[static_cast<std::size_t>(p)], p) != RESULT_DONE) {
            return 0;
        }
    }
    WorkingSet exported;
    if (ReadMacroBlock(context, exported.macros) != RESULT_DONE) {
        return 0;
    }

    exported.image = std::make_unique<ProfileImage>();
    WriteProfileHeader(*exported.image, exported.MacroCount(), 0);
    WriteDeviceBlock(*exported.image);
    const KeyMatrix defaults = context.defaultKeyMatrix.Get();
    for (unsigned p = 0; p < static_cast<unsigned>(PROFILE_SLOT_COUNT); ++p) {
        DecodeKeyMatrix(*exported.image, p, matrices[p], defaults);
    }
    return WriteProfileFile(path, exported) ? 1 : 0;
}

int LoadKeyboardConfiguration(CoreContext& context) {
    ProfileFolder(context.paths);
    const std::filesystem::path cache = ProfileCachePath(context.paths);
    if (GetActiveSlot(context) >= 0 && ExportKeyboardToFile(context, cache) == 1 &&
        LoadProfileFile(context, cache) == 1) {
        return 1;
    }
    InstallBlankImage(context);
    return 0;
}

} // namespace quorvel
