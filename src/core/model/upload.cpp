#include "model/upload.h"

#include <algorithm>
#include <ranges>
#include <mutex>
#include <vector>

#include "device/device_commands.h"
#include "macros/macro_block.h"
#include "model/context.h"
#include "model/key_matrix.h"
#include "model/upload_verify.h"
#include "platform/prompts.h"
#include "profiles/active_slot.h"

namespace quorvel {

namespace {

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

TransferResult BuildAppliedSet(CoreContext& context, bool allSlots) {
    return BuildAppliedSet(context, UploadRequest::Slots(allSlots));
}

TransferResult BuildAppliedSet(CoreContext& context, const UploadRequest& request) {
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

    std::vector<std::uint8_t> textArea = LayOutKeyTexts(context.working);
    auto image = std::make_unique<ProfileImage>(*context.working.image);
    WriteProfileHeader(*image, context.working.MacroCount(), static_cast<std::uint32_t>(textArea.size()));

    context.applied.image = std::move(image);
    context.applied.macros = context.working.macros;
    context.applied.textArea = std::move(textArea);
    return UploadConfiguration(context, request);
}

TransferResult UploadConfiguration(CoreContext& context, const UploadRequest& request) {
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
    const bool withNames = area >= sizes.full;
    std::vector<std::uint8_t> block(withNames ? sizes.full : sizes.minimal);
    if (PackMacroBlock(set.macros, block, withNames) != 1) {
        return TransferResult::Failed(TransferStep::MacroSpace);
    }

    // Key tables encoded against anything but the keyboard's own factory table would disable keys.
    if (const TransferResult factory = EnsureFactoryKeyTable(context); !factory.Ok()) {
        return factory;
    }
    std::vector<int> slots = request.keyTableSlots;
    if (const auto foreign =
            std::ranges::find_if(slots, [](int slot) { return slot < 0 || slot >= PROFILE_SLOT_COUNT; });
        foreign != slots.end()) {
        return TransferResult::Failed(TransferStep::KeyTable, RESULT_SLOT_OUT_OF_RANGE, *foreign);
    }
    if (slots.empty()) {
        const SlotRead active = ReadActiveSlot(context);
        if (active.slot < 0 || active.slot >= PROFILE_SLOT_COUNT) {
            return TransferResult::Failed(TransferStep::ActiveSlot, active.command);
        }
        slots = {active.slot};
    }
    // One snapshot for every slot: an arrival replacing the matrix meanwhile cannot mix two.
    const KeyMatrix defaults = context.defaultKeyMatrix.Get();
    std::vector<KeyMatrix> matrices;
    for (int slot : slots) {
        matrices.push_back(EncodeKeyMatrix(*set.image, static_cast<unsigned>(slot), defaults, set.macros));
    }

    if (request.skipWhenHeld && context.known.HoldsMacroBlock(block) &&
        std::ranges::all_of(std::views::iota(std::size_t{0}, slots.size()),
                            [&](std::size_t i) { return context.known.HoldsKeyTable(slots[i], matrices[i]); })) {
        return TransferResult::Done();
    }

    // From the first command on, the keyboard may hold any mix of the old and the new.
    context.known.ForgetMacroBlock();
    for (int slot : slots) {
        context.known.ForgetKeyTable(slot);
    }
    if (const int begun = Send(context, [](DeviceCommands& device) { return device.Begin(); }); begun != RESULT_DONE) {
        return Abandon(context, TransferStep::Begin, begun);
    }
    if (const int written = Send(context, [&](DeviceCommands& device) { return device.WriteMacros(block); });
        written != RESULT_DONE) {
        return Abandon(context, TransferStep::Macros, written);
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const int written =
            Send(context, [&](DeviceCommands& device) { return device.WriteKeymap(matrices[i], slots[i]); });
        if (written != RESULT_DONE) {
            return Abandon(context, TransferStep::KeyTable, written, slots[i]);
        }
    }
    if (const int ended = Send(context, [](DeviceCommands& device) { return device.End(); }); ended != RESULT_DONE) {
        return TransferResult::Failed(TransferStep::End, ended);
    }
    if (request.verify) {
        if (const TransferResult kept = VerifyUpload(context, block, slots, matrices, defaults); !kept.Ok()) {
            return kept;
        }
        context.known.MacroBlockIs(block);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            context.known.KeyTableIs(slots[i], matrices[i]);
        }
    }

    if (!withNames) {
        context.prompts.Inform(context.Text("EXTRA_PROFILE_SPACE_TIGHT"));
    }
    return TransferResult::Done();
}

} // namespace quorvel
