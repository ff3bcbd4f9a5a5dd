/*
 * Reads, writes and initialises the fixed byte buffer that holds the profile header, device block
 * and key records. Fields go through the byte-order helpers at fixed offsets, so the stored layout
 * does not depend on how the compiler lays out KeyAction. Record access is bounds-checked by
 * global record number, and the initialisers build on it. MakeBlankImage() combines the three area
 * writers, each of which clears its own area before filling it.
 */
#include "model/profile_image.h"

#include <algorithm>

#include "model/byte_order.h"

namespace quorvel {

namespace {

// The last record, 2047, starts at 64 + 16 * 2047 = 32816 and so ends exactly at the image's 32832
// bytes. Callers check the record number first.
constexpr std::size_t RecordOffset(unsigned record) {
    return RECORDS_OFFSET + KEY_ACTION_BYTES * record;
}

// The profile file's total length for a header's counts; 32 bits as in the header field.
constexpr std::uint32_t TotalSizeOf(std::uint16_t macroCount, std::uint32_t textBytes) {
    // Each macro adds a fixed 16512 bytes: 2 macros and 100 text bytes give 32832 + 33024 + 100 =
    // 65956.
    return static_cast<std::uint32_t>(PROFILE_IMAGE_BYTES) + 16512u * macroCount + textBytes;
}

} // namespace

KeyAction KeyAction::Read(std::span<const std::uint8_t, KEY_ACTION_BYTES> bytes) {
    KeyAction action;
    action.kind = ReadU16(bytes, ACTION_KIND_OFFSET);
    action.param = ReadU16(bytes, ACTION_PARAM_OFFSET);
    action.code = ReadU32(bytes, ACTION_CODE_OFFSET);
    action.colourMark = ReadU32(bytes, ACTION_MARK_OFFSET);
    action.spare = ReadU32(bytes, ACTION_SPARE_OFFSET);
    return action;
}

void KeyAction::Write(std::span<std::uint8_t, KEY_ACTION_BYTES> bytes) const {
    WriteU16(bytes, ACTION_KIND_OFFSET, kind);
    WriteU16(bytes, ACTION_PARAM_OFFSET, param);
    WriteU32(bytes, ACTION_CODE_OFFSET, code);
    WriteU32(bytes, ACTION_MARK_OFFSET, colourMark);
    WriteU32(bytes, ACTION_SPARE_OFFSET, spare);
}

KeyAction ProfileImage::Record(unsigned record) const {
    if (record >= RECORD_COUNT) {
        return {};
    }
    return KeyAction::Read(
        std::span<const std::uint8_t>(bytes).subspan(RecordOffset(record)).first<KEY_ACTION_BYTES>());
}

void ProfileImage::SetRecord(unsigned record, const KeyAction& action) {
    if (record >= RECORD_COUNT) {
        return;
    }
    // All 16 bytes are replaced, colour mark and spare included; a caller that wants to keep them
    // must read the record first.
    action.Write(std::span(bytes).subspan(RecordOffset(record)).first<KEY_ACTION_BYTES>());
}

void ProfileImage::SetRecordCode(unsigned record, std::uint32_t code) {
    if (record >= RECORD_COUNT) {
        return;
    }
    WriteU32(bytes, RecordOffset(record) + ACTION_CODE_OFFSET, code);
}

std::uint16_t ProfileImage::MacroCount() const {
    return ReadU16(bytes, HEADER_MACRO_COUNT_OFFSET);
}

std::uint32_t ProfileImage::TextBytes() const {
    return ReadU32(bytes, HEADER_TEXT_BYTES_OFFSET);
}

std::uint32_t ProfileImage::TotalSize() const {
    return ReadU32(bytes, HEADER_TOTAL_SIZE_OFFSET);
}

std::uint8_t HeaderChecksum(std::span<const std::uint8_t> header) {
    unsigned sum = 0;
    // Stops before the checksum's own byte, so a stored checksum does not affect the result, and a
    // shorter span is summed as far as it goes.
    for (std::size_t i = 0; i < HEADER_CHECKSUM_OFFSET && i < header.size(); ++i) {
        sum += header[i];
    }
    return static_cast<std::uint8_t>(sum);
}

void WriteProfileHeader(ProfileImage& image, std::uint16_t macroCount, std::uint32_t textBytes) {
    auto header = image.Bytes().first<PROFILE_HEADER_BYTES>();
    // Clearing first gives the reserved bytes, which no later line writes, a known value before
    // they enter the checksum.
    std::ranges::fill(header, std::uint8_t{0});
    WriteU16(header, HEADER_MAGIC_OFFSET, PROFILE_MAGIC);
    WriteU16(header, HEADER_SIZE_OFFSET, PROFILE_HEADER_SIZE);
    WriteU16(header, HEADER_VERSION_OFFSET, PROFILE_FORMAT_VERSION);
    WriteU16(header, HEADER_ONE_OFFSET, PROFILE_HEADER_ONE);
    WriteU32(header, HEADER_TOTAL_SIZE_OFFSET, TotalSizeOf(macroCount, textBytes));
    WriteU16(header, HEADER_RECORD_COUNT_OFFSET, static_cast<std::uint16_t>(RECORD_COUNT));
    WriteU16(header, HEADER_MACRO_COUNT_OFFSET, macroCount);
    WriteU32(header, HEADER_TEXT_BYTES_OFFSET, textBytes);
    WriteU8(header, HEADER_FLAG_OFFSET, 0);
    // Must stay last, because it sums the fields written above. With no macros and no texts the
    // bytes add up to 374, stored as 118.
    WriteU8(header, HEADER_CHECKSUM_OFFSET, HeaderChecksum(header));
}

void WriteDeviceBlock(ProfileImage& image) {
    auto block = image.Bytes().subspan<DEVICE_BLOCK_OFFSET, DEVICE_BLOCK_BYTES>();
    std::ranges::fill(block, std::uint8_t{0});
    block[0] = 0x4B;
    block[1] = 0x48;
    block[2] = 0x20;
    block[3] = 0x00;
    // The bytes that follow the header: 32832 - 32 = 32800.
    WriteU32(block, 4, static_cast<std::uint32_t>(PROFILE_IMAGE_BYTES - PROFILE_HEADER_BYTES));
    WriteU32(block, 8, 0x02000004);
    // Vendor and product ids of the keyboard and of its second USB identity.
    WriteU16(block, 16, 0x0C45);
    WriteU16(block, 18, 0x7672);
    WriteU16(block, 20, 0x0C45);
    WriteU16(block, 22, 0x7906);
}

void InitKeyRecords(ProfileImage& image) {
    auto records = image.Bytes().subspan<RECORDS_OFFSET>();
    std::ranges::fill(records, std::uint8_t{0});
    for (unsigned i = 0; i < G_KEY_RECORDS; ++i) {
        KeyAction g;
        g.param = GKeyCodeOfRecord(i);
        image.SetRecord(RecordAddress(0, G_KEY_FIRST_RECORD + i), g);
    }
}

void InitProfileBlock(ProfileImage& image, unsigned block) {
    // SetRecord() drops numbers past the end, but a huge block number could wrap in
    // RecordAddress() and land on real records.
    if (block >= PROFILE_BLOCK_COUNT) {
        return;
    }
    for (unsigned index = 0; index < PROFILE_BLOCK_RECORDS; ++index) {
        // Block 2, for example, covers records 1024..1535, and its G codes then go to 1280..1297.
        image.SetRecord(RecordAddress(block, index), KeyAction{});
    }
    for (unsigned i = 0; i < G_KEY_RECORDS; ++i) {
        KeyAction g;
        g.param = GKeyCodeOfRecord(i);
        image.SetRecord(RecordAddress(block, G_KEY_FIRST_RECORD + i), g);
    }
}

std::unique_ptr<ProfileImage> MakeBlankImage() {
    auto image = std::make_unique<ProfileImage>();
    // The three calls write separate byte ranges, 0..31, 32..63 and 64 to the end, and the
    // checksum covers only the first, so their order does not matter.
    WriteProfileHeader(*image, 0, 0);
    WriteDeviceBlock(*image);
    InitKeyRecords(*image);
    return image;
}

} // namespace quorvel
