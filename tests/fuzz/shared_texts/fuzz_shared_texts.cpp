// The profile reader and writer on files built from a description: one text area of up to 4 MiB
// shared by many records at chosen offsets, with terminators placed anywhere and records of any kind
// pointing anywhere. Whatever the offsets say, the reader keeps no character twice, reads each text
// as a plain scan of the area would, and a file read and written again does not grow.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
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

/// The text of a record as a plain scan of the area finds it; false when it is absent.
bool ScannedText(std::span<const std::uint8_t> area, const KeyAction& record, std::u16string& text) {
    text.clear();
    if (!KindHasText(record.kind)) {
        return false;
    }
    for (std::size_t at = record.code & ~std::size_t{1}; at + 2 <= area.size(); at += 2) {
        const char16_t c = static_cast<char16_t>(ReadU16(area, at));
        if (c == 0) {
            return true;
        }
        text.push_back(c);
    }
    return false;
}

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
    std::vector<std::uint8_t> file = test::MakeSharedTextFile(shape);
    const std::size_t areaBytes = file.size() - PROFILE_IMAGE_BYTES;
    const std::size_t chars = areaBytes / 2;
    // Terminators inside the text split it into several.
    for (int n = input.ConsumeIntegralInRange(0, 8); n > 0 && chars > 0; --n) {
        WriteU16(file, PROFILE_IMAGE_BYTES + 2 * input.ConsumeIntegralInRange<std::size_t>(0, chars - 1), 0);
    }
    // Records of any kind pointing anywhere.
    std::vector<unsigned> changed;
    while (input.remaining_bytes() >= 8) {
        const unsigned record = input.ConsumeIntegralInRange<unsigned>(0, RECORD_COUNT - 1);
        WriteU16(file, RECORDS_OFFSET + 16 * record, input.ConsumeIntegralInRange<std::uint16_t>(0, 9));
        WriteU32(file, RECORDS_OFFSET + 16 * record + 4, input.ConsumeIntegral<std::uint32_t>());
        changed.push_back(record);
    }

    WorkingSet set;
    Require(ReadProfileBytes(file, set) == 1);
    Require(set.texts.StoredChars() <= chars);
    std::uint64_t total = 0;
    for (unsigned i = 0; i < RECORD_COUNT; ++i) {
        total += set.texts.Length(i);
    }
    Require(total == set.TextTotal());

    // Some records' texts against a plain scan of the area.
    changed.insert(changed.end(), {0u, 1u, shape.records / 2, shape.records == 0 ? 0 : shape.records - 1, 2047u});
    const auto area = std::span<const std::uint8_t>(file).subspan(PROFILE_IMAGE_BYTES);
    std::u16string expected;
    for (const unsigned i : changed) {
        const bool present = ScannedText(area, set.image->Record(i), expected);
        const auto text = set.texts.Text(i);
        Require(text.has_value() == present);
        Require(!present || *text == expected);
    }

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
