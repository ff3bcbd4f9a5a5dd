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
    const int result = context.device == nullptr ? RESULT_NO_DEVICE : context.device->ReadDefaultKeymap(matrix);
    if (result == RESULT_DONE) {
        context.defaultKeyMatrix.Replace(matrix);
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
    reads.defaultMatrix = ReadFactoryKeyTable(context, true);
    reads.deviceInfo = ReadMacroAreaSize(context);
    return reads;
}

TransferResult EnsureFactoryKeyTable(CoreContext& context, bool tell) {
    if (context.defaultKeyMatrix.FromKeyboard()) {
        return TransferResult::Done();
    }
    const int result = ReadFactoryKeyTable(context, tell);
    return result == RESULT_DONE ? TransferResult::Done()
                                 : TransferResult::Failed(TransferStep::FactoryKeyTable, result);
}

void ForgetKeyboard(CoreContext& context) {
    context.activeSlotCache.store(PROFILE_SLOT_UNKNOWN);
    context.known.Forget();
}

} // namespace quorvel
