/*
 * Finds a key record in the active slot's block of the loaded image and reads it or flips its
 * mark. Both public functions take workingLock first and keep it until they finish, so the address
 * stays matched to the image it was checked against.
 */
#include "model/active_record.h"

#include <mutex>

#include "model/context.h"
#include "profiles/active_slot.h"

namespace quorvel {

namespace {

// The record's address in the image, when it can be known; the caller holds workingLock.
std::optional<unsigned> ActiveAddress(CoreContext& context, unsigned index) {
    const int slot = GetActiveSlot(context);
    // The negative test comes before the cast to unsigned below, which would turn -1 into a huge
    // slot number.
    if (!context.working.image || index >= PROFILE_BLOCK_RECORDS || slot < 0 ||
        slot >= static_cast<int>(PROFILE_BLOCK_COUNT)) {
        return std::nullopt;
    }
    return RecordAddress(static_cast<unsigned>(slot), index);
}

} // namespace

std::optional<KeyAction> ActiveSlotRecord(CoreContext& context, unsigned index) {
    std::lock_guard working(context.workingLock);
    const std::optional<unsigned> address = ActiveAddress(context, index);
    if (!address) {
        return std::nullopt;
    }
    return context.working.image->Record(*address);
}

std::optional<std::uint32_t> ToggleColourMark(CoreContext& context, unsigned index) {
    std::lock_guard working(context.workingLock);
    const std::optional<unsigned> address = ActiveAddress(context, index);
    if (!address) {
        return std::nullopt;
    }
    // Record() supplies a copy to edit, so the new mark reaches the image only through
    // SetRecord().
    KeyAction record = context.working.image->Record(*address);
    record.colourMark = record.colourMark == 0 ? 1 : 0;
    context.working.image->SetRecord(*address, record);
    return record.colourMark;
}

} // namespace quorvel
