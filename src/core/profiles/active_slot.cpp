#include "profiles/active_slot.h"

#include <algorithm>
#include <array>
#include <span>

#include "device/device_commands.h"
#include "device/device_lock.h"
#include "device/settled_read.h"
#include "lighting/lighting_block.h"
#include "model/context.h"
#include "model/key_matrix.h"
#include "platform/prompts.h"

namespace quorvel {

namespace {

using InfoBlock = std::array<std::uint8_t, DEVICE_INFO_BYTES>;

// A keyboard lists at least one lighting mode; a block that lists none is an answer without data.
bool CouldBeInfoBlock(std::span<const std::uint8_t> block) {
    const auto modes = block.subspan(SUPPORTED_MODES_OFFSET, SUPPORTED_MODE_SLOTS);
    return std::ranges::any_of(modes, [](std::uint8_t mode) { return mode != 0; });
}

// The block is read until it could be the keyboard's: the slot and the macro area are taken from it,
// and SetActiveSlot() sends it back.
int ReadInfo(CoreContext& context, InfoBlock& block) {
    if (context.device == nullptr) {
        return RESULT_NO_DEVICE;
    }
    DeviceCommands& device = *context.device;
    const DeviceLock keyboard(&device);
    if (!keyboard) {
        return RESULT_DEVICE_BUSY;
    }
    return ReadSettled(
        block,
        [&device](std::span<std::uint8_t> into) { return device.ReadDeviceInfo(into.first<DEVICE_INFO_BYTES>()); },
        CouldBeInfoBlock, ReadTrust::Checked);
}

// Read twice alike: every table sent is encoded against it.
int ReadFactoryMatrix(DeviceCommands& device, KeyMatrix& matrix) {
    const DeviceLock keyboard(&device);
    if (!keyboard) {
        return RESULT_DEVICE_BUSY;
    }
    return ReadSettled(
        matrix,
        [&device](std::span<std::uint8_t> into) { return device.ReadDefaultKeymap(into.first<KEY_MATRIX_BYTES>()); },
        [](std::span<const std::uint8_t> read) {
            KeyMatrix candidate{};
            std::ranges::copy(read, candidate.begin());
            return CouldBeFactoryKeyMatrix(candidate);
        },
        ReadTrust::TwiceAlike);
}

} // namespace

SlotRead ReadActiveSlot(CoreContext& context) {
    const int cached = context.activeSlotCache.load();
    if (cached >= 0) {
        return {cached, RESULT_DONE};
    }
    InfoBlock block{};
    if (const int result = ReadInfo(context, block); result != RESULT_DONE) {
        return {PROFILE_SLOT_UNKNOWN, result};
    }
    const int slot = block[INFO_ACTIVE_SLOT_BYTE];
    context.activeSlotCache.store(slot);
    return {slot, RESULT_DONE};
}

int GetActiveSlot(CoreContext& context) {
    return ReadActiveSlot(context).slot;
}

int SetActiveSlot(CoreContext& context, int slot) {
    if (slot < 0) {
        return RESULT_DONE;
    }
    // The block read is the one sent back: nobody may change it in between.
    const DeviceLock keyboard(context.device);
    if (!keyboard) {
        return RESULT_DEVICE_BUSY;
    }
    InfoBlock block{};
    if (const int read = ReadInfo(context, block); read != RESULT_DONE) {
        return read;
    }
    block[INFO_ACTIVE_SLOT_BYTE] = static_cast<std::uint8_t>(slot);
    const int written = context.device->WriteDeviceInfo(block);
    context.activeSlotCache.store(written == RESULT_DONE ? slot : PROFILE_SLOT_UNKNOWN);
    return written;
}

int ReadFactoryKeyTable(CoreContext& context, bool tell) {
    KeyMatrix matrix{};
    const int result = context.device == nullptr ? RESULT_NO_DEVICE : ReadFactoryMatrix(*context.device, matrix);
    if (result == RESULT_DONE) {
        context.defaultKeyMatrix.Replace(matrix);
        return result;
    }
    // Not read, but nothing is wrong with what was read before.
    if (result == RESULT_DEVICE_BUSY) {
        return result;
    }
    context.defaultKeyMatrix.MarkReadFailed();
    if (tell) {
        context.prompts.Inform(context.Text("MAIN_DEFAULT_MATRIX_PROMPT"));
    }
    return result;
}

int ReadMacroAreaSize(CoreContext& context) {
    InfoBlock block{};
    const int result = ReadInfo(context, block);
    if (result == RESULT_DONE) {
        context.macroAreaSize.store(static_cast<std::uint32_t>(block[INFO_MACRO_UNITS_BYTE]) * MACRO_UNIT_BYTES);
    }
    return result;
}

ArrivalReads ReadKeyboardOnArrival(CoreContext& context) {
    // It may be another keyboard, or this one changed elsewhere.
    context.known.Forget();
    ArrivalReads reads;
    {
        const DeviceLock keyboard(context.device);
        reads.defaultMatrix = ReadFactoryKeyTable(context, false);
        reads.deviceInfo = ReadMacroAreaSize(context);
    }
    // Told with the keyboard let go: the user may take a while to read it.
    if (reads.defaultMatrix != RESULT_DONE && reads.defaultMatrix != RESULT_DEVICE_BUSY) {
        context.prompts.Inform(context.Text("MAIN_DEFAULT_MATRIX_PROMPT"));
    }
    return reads;
}

TransferResult EnsureFactoryKeyTable(CoreContext& context, bool tell) {
    if (context.defaultKeyMatrix.FromKeyboard()) {
        return TransferResult::Done();
    }
    const int result = ReadFactoryKeyTable(context, tell);
    if (result == RESULT_DEVICE_BUSY) {
        return TransferResult::Busy();
    }
    return result == RESULT_DONE ? TransferResult::Done()
                                 : TransferResult::Failed(TransferStep::FactoryKeyTable, result);
}

void ForgetIfChangedElsewhere(CoreContext& context) {
    if (context.device != nullptr) {
        context.known.SeenChangesElsewhere(context.device->Lock().ChangesElsewhere());
    }
}

void ForgetKeyboard(CoreContext& context) {
    context.activeSlotCache.store(PROFILE_SLOT_UNKNOWN);
    context.known.Forget();
}

} // namespace quorvel
