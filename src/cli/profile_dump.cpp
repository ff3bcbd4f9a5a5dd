/*
 * Turns a working set into a JSON document or into lines for a reader. Both forms fetch records
 * from the image by block and index, and texts by the same record address, and both read the
 * header through one field table. The JSON leaves out what equals a blank record or the standard
 * device block, so it shows only what a file adds to an empty configuration. The import builds on
 * the same blank record, kind names and G key names, so a change to these changes what it accepts
 * too.
 */
#include "profile_dump.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "model/byte_order.h"
#include "model/keycodes.h"
#include "model/media_keys.h"
#include "model/utf16.h"
#include "text/language_texts.h"

namespace quorvel::cli {

namespace {

constexpr unsigned DUMPED_SLOTS = 3;
/// Keyboard functions 0..10, named by FUNC_KEY_DESC1..FUNC_KEY_DESC11.
constexpr std::uint32_t FUNCTION_COUNT = 11;

// The index must be a G key record's, as the subtraction is unsigned and a smaller index would
// wrap round. With nine keys to a bank, offsets 0 to 8 from the first G record are bank A and
// those from 9 on bank B.
const char* GKeyBank(unsigned index) {
    return index - G_KEY_FIRST_RECORD < G_KEYS_PER_BANK ? "A" : "B";
}

/// The English name of a key code; empty when the table names none.
std::string_view EnglishName(KeyCode code) {
    // A code without a row gives a row number outside the table, so the bound check has to come
    // before the table is read.
    const unsigned row = RowOfCode(code);
    return row < KEY_TABLE_ROWS ? KeyCodeTable[row].englishName : std::string_view{};
}

// An unnamed key becomes null instead of an empty string; the import takes a null key or target as
// not given and falls back on the index or code.
nlohmann::json NameOrNull(std::string_view name) {
    return name.empty() ? nlohmann::json(nullptr) : nlohmann::json(std::string(name));
}

/// Characters of a record's text that the dump shows; the rest is left out, so that a file whose
/// records share one huge text does not make a huge dump.
constexpr std::size_t SHOWN_TEXT_CHARS = 4096;

// The cut text travels with its full length, so that both forms of the dump can say how much is
// left out.
struct ShownText {
    /// The text (up to SHOWN_TEXT_CHARS characters) in UTF-8; null when the slot is empty.
    nlohmann::json text;
    /// Its length in UTF-16 characters, and whether it was cut.
    std::size_t length = 0;
    bool cut = false;
};

// A text of 5000 characters gives 4096 shown, length 5000 and cut true; one of exactly 4096 is
// shown whole. Sizes count UTF-16 units, not bytes of the UTF-8 result.
ShownText RecordText(const WorkingSet& set, unsigned record) {
    const auto text = set.texts.Text(record);
    if (!text) {
        return {nlohmann::json(nullptr)};
    }
    std::size_t shown = std::min(text->size(), SHOWN_TEXT_CHARS);
    // Never half a surrogate pair.
    if (shown < text->size() && shown > 0 && (*text)[shown - 1] >= 0xD800 && (*text)[shown - 1] <= 0xDBFF) {
        // If unit 4096 is the first half of a pair whose second half falls past the cut, 4095
        // units are shown, since half a pair has no valid UTF-8 form.
        --shown;
    }
    return {nlohmann::json(Utf8FromUtf16(text->substr(0, shown))), text->size(), shown < text->size()};
}

/// A count and its noun in the dump's own English words: "1 time", "2 times", "0 events". The number
/// comes first either way, so a script that reads it finds it where it always was.
std::string Counted(std::uint64_t count, std::string_view noun) {
    return std::to_string(count) + ' ' + std::string(noun) + (count == 1 ? "" : "s");
}

/// Whether a record's `param` is the G code such a record carries (G-key records only).
bool ParamIsGCode(unsigned index, const KeyAction& action) {
    // The index is tested first because the subtraction is meaningful only for G key records.
    return IsGKeyRecord(index) && action.param == GKeyCodeOfRecord(index - G_KEY_FIRST_RECORD);
}

/// Whether `param` is a play count: in a macro record, 1..255.
bool ParamIsPlayCount(const KeyAction& action) {
    return action.kind == KIND_MACRO && action.param >= 1 && action.param <= 255;
}

/// The multimedia key of a media record's position; 0 for a position past the list.
KeyCode MediaKey(std::uint32_t position) {
    return position < MediaKeyList.size() ? MediaKeyList[position] : 0;
}

/// The name of a keyboard function 0..10 in the language file.
std::string FunctionName(const LanguageTexts& texts, std::uint32_t function) {
    // The language file counts from 1 and the record from 0: function 0 reads FUNC_KEY_DESC1 and
    // function 10 reads FUNC_KEY_DESC11. A number past these gives an empty name, which callers
    // show as null or as the bare number.
    return function < FUNCTION_COUNT ? texts.Text("FUNC_KEY_DESC" + std::to_string(function + 1)) : std::string();
}

// One row of the header table; the width selects the read in HeaderValue(), where anything other
// than 1 or 2 is read as four bytes.
struct HeaderField {
    const char* name;
    std::size_t offset;
    int width; // bytes
};

// In the order of the file.
constexpr std::array<HeaderField, 10> HEADER_FIELDS = {{
    {"magic", HEADER_MAGIC_OFFSET, 2},
    {"headerSize", HEADER_SIZE_OFFSET, 2},
    {"formatVersion", HEADER_VERSION_OFFSET, 2},
    {"headerOne", HEADER_ONE_OFFSET, 2},
    {"totalSize", HEADER_TOTAL_SIZE_OFFSET, 4},
    {"recordCount", HEADER_RECORD_COUNT_OFFSET, 2},
    {"macroCount", HEADER_MACRO_COUNT_OFFSET, 2},
    {"textBytes", HEADER_TEXT_BYTES_OFFSET, 4},
    {"headerFlag", HEADER_FLAG_OFFSET, 1},
    {"headerChecksum", HEADER_CHECKSUM_OFFSET, 1},
}};

std::uint32_t HeaderValue(const ProfileImage& image, const HeaderField& field) {
    const auto bytes = image.Bytes();
    switch (field.width) {
    case 1:
        return ReadU8(bytes, field.offset);
    case 2:
        return ReadU16(bytes, field.offset);
    default:
        return ReadU32(bytes, field.offset);
    }
}

// The JSON object sorts its members by name, so the table's file order shows only in the printed
// header line.
nlohmann::json HeaderJson(const ProfileImage& image) {
    nlohmann::json header = nlohmann::json::object();
    for (const HeaderField& field : HEADER_FIELDS) {
        header[field.name] = HeaderValue(image, field);
    }
    return header;
}

// Writes the raw numbers first and then the readable members derived from them, so a record can be
// rebuilt from kind, code and param even where no name is known.
nlohmann::json RecordJson(const WorkingSet& set, unsigned slot, unsigned index, const KeyAction& action,
                          const LanguageTexts& texts) {
    nlohmann::json record = {
        {"index", index},
        {"kind", KindName(action.kind)},
        {"code", action.code},
        {"param", action.param},
    };
    // G key records take their name and bank from their place in the block, the others from the
    // key table; rows past the table get a null key.
    if (IsGKeyRecord(index)) {
        record["key"] = GKeyName(index);
        record["bank"] = GKeyBank(index);
    } else {
        record["key"] = NameOrNull(index < KEY_TABLE_ROWS ? KeyCodeTable[index].englishName : std::string_view{});
    }
    // Repeats param under a clearer name; the import accepts both together as long as they agree.
    if (ParamIsPlayCount(action)) {
        record["playCount"] = action.param;
    }
    if (ParamIsGCode(index, action)) {
        record["gCode"] = Hex(action.param, 4);
    }
    switch (action.kind) {
    case KIND_KEY:
        // A code above 0xFFFF gets no name, because narrowing it to a key code would name a
        // different key: 0x10004 would turn into 0x0004.
        record["target"] = NameOrNull(action.code <= 0xFFFF ? EnglishName(static_cast<KeyCode>(action.code)) : "");
        break;
    case KIND_MEDIA:
        // Zero stands for a position past the media list and leads to a null target; the code
        // still carries the position.
        record["target"] = NameOrNull(MediaKey(action.code) != 0 ? EnglishName(MediaKey(action.code)) : "");
        break;
    case KIND_FUNCTION:
        record["target"] = NameOrNull(FunctionName(texts, action.code));
        break;
    default:
        break;
    }
    if (KindHasText(action.kind)) {
        const ShownText shown = RecordText(set, RecordAddress(slot, index));
        record["text"] = shown.text;
        // Written only for a cut text. The import compares it with the text it is given, so a
        // shortened text from a dump is refused instead of quietly replacing the whole one.
        if (shown.cut) {
            record["textLength"] = shown.length;
        }
    }
    // This field and the spare one below are listed only when set; the import fills in the blank
    // record's value for a missing one.
    if (action.colourMark != 0) {
        record["colourMark"] = action.colourMark;
    }
    if (action.spare != 0) {
        record["spare"] = action.spare;
    }
    return record;
}

/// The records of a block that differ from the blank ones, of the kinds `listed` picks.
template <typename Listed>
nlohmann::json BlockRecords(const WorkingSet& set, unsigned block, const LanguageTexts& texts, Listed listed) {
    nlohmann::json records = nlohmann::json::array();
    for (unsigned index = 0; index < PROFILE_BLOCK_RECORDS; ++index) {
        const KeyAction action = set.image->Record(RecordAddress(block, index));
        // Comparing with the blank record rather than with zero keeps an untouched G key out of
        // the list, although its param holds its G code. A G key whose param was set to 0 is
        // listed.
        if (listed(action) && action != BlankRecord(block, index)) {
            records.push_back(RecordJson(set, block, index, action, texts));
        }
    }
    return records;
}

std::string_view DirectionName(std::uint16_t direction) {
    return direction == DIRECTION_RELEASE ? "up" : "down";
}

nlohmann::json MacroJson(const MacroRecord& macro) {
    nlohmann::json events = nlohmann::json::array();
    for (std::size_t e = 0; e < macro.EventCount(); ++e) {
        const MacroEvent event = macro.Event(e);
        // The direction becomes a word only for values up to DIRECTION_RELEASE; a larger one is
        // written as its number, so the stored value is not lost.
        events.push_back({
            {"key", NameOrNull(EnglishName(event.keyCode))},
            {"code", event.keyCode},
            {"direction", event.direction <= DIRECTION_RELEASE ? nlohmann::json(DirectionName(event.direction))
                                                               : nlohmann::json(event.direction)},
            {"delayMs", event.delayMs},
        });
    }
    nlohmann::json shown = {
        {"id", macro.MacroId()},
        {"name", Utf8FromUtf16(macro.Name())},
        {"cycles", macro.Cycles()},
        {"events", std::move(events)},
    };
    if (macro.NewSinceApply() != 0) {
        shown["newSinceApply"] = macro.NewSinceApply();
    }
    return shown;
}

/// The name of the key a record belongs to, in the current language.
std::string RecordKeyName(unsigned index, const LanguageTexts& texts) {
    if (IsGKeyRecord(index)) {
        // The bank is added because the same G key name occurs once in each bank.
        return GKeyName(index) + " (bank " + GKeyBank(index) + ")";
    }
    return KeyNameOf(texts, CodeOfRow(index));
}

// Gives the part after the key's name in a printed line. The slot is needed only for program and
// text records, whose text is looked up by record address.
std::string RecordDetail(const WorkingSet& set, unsigned slot, unsigned index, const KeyAction& a,
                         const LanguageTexts& texts) {
    switch (a.kind) {
    case KIND_KEY:
        return "key " + KeyNameOf(texts, static_cast<KeyCode>(a.code)) + " (" + Hex(a.code, 3) + ")";
    case KIND_MACRO: {
        std::string detail = "macro " + std::to_string(a.code & 0xFFFF);
        // A param from 1 to 255 is shown as a play count. Failing that, a param equal to the key's
        // own G code is passed over, being what a blank G key record holds, and any other value is
        // printed as it is.
        if (ParamIsPlayCount(a)) {
            detail += ", played " + Counted(a.param, "time");
        } else if (!ParamIsGCode(index, a)) {
            detail += ", parameter " + std::to_string(a.param) + " (no play count)";
        }
        return detail;
    }
    case KIND_MEDIA: {
        const KeyCode media = MediaKey(a.code);
        return "multimedia " + (media != 0 ? KeyNameOf(texts, media) : "(position " + std::to_string(a.code) + ")");
    }
    case KIND_FUNCTION: {
        const std::string name = FunctionName(texts, a.code);
        return "function " + (name.empty() ? "(number " + std::to_string(a.code) + ")" : name);
    }
    case KIND_PROGRAM:
    case KIND_TEXT: {
        const ShownText shown = RecordText(set, RecordAddress(slot, index));
        // dump() puts the text in quotes and escapes line breaks, so a text of several lines stays
        // on one output line.
        std::string detail =
            std::string(KindName(a.kind)) + " " + (shown.text.is_null() ? "(no text)" : shown.text.dump());
        if (shown.cut) {
            detail += " ... (" + std::to_string(shown.length) + " characters in all)";
        }
        return detail;
    }
    default:
        return KindName(a.kind);
    }
}

} // namespace

const char* KindName(std::uint16_t kind) {
    // The bound check matters because the kind comes from the file and may lie past the table.
    return kind < KIND_NAMES.size() ? KIND_NAMES[kind] : "unknown";
}

bool IsGKeyRecord(unsigned index) {
    return index >= G_KEY_FIRST_RECORD && index < G_KEY_FIRST_RECORD + G_KEY_RECORDS;
}

// Both banks share the names: offsets 0 and 9 from the first G record both give G1, as 9 % 9 + 1
// is 1. The index must be a G key record's.
std::string GKeyName(unsigned index) {
    return "G" + std::to_string((index - G_KEY_FIRST_RECORD) % G_KEYS_PER_BANK + 1);
}

std::vector<std::string> GKeyNames() {
    std::vector<std::string> names;
    for (unsigned n = 1; n <= G_KEYS_PER_BANK; ++n) {
        names.push_back("G" + std::to_string(n));
    }
    return names;
}

// The set must hold an image, which is read here without a check.
nlohmann::json ProfileJson(const WorkingSet& set, const LanguageTexts& texts) {
    const ProfileImage& image = *set.image;
    nlohmann::json slots = nlohmann::json::array();
    for (unsigned slot = 0; slot < DUMPED_SLOTS; ++slot) {
        // The two filters split the records by kind, so one that differs from blank lands in
        // either "records" or "unassigned", not in both.
        nlohmann::json entry = {
            {"slot", slot},
            {"records", BlockRecords(set, slot, texts, [](const KeyAction& a) { return a.kind != KIND_DEFAULT; })},
        };
        // Keys left at their default that still carry a colour mark or another field.
        nlohmann::json unassigned =
            BlockRecords(set, slot, texts, [](const KeyAction& a) { return a.kind == KIND_DEFAULT; });
        if (!unassigned.empty()) {
            entry["unassigned"] = std::move(unassigned);
        }
        slots.push_back(std::move(entry));
    }
    nlohmann::json macros = nlohmann::json::array();
    for (const MacroRecord& macro : set.macros) {
        macros.push_back(MacroJson(macro));
    }
    nlohmann::json document = {
        {"header", HeaderJson(image)}, {"slots", std::move(slots)}, {"macros", std::move(macros)}};
    // The filter takes all kinds here, so default records with other fields set are listed among
    // the rest and not apart as in the slots.
    nlohmann::json spare = BlockRecords(set, SPARE_BLOCK, texts, [](const KeyAction&) { return true; });
    if (!spare.empty()) {
        document["block3"] = {{"records", std::move(spare)}};
    }
    // The standard block is written into a fresh image for comparison; the file's own block is
    // dumped only when its bytes differ.
    ProfileImage standard;
    WriteDeviceBlock(standard);
    if (const std::string hex = DeviceBlockHex(image); hex != DeviceBlockHex(standard)) {
        document["deviceBlock"] = hex;
    }
    return document;
}

std::string Hex(unsigned value, int digits) {
    // The buffer has room for 15 characters and snprintf cuts the rest, so with the "0x" up to 13
    // digits fit.
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

KeyAction BlankRecord(unsigned block, unsigned index) {
    KeyAction blank;
    // The spare block is left out because its G positions carry no G codes; there a blank record
    // is all zero.
    if (block < DUMPED_SLOTS && IsGKeyRecord(index)) {
        blank.param = GKeyCodeOfRecord(index - G_KEY_FIRST_RECORD);
    }
    return blank;
}

std::string DeviceBlockHex(const ProfileImage& image) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string hex;
    for (const std::uint8_t byte : image.Bytes().subspan<DEVICE_BLOCK_OFFSET, DEVICE_BLOCK_BYTES>()) {
        // High half first, so the byte 0x3F becomes "3F"; the import reads the digits back in the
        // same order.
        hex += DIGITS[byte >> 4];
        hex += DIGITS[byte & 0x0F];
    }
    return hex;
}

void PrintProfile(const WorkingSet& set, const LanguageTexts& texts, std::ostream& out) {
    const ProfileImage& image = *set.image;
    out << "Header:";
    for (const HeaderField& field : HEADER_FIELDS) {
        out << ' ' << field.name << '=' << HeaderValue(image, field);
    }
    out << '\n';
    for (unsigned slot = 0; slot < DUMPED_SLOTS; ++slot) {
        out << "Slot " << slot << ":\n";
        // Counts the lines printed for this slot, so that an empty slot gets a line of its own.
        int assigned = 0;
        for (unsigned index = 0; index < PROFILE_BLOCK_RECORDS; ++index) {
            const KeyAction action = image.Record(RecordAddress(slot, index));
            // Only the kind decides here: a default record with a colour mark or other field set
            // shows up in the JSON form alone.
            if (action.kind != KIND_DEFAULT) {
                out << "  " << RecordKeyName(index, texts) << " [" << index
                    << "]: " << RecordDetail(set, slot, index, action, texts) << '\n';
                ++assigned;
            }
        }
        if (assigned == 0) {
            out << "  (no assigned keys)\n";
        }
    }
    out << "Macros: " << set.macros.size() << '\n';
    for (const MacroRecord& macro : set.macros) {
        // The name goes through JSON quoting for the same reason as the record texts: control
        // characters in it cannot break the line.
        out << "  " << macro.MacroId() << ' ' << nlohmann::json(Utf8FromUtf16(macro.Name())).dump() << ", played "
            << Counted(macro.Cycles(), "time") << ", " << Counted(macro.EventCount(), "event") << '\n';
        for (std::size_t e = 0; e < macro.EventCount(); ++e) {
            const MacroEvent event = macro.Event(e);
            out << "    " << KeyNameOf(texts, event.keyCode) << ' '
                << (event.direction == DIRECTION_RELEASE ? "up" : "down") << ", then " << event.delayMs << " ms\n";
        }
    }
}

} // namespace quorvel::cli
