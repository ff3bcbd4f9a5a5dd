#include "profiles/active_slot.h"

#include <array>

#include "device/device_commands.h"
#include "model/context.h"
#include "platform/prompts.h"

namespace quorvel {

namespace {

using InfoBlock = std::array<std::uint8_t, DEVICE_INFO_BYTES>;

int ReadInfo(CoreContext& context, InfoBlock& block) {
    if (context.device == nullptr) {
        return RESULT_NO_DEVICE;
    }
    return context.device->ReadDeviceInfo(block);
}

} // namespace

int GetActiveSlot(CoreContext& context) {
    const int cached = context.activeSlotCache.load();
    if (cached >= 0) {
        return cached;
    }
    InfoBlock block{};
    if (ReadInfo(context, block) != RESULT_DONE) {
        return PROFILE_SLOT_UNKNOWN;
    }
    const int slot = block[INFO_ACTIVE_SLOT_BYTE];
    context.activeSlotCache.store(slot);
    return slot;
}

void SetActiveSlot(CoreContext& context, int slot) {
    if (slot < 0) {
        return;
    }
    InfoBlock block{};
    if (ReadInfo(context, block) != RESULT_DONE) {
        return;
    }
    block[INFO_ACTIVE_SLOT_BYTE] = static_cast<std::uint8_t>(slot);
    const int written = context.device->WriteDeviceInfo(block);
    context.activeSlotCache.store(written == RESULT_DONE ? slot : PROFILE_SLOT_UNKNOWN);
}

ArrivalReads ReadKeyboardOnArrival(CoreContext& context) {
    ArrivalReads reads;
    if (context.device == nullptr) {
        context.prompts.Inform(context.Text("MAIN_DEFAULT_MATRIX_PROMPT"));
        return reads;
    }
    KeyMatrix matrix{};
    reads.defaultMatrix = context.device->ReadDefaultKeymap(matrix);
    if (reads.defaultMatrix == RESULT_DONE) {
        context.defaultKeyMatrix.Replace(matrix);
    } else {
        context.prompts.Inform(context.Text("MAIN_DEFAULT_MATRIX_PROMPT"));
    }
    InfoBlock block{};
    reads.deviceInfo = context.device->ReadDeviceInfo(block);
    if (reads.deviceInfo == RESULT_DONE) {
        context.macroAreaSize.store(static_cast<std::uint32_t>(block[INFO_MACRO_UNITS_BYTE]) * MACRO_UNIT_BYTES);
    }
    return reads;
}

void ForgetKeyboard(CoreContext& context) {
    context.activeSlotCache.store(PROFILE_SLOT_UNKNOWN);
}

} // namespace quorvel
