/*
 * Turns the dialog's choice into a key record and stores it in the working set. ApplyKeySetting()
 * writes the macros back first, then finds the record in the active slot, has BuildKeyRecord()
 * make the new values and WriteKeyRecord() merge them in. An early return still carries the result
 * of the macro write-back, which has already happened by then.
 */
#include "macros/key_setting_apply.h"

#include <mutex>

#include "model/context.h"
#include "model/media_keys.h"
#include "profiles/active_slot.h"

namespace quorvel {

namespace {

bool IsGKeyRecord(unsigned index) {
    return index >= G_KEY_FIRST_RECORD && index < G_KEY_FIRST_RECORD + G_KEY_RECORDS;
}

} // namespace

std::optional<KeyAction> BuildKeyRecord(unsigned editIndex, const KeyChoice& choice,
                                        std::span<const MacroRecord> macros, int macroIndex, std::uint8_t cycles) {
    // The range check comes first because the unsigned subtraction would wrap for a smaller index.
    const std::uint16_t gCode = IsGKeyRecord(editIndex) ? GKeyCodeOfRecord(editIndex - G_KEY_FIRST_RECORD) : 0;
    KeyAction record;
    record.kind = choice.kind;
    record.param = gCode;
    switch (choice.kind) {
    case KIND_DEFAULT:
        break;
    case KIND_KEY:
        if (choice.mouseOption) {
            if (choice.mouseEntry < MouseFunctionList.size()) {
                // An entry outside the list leaves the code at 0, which the check at the end turns
                // into the default.
                record.code = MouseFunctionList[choice.mouseEntry];
            }
        } else if (RowOfCode(choice.capturedCode) != editIndex) {
            // A key given its own code also keeps code 0 and ends as the default.
            record.code = choice.capturedCode;
        }
        break;
    case KIND_MACRO:
        if (!macros.empty()) {
            const bool selected = macroIndex >= 0 && static_cast<std::size_t>(macroIndex) < macros.size();
            record.code = macros[selected ? static_cast<std::size_t>(macroIndex) : 0].MacroId();
            record.param = cycles;
        }
        break;
    case KIND_MEDIA:
    case KIND_FUNCTION: {
        const bool media = choice.kind == KIND_MEDIA;
        const unsigned position = media ? choice.mediaPosition : choice.functionPosition;
        if (position < (media ? MEDIA_KEY_COUNT : FUNCTION_KEY_COUNT)) {
            record.code = position;
        } else {
            // Position 0 is a valid choice here, so a bad position has to change the kind itself;
            // the code 0 check below covers single keys and macros.
            record.kind = KIND_DEFAULT;
        }
        break;
    }
    default:
        return std::nullopt;
    }
    if ((record.kind == KIND_KEY || record.kind == KIND_MACRO) && record.code == 0) {
        // Resetting the whole record also puts the G code back where a macro had stored its
        // cycles.
        record = {KIND_DEFAULT, gCode, 0, 0, 0};
    }
    return record;
}

bool WriteKeyRecord(WorkingSet& set, unsigned address, const KeyAction& built) {
    bool changed = false;
    if (set.texts.Length(address) != 0) {
        set.texts.Clear(address);
        changed = true;
    }
    const KeyAction before = set.image->Record(address);
    // Starting from the stored record carries over the fields that `built` does not decide.
    KeyAction record = before;
    record.kind = built.kind;
    record.param = built.param;
    record.code = built.code;
    set.image->SetRecord(address, record);
    return changed || record != before;
}

KeyApplyResult ApplyMacroEdits(CoreContext& context, MacroEditor& editor) {
    KeyApplyResult result;
    std::lock_guard working(context.workingLock);
    // The copy is needed for the comparison because WriteBackMacros() replaces this list.
    const std::vector<MacroRecord> macrosBefore = context.working.macros;
    result.writeBack = editor.WriteBackMacros();
    result.macrosChanged = context.working.macros != macrosBefore;
    result.status = KeyApplyStatus::MacrosOnly;
    return result;
}

KeyApplyResult ApplyKeySetting(CoreContext& context, MacroEditor& editor, unsigned editIndex, const KeyChoice& choice) {
    // ApplyMacroEdits() and WriteBackMacros() lock workingLock again on this thread, so it has to
    // be a mutex that its owner can lock repeatedly.
    std::lock_guard working(context.workingLock);
    // This must precede BuildKeyRecord(): the editor's current index refers to the editor's list,
    // and the working list matches it after the write-back.
    KeyApplyResult result = ApplyMacroEdits(context, editor);

    if (editIndex >= PROFILE_BLOCK_RECORDS) {
        result.status = KeyApplyStatus::NoSuchRecord;
        return result;
    }
    if (!context.working.image) {
        result.status = KeyApplyStatus::NoImage;
        return result;
    }
    const int slot = GetActiveSlot(context);
    if (slot < 0 || slot >= static_cast<int>(PROFILE_BLOCK_COUNT)) {
        result.status = KeyApplyStatus::SlotUnknown;
        return result;
    }
    const unsigned address = RecordAddress(static_cast<unsigned>(slot), editIndex);
    const KeyAction before = context.working.image->Record(address);
    // Set before the choice is examined, so a Kept result still reports the record as it stands.
    result.record = before;

    const std::optional<KeyAction> built =
        BuildKeyRecord(editIndex, choice, context.working.macros, editor.CurrentMacro(), editor.Cycles());
    if (!built) {
        result.status = KeyApplyStatus::Kept;
        return result;
    }
    result.recordChanged = WriteKeyRecord(context.working, address, *built);
    result.record = context.working.image->Record(address);
    result.status = KeyApplyStatus::Written;
    return result;
}

} // namespace quorvel
