/*
 * Builds a working set from a JSON document of the shape the dump prints, stopping at the first
 * value it cannot accept. A blank image is laid down first, then the device block, the macros, the
 * slots and the spare block are put over it. For each record the index is settled first, then the
 * kind, the code with its text, and the param, since each of these steps relies on the ones
 * before. A refusal returns false up through the callers with the message in the importer, and the
 * half-filled set is thrown away.
 */
#include "profile_import.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "json_fields.h"
#include "macro_import.h"
#include "model/key_names.h"
#include "model/keycodes.h"
#include "model/media_keys.h"
#include "model/utf16.h"
#include "profile_dump.h"

namespace quorvel::cli {

namespace {

// Also the number of the spare block, which follows the slots; block numbers below it are slots.
constexpr unsigned SLOT_COUNT = 3;

// Reads one document into one set. A step that returns false has left its message in the error the
// caller picks up, so callers just pass the false on.
class Importer : public JsonReader {
public:
    explicit Importer(const KeyNames& names)
        : names(names) {}

    // Members may be missing: an empty object gives a blank configuration. Unknown members are
    // refused, so a misspelt name does not pass for a missing one.
    bool Run(const Json& document, WorkingSet& set) {
        if (!document.is_object()) {
            return Fail("", "expected an object with slots and macros, not " + Shown(document));
        }
        if (!OnlyMembers(document, "", {"header", "slots", "macros", "block3", "deviceBlock"})) {
            return false;
        }
        // The image has to exist before anything else runs, as the device block and the records
        // are written straight into it. What the document does not mention keeps the values set
        // here.
        set.image = MakeBlankImage();
        for (unsigned block = 0; block < SLOT_COUNT; ++block) {
            InitProfileBlock(*set.image, block);
        }
        // A dumped document can be imported with its header left in, but none of its values is
        // used; only its type is checked.
        if (const Json* header = Find(document, "header"); header != nullptr && !header->is_object()) {
            return Fail("header", "expected an object (its values are read over), not " + Shown(*header));
        }
        if (const Json* device = Find(document, "deviceBlock"); device != nullptr && !DeviceBlock(*device, set)) {
            return false;
        }
        // Macros first: a macro record without a parameter plays its macro as often as its cycles say.
        if (const Json* macros = Find(document, "macros"); macros != nullptr) {
            // An empty string means success. The message is already complete, so it is taken over
            // as it is and not passed through Fail().
            if (std::string failed = MacrosFromJson(*macros, names, set.macros); !failed.empty()) {
                error = std::move(failed);
                return false;
            }
        }
        if (const Json* slots = Find(document, "slots"); slots != nullptr && !Slots(*slots, set)) {
            return false;
        }
        if (const Json* spare = Find(document, "block3"); spare != nullptr) {
            if (!spare->is_object()) {
                return Fail("block3", "expected an object with records, not " + Shown(*spare));
            }
            if (!OnlyMembers(*spare, "block3", {"records"})) {
                return false;
            }
            // The spare block has its own set of seen indexes, so a key listed in a slot may be
            // listed here too.
            std::bitset<PROFILE_BLOCK_RECORDS> seen;
            if (const Json* records = Find(*spare, "records");
                records != nullptr && !Records(*records, "block3.records", SPARE_BLOCK, true, seen, set)) {
                return false;
            }
        }
        return true;
    }

private:
    bool DeviceBlock(const Json& value, WorkingSet& set) {
        // The type test must come first, because get_ref() throws when the value is not a string.
        // Length and digits are checked here so that the conversion below cannot fail halfway
        // through the block.
        const bool hex =
            value.is_string() && value.get_ref<const std::string&>().size() == 2 * DEVICE_BLOCK_BYTES &&
            value.get_ref<const std::string&>().find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        if (!hex) {
            return Fail("deviceBlock", "expected " + std::to_string(2 * DEVICE_BLOCK_BYTES) +
                                           " hexadecimal digits, not " + Shown(value));
        }
        const std::string& digits = value.get_ref<const std::string&>();
        auto block = set.image->Bytes().subspan<DEVICE_BLOCK_OFFSET, DEVICE_BLOCK_BYTES>();
        for (std::size_t i = 0; i < DEVICE_BLOCK_BYTES; ++i) {
            // Two digits make one byte: in "3FA0" i = 0 takes "3F" and i = 1 takes "A0".
            block[i] = static_cast<std::uint8_t>(std::stoul(digits.substr(2 * i, 2), nullptr, 16));
        }
        return true;
    }

    // ---- slots and records ----

    bool Slots(const Json& value, WorkingSet& set) {
        if (!value.is_array()) {
            return Fail("slots", "expected an array of slots, not " + Shown(value));
        }
        if (value.size() > SLOT_COUNT) {
            return Fail("slots",
                        std::to_string(value.size()) + " slots; the keyboard has " + std::to_string(SLOT_COUNT));
        }
        // Slots may come in any order, so the numbers used are noted rather than expected to rise.
        std::bitset<SLOT_COUNT> given;
        for (std::size_t s = 0; s < value.size(); ++s) {
            const std::string path = Element("slots", s);
            const Json& slot = value[s];
            if (!slot.is_object()) {
                return Fail(path, "expected a slot object, not " + Shown(slot));
            }
            if (!OnlyMembers(slot, path, {"slot", "records", "unassigned"})) {
                return false;
            }
            // Without a "slot" member the position in the array counts. In an array whose first
            // entry says slot 1 and whose second says nothing, the second also means slot 1 and is
            // refused as given twice.
            const auto number = WholeMember(slot, path, "slot", SLOT_COUNT - 1, static_cast<std::uint32_t>(s));
            if (!number) {
                return false;
            }
            if (given.test(*number)) {
                return Fail(Member(path, "slot"), "slot " + std::to_string(*number) + " is given twice");
            }
            given.set(*number);
            // Shared by both lists of the slot, so a key cannot stand in "records" and in
            // "unassigned" at once; the later entry would overwrite the earlier.
            std::bitset<PROFILE_BLOCK_RECORDS> seen;
            for (const auto& [member, anyKind] : {std::pair{"records", true}, std::pair{"unassigned", false}}) {
                const Json* records = Find(slot, member);
                if (records != nullptr && !Records(*records, Member(path, member), *number, anyKind, seen, set)) {
                    return false;
                }
            }
        }
        return true;
    }

    // Records before a refused one have already been written to the set, which is why the caller
    // must drop the set on failure.
    bool Records(const Json& value, const std::string& path, unsigned block, bool anyKind,
                 std::bitset<PROFILE_BLOCK_RECORDS>& seen, WorkingSet& set) {
        if (!value.is_array()) {
            return Fail(path, "expected an array of records, not " + Shown(value));
        }
        for (std::size_t r = 0; r < value.size(); ++r) {
            if (!Record(value[r], Element(path, r), block, anyKind, seen, set)) {
                return false;
            }
        }
        return true;
    }

    /// The record index a record object means, by `index`, by `key` (and `bank`), or by both.
    std::optional<unsigned> IndexOf(const Json& record, const std::string& path) {
        const Json* indexValue = Find(record, "index");
        const Json* key = Find(record, "key");
        const Json* bankValue = Find(record, "bank");
        std::optional<unsigned> bank;
        if (bankValue != nullptr) {
            if (*bankValue != "A" && *bankValue != "B") {
                Fail(Member(path, "bank"), "expected \"A\" or \"B\", not " + Shown(*bankValue));
                return std::nullopt;
            }
            // Left unset when no bank is given, which is not the same as bank A: only a bank that
            // was given is checked against the index below.
            bank = *bankValue == "B" ? 1 : 0;
        }
        std::optional<unsigned> index;
        if (indexValue != nullptr) {
            const auto number = Whole(*indexValue, Member(path, "index"), PROFILE_BLOCK_RECORDS - 1);
            if (!number) {
                return std::nullopt;
            }
            index = *number;
        }
        std::optional<unsigned> named;
        // The dump writes a null key for a row without a name, so null counts as not given and the
        // index has to identify the record.
        if (key != nullptr && !key->is_null()) {
            if (!key->is_string()) {
                Fail(Member(path, "key"), "expected a key's name, not " + Shown(*key));
                return std::nullopt;
            }
            // Without a bank a G key's name means bank A, unless an index is given, which then
            // decides.
            named = NamedIndex(key->get_ref<const std::string&>(), bank.value_or(0), index, Member(path, "key"));
            if (!named) {
                return std::nullopt;
            }
        }
        if (!index && !named) {
            Fail(path, "the key is missing (key, or index)");
            return std::nullopt;
        }
        // When both are given, NamedIndex() has already made sure that the name fits the index, so
        // the index can be taken.
        const unsigned result = index.value_or(named.value_or(0));
        if (bank && !IsGKeyRecord(result)) {
            Fail(Member(path, "bank"), "only the G keys have a bank");
            return std::nullopt;
        }
        // The division gives the bank: offset 12 from the first G record is 12 / 9 = 1, bank B, so
        // bank "A" beside that index is refused.
        if (bank && *bank != (result - G_KEY_FIRST_RECORD) / G_KEYS_PER_BANK) {
            Fail(Member(path, "bank"), Shown(*bankValue) + " is not the bank of index " + std::to_string(result));
            return std::nullopt;
        }
        return result;
    }

    /// The index a key name means; with `index` given, whether the name is the name of that index.
    std::optional<unsigned> NamedIndex(const std::string& typed, unsigned bank, std::optional<unsigned> index,
                                       const std::string& path) {
        const std::string folded = FoldName(typed);
        // G keys are tried before the key table because their records lie outside the rows that
        // key codes lead to.
        for (unsigned n = 1; n <= G_KEYS_PER_BANK; ++n) {
            if (folded == "g" + std::to_string(n)) {
                const unsigned g = GKeyRecordIndex(n - 1, bank);
                // The bank is left out of this test: "G4" fits offsets 3 and 12 alike. IndexOf()
                // compares a given bank afterwards.
                const bool same =
                    !index || (IsGKeyRecord(*index) && (*index - G_KEY_FIRST_RECORD) % G_KEYS_PER_BANK == n - 1);
                if (!same) {
                    Fail(path, Quoted(typed) + " is not the key of index " + std::to_string(*index));
                    return std::nullopt;
                }
                return index.value_or(g);
            }
        }
        if (index) {
            // With an index the typed name is only compared with that row's key and not looked up
            // by itself.
            if (*index < KEY_TABLE_ROWS && NamesKey(names, typed, CodeOfRow(*index))) {
                return index;
            }
            const std::string own = *index < KEY_TABLE_ROWS ? names.KeyName(CodeOfRow(*index)) : std::string();
            Fail(path, Quoted(typed) + " is not the key of index " + std::to_string(*index) + Named(own));
            return std::nullopt;
        }
        // A known key whose code has no row in the table has no record to assign, so it ends in
        // the same message as an unknown name.
        if (const auto code = names.Key(typed); code && RowOfCode(*code) < KEY_TABLE_ROWS) {
            return RowOfCode(*code);
        }
        // The G keys are not in the general name list and are added so that the message can offer
        // them too.
        std::vector<std::string> known = names.KeyNameList();
        const std::vector<std::string> gKeys = GKeyNames();
        known.insert(known.end(), gKeys.begin(), gKeys.end());
        Fail(path, Unknown("unknown key", typed, known));
        return std::nullopt;
    }

    // Takes a kind by name or by number, the number being the place in KIND_NAMES: "macro" and 4
    // mean the same. Reordering that table would change both what files mean and what dumps say.
    std::optional<std::uint16_t> KindOf(const Json& value, const std::string& path) {
        static const std::vector<std::string> KIND_LIST(KIND_NAMES.begin(), KIND_NAMES.end());
        std::string expected;
        for (const std::string_view kind : KIND_NAMES) {
            expected += (expected.empty() ? "" : ", ") + std::string(kind);
        }
        if (value.is_string()) {
            const std::string folded = FoldName(value.get_ref<const std::string&>());
            for (std::size_t k = 0; k < KIND_NAMES.size(); ++k) {
                // Both sides are folded, as a table name such as "stopMacro" would otherwise not
                // match a folded input.
                if (FoldName(KIND_NAMES[k]) == folded) {
                    return static_cast<std::uint16_t>(k);
                }
            }
            Fail(path, Unknown("unknown kind", value.get_ref<const std::string&>(), KIND_LIST) +
                           " (the kinds: " + expected + ")");
            return std::nullopt;
        }
        // Integers from 0 to 8 pass; 9, -1 and 4.0 are refused, the last because it is stored as a
        // floating-point number.
        if ((value.is_number_unsigned() || value.is_number_integer()) && value.get<std::int64_t>() >= 0 &&
            value.get<std::uint64_t>() < KIND_NAMES.size()) {
            return static_cast<std::uint16_t>(value.get<std::uint64_t>());
        }
        Fail(path, Shown(value) + " is not a kind (the kinds: " + expected + ", or their numbers 0 to 8)");
        return std::nullopt;
    }

    // Settles all fields in a local record and writes it only once they have all been accepted.
    bool Record(const Json& value, const std::string& path, unsigned block, bool anyKind,
                std::bitset<PROFILE_BLOCK_RECORDS>& seen, WorkingSet& set) {
        if (!value.is_object()) {
            return Fail(path, "expected a record object, not " + Shown(value));
        }
        if (!OnlyMembers(value, path,
                         {"index", "key", "bank", "kind", "code", "param", "target", "playCount", "gCode", "text",
                          "textLength", "colourMark", "spare"})) {
            return false;
        }
        const auto index = IndexOf(value, path);
        if (!index) {
            return false;
        }
        // The index is below the block's record count by now, which test() needs, as it throws on
        // a larger one.
        if (seen.test(*index)) {
            return Fail(path, "the key of index " + std::to_string(*index) + " is given twice in this block");
        }
        seen.set(*index);
        const KeyAction blank = BlankRecord(block, *index);
        // Starting from the blank record means that a G key entry that names no param keeps its G
        // code.
        KeyAction record = blank;

        const Json* kind = Find(value, "kind");
        if (kind == nullptr && anyKind) {
            return Fail(path, "the kind is missing");
        }
        if (kind != nullptr) {
            const auto number = KindOf(*kind, Member(path, "kind"));
            if (!number) {
                return false;
            }
            // An unassigned entry may leave the kind out, in which case the blank record's kind
            // stays; any other kind would turn the key into an assigned one.
            if (!anyKind && *number != KIND_DEFAULT) {
                return Fail(Member(path, "kind"), "an unassigned key's kind is default; list it in records");
            }
            record.kind = *number;
        }
        const unsigned address = RecordAddress(block, *index);
        std::optional<std::u16string> text;
        // Code() has to come first: for a macro record Param() looks up the macro by the code set
        // there. Both need the kind set above.
        if (!Code(value, path, record, text) || !Param(value, path, *index, blank, set.macros, record)) {
            return false;
        }
        const auto mark = WholeMember(value, path, "colourMark", U32_MAX, blank.colourMark);
        const auto spare = WholeMember(value, path, "spare", U32_MAX, blank.spare);
        if (!mark || !spare) {
            return false;
        }
        record.colourMark = *mark;
        record.spare = *spare;
        set.image->SetRecord(address, record);
        // The text is kept apart from the image under the same address, where the dump looks it
        // up; a null text stores nothing.
        if (text) {
            set.texts.Set(address, *text);
        }
        return true;
    }

    /// The record's `code`, from `code`, its `target` or its text.
    bool Code(const Json& value, const std::string& path, KeyAction& record, std::optional<std::u16string>& text) {
        const Json* target = Find(value, "target");
        const bool targeted = record.kind == KIND_KEY || record.kind == KIND_MEDIA || record.kind == KIND_FUNCTION;
        if (target != nullptr && !targeted) {
            return Fail(Member(path, "target"), "only key, media and function records have a target");
        }
        // Called for records of all kinds, because it also refuses a text on a kind that has none.
        if (!TextOf(value, path, record.kind, text)) {
            return false;
        }
        const Json* codeValue = Find(value, "code");
        std::optional<std::uint32_t> code;
        // The code is checked for range even when a text or a target makes it unnecessary, so a
        // malformed one is not passed over.
        if (codeValue != nullptr && !(code = Whole(*codeValue, Member(path, "code"), U32_MAX))) {
            return false;
        }
        if (text) {
            record.code = 0; // where the text lies in the file; laid out when it is written
            return true;
        }
        // A null target is what the dump writes for a code without a name, so such a record is
        // taken from its code alone.
        if (target == nullptr || target->is_null()) {
            if (!code && targeted) {
                return Fail(path, "the code is missing (code, or target)");
            }
            if (!code && record.kind == KIND_MACRO) {
                return Fail(path, "the code is missing (the id of the macro played)");
            }
            // Kinds that need no code, such as disabled, and program or text records with a null
            // text get the given code, or 0.
            record.code = code.value_or(0);
            return true;
        }
        const std::string targetPath = Member(path, "target");
        if (!target->is_string()) {
            return Fail(targetPath, "expected a name, not " + Shown(*target));
        }
        const std::string& typed = target->get_ref<const std::string&>();
        std::optional<std::uint32_t> meant;
        std::string own; // the name of `code`, for the message
        if (record.kind == KIND_KEY) {
            // The given code is tried before the general lookup: if the typed name is one of its
            // names, the code stands, even where the lookup would lead to another one. The range
            // test comes first because the code is narrowed for the comparison.
            if (code && *code <= U16_MAX && NamesKey(names, typed, static_cast<KeyCode>(*code))) {
                meant = code;
            } else if (const auto found = names.Key(typed)) {
                meant = *found;
            } else {
                return Fail(targetPath, Unknown("unknown key", typed, names.KeyNameList()));
            }
            own = code && *code <= U16_MAX ? names.KeyName(static_cast<KeyCode>(*code)) : "";
        } else if (record.kind == KIND_MEDIA) {
            // The record holds a position in the media list and not a key code, so the position is
            // checked against the list's length before it is used to read from it.
            const bool same = code && *code < MEDIA_KEY_COUNT && NamesKey(names, typed, MediaKeyList[*code]);
            if (same) {
                meant = code;
            } else if (const auto found = names.Media(typed)) {
                meant = *found;
            } else {
                return Fail(targetPath, Unknown("unknown multimedia function", typed, names.MediaNameList()));
            }
            own = code ? names.MediaName(*code) : "";
        } else {
            if (const auto found = names.Function(typed)) {
                meant = *found;
            } else {
                return Fail(targetPath, Unknown("unknown keyboard function", typed, names.FunctionNameList()));
            }
            own = code ? names.FunctionName(*code) : "";
        }
        // Neither value is preferred when they contradict each other: a media target found at
        // position 3 beside code 5 is refused, with the name of code 5 in the message if it has
        // one.
        if (code && *code != *meant) {
            return Fail(targetPath, Quoted(typed) + " and code " + std::to_string(*code) + Named(own) +
                                        " disagree; give one of them");
        }
        record.code = *meant;
        return true;
    }

    /// The text of a program or text record: a string, or null for a record without one.
    bool TextOf(const Json& value, const std::string& path, std::uint16_t kind, std::optional<std::u16string>& text) {
        const Json* given = Find(value, "text");
        const Json* length = Find(value, "textLength");
        if (!KindHasText(kind)) {
            if (given != nullptr || length != nullptr) {
                return Fail(Member(path, given != nullptr ? "text" : "textLength"),
                            "only program and text records have a text");
            }
            return true;
        }
        // Null has to be written out for a record without a text, so that a forgotten member is
        // not mistaken for one.
        if (given == nullptr) {
            return Fail(path, "the text is missing (a string, or null for none)");
        }
        if (given->is_null()) {
            if (length != nullptr) {
                return Fail(Member(path, "textLength"), "a record without a text has no text length");
            }
            return true;
        }
        // A longer text would make a file that no reader takes back.
        text = Text(*given, Member(path, "text"), KEY_TEXT_MAX_CHARS);
        // The message has been set by the reader; an empty result here means refused, unlike the
        // null text above, which is accepted.
        if (!text) {
            return false;
        }
        if (length != nullptr) {
            const auto units = Whole(*length, Member(path, "textLength"), U32_MAX);
            if (!units) {
                return false;
            }
            // A text of 5000 characters is dumped as 4096 with textLength 5000, and importing that
            // unchanged stops here. With the whole text put back, the two numbers agree and the
            // record passes. Both count UTF-16 units.
            if (*units != text->size()) {
                return Fail(Member(path, "text"), "holds " + std::to_string(text->size()) + " of the " +
                                                      std::to_string(*units) +
                                                      " characters of textLength (dump shows a long text cut); "
                                                      "give the whole text and leave textLength out");
            }
        }
        return true;
    }

    /// The record's `param`: `param`, else `playCount` or `gCode`, else what the key-setting dialog gives.
    bool Param(const Json& value, const std::string& path, unsigned index, const KeyAction& blank,
               const std::vector<MacroRecord>& macros, KeyAction& record) {
        const Json* paramValue = Find(value, "param");
        const Json* playCount = Find(value, "playCount");
        const Json* gCodeValue = Find(value, "gCode");
        std::optional<std::uint32_t> param;
        // Limited to 16 bits because the value is narrowed to that size at the end.
        if (paramValue != nullptr && !(param = Whole(*paramValue, Member(path, "param"), U16_MAX))) {
            return false;
        }
        if (playCount != nullptr) {
            if (record.kind != KIND_MACRO) {
                return Fail(Member(path, "playCount"), "only macro records have a play count");
            }
            const auto count = Whole(*playCount, Member(path, "playCount"), 255);
            if (!count) {
                return false;
            }
            // The reader above only sets the upper limit, so zero needs a test of its own.
            if (*count == 0) {
                return Fail(Member(path, "playCount"), "a play count is 1 to 255");
            }
            if (param && *param != *count) {
                return Fail(Member(path, "playCount"), std::to_string(*count) + " and param " + std::to_string(*param) +
                                                           " disagree; give one of them");
            }
            param = *count;
        }
        if (gCodeValue != nullptr) {
            if (!IsGKeyRecord(index)) {
                return Fail(Member(path, "gCode"), "only the G keys have a G code");
            }
            // The G code follows from the key's place, so the member cannot choose another value;
            // it only confirms the one that belongs to this key.
            const std::uint16_t own = GKeyCodeOfRecord(index - G_KEY_FIRST_RECORD);
            // Accepted as the text the dump prints, folded on both sides, or as a plain unsigned
            // number of the same value.
            const bool matches = (gCodeValue->is_string() &&
                                  FoldName(gCodeValue->get_ref<const std::string&>()) == FoldName(Hex(own, 4))) ||
                                 (gCodeValue->is_number_unsigned() && gCodeValue->get<std::uint64_t>() == own);
            if (!matches) {
                return Fail(Member(path, "gCode"),
                            "the G code of this key is \"" + Hex(own, 4) + "\", not " + Shown(*gCodeValue));
            }
            // param may come from playCount by now, so a play count that differs from the G code
            // is caught here too.
            if (param && *param != own) {
                return Fail(Member(path, "gCode"),
                            "the G code and param " + std::to_string(*param) + " disagree; give one of them");
            }
            param = own;
        }
        if (!param && record.kind == KIND_MACRO) {
            // Only the low 16 bits of the code are the macro's id. If macro 7 was read with 3
            // cycles, a record with code 7 and no parameter gets param 3; an id that is not among
            // the macros read gets 1.
            const auto macro =
                std::ranges::find(macros, static_cast<std::uint16_t>(record.code & 0xFFFF), &MacroRecord::MacroId);
            param = macro != macros.end() ? macro->Cycles() : 1u;
        }
        // For the other kinds a missing param falls back on the blank record: the G code for a
        // slot's G key, otherwise 0.
        record.param = static_cast<std::uint16_t>(param.value_or(blank.param));
        return true;
    }

    // Held by reference, so the names must outlive the importer; ProfileFromJson() uses both
    // within one call.
    const KeyNames& names;
};

} // namespace

ImportedProfile ProfileFromJson(const nlohmann::json& document, const KeyNames& names) {
    ImportedProfile imported;
    Importer importer(names);
    if (!importer.Run(document, imported.set)) {
        // Drops whatever was filled in before the refusal, so a caller gets either a complete set
        // or an empty one with the reason.
        imported.set = WorkingSet{};
        imported.error = importer.error;
    }
    return imported;
}

} // namespace quorvel::cli
