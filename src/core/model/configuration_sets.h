#pragma once

// The configuration being edited (WorkingSet) and the copy taken for an upload (AppliedSet). Each set
// owns its members and is guarded by its lock in the CoreContext: `workingLock` before `appliedLock`.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "macros/macro_record.h"
#include "model/key_text_table.h"
#include "model/profile_image.h"

namespace quorvel {

struct WorkingSet {
    /// The working image; null before the first load, and no reader may use it then.
    std::unique_ptr<ProfileImage> image;
    /// The macros in their order; their count is `macros.size()` (at most MAX_MACROS).
    std::vector<MacroRecord> macros;
    KeyTextTable texts;

    std::uint16_t MacroCount() const { return static_cast<std::uint16_t>(macros.size()); }
    std::uint64_t TextTotal() const { return texts.Total(); }
};

struct AppliedSet {
    /// A copy of the working image whose header carries the macro count and text length.
    std::unique_ptr<ProfileImage> image;
    std::vector<MacroRecord> macros;
    /// The texts of kind 3 and 6 records as LayOutKeyTexts() places them.
    std::vector<std::uint8_t> textArea;
};

/// Empties every text slot; `textTotal` becomes 0.
void FreeKeyTexts(WorkingSet& set);
/// Frees the working image (null afterwards).
void FreeWorkingImage(WorkingSet& set);
void FreeAppliedImage(AppliedSet& set);
void FreeAppliedTexts(AppliedSet& set);
/// Frees the macros of a set; the count becomes 0.
void FreeMacros(WorkingSet& set);
void FreeMacros(AppliedSet& set);

/**
 * The text area of a set as a profile file and an upload carry it: walking the records in order, the
 * text of every kind 3 or 6 record that has one, UTF-16LE with its terminator, back to back from
 * offset 0; each such record's `code` gets its text's offset. A text that several records share (or
 * that other records' texts are tails of, see KeyTextTable) is placed once, where the first of them
 * needs it, and the others point into it, so the area never outgrows the texts held in memory. Texts
 * left in slots of other kinds are not laid out. A text whose offset would not fit the 32-bit `code`
 * is left out. Needs an image; the header is not touched.
 */
std::vector<std::uint8_t> LayOutKeyTexts(WorkingSet& set);

/// A storage of the KeyTextTable and the byte offset LayOutKeyTexts() gives it in the area.
struct PlacedText {
    const std::u16string* storage = nullptr;
    std::uint64_t offset = 0;
};

/// The texts of an area in the order they lie in it, and the area's length in bytes.
struct TextPlacement {
    std::vector<PlacedText> texts;
    std::uint64_t bytes = 0;
};

/// Places the texts as LayOutKeyTexts() does, and sets the records' codes alike, without making the
/// area's bytes: a writer can then write the texts one by one from the table.
TextPlacement PlaceKeyTexts(WorkingSet& set);

/// Appends a text as the area holds it: UTF-16LE and the terminator.
void AppendKeyText(std::u16string_view text, std::vector<std::uint8_t>& area);

} // namespace quorvel
