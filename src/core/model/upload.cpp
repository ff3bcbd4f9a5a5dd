/*
 * Turns the working configuration into bytes for the keyboard and sends them in one write
 * sequence. BuildAppliedSet() copies the WorkingSet into the AppliedSet and hands over to
 * UploadConfiguration(), which packs the macros, encodes the key tables, plans the parts to write,
 * writes them and has them read back. The checks that refuse an upload come before the first write
 * command. Both functions take the device lock and `appliedLock`, nested on one thread when the
 * first calls the second, so both locks must allow that. `context.known` links one upload to the
 * next.
 */
#include "model/upload.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "device/device_commands.h"
#include "device/device_lock.h"
#include "macros/macro_block.h"
#include "model/context.h"
#include "model/key_matrix.h"
#include "model/upload_plan.h"
#include "model/upload_verify.h"
#include "platform/prompts.h"
#include "profiles/active_slot.h"

namespace quorvel {

namespace {

// Without a device the command is not called, and RESULT_NO_DEVICE travels on like the result of a
// failed command, so the write sequence needs no null checks.
int Send(CoreContext& context, auto command) {
    return context.device == nullptr ? RESULT_NO_DEVICE : command(*context.device);
}

// After a failed write the keyboard is still asked to close the sequence; the failure stands
// whatever it answers.
TransferResult Abandon(CoreContext& context, TransferStep step, int command, int slot = -1) {
    Send(context, [](DeviceCommands& device) { return device.End(); });
    return TransferResult::Failed(step, command, slot);
}

} // namespace

// False gives an empty slot list, which UploadConfiguration() resolves to the slot that is active
// when it runs.
TransferResult BuildAppliedSet(CoreContext& context, bool allSlots) {
    return BuildAppliedSet(context, UploadRequest::Slots(allSlots));
}

TransferResult BuildAppliedSet(CoreContext& context, const UploadRequest& request) {
    // Held over the build, the transfer and its read-back.
    const DeviceLock keyboard(context.device);
    if (!keyboard) {
        return TransferResult::Busy();
    }
    // `workingLock` is taken before `appliedLock`; code taking them in the opposite order could
    // deadlock with this. Both stay held until the upload returns, so neither set changes under
    // it.
    std::lock_guard working(context.workingLock);
    std::lock_guard applied(context.appliedLock);

    // A blank stand-in for a configuration that could not be read would erase the keyboard's macros.
    if (context.workingIsPlaceholder) {
        context.prompts.Inform(context.Text("MAIN_APPLY_NOT_READ"));
        return TransferResult::Failed(TransferStep::NotRead);
    }
    FreeAppliedTexts(context.applied);
    FreeMacros(context.applied);
    FreeAppliedImage(context.applied);
    if (!context.working.image) {
        return TransferResult::Failed(TransferStep::NoConfiguration);
    }

    // Has to run before the macros are copied below: it writes the text offsets into the working
    // records, and the copies must carry them.
    std::vector<std::uint8_t> textArea = LayOutKeyTexts(context.working);
    auto image = std::make_unique<ProfileImage>(*context.working.image);
    // The header goes into the copy, not into the working image. The text size is taken here,
    // while `textArea` still owns the bytes that are moved away below.
    WriteProfileHeader(*image, context.working.MacroCount(), static_cast<std::uint32_t>(textArea.size()));

    context.applied.image = std::move(image);
    context.applied.macros = context.working.macros;
    context.applied.textArea = std::move(textArea);
    return UploadConfiguration(context, request);
}

TransferResult UploadConfiguration(CoreContext& context, const UploadRequest& request) {
    // From the reads the upload depends on to the read-back of what it wrote.
    const DeviceLock keyboard(context.device);
    if (!keyboard) {
        return TransferResult::Busy();
    }
    // Pieces are left out only where the keyboard holds them: not after another program's write.
    ForgetIfChangedElsewhere(context);
    std::lock_guard applied(context.appliedLock);
    const AppliedSet& set = context.applied;
    if (!set.image) {
        return TransferResult::Failed(TransferStep::NoConfiguration);
    }

    const BlockSizes sizes = MacroBlockSizes(set.macros);
    const std::uint32_t area = context.macroAreaSize.load();
    if (area < sizes.minimal) {
        context.prompts.Inform(context.Text("EXTRA_MACRO_TOO_LONG"));
        return TransferResult::Failed(TransferStep::MacroSpace);
    }
    // Names are dropped only when they alone make the block too large. With a minimal size of 900,
    // a full size of 1200 and an area of 1000 bytes, the block is packed without names into 900
    // bytes.
    const bool withNames = area >= sizes.full;
    std::vector<std::uint8_t> block(withNames ? sizes.full : sizes.minimal);
    if (PackMacroBlock(set.macros, block, withNames) != 1) {
        return TransferResult::Failed(TransferStep::MacroSpace);
    }

    // Key tables encoded against anything but the keyboard's own factory table would disable keys.
    if (const TransferResult factory = EnsureFactoryKeyTable(context); !factory.Ok()) {
        return factory;
    }
    // Every requested slot is checked before any write command, so one bad number stops the whole
    // upload instead of leaving some slots written. The first bad one is reported.
    std::vector<int> slots = request.keyTableSlots;
    if (const auto foreign =
            std::ranges::find_if(slots, [](int slot) { return slot < 0 || slot >= PROFILE_SLOT_COUNT; });
        foreign != slots.end()) {
        return TransferResult::Failed(TransferStep::KeyTable, RESULT_SLOT_OUT_OF_RANGE, *foreign);
    }
    if (slots.empty()) {
        // A failed read and an answer outside the slot range both end here, with the command
        // result of the read passed along.
        const SlotRead active = ReadActiveSlot(context);
        if (active.slot < 0 || active.slot >= PROFILE_SLOT_COUNT) {
            return TransferResult::Failed(TransferStep::ActiveSlot, active.command);
        }
        slots = {active.slot};
    }
    // One snapshot for every slot: an arrival replacing the matrix meanwhile cannot mix two.
    const KeyMatrix defaults = context.defaultKeyMatrix.Get();
    UploadPlan plan;
    plan.slots = slots;
    // `matrices` and `matrixParts` are filled in the order of `slots`, so index i means the same
    // slot in all three; the write loop and VerifyUpload() rely on that.
    for (int slot : slots) {
        plan.matrices.push_back(EncodeKeyMatrix(*set.image, static_cast<unsigned>(slot), defaults, set.macros));
    }
    plan.block = std::move(block);
    if (request.onlyChanges) {
        // What the keyboard is known to hold is not sent again.
        if (!context.known.HoldsMacroBlock(plan.block)) {
            const std::optional<std::vector<std::uint8_t>> held = context.known.MacroBlock();
            // With nothing known, ChangedParts() returns the whole block, so an upload of changes
            // then writes as much as a full one.
            plan.blockParts =
                ChangedParts(plan.block, held ? std::optional<std::span<const std::uint8_t>>(*held) : std::nullopt);
        }
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const std::optional<KeyMatrix> held = context.known.KeyTable(slots[i]);
            plan.matrixParts.push_back(ChangedParts(
                plan.matrices[i], held ? std::optional<std::span<const std::uint8_t>>(*held) : std::nullopt));
        }
        // Leaves before anything is forgotten, so the knowledge that made the upload needless
        // remains for the next one.
        if (plan.Empty()) {
            return TransferResult::Done();
        }
    } else {
        plan.blockParts = WholeArea(plan.block.size());
        for (std::size_t i = 0; i < slots.size(); ++i) {
            plan.matrixParts.push_back(WholeArea(KEY_MATRIX_BYTES));
        }
    }

    // From the first command on, the keyboard may hold any mix of the old and the new.
    context.known.ForgetMacroBlock();
    for (int slot : slots) {
        context.known.ForgetKeyTable(slot);
    }
    // Even a failed Begin goes through Abandon(), which tries to close the sequence but reports
    // the result of Begin.
    if (const int begun = Send(context, [](DeviceCommands& device) { return device.Begin(); }); begun != RESULT_DONE) {
        return Abandon(context, TransferStep::Begin, begun);
    }
    for (const AreaPart& part : plan.blockParts) {
        // Offsets in a part count from the start of the packed block, which is also where the
        // macro area starts, so one number serves both the source bytes and the target address.
        const auto bytes = std::span<const std::uint8_t>(plan.block).subspan(part.offset, part.length);
        if (const int written =
                Send(context, [&](DeviceCommands& device) { return device.WriteMacrosAt(bytes, part.offset); });
            written != RESULT_DONE) {
            return Abandon(context, TransferStep::Macros, written);
        }
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
        for (const AreaPart& part : plan.matrixParts[i]) {
            const auto bytes = std::span<const std::uint8_t>(plan.matrices[i]).subspan(part.offset, part.length);
            const int written = Send(
                context, [&](DeviceCommands& device) { return device.WriteKeymapAt(bytes, slots[i], part.offset); });
            if (written != RESULT_DONE) {
                return Abandon(context, TransferStep::KeyTable, written, slots[i]);
            }
        }
    }
    // No Abandon() here, because the command that failed is the closing one itself.
    if (const int ended = Send(context, [](DeviceCommands& device) { return device.End(); }); ended != RESULT_DONE) {
        return TransferResult::Failed(TransferStep::End, ended);
    }
    // Reading back waits until the sequence is closed. A mismatch returns before anything is
    // recorded, and without `verify` nothing is recorded either, so the areas forgotten above stay
    // unknown.
    if (request.verify) {
        if (const TransferResult kept = VerifyUpload(context, plan, defaults); !kept.Ok()) {
            return kept;
        }
        // The whole block and whole tables are recorded although only the written parts were read
        // back: the parts left out had matched what was known before the upload.
        context.known.MacroBlockIs(plan.block);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            context.known.KeyTableIs(slots[i], plan.matrices[i]);
        }
    }

    // Reached only after a successful transfer; an upload that found nothing to send has returned
    // earlier without this notice.
    if (!withNames) {
        context.prompts.Inform(context.Text("EXTRA_PROFILE_SPACE_TIGHT"));
    }
    return TransferResult::Done();
}

} // namespace quorvel
