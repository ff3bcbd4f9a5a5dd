/*
 * Prints one preview frame as terminal text or as a JSON object. The drawing walks the cells of
 * the key matrix row by row and looks up each cell's key in the frame, while the JSON walks a list
 * of keys sorted by control id. That list is the only thing kept between calls.
 */
#include "preview_output.h"

#include <algorithm>
#include <array>
#include <utility>

#include "lighting_output.h"

namespace quorvel::cli {

namespace {

constexpr const char* RESET = "\x1b[0m";
constexpr const char* KEY_BLOCK = "\u2588\u2588";
constexpr const char* NORMAL_BLOCK = "\u2591\u2591";
constexpr const char* NORMAL_SHADE = "\x1b[38;2;150;150;150m";

void SetForeground(std::ostream& out, std::uint32_t colour) {
    out << "\x1b[38;2;" << int{RedOf(colour)} << ';' << int{GreenOf(colour)} << ';' << int{BlueOf(colour)} << 'm';
}

/// (control id, preview position) of every key, by control id.
std::array<std::pair<int, std::size_t>, PREVIEW_KEY_COUNT> KeysById() {
    std::array<std::pair<int, std::size_t>, PREVIEW_KEY_COUNT> keys{};
    for (std::size_t k = 0; k < PREVIEW_KEY_COUNT; ++k) {
        keys[k] = {SpiralOrder[k], k};
    }
    // Pairs compare by their first member, so this orders by control id while each id keeps its
    // position in the frame.
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

void DrawPreviewFrame(std::ostream& out, const PreviewFrame& frame) {
    for (std::size_t r = 0; r < PREVIEW_ROWS; ++r) {
        for (std::size_t c = 0; c < PREVIEW_COLUMNS; ++c) {
            const int position = PreviewMatrixPositions[c][r];
            // A negative entry is a cell without a key; three blanks match two block characters
            // and the gap.
            if (position < 0) {
                out << "   ";
                continue;
            }
            const PreviewLook look = frame[static_cast<std::size_t>(position)];
            const bool normal = look == NORMAL_LOOK;
            if (normal) {
                out << NORMAL_SHADE;
            } else {
                SetForeground(out, look);
            }
            out << (normal ? NORMAL_BLOCK : KEY_BLOCK);
            // A wide key fills the gap to its next cell.
            const bool continues = c + 1 < PREVIEW_COLUMNS && PreviewMatrixPositions[c + 1][r] == position;
            // The colour stays on across the gap: a key over two cells prints five blocks and one
            // blank, six columns like two single keys.
            if (continues) {
                out << (normal ? "\u2591" : "\u2588");
            } else {
                out << RESET << ' ';
            }
        }
        out << RESET << '\n';
    }
}

std::string PreviewTickJson(const PreviewFrame& frame) {
    static const auto keys = KeysById();
    std::string json = "{";
    for (const auto& [id, position] : keys) {
        // A length above 1 means a member already follows the opening brace.
        if (json.size() > 1) {
            json += ", ";
        }
        json += '"' + std::to_string(id) + "\": ";
        const PreviewLook look = frame[position];
        json += look == NORMAL_LOOK ? std::string("null") : '"' + ColourText(look) + '"';
    }
    json += '}';
    return json;
}

} // namespace quorvel::cli
