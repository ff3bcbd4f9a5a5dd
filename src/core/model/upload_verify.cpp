#include "model/upload_verify.h"

#include <algorithm>
#include <vector>

#include "device/device_commands.h"
#include "device/settled_read.h"
#include "model/context.h"

namespace quorvel {

namespace {

// What was written, read back: a read that differs is read once more, so that an answer the keyboard
// gave without its data is not taken for a write it lost. RESULT_READ_IMPOSSIBLE: it differed twice.
int ReadBack(std::span<std::uint8_t> held, const AreaRead& read, std::span<const std::uint8_t> written) {
    return ReadSettled(
        held, read, [written](std::span<const std::uint8_t> bytes) { return std::ranges::equal(bytes, written); },
        ReadTrust::Checked);
}

} // namespace

TransferResult VerifyUpload(CoreContext& context, std::span<const std::uint8_t> block, std::span<const int> slots,
                            std::span<const KeyMatrix> matrices, const KeyMatrix& defaults) {
    if (context.device == nullptr) {
        return TransferResult::Failed(TransferStep::VerifyMacros, RESULT_NO_DEVICE);
    }
    DeviceCommands& device = *context.device;
    std::vector<std::uint8_t> macros(block.size());
    const int macrosRead = ReadBack(
        macros, [&device](std::span<std::uint8_t> into) { return device.ReadMacros(into); }, block);
    if (macrosRead == RESULT_READ_IMPOSSIBLE) {
        const auto kept = std::ranges::mismatch(macros, block).in1;
        return TransferResult::Differs(TransferStep::VerifyMacros, static_cast<int>(kept - macros.begin()));
    }
    if (macrosRead != RESULT_DONE) {
        return TransferResult::Failed(TransferStep::VerifyMacros, macrosRead);
    }
    for (std::size_t i = 0; i < slots.size() && i < matrices.size(); ++i) {
        const int slot = slots[i];
        KeyMatrix held{};
        const int read = ReadBack(
            held,
            [&device, slot](std::span<std::uint8_t> into) {
                return device.ReadKeymap(into.first<KEY_MATRIX_BYTES>(), slot);
            },
            matrices[i]);
        if (read == RESULT_READ_IMPOSSIBLE) {
            for (unsigned position = 0; position < KEY_MATRIX_ENTRIES; ++position) {
                if (EntryAt(held, position) != EntryAt(matrices[i], position)) {
                    return TransferResult::Differs(TransferStep::VerifyKeyTable, static_cast<int>(position), slot,
                                                   DecodeSlotCode(EntryAt(defaults, position)));
                }
            }
        }
        if (read != RESULT_DONE) {
            return TransferResult::Failed(TransferStep::VerifyKeyTable, read, slot);
        }
    }
    return TransferResult::Done();
}

} // namespace quorvel
