/*
 * Names are matched in folded form, while separate lists keep the spelling that is shown. The
 * KeyNames constructor walks the key table once and fills both kinds of list; after that the
 * lookups only read them. A search takes the first entry that matches, so the order in which names
 * were added decides which key owns a shared name. Multimedia names are resolved as key names
 * first and then located in MediaKeyList, whereas function names are compared with their shown
 * form.
 */
#include "model/key_names.h"

#include <algorithm>

#include "model/assignment_text.h"
#include "model/media_keys.h"
#include "model/profile_image.h"
#include "text/language_texts.h"

namespace quorvel {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The arrows U+2190..U+21FF are E2 86 xx and E2 87 xx in UTF-8.
bool ArrowAt(std::string_view text, std::size_t i) {
    // All three bytes must be present before the first two are read. The casts matter where char
    // is signed: 0xE2 would be negative there and never compare equal.
    return i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xE2 &&
           (static_cast<unsigned char>(text[i + 1]) == 0x86 || static_cast<unsigned char>(text[i + 1]) == 0x87);
}

std::string WithoutBlanks(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (!IsBlank(c)) {
            out += c;
        }
    }
    return out;
}

// The name without blanks, each word after the first starting with a capital ("NextProfile").
std::string Joined(std::string_view name) {
    std::string out;
    bool wordStart = false;
    for (char c : name) {
        if (IsBlank(c)) {
            // Blanks before the first letter start no new word, so " next profile" becomes
            // "nextProfile" and not "NextProfile".
            wordStart = !out.empty();
            continue;
        }
        out += wordStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        wordStart = false;
    }
    return out;
}

// The name without its arrows; the name itself when nothing else is left.
std::string WithoutArrows(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (ArrowAt(name, i)) {
            // Together with the loop's own step this passes the three bytes of the arrow.
            i += 2;
        } else {
            out += name[i];
        }
    }
    return out.empty() ? std::string(name) : out;
}

// Levenshtein distance with a single row kept in memory: before round i, row[j] is the distance
// between the first i - 1 bytes of a and the first j of b. It counts bytes, so a two-byte UTF-8
// letter left out costs 2.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The old value is saved because the next column needs it as its diagonal.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

std::string FoldName(std::string_view name) {
    std::string folded = WithoutBlanks(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

std::string NearestName(std::span<const std::string> names, std::string_view typed) {
    const std::string wanted = FoldName(typed);
    if (wanted.empty()) {
        return {};
    }
    // Up to 3 letters allow one edit, 4 to 8 allow two, and 9 letters allow three. The next line
    // starts one above this limit, so that the strict comparison accepts a distance equal to it.
    const std::size_t allowed = wanted.size() <= 3 ? 1 : std::max<std::size_t>(2, wanted.size() / 3);
    std::string best;
    std::size_t bestDistance = allowed + 1;
    std::string prefixed;
    for (const std::string& name : names) {
        const std::string folded = FoldName(name);
        if (folded == wanted) {
            return name;
        }
        if (const std::size_t distance = EditDistance(folded, wanted); distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
        // Kept apart from the distance search and used only when that finds nothing. "vol" is 5
        // edits from "volumeup", yet it begins both VolumeUp and VolumeDown, and the shorter name
        // is kept.
        if (wanted.size() >= 3 && folded.starts_with(wanted) && (prefixed.empty() || name.size() < prefixed.size())) {
            prefixed = name;
        }
    }
    return best.empty() ? prefixed : best;
}

KeyNames::KeyNames(const LanguageTexts& texts) {
    // Language texts first, so that they win over an English name another key has.
    std::vector<Named> english;
    // Appended last, so a name that exists only once its arrow is removed cannot take over another
    // key's full name.
    std::vector<Named> arrowless;
    for (unsigned row = 0; row < KEY_TABLE_ROWS; ++row) {
        const KeyCodeRow& entry = KeyCodeTable[row];
        const KeyCode code = CodeOfRow(row);
        const std::string text = entry.textKey.empty() ? std::string() : texts.Text(entry.textKey);
        const std::string shown = Joined(WithoutArrows(text.empty() ? entry.englishName : text));
        if (shown.empty()) {
            continue;
        }
        if (!text.empty()) {
            keys.push_back({FoldName(text), code});
            arrowless.push_back({FoldName(WithoutArrows(text)), code});
        }
        if (!entry.englishName.empty()) {
            english.push_back({FoldName(entry.englishName), code});
            arrowless.push_back({FoldName(WithoutArrows(entry.englishName)), code});
        }
        // Both lists grow together: KeyName() uses an index found in one to read the other.
        shownKeys.push_back(shown);
        shownKeyCodes.push_back(code);
    }
    keys.insert(keys.end(), english.begin(), english.end());
    keys.insert(keys.end(), arrowless.begin(), arrowless.end());

    for (unsigned position = 0; position < MediaKeyList.size(); ++position) {
        // KeyName() reads the lists filled above, so this has to follow the row loop. An unnamed
        // key adds an empty string, which keeps positions in step with MediaKeyList.
        shownMedia.push_back(KeyName(MediaKeyList[position]));
    }
    for (unsigned position = 0; position < FUNCTION_KEY_COUNT; ++position) {
        shownFunctions.push_back(Joined(FunctionKeyName(texts, position)));
    }
}

std::optional<unsigned> KeyNames::Find(const std::vector<Named>& names, std::string_view name) {
    const std::string folded = FoldName(name);
    if (folded.empty()) {
        return std::nullopt;
    }
    const auto found = std::ranges::find(names, folded, &Named::folded);
    return found == names.end() ? std::nullopt : std::optional(found->value);
}

std::string KeyNames::KeyName(KeyCode code) const {
    const unsigned row = RowOfCode(code);
    for (std::size_t i = 0; i < shownKeyCodes.size(); ++i) {
        // Rows are compared instead of codes, so a code that leads to the same row as a listed one
        // gets its name too.
        if (RowOfCode(shownKeyCodes[i]) == row) {
            return shownKeys[i];
        }
    }
    return {};
}

std::string KeyNames::KeyboardKeyName(KeyCode code) const {
    const unsigned row = RowOfCode(code);
    if (code >= 0x200 && row >= G_KEY_FIRST_RECORD && row < G_KEY_FIRST_RECORD + G_KEY_RECORDS) {
        const unsigned g = row - G_KEY_FIRST_RECORD;
        // The remainder gives the number within the bank, counted from 1; the first
        // G_KEYS_PER_BANK records are bank A.
        return "G" + std::to_string(g % G_KEYS_PER_BANK + 1) + (g < G_KEYS_PER_BANK ? " of bank A" : " of bank B");
    }
    return KeyName(code);
}

std::optional<KeyCode> KeyNames::Key(std::string_view name) const {
    const auto code = Find(keys, name);
    return code ? std::optional(static_cast<KeyCode>(*code)) : std::nullopt;
}

std::string KeyNames::MediaName(unsigned position) const {
    return position < shownMedia.size() ? shownMedia[position] : std::string();
}

std::optional<unsigned> KeyNames::Media(std::string_view name) const {
    // Any name Key() accepts works here, the English one included. A key outside the multimedia
    // list gives nothing, just as an unknown name does.
    const auto code = Key(name);
    if (!code) {
        return std::nullopt;
    }
    const auto found = std::ranges::find(MediaKeyList, *code);
    return found == MediaKeyList.end() ? std::nullopt
                                       : std::optional(static_cast<unsigned>(found - MediaKeyList.begin()));
}

std::string KeyNames::FunctionName(unsigned position) const {
    return position < shownFunctions.size() ? shownFunctions[position] : std::string();
}

std::optional<unsigned> KeyNames::Function(std::string_view name) const {
    const std::string folded = FoldName(name);
    for (unsigned position = 0; position < shownFunctions.size(); ++position) {
        // A shown name may be empty, and without the first test blank input would match it.
        if (!folded.empty() && FoldName(shownFunctions[position]) == folded) {
            return position;
        }
    }
    return std::nullopt;
}

} // namespace quorvel
