/*
 * Turns the difference between two snapshots of the edit history into one short menu text.
 * NameOfStep asks DifferingParts which parts changed and hands the first of them, in a fixed
 * order, to that part's naming function. That function tests its own changes in a fixed order too
 * and stops at the first that fits, so the order of the tests decides the wording when a step
 * changed several things. The texts come from the language file by key, and their places are
 * filled with names and numbers. Only a renamed user mode yields a merge key; other steps leave it
 * empty.
 */
#include "undo/step_names.h"

#include <algorithm>
#include <map>
#include <vector>

#include "lighting/lighting_modes.h"
#include "model/assignment_text.h"
#include "model/keycodes.h"
#include "model/utf16.h"
#include "text/language_texts.h"
#include "text/safe_format.h"

namespace quorvel {

namespace {

std::string Places(const LanguageTexts& texts, std::string_view key, std::vector<std::string> values) {
    return FillPlaces(texts.Text(key), values);
}

std::string Counted(const LanguageTexts& texts, std::string_view key, std::size_t count) {
    const auto number = static_cast<std::int64_t>(count);
    return FillNumber(texts.Text(key), number);
}

std::string LightLabel(const LanguageTexts& texts, std::string_view key) {
    return texts.LangText(SECTION_LIGHT, key);
}

// The key a record of a profile block stands for: its display name, a G key by its bank.
std::string RecordKeyName(const LanguageTexts& texts, unsigned index) {
    // The G keys take G_KEY_RECORDS records in a row, bank A first. With g counted from 0, g =
    // G_KEYS_PER_BANK is the first key of bank B: its remainder is 0, so it is shown as number 1.
    if (index >= G_KEY_FIRST_RECORD && index < G_KEY_FIRST_RECORD + G_KEY_RECORDS) {
        const unsigned g = index - G_KEY_FIRST_RECORD;
        return FillNumber(texts.Text(g < G_KEYS_PER_BANK ? "G_KEY_OF_BANK_A" : "G_KEY_OF_BANK_B"),
                          g % G_KEYS_PER_BANK + 1);
    }
    return KeyNameOf(texts, CodeOfRow(index));
}

std::string MacroName(const MacroRecord& macro) {
    return Utf8FromUtf16(macro.Name());
}

// What a key does after the step, in the words of the key-setting dialog's pages.
std::string AssignmentName(const LanguageTexts& texts, const KeyAction& record,
                           const std::vector<MacroRecord>& macros) {
    switch (record.kind) {
    case KIND_DEFAULT:
        return texts.Text("PROFILE_DEFAULT");
    case KIND_KEY:
        return KeyNameOf(texts, static_cast<KeyCode>(record.code & 0xFFFF));
    case KIND_MACRO: {
        // Only the low 16 bits of the code are the macro's id; higher bits must be cut off before
        // the search, or no macro would match.
        const auto id = static_cast<std::uint16_t>(record.code & 0xFFFF);
        const auto macro = std::find_if(macros.begin(), macros.end(),
                                        [id](const MacroRecord& candidate) { return candidate.MacroId() == id; });
        // An id that is not in the list gives an empty name, so the step still names the key.
        return macro != macros.end() ? MacroName(*macro) : std::string();
    }
    case KIND_MEDIA:
        return MultimediaName(texts, record.code);
    case KIND_FUNCTION:
        return FunctionKeyName(texts, record.code);
    default:
        // Kinds the dialog never sets (they come from files): as the key's tooltip says it.
        return AssignmentText(texts, "", record, macros);
    }
}

// Sorts the records that differ by the first difference found, so a record lands in at most one of
// the two lists and the count of marks.
struct RecordChanges {
    /// Records whose assignment the user changed, and those whose parameter alone changed.
    std::vector<unsigned> assigned;
    std::vector<unsigned> parameters;
    std::size_t marks = 0;
    // Every record that differs, including those left out of the other members because they follow
    // a macro; it can therefore exceed their sum.
    std::size_t any = 0;
};

RecordChanges CompareRecords(const ProfileImage* before, const ProfileImage* after) {
    RecordChanges changes;
    // Without an image on both sides there are no records to compare and the result stays empty.
    // This also keeps WorkingName from reading a null image, since it looks up a record only when
    // one is listed here.
    if (before == nullptr || after == nullptr) {
        return changes;
    }
    for (unsigned address = 0; address < RECORD_COUNT; ++address) {
        const KeyAction was = before->Record(address);
        const KeyAction now = after->Record(address);
        if (was == now) {
            continue;
        }
        ++changes.any;
        if (was.kind != now.kind || was.code != now.code) {
            // A key that played a macro and lost it, or plays another by the same id, follows the macros.
            if (was.kind != KIND_MACRO || (now.kind != KIND_DEFAULT && now.kind != KIND_MACRO)) {
                // From a macro to a plain key counts as an assignment, and so does from the
                // default to a macro; from a macro to the default is counted in `any` alone.
                changes.assigned.push_back(address);
            }
        } else if (was.param != now.param) {
            changes.parameters.push_back(address);
        } else if (was.colourMark != now.colourMark) {
            ++changes.marks;
        }
    }
    return changes;
}

// The one change of the macros when there is one, else the number of macros changed.
std::string MacrosName(const LanguageTexts& texts, const std::vector<MacroRecord>& before,
                       const std::vector<MacroRecord>& after) {
    // Points into `before`, which outlives the map. Each macro of `after` takes its id out again,
    // so what is left at the end was deleted.
    std::map<std::uint16_t, const MacroRecord*> was;
    for (const MacroRecord& macro : before) {
        was[macro.MacroId()] = &macro;
    }
    std::vector<std::string> names;
    std::size_t changed = 0;
    for (const MacroRecord& macro : after) {
        const auto found = was.find(macro.MacroId());
        if (found == was.end()) {
            ++changed;
            names.push_back(Places(texts, "UNDO_STEP_MACRO_ADD", {MacroName(macro)}));
            continue;
        }
        const MacroRecord& old = *found->second;
        // Done before the comparison, so that an unchanged macro is not taken for a deleted one.
        // `old` refers to the macro in the list, not to the map's entry, and stays valid.
        was.erase(found);
        if (old == macro) {
            continue;
        }
        ++changed;
        // A macro counts once however much of it changed: the name goes first, then the events,
        // then the repeats. Event bytes are compared only when both counts agree, and only as far
        // as the events in use reach.
        if (old.Name() != macro.Name()) {
            names.push_back(Places(texts, "UNDO_STEP_MACRO_RENAME", {MacroName(old), MacroName(macro)}));
        } else if (old.EventCount() != macro.EventCount() ||
                   !std::equal(old.Bytes().begin() + MACRO_EVENTS_OFFSET,
                               old.Bytes().begin() + MACRO_EVENTS_OFFSET +
                                   static_cast<std::ptrdiff_t>(old.EventCount() * MACRO_EVENT_BYTES),
                               macro.Bytes().begin() + MACRO_EVENTS_OFFSET)) {
            names.push_back(Places(texts, "UNDO_STEP_MACRO_EDIT", {MacroName(macro)}));
        } else if (old.Cycles() != macro.Cycles()) {
            names.push_back(Places(texts, "UNDO_STEP_MACRO_CYCLES",
                                   {MacroName(macro), std::to_string(old.Cycles()), std::to_string(macro.Cycles())}));
        } else {
            // Name, events in use and repeats agree, yet the macros are unequal; any such
            // remaining difference is called an edit.
            names.push_back(Places(texts, "UNDO_STEP_MACRO_EDIT", {MacroName(macro)}));
        }
    }
    for (const auto& [id, macro] : was) {
        ++changed;
        names.push_back(Places(texts, "UNDO_STEP_MACRO_DELETE", {MacroName(*macro)}));
    }
    // `names` grows together with `changed`, so front() exists here. One macro renamed and another
    // deleted make 2, and the step gets the number instead.
    if (changed == 1) {
        return names.front();
    }
    // The same macros in another order, or several changed.
    return Counted(texts, "UNDO_STEP_MACROS", std::max<std::size_t>(changed, 1));
}

std::string WorkingName(const LanguageTexts& texts, const WorkingSetCopy& before, const WorkingSetCopy& after) {
    // Stands for a null list. Being an object of the same type, it lets the references below bind
    // without copying a macro list.
    static const std::vector<MacroRecord> none;
    const std::vector<MacroRecord>& macrosBefore = before.macros ? *before.macros : none;
    const std::vector<MacroRecord>& macrosAfter = after.macros ? *after.macros : none;
    const RecordChanges records = CompareRecords(before.image.get(), after.image.get());
    // Called only for a record CompareRecords listed, so `after` has an image. The remainder drops
    // the block: address PROFILE_BLOCK_RECORDS + 5 is named like address 5. A macro's name is
    // looked up among the macros after the step.
    const auto keyName = [&](unsigned address) {
        const ProfileImage& image = *after.image;
        return Places(texts, "UNDO_STEP_KEY",
                      {RecordKeyName(texts, address % PROFILE_BLOCK_RECORDS),
                       AssignmentName(texts, image.Record(address), macrosAfter)});
    };
    if (records.assigned.size() == 1) {
        return keyName(records.assigned.front());
    }
    if (records.assigned.size() > 1) {
        return Counted(texts, "UNDO_STEP_KEYS", records.assigned.size());
    }
    // Reached only when no assignment counts, so keys that merely lost their macro leave the
    // naming to the macro.
    if (macrosBefore != macrosAfter) {
        return MacrosName(texts, macrosBefore, macrosAfter);
    }
    if (records.parameters.size() == 1) {
        return keyName(records.parameters.front());
    }
    // Marks name the step only when no parameter changed. Three marks alone read as 3 marks; two
    // parameters and three marks on other keys fall through and read as 5 keys.
    if (records.parameters.empty() && records.marks > 0) {
        return Counted(texts, "UNDO_STEP_MARKS", records.marks);
    }
    // Several parameters, or what the user does not see (texts, the header): the keys touched.
    return Counted(texts, "UNDO_STEP_KEYS", std::max<std::size_t>(records.any, 1));
}

std::string Setting(const LanguageTexts& texts, std::string_view label, int before, int after) {
    return Places(texts, "UNDO_STEP_SETTING",
                  {LightLabel(texts, label), std::to_string(before), std::to_string(after)});
}

std::string LightingName(const LanguageTexts& texts, const LightingCopy& before, const LightingCopy& after) {
    const LightingSettings& was = before.settings;
    const LightingSettings& now = after.settings;
    // A step that changes the mode together with the brightness or speed is named by the effect
    // alone.
    if (was.mode != now.mode) {
        return Places(texts, "UNDO_STEP_EFFECT", {texts.ModeName(was.mode), texts.ModeName(now.mode)});
    }
    if (was.brightness != now.brightness) {
        // The stored value is turned into the slider's position, so that the menu shows the number
        // seen on the panel.
        return Setting(texts, "Light", BrightnessSliderPosition(was.brightness),
                       BrightnessSliderPosition(now.brightness));
    }
    if (was.speed != now.speed) {
        return Setting(texts, "Speed", SpeedSliderPosition(was.speed), SpeedSliderPosition(now.speed));
    }
    if (was.reportRate != now.reportRate) {
        // Stored from 0 but shown from 1: a change from 0 to 3 reads as 1 to 4.
        return Setting(texts, "Usb", was.reportRate + 1, now.reportRate + 1);
    }
    if (was.effectColour != now.effectColour || was.choiceColour != now.choiceColour) {
        return LightLabel(texts, "Color");
    }
    if (was.multicolour != now.multicolour) {
        return LightLabel(texts, "DC");
    }
    if (was.direction != now.direction) {
        return LightLabel(texts, "FX");
    }
    // None of the settings tested above differs, for instance when only the record's bytes
    // changed, so a general label has to do.
    return LightLabel(texts, "Deng");
}

StepName UserModesName(const LanguageTexts& texts, const UserModeCopy& before, const UserModeCopy& after) {
    for (std::size_t i = 0; i < before.names.size(); ++i) {
        if (before.names[i] != after.names[i]) {
            // The merge key holds the profile and the place in the list, such as
            // "user-mode-name:0:2" for the third name of profile 0. Letters typed into one name
            // thus merge, while another name or profile starts a new step.
            return {Places(texts, "UNDO_STEP_USER_MODE_RENAME", {before.names[i], after.names[i]}),
                    "user-mode-name:" + std::to_string(after.profile) + ":" + std::to_string(i)};
        }
    }
    const auto name = [](const UserModeCopy& copy) {
        const int mode = copy.state.userMode;
        // A mode outside the list gives an empty name rather than an index past the array.
        return mode >= 0 && mode < USER_MODE_COUNT ? copy.names[static_cast<std::size_t>(mode)] : std::string();
    };
    if (before.state.userMode != after.state.userMode) {
        return {Places(texts, "UNDO_STEP_USER_MODE", {name(before), name(after)}), {}};
    }
    // Tested before the keys, so a new base colour names the step even when key entries differ
    // with it.
    if (before.state.baseColour != after.state.baseColour) {
        return {LightLabel(texts, "JColor"), {}};
    }
    std::size_t painted = 0;
    for (std::size_t i = 0; i < before.keys.size(); ++i) {
        painted += before.keys[i] != after.keys[i] ? 1 : 0;
    }
    if (painted > 0) {
        return {Counted(texts, "UNDO_STEP_PAINT", painted), {}};
    }
    if (before.state.paintColour != after.state.paintColour) {
        return {LightLabel(texts, "Color"), {}};
    }
    if (before.state.tool != after.state.tool) {
        return {LightLabel(texts, "Tool"), {}};
    }
    // What is left is a difference in something not tested above, such as the file's bytes.
    return {LightLabel(texts, "Deng"), {}};
}

std::string ProfileFilesName(const LanguageTexts& texts, const std::vector<std::filesystem::path>& before,
                             const std::vector<std::filesystem::path>& after) {
    const auto missingFrom = [](const std::vector<std::filesystem::path>& in,
                                const std::vector<std::filesystem::path>& from) {
        std::vector<std::filesystem::path> missing;
        for (const std::filesystem::path& file : in) {
            // Paths are compared as they are written, without looking at the disk.
            if (std::find(from.begin(), from.end(), file) == from.end()) {
                missing.push_back(file);
            }
        }
        return missing;
    };
    const auto added = missingFrom(after, before);
    const auto removed = missingFrom(before, after);
    // A file added while another is removed gets the general title, and so does a list that was
    // only put in another order, since both differences are then empty. The name is shown without
    // folder and extension: "games/one.bin" reads as "one".
    if (added.size() == 1 && removed.empty()) {
        return Places(texts, "UNDO_STEP_PROFILE_ADD", {added.front().stem().string()});
    }
    if (removed.size() == 1 && added.empty()) {
        return Places(texts, "UNDO_STEP_PROFILE_REMOVE", {removed.front().stem().string()});
    }
    return texts.Text("PROFILE_MANAGER_TITLE");
}

} // namespace

StepName NameOfStep(const LanguageTexts& texts, const UndoSnapshot& before, const UndoSnapshot& after) {
    const UndoParts changed = DifferingParts(before, after);
    // A part held by only one snapshot also counts as differing, but cannot be compared. The check
    // of both sides passes over it, and the next part gets its turn.
    if ((changed & PartBit(UndoPart::Working)) != 0 && before.working && after.working) {
        return {WorkingName(texts, *before.working, *after.working), {}};
    }
    if ((changed & PartBit(UndoPart::Lighting)) != 0 && before.lighting && after.lighting) {
        return {LightingName(texts, *before.lighting, *after.lighting), {}};
    }
    if ((changed & PartBit(UndoPart::UserModes)) != 0 && before.userModes && after.userModes) {
        // Returned whole, because this is the one part whose name can carry a merge key.
        return UserModesName(texts, *before.userModes, *after.userModes);
    }
    if ((changed & PartBit(UndoPart::ProfileFiles)) != 0 && before.profileFiles && after.profileFiles) {
        return {ProfileFilesName(texts, *before.profileFiles, *after.profileFiles), {}};
    }
    return {LightLabel(texts, "Deng"), {}};
}

} // namespace quorvel
