#pragma once

// The profile image: every key assignment of the four profile blocks in one fixed 32832-byte
// buffer, which is also the first part of a profile file (header, device block, 2048 records).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quorvel {

inline constexpr std::size_t PROFILE_IMAGE_BYTES = 32832;
inline constexpr std::size_t PROFILE_HEADER_BYTES = 32;
inline constexpr std::size_t DEVICE_BLOCK_OFFSET = 32;
inline constexpr std::size_t DEVICE_BLOCK_BYTES = 32;
inline constexpr std::size_t RECORDS_OFFSET = 64;
inline constexpr std::size_t KEY_ACTION_BYTES = 16;

inline constexpr unsigned RECORD_COUNT = 2048;
inline constexpr unsigned PROFILE_BLOCK_RECORDS = 512;
inline constexpr unsigned PROFILE_BLOCK_COUNT = 4;
/// Records 256..264 are G1..G9 of bank A, 265..273 G1..G9 of bank B.
inline constexpr unsigned G_KEY_FIRST_RECORD = 256;
inline constexpr unsigned G_KEY_RECORDS = 18;
inline constexpr unsigned G_KEYS_PER_BANK = 9;

/// Header fields (little-endian) at these offsets of the image and of a profile file.
inline constexpr std::size_t HEADER_MAGIC_OFFSET = 0;         // u16
inline constexpr std::size_t HEADER_SIZE_OFFSET = 2;          // u16 `headerSize`
inline constexpr std::size_t HEADER_VERSION_OFFSET = 4;       // u16 `formatVersion`
inline constexpr std::size_t HEADER_ONE_OFFSET = 6;           // u16 `headerOne`
inline constexpr std::size_t HEADER_TOTAL_SIZE_OFFSET = 8;    // u32 `totalSize`
inline constexpr std::size_t HEADER_RECORD_COUNT_OFFSET = 12; // u16 `recordCount`
inline constexpr std::size_t HEADER_MACRO_COUNT_OFFSET = 14;  // u16 `macroCount`
inline constexpr std::size_t HEADER_TEXT_BYTES_OFFSET = 16;   // u32 `textBytes`
inline constexpr std::size_t HEADER_FLAG_OFFSET = 30;         // u8 `headerFlag`
inline constexpr std::size_t HEADER_CHECKSUM_OFFSET = 31;     // u8 `headerChecksum`

inline constexpr std::uint16_t PROFILE_MAGIC = 0x4446;
inline constexpr std::uint16_t PROFILE_HEADER_SIZE = 32;
inline constexpr std::uint16_t PROFILE_FORMAT_VERSION = 3;
inline constexpr std::uint16_t PROFILE_HEADER_ONE = 1;

/// What a key does (`KeyAction::kind`).
inline constexpr std::uint16_t KIND_DEFAULT = 0;
inline constexpr std::uint16_t KIND_DISABLED = 1;
inline constexpr std::uint16_t KIND_KEY = 2;
inline constexpr std::uint16_t KIND_PROGRAM = 3;
inline constexpr std::uint16_t KIND_MACRO = 4;
inline constexpr std::uint16_t KIND_STOP_MACRO = 5;
inline constexpr std::uint16_t KIND_TEXT = 6;
inline constexpr std::uint16_t KIND_MEDIA = 7;
inline constexpr std::uint16_t KIND_FUNCTION = 8;

/// Whether records of this kind carry a text of the KeyTextTable.
constexpr bool KindHasText(std::uint16_t kind) {
    return kind == KIND_PROGRAM || kind == KIND_TEXT;
}

/// Offsets of the fields inside one 16-byte record.
inline constexpr std::size_t ACTION_KIND_OFFSET = 0;   // u16
inline constexpr std::size_t ACTION_PARAM_OFFSET = 2;  // u16
inline constexpr std::size_t ACTION_CODE_OFFSET = 4;   // u32
inline constexpr std::size_t ACTION_MARK_OFFSET = 8;   // u32 `colourMark`
inline constexpr std::size_t ACTION_SPARE_OFFSET = 12; // u32

/// One assignment record, as values; read from and written to its 16 bytes field by field.
struct KeyAction {
    std::uint16_t kind = KIND_DEFAULT;
    /// The G code in a G-key record, the play count in a macro record, else 0.
    std::uint16_t param = 0;
    std::uint32_t code = 0;
    /// The colour-mode mark of the key button at this record's position (not of the key described).
    std::uint32_t colourMark = 0;
    std::uint32_t spare = 0;

    static KeyAction Read(std::span<const std::uint8_t, KEY_ACTION_BYTES> bytes);
    void Write(std::span<std::uint8_t, KEY_ACTION_BYTES> bytes) const;
    bool operator==(const KeyAction&) const = default;
};

/// The record index of G key n (0..8) of bank 0 (A) or 1 (B) within a profile block.
constexpr unsigned GKeyRecordIndex(unsigned n, unsigned bank) {
    return G_KEY_FIRST_RECORD + n + G_KEYS_PER_BANK * bank;
}

/// The global record number (0..2047) of record `index` of profile block `profile`; also the slot of
/// its text in the KeyTextTable.
constexpr unsigned RecordAddress(unsigned profile, unsigned index) {
    return PROFILE_BLOCK_RECORDS * profile + index;
}

/// The G code stored in `param` of G-key record 256 + i (i = 0..17): 0x0301..0x0309 for bank A,
/// 0x1301..0x1309 for bank B.
constexpr std::uint16_t GKeyCodeOfRecord(unsigned i) {
    return static_cast<std::uint16_t>(i < G_KEYS_PER_BANK ? 0x0301 + i : 0x1301 + (i - G_KEYS_PER_BANK));
}

/// The 32832 bytes of a profile image. Records are addressed by their global number 0..2047; an
/// index past the last record reads as an empty record and is not written.
class ProfileImage {
public:
    ProfileImage() = default;

    std::span<std::uint8_t, PROFILE_IMAGE_BYTES> Bytes() { return bytes; }
    std::span<const std::uint8_t, PROFILE_IMAGE_BYTES> Bytes() const { return bytes; }

    KeyAction Record(unsigned record) const;
    void SetRecord(unsigned record, const KeyAction& action);
    /// Changes only the `code` of a record (text offsets are written this way).
    void SetRecordCode(unsigned record, std::uint32_t code);

    std::uint16_t MacroCount() const;
    std::uint32_t TextBytes() const;
    std::uint32_t TotalSize() const;

private:
    std::array<std::uint8_t, PROFILE_IMAGE_BYTES> bytes{};
};

/// Low 8 bits of the sum of header bytes 0..30.
std::uint8_t HeaderChecksum(std::span<const std::uint8_t> header);

/// Writes the whole header: the fixed fields, `macroCount`, `textBytes`, the `totalSize` that
/// follows from them, reserved fields 0, `headerFlag` 0 and the checksum.
void WriteProfileHeader(ProfileImage& image, std::uint16_t macroCount, std::uint32_t textBytes);

/// Writes the constant device block (bytes 32..63).
void WriteDeviceBlock(ProfileImage& image);

/// All 2048 records 0, then the 18 G codes into `param` of records 256..273 of block 0 only.
void InitKeyRecords(ProfileImage& image);

/// The 512 records of one block 0, then the 18 G codes into `param` of its records 256..273.
void InitProfileBlock(ProfileImage& image, unsigned block);

/// A blank image: header without macros or texts, device block, records of InitKeyRecords().
std::unique_ptr<ProfileImage> MakeBlankImage();

} // namespace quorvel
