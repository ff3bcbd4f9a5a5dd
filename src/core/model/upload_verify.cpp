/*
 * Compares what the keyboard now holds with the upload plan, part by part, the macro block first
 * and then the key tables in plan order. The first failed read or difference ends the check, so
 * later parts are not read. ReadBack() separates the two cases by its result, and VerifyUpload()
 * turns a difference into a position the user can be told about.
 */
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
    // The comparison is the test by which a read is accepted, so RESULT_DONE means that `held`
    // equals `written`.
    return ReadSettled(
        held, read, [written](std::span<const std::uint8_t> bytes) { return std::ranges::equal(bytes, written); },
        ReadTrust::Checked);
}

} // namespace

TransferResult VerifyUpload(CoreContext& context, const UploadPlan& plan, const KeyMatrix& defaults) {
    if (context.device == nullptr) {
        return TransferResult::Failed(TransferStep::VerifyMacros, RESULT_NO_DEVICE);
    }
    DeviceCommands& device = *context.device;
    for (const AreaPart& part : plan.blockParts) {
        const auto written = std::span<const std::uint8_t>(plan.block).subspan(part.offset, part.length);
        std::vector<std::uint8_t> held(part.length);
        const int read = ReadBack(
            held, [&](std::span<std::uint8_t> into) { return device.ReadMacrosAt(into, part.offset); }, written);
        if (read == RESULT_READ_IMPOSSIBLE) {
            // The index found is relative to the part, so the part's offset is added: the tenth
            // byte of a part at 112 is byte 121 of the macro area.
            const auto kept = std::ranges::mismatch(held, written).in1;
            return TransferResult::Differs(
                TransferStep::VerifyMacros,
                static_cast<int>(part.offset + static_cast<std::size_t>(kept - held.begin())));
        }
        if (read != RESULT_DONE) {
            return TransferResult::Failed(TransferStep::VerifyMacros, read);
        }
    }
    for (std::size_t i = 0; i < plan.slots.size() && i < plan.matrices.size() && i < plan.matrixParts.size(); ++i) {
        const int slot = plan.slots[i];
        for (const AreaPart& part : plan.matrixParts[i]) {
            const auto written = std::span<const std::uint8_t>(plan.matrices[i]).subspan(part.offset, part.length);
            std::vector<std::uint8_t> held(part.length);
            const int read = ReadBack(
                held, [&](std::span<std::uint8_t> into) { return device.ReadKeymapAt(into, slot, part.offset); },
                written);
            if (read == RESULT_READ_IMPOSSIBLE) {
                const auto kept = std::ranges::mismatch(held, written).in1;
                // An entry takes 3 bytes, and the offset is added before dividing because 56-byte
                // pieces do not end on entry borders. Index 5 in a part at offset 56 is byte 61,
                // which lies in entry 20.
                const auto position =
                    static_cast<unsigned>((part.offset + static_cast<std::size_t>(kept - held.begin())) / 3);
                // The key is looked up in the factory table, not in the written one, since a
                // remapped entry no longer tells which key it belongs to.
                return TransferResult::Differs(TransferStep::VerifyKeyTable, static_cast<int>(position), slot,
                                               DecodeSlotCode(EntryAt(defaults, position)));
            }
            if (read != RESULT_DONE) {
                return TransferResult::Failed(TransferStep::VerifyKeyTable, read, slot);
            }
        }
    }
    return TransferResult::Done();
}

} // namespace quorvel
