#include "profiles/keyboard_read.h"

#include <algorithm>
#include <array>
#include <vector>

#include "device/device_commands.h"
#include "device/device_lock.h"
#include "device/settled_read.h"
#include "macros/macro_block.h"
#include "model/byte_order.h"
#include "model/context.h"
#include "model/key_matrix.h"
#include "model/utf16.h"
#include "profiles/active_slot.h"
#include "profiles/profile_file.h"

namespace quorvel {

namespace {

using MacroHead = std::array<std::uint8_t, MACRO_BLOCK_HEADER_BYTES>;

// Erased memory, as a keyboard's macro area is before anything was written to it.
bool IsErasedHead(std::span<const std::uint8_t> head) {
    return std::ranges::all_of(head, [](std::uint8_t byte) { return byte == 0xFF; });
}

// A header the packer could have written for a block that fits the macro area.
bool HeadFits(std::span<const std::uint8_t> head, std::uint32_t area) {
    const std::uint32_t limit = area > 0 ? area : MACRO_AREA_MAX_BYTES;
    const std::size_t blockSize = ReadU16(head, BLOCK_SIZE_OFFSET);
    const std::size_t count = ReadU16(head, BLOCK_COUNT_OFFSET);
    return ReadU16(head, BLOCK_MAGIC_OFFSET) == MACRO_BLOCK_MAGIC && count <= MAX_MACROS &&
           blockSize >= MACRO_BLOCK_HEADER_BYTES + 2 * count && blockSize <= limit;
}

// Reads the macro block, each part twice alike; 1 with `macros` filled (none for an erased area) and
// `raw` holding the block as read (the header of an erased area), or the failed read's result. A
// header or block that does not unpack is never taken for "no macros": what the keyboard would be sent
// back is only what it holds.
int ReadMacroBlock(CoreContext& context, std::vector<MacroRecord>& macros, std::vector<std::uint8_t>& raw) {
    macros.clear();
    DeviceCommands& device = *context.device;
    const AreaRead read = [&device](std::span<std::uint8_t> into) { return device.ReadMacros(into); };
    const std::uint32_t area = context.macroAreaSize.load();
    MacroHead head{};
    if (const int result = ReadSettled(
            head, read,
            [area](std::span<const std::uint8_t> bytes) { return IsErasedHead(bytes) || HeadFits(bytes, area); },
            ReadTrust::TwiceAlike);
        result != RESULT_DONE) {
        return result;
    }
    if (IsErasedHead(head)) {
        raw.assign(head.begin(), head.end());
        return RESULT_DONE;
    }
    std::vector<std::uint8_t> block(ReadU16(head, BLOCK_SIZE_OFFSET));
    const std::u16string prefix = Utf16FromUtf8(context.Text("MACRO_NEW_PREFIX"));
    std::vector<MacroRecord> unpacked;
    // The block starts with the header read before: one that says otherwise is not the same block.
    const AreaCheck unpacks = [&](std::span<const std::uint8_t> bytes) {
        return std::ranges::equal(bytes.first(head.size()), head) &&
               UnpackMacroBlock(bytes, unpacked, prefix) != MACRO_BLOCK_IMPOSSIBLE;
    };
    if (const int result = ReadSettled(block, read, unpacks, ReadTrust::TwiceAlike); result != RESULT_DONE) {
        return result;
    }
    UnpackMacroBlock(block, macros, prefix);
    raw = std::move(block);
    return RESULT_DONE;
}

// A slot's key table, twice alike. Its content cannot be checked by itself: any position may hold any
// action or none (a key the user disabled is 00 00 00), so only a second read tells a piece answered as
// zeros from the keyboard's own.
int ReadSlotTable(DeviceCommands& device, KeyMatrix& matrix, int slot) {
    return ReadSettled(
        matrix,
        [&device, slot](std::span<std::uint8_t> into) {
            return device.ReadKeymap(into.first<KEY_MATRIX_BYTES>(), slot);
        },
        {}, ReadTrust::TwiceAlike);
}

} // namespace

TransferResult ReadKeyboardConfiguration(CoreContext& context, WorkingSet& into, KeyboardTables* tables) {
    // The slots' tables and the macros are one configuration only when nobody writes in between.
    const DeviceLock keyboard(context.device);
    if (!keyboard) {
        return TransferResult::Busy();
    }
    // What is read here is known from now on, as of the count of other programs' changes seen now.
    ForgetIfChangedElsewhere(context);
    // Assignments decoded against anything but the keyboard's own factory table would be wrong.
    if (const TransferResult factory = EnsureFactoryKeyTable(context); !factory.Ok()) {
        return factory;
    }
    const SlotRead active = ReadActiveSlot(context);
    if (active.slot < 0 || active.slot >= PROFILE_SLOT_COUNT || context.device == nullptr) {
        return TransferResult::Failed(TransferStep::ActiveSlot, active.command);
    }
    KeyboardTables raw;
    std::array<KeyMatrix, PROFILE_SLOT_COUNT>& matrices = raw.keyTables;
    for (int p = 0; p < PROFILE_SLOT_COUNT; ++p) {
        if (const int read = ReadSlotTable(*context.device, matrices[static_cast<std::size_t>(p)], p);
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
