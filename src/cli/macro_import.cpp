/*
 * Reads a JSON array of macros into macro records, stopping at the first thing that does not fit.
 * Control goes down from the array to each macro, then to each event and its key, and the path of
 * the current element is built up along the way for the message. A failure comes back up as false
 * or an empty optional, while its text stays in the reader's error until MacrosFromJson() returns
 * it. A record joins the result only after all its parts have been read.
 */
#include "macro_import.h"

#include <algorithm>
#include <optional>

#include "json_fields.h"
#include "model/key_names.h"

namespace quorvel::cli {

namespace {

// One importer serves one import: the first failure leaves its message in error and ends the
// reading.
class MacroImporter : public JsonReader {
public:
    explicit MacroImporter(const KeyNames& names)
        : names(names) {}

    // Appends to the vector without clearing it, so callers should pass an empty one: entries
    // already there would take part in the check for equal ids and shift the index in its message.
    // After a failure the macros read before the bad one are still in the vector.
    bool Macros(const Json& value, std::vector<MacroRecord>& macros) {
        if (!value.is_array()) {
            return Fail("macros", "expected an array of macros, not " + Shown(value));
        }
        if (value.size() > MAX_MACROS) {
            return Fail("macros",
                        std::to_string(value.size()) + " macros; a file holds at most " + std::to_string(MAX_MACROS));
        }
        for (std::size_t m = 0; m < value.size(); ++m) {
            MacroRecord macro;
            if (!Macro(value[m], Element("macros", m), macros, macro)) {
                return false;
            }
            macros.push_back(macro);
        }
        return true;
    }

    // Fills one record. The caller passes the macros already accepted, which is how an id used
    // twice is found; on false the record may be half filled and must be dropped.
    bool Macro(const Json& value, const std::string& path, const std::vector<MacroRecord>& earlier,
               MacroRecord& macro) {
        if (!value.is_object()) {
            return Fail(path, "expected a macro object, not " + Shown(value));
        }
        // Unknown members are refused, so a misspelt "cycle" is reported and does not quietly
        // become the default.
        if (!OnlyMembers(value, path, {"id", "name", "cycles", "events", "newSinceApply"})) {
            return false;
        }
        const Json* idValue = Find(value, "id");
        if (idValue == nullptr) {
            return Fail(path, "the macro's id is missing (records play a macro by its id)");
        }
        const auto id = Whole(*idValue, Member(path, "id"), U16_MAX);
        if (!id) {
            return false;
        }
        // The search compares ids, and the distance from the beginning is the index in the array.
        // If macros[1] and macros[3] both have id 7, reading macros[3] fails with "7 is the id of
        // macros[1] too".
        if (const auto same = std::ranges::find(earlier, *id, &MacroRecord::MacroId); same != earlier.end()) {
            return Fail(Member(path, "id"), std::to_string(*id) + " is the id of macros[" +
                                                std::to_string(same - earlier.begin()) + "] too");
        }
        macro.SetMacroId(static_cast<std::uint16_t>(*id));
        if (const Json* name = Find(value, "name"); name != nullptr) {
            const auto text = Text(*name, Member(path, "name"), MACRO_NAME_MAX_CHARS);
            if (!text) {
                return false;
            }
            macro.SetName(*text);
        }
        // The last two arguments are the highest value and the one used when the member is
        // missing. The limit of 255 lets cycles fit the std::uint8_t cast below.
        const auto cycles = WholeMember(value, path, "cycles", 255, 1);
        const auto fresh = WholeMember(value, path, "newSinceApply", U32_MAX, 0);
        if (!cycles || !fresh) {
            return false;
        }
        macro.SetCycles(static_cast<std::uint8_t>(*cycles));
        macro.SetNewSinceApply(*fresh);
        const Json* events = Find(value, "events");
        // A macro without events is accepted, and its event count is then not set here.
        if (events == nullptr) {
            return true;
        }
        const std::string eventsPath = Member(path, "events");
        if (!events->is_array()) {
            return Fail(eventsPath, "expected an array of events, not " + Shown(*events));
        }
        // This must come before the loop, which stores by index into the record, and it also keeps
        // the count within std::uint16_t for SetEventCount().
        if (events->size() > MAX_MACRO_EVENTS) {
            return Fail(eventsPath, std::to_string(events->size()) + " events; a macro holds at most " +
                                        std::to_string(MAX_MACRO_EVENTS));
        }
        for (std::size_t e = 0; e < events->size(); ++e) {
            const auto event = Event((*events)[e], Element(eventsPath, e));
            if (!event) {
                return false;
            }
            macro.SetEvent(e, *event);
        }
        macro.SetEventCount(static_cast<std::uint16_t>(events->size()));
        return true;
    }

    // Gives an event, or nothing after the message has been set.
    std::optional<MacroEvent> Event(const Json& value, const std::string& path) {
        if (!value.is_object()) {
            Fail(path, "expected an event object, not " + Shown(value));
            return std::nullopt;
        }
        if (!OnlyMembers(value, path, {"key", "code", "direction", "delayMs"})) {
            return std::nullopt;
        }
        MacroEvent event;
        const auto code = KeyOf(value, path, "key", "code");
        if (!code) {
            return std::nullopt;
        }
        event.keyCode = *code;
        const Json* direction = Find(value, "direction");
        if (direction == nullptr) {
            Fail(path, "the direction is missing (\"down\" or \"up\")");
            return std::nullopt;
        }
        // A number is taken as it stands, up to U16_MAX, so a stored direction other than the two
        // named ones can still be imported. Comparing a JSON number with "down" or "up" is simply
        // false, so numbers fall through to the later branches.
        if (*direction == "down" || *direction == "up") {
            event.direction = *direction == "up" ? DIRECTION_RELEASE : DIRECTION_PRESS;
        } else if (!direction->is_number()) {
            Fail(Member(path, "direction"), "expected \"down\" or \"up\", not " + Shown(*direction));
            return std::nullopt;
        } else if (const auto number = Whole(*direction, Member(path, "direction"), U16_MAX)) {
            event.direction = static_cast<std::uint16_t>(*number);
        } else {
            return std::nullopt;
        }
        const auto delay = WholeMember(value, path, "delayMs", U32_MAX, 0);
        if (!delay) {
            return std::nullopt;
        }
        event.delayMs = *delay;
        return event;
    }

    /// A key given by its code, by its name, or by both when they agree.
    std::optional<KeyCode> KeyOf(const Json& object, const std::string& path, std::string_view nameMember,
                                 std::string_view codeMember) {
        const Json* name = Find(object, nameMember);
        const Json* codeValue = Find(object, codeMember);
        std::optional<std::uint32_t> code;
        // The assignment inside the condition is meant. A missing code leaves the optional empty
        // and goes on to the name, while a code that is present but not valid ends here, with the
        // message from Whole().
        if (codeValue != nullptr && !(code = Whole(*codeValue, Member(path, codeMember), U16_MAX))) {
            return std::nullopt;
        }
        // A null name counts as missing: {"key": null, "code": 30} gives 30, and a null name
        // without a code is an error.
        if (name == nullptr || name->is_null()) {
            if (!code) {
                Fail(path, "the key is missing (" + std::string(nameMember) + " or " + std::string(codeMember) + ")");
            }
            return code ? std::optional(static_cast<KeyCode>(*code)) : std::nullopt;
        }
        const std::string namePath = Member(path, nameMember);
        if (!name->is_string()) {
            Fail(namePath, "expected a key's name, not " + Shown(*name));
            return std::nullopt;
        }
        const std::string& typed = name->get_ref<const std::string&>();
        if (code) {
            // When both are given, the code is the result and the name only has to agree with it.
            // Otherwise an edit to one of the two would silently lose to the other; the message
            // shows which key the code stands for.
            if (!NamesKey(names, typed, static_cast<KeyCode>(*code))) {
                Fail(namePath, Quoted(typed) + " is not the key of " + std::string(codeMember) + " " +
                                   std::to_string(*code) + Named(names.KeyName(static_cast<KeyCode>(*code))));
                return std::nullopt;
            }
            return static_cast<KeyCode>(*code);
        }
        // With a name alone, the table of key names decides the code.
        if (const auto found = names.Key(typed)) {
            return *found;
        }
        Fail(namePath, Unknown("unknown key", typed, names.KeyNameList()));
        return std::nullopt;
    }

    // Only a reference, so the table must outlive the importer.
    const KeyNames& names;
};

} // namespace

// The empty string is the sign of success, so the caller must test the result before using the
// macros.
std::string MacrosFromJson(const nlohmann::json& value, const KeyNames& names, std::vector<MacroRecord>& macros) {
    MacroImporter importer(names);
    return importer.Macros(value, macros) ? std::string() : importer.error;
}

} // namespace quorvel::cli
