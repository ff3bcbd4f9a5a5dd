#pragma once

// The effect preview as quorvelctl prints it: a keyboard of coloured blocks for a terminal, or one
// JSON object per tick.

#include <ostream>
#include <string>

#include "lighting/preview_frame.h"

namespace quorvel::cli {

/// Lines of a drawn keyboard: the rows of PreviewMatrix.
inline constexpr int PREVIEW_LINES = static_cast<int>(PREVIEW_ROWS);

/**
 * The keys in the rows of PreviewMatrix, one block per key in its colour (24-bit terminal colours),
 * a wide key one block over all its cells, a key in its normal look as a grey shade. Every line ends
 * with the terminal's colours reset.
 */
void DrawPreviewFrame(std::ostream& out, const PreviewFrame& frame);

/// {"1010": "RRGGBB", ..., "1174": null}: one member per preview key named by its control id, in
/// increasing order; null for the normal look.
std::string PreviewTickJson(const PreviewFrame& frame);

} // namespace quorvel::cli
