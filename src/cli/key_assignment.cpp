/*
 * Translates key assignments between the text a user types and the records a slot holds.
 * ParseAssignment splits the text at "=", finds the record of the key and fills an Assignment from
 * the value; a macro is kept by name at this stage, so parsing needs no configuration.
 * BuildAssignedRecord later looks that name up in the macros it is given and makes the record.
 * AssignedValue goes the other way, from a record back to text. Failures come back as messages,
 * with a near name suggested where one is found.
 */
#include "key_assignment.h"

#include <algorithm>
#include <vector>

#include "json_fields.h"
#include "macros/key_choice.h"
#include "macros/key_setting_apply.h"
#include "model/utf16.h"
#include "profile_dump.h"

namespace quorvel::cli {

namespace {

// These are compared with folded input, so they have to be written in folded form themselves.
// AssignedValue prints the same constants, which keeps its output readable by ParseValue.
constexpr std::string_view MACRO_PREFIX = "macro";
constexpr std::string_view MEDIA_PREFIX = "media";
constexpr std::string_view FUNCTION_PREFIX = "function";
constexpr std::string_view KEY_PREFIX = "key";

// Whether a key can be sent by a key: the keys of the key list (keyboard keys, mouse buttons, wheel).
bool Sendable(KeyCode code) {
    return PositionOfCode(code) < KEY_LIST_SIZE;
}

// Suggestions for a value come from this list rather than from every key name, so that a user is
// not pointed to a key that Sendable then refuses.
std::vector<std::string> SendableNames(const KeyNames& names) {
    std::vector<std::string> list;
    for (unsigned position = 0; position < KEY_LIST_SIZE; ++position) {
        list.push_back(names.KeyName(CodeAtPosition(position)));
    }
    return list;
}

// The record index a key name means; an error message when none.
std::optional<unsigned> KeyIndex(std::string_view typed, const KeyNames& names, unsigned bank, std::string& error) {
    // G names are tried before the key names and are the only ones `bank` affects. They count from
    // 1 while GKeyRecordIndex counts from 0: "g3" with bank 1 asks for (2, 1).
    const std::string folded = FoldName(typed);
    for (unsigned n = 1; n <= G_KEYS_PER_BANK; ++n) {
        if (folded == "g" + std::to_string(n)) {
            return GKeyRecordIndex(n - 1, bank);
        }
    }
    if (const auto code = names.Key(typed)) {
        return RowOfCode(*code);
    }
    // Every named key can be assigned, even one that cannot be sent, so the suggestions here draw
    // on all key names plus the G keys.
    std::vector<std::string> all = names.KeyNameList();
    const std::vector<std::string> gKeys = GKeyNames();
    all.insert(all.end(), gKeys.begin(), gKeys.end());
    error = Unknown("unknown key", typed, all);
    return std::nullopt;
}

// Tries the fixed words first, then the prefixes, then a plain key name. `into` is changed only on
// success; on false, `error` is set and `into` is as it was.
bool ParseValue(std::string_view value, const KeyNames& names, Assignment& into, std::string& error) {
    const std::string folded = FoldName(value);
    if (folded == "none") {
        into.kind = KIND_DISABLED;
        return true;
    }
    if (folded == "default") {
        into.kind = KIND_DEFAULT;
        return true;
    }
    if (folded == "stopmacro") {
        into.kind = KIND_STOP_MACRO;
        return true;
    }
    std::string_view name = value;
    std::string prefix;
    // Only the four known prefixes are split off; with anything else before the colon the whole
    // value is looked up as a key name. A colon in first place is no separator. "key:" gets past
    // the fixed words: "key:none" looks for a key called "none" instead of disabling the key.
    if (const std::size_t colon = value.find(':'); colon != std::string_view::npos && colon > 0) {
        prefix = FoldName(value.substr(0, colon));
        if (prefix == MACRO_PREFIX || prefix == MEDIA_PREFIX || prefix == FUNCTION_PREFIX || prefix == KEY_PREFIX) {
            name = value.substr(colon + 1);
        } else {
            prefix.clear();
        }
    }
    if (prefix == MACRO_PREFIX) {
        if (name.empty()) {
            error = "a macro's name is missing after \"macro:\"";
            return false;
        }
        into.kind = KIND_MACRO;
        // The name is stored as typed and unchecked; an unknown macro is reported by
        // BuildAssignedRecord.
        into.macro = std::string(name);
        return true;
    }
    if (prefix == MEDIA_PREFIX) {
        const auto position = names.Media(name);
        if (!position) {
            error = Unknown("unknown multimedia function", name, names.MediaNameList());
            return false;
        }
        into.kind = KIND_MEDIA;
        into.position = *position;
        return true;
    }
    if (prefix == FUNCTION_PREFIX) {
        const auto position = names.Function(name);
        if (!position) {
            error = Unknown("unknown keyboard function", name, names.FunctionNameList());
            return false;
        }
        into.kind = KIND_FUNCTION;
        into.position = *position;
        return true;
    }
    const auto code = names.Key(name);
    if (!code) {
        error = Unknown("unknown key", name, SendableNames(names));
        return false;
    }
    // The name is a real key, but one outside the key list. If the same name is also a multimedia
    // function, the message shows how to write that instead.
    if (!Sendable(*code)) {
        error = Quoted(name) + " is no key a key can send";
        if (names.Media(name)) {
            error += "; for the multimedia function write media:" + names.KeyName(*code);
        }
        return false;
    }
    into.kind = KIND_KEY;
    into.target = *code;
    return true;
}

// The macro a name means: the exact name, else the only one equal to it folded.
std::optional<std::size_t> FindMacro(std::span<const MacroRecord> macros, std::string_view name) {
    // An exact match returns at once, even after folded matches were collected. With macros
    // "Build" and "BUILD", "BUILD" finds the second, while "build" matches both folded and finds
    // none, since a guess could assign the wrong macro. Of two macros with exactly the same name
    // the first is taken.
    std::vector<std::size_t> folded;
    for (std::size_t i = 0; i < macros.size(); ++i) {
        const std::string own = Utf8FromUtf16(macros[i].Name());
        if (own == name) {
            return i;
        }
        if (FoldName(own) == FoldName(name)) {
            folded.push_back(i);
        }
    }
    return folded.size() == 1 ? std::optional(folded.front()) : std::nullopt;
}

} // namespace

ParsedAssignment ParseAssignment(std::string_view text, const KeyNames& names, unsigned bank) {
    // The key "=" itself is written "==VALUE".
    const std::size_t equals = text.find('=', 1);
    // The search starts at 1, so "==a" gives the key "=" and the value "a", while "=a" has no
    // separator and is refused. Later equals signs belong to the value: "a==" assigns "=" to "a".
    if (equals == std::string_view::npos) {
        return {std::nullopt, Quoted(text) + " is no assignment (KEY=VALUE)"};
    }
    Assignment assignment;
    std::string error;
    const std::string_view key = text.substr(0, equals);
    const auto index = KeyIndex(key, names, bank, error);
    if (!index) {
        return {std::nullopt, error};
    }
    assignment.index = *index;
    // The name is taken from the record, not from the typed text, so messages show one spelling
    // however the key was written.
    assignment.keyName = RecordKeyName(*index, names);
    if (!ParseValue(text.substr(equals + 1), names, assignment, error)) {
        return {std::nullopt, assignment.keyName + ": " + error};
    }
    return {assignment, {}};
}

std::optional<KeyAction> BuildAssignedRecord(const Assignment& assignment, std::span<const MacroRecord> macros,
                                             std::string& error) {
    // gCode goes only into the records made directly below; for the other kinds BuildKeyRecord
    // gets the index and works from that.
    const bool gKey = assignment.index >= G_KEY_FIRST_RECORD;
    const std::uint16_t gCode = gKey ? GKeyCodeOfRecord(assignment.index - G_KEY_FIRST_RECORD) : 0;
    KeyChoice choice;
    choice.kind = assignment.kind;
    // These two values stand for "no macro" and are replaced only in the macro case.
    int macroIndex = -1;
    std::uint8_t cycles = 1;
    switch (assignment.kind) {
    case KIND_DISABLED:
    case KIND_STOP_MACRO:
        // Kinds the key-setting dialog has no page for.
        return KeyAction{assignment.kind, gCode, 0, 0, 0};
    case KIND_KEY: {
        // A target in the mouse list is passed as its place in that list, any other as a key code,
        // because KeyChoice keeps the two apart.
        const auto mouse = std::ranges::find(MouseFunctionList, assignment.target);
        choice.mouseOption = mouse != MouseFunctionList.end();
        if (choice.mouseOption) {
            choice.mouseEntry = static_cast<unsigned>(mouse - MouseFunctionList.begin());
        } else {
            choice.capturedCode = assignment.target;
        }
        break;
    }
    case KIND_MACRO: {
        const auto found = FindMacro(macros, assignment.macro);
        if (!found) {
            std::vector<std::string> known;
            for (const MacroRecord& macro : macros) {
                known.push_back(Utf8FromUtf16(macro.Name()));
            }
            // With no macros at all there is nothing to suggest, so the message says that instead.
            error = assignment.keyName + ": " +
                    (macros.empty() ? "there are no macros; no macro " + Quoted(assignment.macro)
                                    : Unknown("unknown macro", assignment.macro, known));
            return std::nullopt;
        }
        macroIndex = static_cast<int>(*found);
        cycles = macros[*found].Cycles();
        break;
    }
    case KIND_MEDIA:
        choice.mediaPosition = assignment.position;
        break;
    case KIND_FUNCTION:
        choice.functionPosition = assignment.position;
        break;
    default:
        break;
    }
    return BuildKeyRecord(assignment.index, choice, macros, macroIndex, cycles);
}

std::string AssignedValue(const KeyAction& record, std::optional<std::u16string_view> text,
                          std::span<const MacroRecord> macros, const KeyNames& names) {
    // A value without a name still shows as its number: an unnamed function with code 7 becomes
    // "function:#7".
    const auto orNumber = [](std::string name, std::string_view prefix, std::uint32_t value) {
        return std::string(prefix) + ":" + (name.empty() ? "#" + std::to_string(value) : name);
    };
    switch (record.kind) {
    case KIND_DEFAULT:
        return "default";
    case KIND_DISABLED:
        return "none";
    case KIND_KEY: {
        // Only a code that fits in 16 bits is looked up; a larger one is shown whole as "key:#N".
        const std::string name = record.code <= 0xFFFF ? names.KeyName(static_cast<KeyCode>(record.code)) : "";
        return name.empty() ? orNumber("", KEY_PREFIX, record.code) : name;
    }
    case KIND_PROGRAM:
    case KIND_TEXT:
        return std::string(record.kind == KIND_PROGRAM ? "program:" : "text:") +
               (text ? Quoted(Utf8FromUtf16(std::u16string(*text))) : "null");
    case KIND_MACRO: {
        // The macro's id is the low 16 bits of the code: 0x20005 means id 5, shown as "macro:#5"
        // when no macro has that id.
        const auto macro =
            std::ranges::find(macros, static_cast<std::uint16_t>(record.code & 0xFFFF), &MacroRecord::MacroId);
        return orNumber(macro == macros.end() ? "" : Utf8FromUtf16(macro->Name()), MACRO_PREFIX, record.code & 0xFFFF);
    }
    case KIND_STOP_MACRO:
        return "stopMacro";
    case KIND_MEDIA:
        return orNumber(record.code <= 0xFFFF ? names.MediaName(record.code) : "", MEDIA_PREFIX, record.code);
    case KIND_FUNCTION:
        return orNumber(record.code <= 0xFFFF ? names.FunctionName(record.code) : "", FUNCTION_PREFIX, record.code);
    default:
        return "kind:" + std::to_string(record.kind);
    }
}

std::string RecordKeyName(unsigned index, const KeyNames& names) {
    // G records are sorted out first because they lie past the key rows; the bound then keeps any
    // other index inside the table.
    if (IsGKeyRecord(index)) {
        return GKeyName(index);
    }
    return index < KEY_TABLE_ROWS ? names.KeyName(CodeOfRow(index)) : std::string();
}

} // namespace quorvel::cli
