#pragma once

// Profile files with a text area of up to 4 GiB that takes no room on disk: a hole of zeros with only
// the texts the records use written into it. The check accepts such a file; a reader that holds the
// whole area costs gigabytes for it. Header only, on the core and POSIX, so that tests and benchmarks
// build the same files.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model/byte_order.h"
#include "model/key_text_table.h"
#include "model/profile_image.h"

namespace quorvel::test {

/// The largest text area of a file the check accepts: the whole file is then 4 GiB − 1 bytes.
inline constexpr std::uint32_t LARGEST_TEXT_AREA = 0xFFFFFFFFu - PROFILE_IMAGE_BYTES;

/// A text written into the area at a byte offset, with its terminator unless `terminated` is false.
struct AreaText {
    std::uint64_t offset = 0;
    std::u16string text;
    bool terminated = true;
};

/// A record whose `code` points into the area.
struct AreaRecord {
    unsigned record = 0;
    std::uint32_t code = 0;
    std::uint16_t kind = KIND_TEXT;
};

struct SparseTextFile {
    std::uint32_t areaBytes = LARGEST_TEXT_AREA;
    std::vector<AreaText> texts;
    std::vector<AreaRecord> records;
};

/// `count` letters a..z in turn, from `first` on.
inline std::u16string Letters(std::size_t count, char16_t first = u'a') {
    std::u16string text(count, u'\0');
    for (std::size_t c = 0; c < count; ++c) {
        text[c] = static_cast<char16_t>(u'a' + (first - u'a' + c) % 26);
    }
    return text;
}

/// Writes the file: a blank image with the records set and a header that passes the check, then the
/// area as a hole with the texts in it. False when it cannot be written.
inline bool WriteSparseTextFile(const std::filesystem::path& path, const SparseTextFile& shape) {
    std::unique_ptr<ProfileImage> image = MakeBlankImage();
    for (const AreaRecord& record : shape.records) {
        image->SetRecord(record.record, {record.kind, 0, record.code, 0, 0});
    }
    WriteProfileHeader(*image, 0, shape.areaBytes);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    auto writeAt = [fd](std::span<const std::uint8_t> bytes, std::uint64_t at) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t wrote = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
            if (wrote <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(wrote);
        }
        return true;
    };
    bool written = ::ftruncate(fd, static_cast<off_t>(PROFILE_IMAGE_BYTES + std::uint64_t{shape.areaBytes})) == 0 &&
                   writeAt(image->Bytes(), 0);
    for (const AreaText& text : shape.texts) {
        std::vector<std::uint8_t> bytes(2 * (text.text.size() + (text.terminated ? 1 : 0)), 0);
        for (std::size_t c = 0; c < text.text.size(); ++c) {
            WriteU16(bytes, 2 * c, text.text[c]);
        }
        written = written && writeAt(bytes, PROFILE_IMAGE_BYTES + text.offset);
    }
    return ::close(fd) == 0 && written;
}

/// A few records of the first slot using a few texts far apart in the largest area, as a file a
/// program of elsewhere might leave: a program path at the start, a text in the middle, the longest
/// text a file may hold, and a text whose terminator is the area's last character.
inline SparseTextFile FewTextsInTheLargestArea() {
    SparseTextFile file;
    const std::uint64_t lastChar = (std::uint64_t{LARGEST_TEXT_AREA} / 2 - 1) * 2;
    const std::uint64_t longest = 3 * (std::uint64_t{1} << 30);
    file.texts = {
        {0, u"/usr/bin/gimp"},
        {std::uint64_t{1} << 31, u"Dear colleagues,"},
        {longest, Letters(KEY_TEXT_MAX_CHARS)},
        {lastChar - 2 * 8, u"the end."},
    };
    for (unsigned i = 0; i < file.texts.size(); ++i) {
        file.records.push_back(
            {0x10 + i, static_cast<std::uint32_t>(file.texts[i].offset), i == 0 ? KIND_PROGRAM : KIND_TEXT});
    }
    return file;
}

/// Every record with a text of its own, each the longest a file may hold, spread evenly over the
/// largest area: the most text a file can make a reader keep.
inline SparseTextFile EveryRecordALongestText() {
    SparseTextFile file;
    const std::uint64_t spacing = (std::uint64_t{LARGEST_TEXT_AREA} / RECORD_COUNT) & ~std::uint64_t{1};
    for (unsigned i = 0; i < RECORD_COUNT; ++i) {
        file.texts.push_back({i * spacing, Letters(KEY_TEXT_MAX_CHARS, static_cast<char16_t>(u'a' + i % 26))});
        file.records.push_back({i, static_cast<std::uint32_t>(i * spacing)});
    }
    return file;
}

} // namespace quorvel::test
