/*
 * Builds the text that describes a key's assignment by appending translated prompts to the key's
 * name. AssignmentText() chooses the prompt by the record's kind, and the two name functions turn
 * a list position held in `code` into a name, or an empty string past the end of their list.
 * Nothing is kept between calls.
 */
#include "model/assignment_text.h"

#include "model/media_keys.h"
#include "model/utf16.h"
#include "text/language_texts.h"

#include <algorithm>

namespace quorvel {

std::string MultimediaName(const LanguageTexts& texts, std::uint32_t position) {
    if (position >= MediaKeyList.size()) {
        return {};
    }
    return KeyNameOf(texts, MediaKeyList[position]);
}

std::string FunctionKeyName(const LanguageTexts& texts, std::uint32_t position) {
    if (position >= FUNCTION_KEY_COUNT) {
        return {};
    }
    // Positions count from 0 and the text keys from 1, so position 0 reads "FUNC_KEY_DESC1".
    return texts.Text("FUNC_KEY_DESC" + std::to_string(position + 1));
}

std::string AssignmentText(const LanguageTexts& texts, std::string_view name, const KeyAction& record,
                           std::span<const MacroRecord> macros) {
    std::string text(name);
    if (record.kind == KIND_DEFAULT) {
        return text;
    }
    text += texts.Text("KEY_PROMPT_SET");
    // Adds only the closing bracket, so an opening one has to come from the prompt text. The views
    // may point at temporaries, because both are copied into `text` before the call ends.
    const auto closed = [&text](std::string_view prompt, std::string_view what) {
        text += prompt;
        text += what;
        text += ")";
    };
    switch (record.kind) {
    case KIND_KEY:
        closed(texts.Text("KEY_PROMPT_SINGLE"), KeyNameOf(texts, static_cast<KeyCode>(record.code & 0xFFFF)));
        break;
    case KIND_MACRO: {
        const auto id = static_cast<std::uint16_t>(record.code & 0xFFFF);
        const auto macro = std::find_if(macros.begin(), macros.end(),
                                        [id](const MacroRecord& candidate) { return candidate.MacroId() == id; });
        closed(texts.Text("KEY_PROMPT_MACRO"), macro != macros.end() ? Utf8FromUtf16(macro->Name()) : std::string());
        break;
    }
    case KIND_MEDIA:
        closed(texts.Text("KEY_PROMPT_MEDIA"), MultimediaName(texts, record.code));
        break;
    case KIND_FUNCTION:
        closed(texts.Text("KEY_PROMPT_FUNCTION"), FunctionKeyName(texts, record.code));
        break;
    default:
        break;
    }
    return text;
}

} // namespace quorvel
