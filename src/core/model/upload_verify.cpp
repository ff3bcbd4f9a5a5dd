#include "model/upload_verify.h"

#include <algorithm>
#include <vector>

#include "device/device_commands.h"
#include "model/context.h"

namespace quorvel {

TransferResult VerifyUpload(CoreContext& context, std::span<const std::uint8_t> block, std::span<const int> slots,
                            std::span<const KeyMatrix> matrices, const KeyMatrix& defaults) {
    if (context.device == nullptr) {
        return TransferResult::Failed(TransferStep::VerifyMacros, RESULT_NO_DEVICE);
    }
    std::vector<std::uint8_t> macros(block.size());
    if (const int read = context.device->ReadMacros(macros); read != RESULT_DONE) {
        return TransferResult::Failed(TransferStep::VerifyMacros, read);
    }
    if (const auto [kept, sent] = std::ranges::mismatch(macros, block); kept != macros.end()) {
        return TransferResult::Differs(TransferStep::VerifyMacros, static_cast<int>(kept - macros.begin()));
    }
    for (std::size_t i = 0; i < slots.size() && i < matrices.size(); ++i) {
        KeyMatrix held{};
        if (const int read = context.device->ReadKeymap(held, slots[i]); read != RESULT_DONE) {
            return TransferResult::Failed(TransferStep::VerifyKeyTable, read, slots[i]);
        }
        for (unsigned position = 0; position < KEY_MATRIX_ENTRIES; ++position) {
            if (EntryAt(held, position) != EntryAt(matrices[i], position)) {
                return TransferResult::Differs(TransferStep::VerifyKeyTable, static_cast<int>(position), slots[i],
                                               DecodeSlotCode(EntryAt(defaults, position)));
            }
        }
    }
    return TransferResult::Done();
}

} // namespace quorvel
