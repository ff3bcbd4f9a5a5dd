#include "model/upload.h"

#include <mutex>
#include <vector>

#include "device/device_commands.h"
#include "macros/macro_block.h"
#include "model/context.h"
#include "model/key_matrix.h"
#include "platform/prompts.h"
#include "profiles/active_slot.h"

namespace quorvel {

namespace {

int Send(CoreContext& context, auto command) {
    return context.device == nullptr ? RESULT_NO_DEVICE : command(*context.device);
}

} // namespace

int BuildAppliedSet(CoreContext& context, bool allSlots) {
    std::lock_guard working(context.workingLock);
    std::lock_guard applied(context.appliedLock);

    FreeAppliedTexts(context.applied);
    FreeMacros(context.applied);
    FreeAppliedImage(context.applied);
    if (!context.working.image) {
        return 0;
    }

    std::vector<std::uint8_t> textArea = LayOutKeyTexts(context.working);
    auto image = std::make_unique<ProfileImage>(*context.working.image);
    WriteProfileHeader(*image, context.working.MacroCount(), context.working.TextTotal());

    context.applied.image = std::move(image);
    context.applied.macros = context.working.macros;
    context.applied.textArea = std::move(textArea);
    return UploadConfiguration(context, allSlots);
}

int UploadConfiguration(CoreContext& context, bool allSlots) {
    std::lock_guard applied(context.appliedLock);
    const AppliedSet& set = context.applied;
    if (!set.image) {
        return 0;
    }

    const BlockSizes sizes = MacroBlockSizes(set.macros);
    const std::uint32_t area = context.macroAreaSize.load();
    if (area < sizes.minimal) {
        context.prompts.Inform(context.Text("EXTRA_MACRO_TOO_LONG"));
        return 0;
    }
    const bool withNames = area >= sizes.full;
    std::vector<std::uint8_t> block(withNames ? sizes.full : sizes.minimal);
    if (PackMacroBlock(set.macros, block, withNames) != 1) {
        return 0;
    }

    std::vector<int> slots;
    if (allSlots) {
        slots = {0, 1, 2};
    } else {
        const int active = GetActiveSlot(context);
        if (active < 0 || active >= PROFILE_SLOT_COUNT) {
            return 0;
        }
        slots = {active};
    }
    // One snapshot for every slot: an arrival replacing the matrix meanwhile cannot mix two.
    const KeyMatrix defaults = context.defaultKeyMatrix.Get();
    std::vector<KeyMatrix> matrices;
    for (int slot : slots) {
        matrices.push_back(EncodeKeyMatrix(*set.image, static_cast<unsigned>(slot), defaults, set.macros));
    }

    Send(context, [](DeviceCommands& device) { return device.Begin(); });
    Send(context, [&](DeviceCommands& device) { return device.WriteMacros(block); });
    int last = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        last = Send(context, [&](DeviceCommands& device) { return device.WriteKeymap(matrices[i], slots[i]); });
    }
    Send(context, [](DeviceCommands& device) { return device.End(); });

    if (!withNames) {
        context.prompts.Inform(context.Text("EXTRA_PROFILE_SPACE_TIGHT"));
    }
    return last == RESULT_DONE ? 1 : 0;
}

} // namespace quorvel
