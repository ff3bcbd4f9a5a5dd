#include "profiles/keyboard_read.h"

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

namespace quorvel {

namespace {

// Reads the macro block; 1 with `macros` filled (possibly none) and `raw` holding the block as read
// (or the header of an area without one), or the failed command's result.
int ReadMacroBlock(CoreContext& context, std::vector<MacroRecord>& macros, std::vector<std::uint8_t>& raw) {
    macros.clear();
    std::array<std::uint8_t, MACRO_BLOCK_HEADER_BYTES> head{};
    const int headResult = context.device->ReadMacros(head);
    if (headResult != RESULT_DONE) {
        return headResult;
    }
    raw.assign(head.begin(), head.end());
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
    raw = std::move(block);
    return RESULT_DONE;
}

} // namespace

TransferResult ReadKeyboardConfiguration(CoreContext& context, WorkingSet& into, KeyboardTables* tables) {
    // Assignments decoded against anything but the keyboard's own factory table would be wrong.
    if (const TransferResult factory = EnsureFactoryKeyTable(context); !factory.Ok()) {
        return factory;
    }
    const SlotRead active = ReadActiveSlot(context);
    if (active.slot < 0 || active.slot > 3 || context.device == nullptr) {
        return TransferResult::Failed(TransferStep::ActiveSlot, active.command);
    }
    KeyboardTables raw;
    std::array<KeyMatrix, PROFILE_SLOT_COUNT>& matrices = raw.keyTables;
    for (int p = 0; p < PROFILE_SLOT_COUNT; ++p) {
        if (const int read = context.device->ReadKeymap(matrices[static_cast<std::size_t>(p)], p);
            read != RESULT_DONE) {
            return TransferResult::Failed(TransferStep::KeyTable, read, p);
        }
    }
    WorkingSet read;
    if (const int result = ReadMacroBlock(context, read.macros, raw.macroBlock); result != RESULT_DONE) {
        return TransferResult::Failed(TransferStep::Macros, result);
    }

    read.image = std::make_unique<ProfileImage>();
    WriteProfileHeader(*read.image, read.MacroCount(), 0);
    WriteDeviceBlock(*read.image);
    const KeyMatrix defaults = context.defaultKeyMatrix.Get();
    for (unsigned p = 0; p < static_cast<unsigned>(PROFILE_SLOT_COUNT); ++p) {
        DecodeKeyMatrix(*read.image, p, matrices[p], defaults);
    }
    context.known.Is(raw);
    if (tables != nullptr) {
        *tables = std::move(raw);
    }
    into = std::move(read);
    return TransferResult::Done();
}

} // namespace quorvel
