// The profile reader and writer on files built from a description: one text area of up to 4 MiB
// shared by many records at chosen offsets, split into texts by terminators at intervals and
// anywhere, with records of any kind pointing anywhere. Whatever the offsets say, the reader keeps no
// character twice, reads every record's text as a plain scan of the area finds it, refuses a file
// whose texts run past the longest a file may hold, reads the file as it reads the same bytes in
// memory, and a file read and written again does not grow. Every check here is linear in the area.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fuzz_files.h"
#include "model/byte_order.h"
#include "profiles/profile_file.h"
#include "shared_text_file.h"

namespace {

using namespace quorvel;

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

/// What a plain scan of the area finds for each record, from one pass over the area.
struct Scan {
    /// For each character, where the next terminator at or after it is (the character count: none).
    std::vector<std::uint32_t> nextTerminator;
    /// The first character of each record's text; absent when the record has no text kind or its
    /// offset lies past the area.
    std::vector<std::int64_t> start = std::vector<std::int64_t>(RECORD_COUNT, -1);
    bool tooLong = false;

    Scan(std::span<const std::uint8_t> area, const ProfileImage& image) {
        const std::size_t chars = area.size() / 2;
        nextTerminator.resize(chars);
        std::uint32_t next = static_cast<std::uint32_t>(chars);
        for (std::size_t c = chars; c-- > 0;) {
            next = ReadU16(area, 2 * c) == 0 ? static_cast<std::uint32_t>(c) : next;
            nextTerminator[c] = next;
        }
        for (unsigned i = 0; i < RECORD_COUNT; ++i) {
            const KeyAction record = image.Record(i);
            if (KindHasText(record.kind) && record.code / 2 < chars) {
                start[i] = record.code / 2;
                tooLong = tooLong || nextTerminator[record.code / 2] - record.code / 2 > KEY_TEXT_MAX_CHARS;
            }
        }
    }

    std::size_t Chars() const { return nextTerminator.size(); }
    bool Present(unsigned record) const {
        return start[record] >= 0 && nextTerminator[static_cast<std::size_t>(start[record])] < Chars();
    }
    std::size_t Length(unsigned record) const {
        return nextTerminator[static_cast<std::size_t>(start[record])] - static_cast<std::size_t>(start[record]);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::FuzzFolder scratch;
    FuzzedDataProvider input(data, size);
    test::SharedTextShape shape;
    shape.textChars = input.ConsumeIntegralInRange<std::size_t>(0, std::size_t{1} << 21);
    shape.terminated = input.ConsumeBool();
    shape.records = input.ConsumeIntegralInRange<unsigned>(0, RECORD_COUNT);
    shape.stride = input.ConsumeIntegral<std::uint32_t>();
    shape.kind = input.ConsumeBool() ? KIND_TEXT : KIND_PROGRAM;
    shape.terminatorEvery = input.ConsumeIntegralInRange<std::size_t>(0, 2 * KEY_TEXT_MAX_CHARS);
    std::vector<std::uint8_t> file = test::MakeSharedTextFile(shape);
    const std::size_t areaBytes = file.size() - PROFILE_IMAGE_BYTES;
    const std::size_t chars = areaBytes / 2;
    // Terminators anywhere split the texts further.
    for (int n = input.ConsumeIntegralInRange(0, 8); n > 0 && chars > 0; --n) {
        WriteU16(file, PROFILE_IMAGE_BYTES + 2 * input.ConsumeIntegralInRange<std::size_t>(0, chars - 1), 0);
    }
    // Records of any kind pointing anywhere.
    while (input.remaining_bytes() >= 8) {
        const unsigned record = input.ConsumeIntegralInRange<unsigned>(0, RECORD_COUNT - 1);
        WriteU16(file, RECORDS_OFFSET + 16 * record, input.ConsumeIntegralInRange<std::uint16_t>(0, 9));
        WriteU32(file, RECORDS_OFFSET + 16 * record + 4, input.ConsumeIntegral<std::uint32_t>());
    }

    const std::filesystem::path path = scratch.Path() / "input.ktp";
    fuzz::WriteInput(path, file.data(), file.size());
    WorkingSet set;
    const ProfileRead result = ReadProfile(path, set);
    WorkingSet fromBytes;
    Require(ReadProfileBytes(file, fromBytes) == (result == ProfileRead::Read ? 1 : 0));

    ProfileImage image;
    std::ranges::copy(std::span(file).first(PROFILE_IMAGE_BYTES), image.Bytes().begin());
    const auto area = std::span<const std::uint8_t>(file).subspan(PROFILE_IMAGE_BYTES);
    const Scan scan(area, image);
    Require((result == ProfileRead::TextTooLong) == scan.tooLong);
    if (result != ProfileRead::Read) {
        Require(result == ProfileRead::TextTooLong);
        return 0;
    }

    // Every record's text has the length a scan finds, and lies in a storage that holds a piece of the
    // area: each storage is compared with the area once, so the check stays linear however many
    // records share it.
    std::unordered_map<const std::u16string*, std::size_t> storageAt;
    std::uint64_t total = 0;
    for (unsigned i = 0; i < RECORD_COUNT; ++i) {
        const auto piece = set.texts.PieceOf(i);
        Require(piece.has_value() == scan.Present(i));
        Require(fromBytes.texts.Length(i) == set.texts.Length(i));
        if (!piece) {
            continue;
        }
        Require(set.texts.Text(i)->size() == scan.Length(i));
        Require(piece->start <= static_cast<std::size_t>(scan.start[i]));
        const std::size_t at = static_cast<std::size_t>(scan.start[i]) - piece->start;
        Require(storageAt.emplace(piece->storage, at).first->second == at);
        total += set.texts.Length(i);
    }
    Require(total == set.TextTotal());
    std::vector<std::pair<std::size_t, std::size_t>> pieces; // where each storage lies, and its length
    for (const auto& [storage, at] : storageAt) {
        Require(at + storage->size() <= chars);
        for (std::size_t c = 0; c < storage->size(); ++c) {
            Require((*storage)[c] == ReadU16(area, 2 * (at + c)));
        }
        pieces.emplace_back(at, storage->size());
    }
    // No character is kept twice: the storages' pieces of the area do not overlap.
    std::ranges::sort(pieces);
    std::uint64_t stored = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        Require(k == 0 || pieces[k - 1].first + pieces[k - 1].second <= pieces[k].first);
        stored += pieces[k].second;
    }
    Require(set.texts.StoredChars() == stored);

    // Written again, the texts stay shared: never larger, and read back the same.
    const std::filesystem::path written = scratch.Path() / "again.ktp";
    Require(WriteProfileFile(written, set));
    Require(std::filesystem::file_size(written) <= file.size());
    WorkingSet again;
    Require(ReadProfileFile(written, again) == 1);
    Require(again.TextTotal() == set.TextTotal());
    for (unsigned i = 0; i < RECORD_COUNT; ++i) {
        const auto before = set.texts.Text(i);
        const auto after = again.texts.Text(i);
        Require(before.has_value() == after.has_value());
        Require(!before || before->size() == after->size());
    }
    return 0;
}
