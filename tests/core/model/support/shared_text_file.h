#pragma once

// Profile files whose text records all point into one large text: the shape that costs a reader
// copying each record's text separately time and memory in proportion to records x text. Header
// only, on the core alone, so that tests, benchmarks and fuzz targets build the same files.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/byte_order.h"
#include "model/profile_image.h"

namespace quorvel::test {

struct SharedTextShape {
    /// Characters of the one text (letters a..z in turn), not counting its terminator.
    std::size_t textChars = 0;
    /// Whether a 0 character ends the text inside the area; without it no text is terminated.
    bool terminated = true;
    /// How many records, from global record 0 on, point into the text.
    unsigned records = RECORD_COUNT;
    /// Bytes between the offsets of consecutive records (0: all at offset 0), wrapping at the text's end.
    std::uint32_t stride = 0;
    std::uint16_t kind = KIND_TEXT;
    /// A 0 character after every so many characters of the text (0: none), so that one area holds
    /// many texts.
    std::size_t terminatorEvery = 0;
};

/// The text area's length for a shape: the text's characters and, when terminated, the terminator.
inline std::size_t SharedTextAreaBytes(const SharedTextShape& shape) {
    return 2 * (shape.textChars + (shape.terminated ? 1 : 0));
}

/// A file of that shape with a valid header (it passes the profile check).
inline std::vector<std::uint8_t> MakeSharedTextFile(const SharedTextShape& shape) {
    ProfileImage image;
    std::ranges::copy(MakeBlankImage()->Bytes(), image.Bytes().begin());
    const std::size_t areaBytes = SharedTextAreaBytes(shape);
    const std::uint64_t textBytes = 2 * std::uint64_t{shape.textChars};
    for (unsigned i = 0; i < std::min(shape.records, RECORD_COUNT); ++i) {
        const std::uint64_t offset = textBytes == 0 ? 0 : (std::uint64_t{i} * shape.stride) % textBytes;
        image.SetRecord(i, {shape.kind, 0, static_cast<std::uint32_t>(offset), 0, 0});
    }
    WriteProfileHeader(image, 0, static_cast<std::uint32_t>(areaBytes));
    std::vector<std::uint8_t> file(image.Bytes().begin(), image.Bytes().end());
    file.resize(PROFILE_IMAGE_BYTES + areaBytes, 0);
    for (std::size_t c = 0; c < shape.textChars; ++c) {
        const bool split = shape.terminatorEvery != 0 && c % (shape.terminatorEvery + 1) == shape.terminatorEvery;
        WriteU16(file, PROFILE_IMAGE_BYTES + 2 * c, split ? 0 : static_cast<std::uint16_t>(u'a' + c % 26));
    }
    return file;
}

} // namespace quorvel::test
