#include "profiles/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "model/byte_order.h"
#include "platform/atomic_file.h"
#include "platform/prompts.h"
#include "text/language_texts.h"
#include "text/safe_format.h"

namespace quorvel {

namespace {

constexpr std::uint64_t FOUR_GIB = std::uint64_t{1} << 32;

/// A regular file opened for reading only. Opening does not block on a FIFO, and anything but a
/// regular file is refused.
class InputFile {
public:
    explicit InputFile(const std::filesystem::path& path) {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            openError = errno;
            return;
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            regular = false;
            return;
        }
        size = static_cast<std::uint64_t>(info.st_size);
    }
    ~InputFile() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool Opened() const { return fd >= 0; }
    bool Missing() const { return openError == ENOENT || openError == ENOTDIR; }
    bool Regular() const { return regular; }
    std::uint64_t Size() const { return size; }

    /// Reads exactly `out.size()` bytes from `offset` on; false when fewer are there.
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t got = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int fd = -1;
    int openError = 0;
    bool regular = true;
    std::uint64_t size = 0;
};

/// Where the text area's bytes come from: the file, or the file's bytes already in memory.
class AreaSource {
public:
    virtual ~AreaSource() = default;
    /// Fills `out` with the area's bytes from `offset` on; false when they cannot all be read.
    virtual bool Read(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

class MemoryArea : public AreaSource {
public:
    explicit MemoryArea(std::span<const std::uint8_t> area)
        : area(area) {}
    bool Read(std::uint64_t offset, std::span<std::uint8_t> out) override {
        if (offset > area.size() || out.size() > area.size() - offset) {
            return false;
        }
        std::ranges::copy(area.subspan(static_cast<std::size_t>(offset), out.size()), out.begin());
        return true;
    }

private:
    std::span<const std::uint8_t> area;
};

class FileArea : public AreaSource {
public:
    FileArea(const InputFile& file, std::uint64_t areaOffset)
        : file(file)
        , areaOffset(areaOffset) {}
    bool Read(std::uint64_t offset, std::span<std::uint8_t> out) override {
        return file.ReadAt(areaOffset + offset, out);
    }

private:
    const InputFile& file;
    std::uint64_t areaOffset;
};

/// How far the area is read at a time: a short text costs a short read.
constexpr std::size_t AREA_PIECE_BYTES = 4096;

/**
 * The area's characters, read front to back in pieces into one buffer of twice the longest text:
 * a text costs reads of about its own length, texts that lie side by side are read once, and
 * nothing but the buffer and the texts is ever held, however large the area is.
 */
class AreaWindow {
public:
    AreaWindow(AreaSource& source, std::uint64_t areaBytes)
        : source(source)
        , areaBytes(areaBytes) {}

    /// The bytes of `count` characters (at most KEY_TEXT_MAX_CHARS + 1) from character `first` on, all
    /// inside the area; nothing when they cannot be read. Asked for front to back.
    std::optional<std::span<const std::uint8_t>> Characters(std::uint64_t first, std::size_t count) {
        const std::uint64_t from = 2 * first;
        const std::uint64_t to = from + 2 * std::uint64_t{count};
        if (from < start || from > start + filled || to > start + buffer.size()) {
            start = from; // the buffer holds nothing of use: start afresh here
            filled = 0;
        }
        if (to > start + filled) {
            // On to `to`, and at least a piece further where the area and the buffer allow.
            const std::uint64_t end =
                std::min({std::max(to, start + filled + AREA_PIECE_BYTES), start + buffer.size(), areaBytes});
            if (!source.Read(start + filled,
                             std::span(buffer).subspan(filled, static_cast<std::size_t>(end - start) - filled))) {
                start = 0;
                filled = 0;
                return std::nullopt;
            }
            filled = static_cast<std::size_t>(end - start);
        }
        return std::span<const std::uint8_t>(buffer).subspan(static_cast<std::size_t>(from - start), 2 * count);
    }

private:
    AreaSource& source;
    std::uint64_t areaBytes;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(2 * KEY_TEXT_MAX_BYTES);
    std::uint64_t start = 0;
    std::size_t filled = 0;
};

/**
 * The texts of the kind 3 and 6 records: only the characters of texts that records use are read, and
 * each is decoded once. Records whose texts end at the same terminator
 * share one storage (a text that starts inside another one is its tail), so neither time nor memory
 * grows with the number of records that point into the area, nor with the area's size. A text whose
 * offset lies past the area, or that the area ends inside of, is absent; a text that runs on past
 * KEY_TEXT_MAX_BYTES makes the file damaged.
 */
ProfileRead ReadKeyTexts(const ProfileImage& image, AreaSource& source, std::uint64_t areaBytes, KeyTextTable& texts) {
    struct Start {
        std::uint64_t at; // character index in the area
        unsigned record;
    };
    const std::uint64_t characters = areaBytes / 2;
    std::vector<Start> starts;
    for (unsigned i = 0; i < RECORD_COUNT; ++i) {
        const KeyAction record = image.Record(i);
        if (KindHasText(record.kind) && record.code / 2 < characters) {
            starts.push_back({record.code / 2, i});
        }
    }
    std::ranges::sort(starts, {}, &Start::at);

    AreaWindow window(source, areaBytes);
    std::size_t group = 0;
    while (group < starts.size()) {
        // The group's first text is its longest; every later group starts past its terminator.
        const std::uint64_t first = starts[group].at;
        const auto reach =
            static_cast<std::size_t>(std::min<std::uint64_t>(KEY_TEXT_MAX_CHARS + 1, characters - first));
        std::span<const std::uint8_t> bytes;
        std::size_t length = 0;
        for (std::size_t looked = 0; length == looked && looked < reach;) {
            looked = std::min(reach, looked + AREA_PIECE_BYTES / 2);
            const auto read = window.Characters(first, looked);
            if (!read) {
                return ProfileRead::Failed;
            }
            bytes = *read;
            while (length < looked && ReadU16(bytes, 2 * length) != 0) {
                ++length;
            }
        }
        if (length > KEY_TEXT_MAX_CHARS) {
            return ProfileRead::TextTooLong;
        }
        if (length == reach) {
            return ProfileRead::Read; // the area ends inside this text: no later text is terminated either
        }
        const std::uint64_t terminator = first + length;
        std::size_t end = group;
        while (end < starts.size() && starts[end].at <= terminator) {
            ++end;
        }
        std::u16string characterRun(length, u'\0');
        for (std::size_t c = 0; c < length; ++c) {
            characterRun[c] = static_cast<char16_t>(ReadU16(bytes, 2 * c));
        }
        const auto storage = std::make_shared<const std::u16string>(std::move(characterRun));
        for (std::size_t k = group; k < end; ++k) {
            texts.Share(starts[k].record, storage, static_cast<std::size_t>(starts[k].at - first));
        }
        group = end;
    }
    return ProfileRead::Read;
}

/// The image and the macros from their bytes, then the texts from the area; `into` is replaced only
/// when all of it was read.
ProfileRead ReadProfileParts(std::span<const std::uint8_t> imageAndMacros, AreaSource& area, std::uint64_t areaBytes,
                             WorkingSet& into) {
    WorkingSet fresh;
    fresh.image = std::make_unique<ProfileImage>();
    std::ranges::copy(imageAndMacros.first(PROFILE_IMAGE_BYTES), fresh.image->Bytes().begin());
    std::size_t offset = PROFILE_IMAGE_BYTES;
    fresh.macros.resize(ReadU16(imageAndMacros, HEADER_MACRO_COUNT_OFFSET));
    for (MacroRecord& macro : fresh.macros) {
        std::ranges::copy(imageAndMacros.subspan(offset, MACRO_RECORD_BYTES), macro.Bytes().begin());
        offset += MACRO_RECORD_BYTES;
    }
    const ProfileRead texts = ReadKeyTexts(*fresh.image, area, areaBytes, fresh.texts);
    if (texts == ProfileRead::Read) {
        into = std::move(fresh);
    }
    return texts;
}

ProfileRead ReadProfileBytesOrThrow(std::span<const std::uint8_t> file, WorkingSet& into) {
    if (file.size() < PROFILE_IMAGE_BYTES) {
        return ProfileRead::Failed;
    }
    const std::uint16_t macroCount = ReadU16(file, HEADER_MACRO_COUNT_OFFSET);
    const std::uint32_t textBytes = ReadU32(file, HEADER_TEXT_BYTES_OFFSET);
    if (macroCount > MAX_MACROS || ProfileFileLength(macroCount, textBytes) > file.size()) {
        return ProfileRead::Failed;
    }
    const std::size_t areaOffset = ProfileFileLength(macroCount, 0);
    MemoryArea area(file.subspan(areaOffset, textBytes));
    return ReadProfileParts(file.first(areaOffset), area, textBytes, into);
}

ProfileRead ReadProfileFileOrThrow(const std::filesystem::path& path, WorkingSet& into) {
    InputFile file(path);
    if (!file.Opened() || !file.Regular() || file.Size() < PROFILE_IMAGE_BYTES) {
        return ProfileRead::Failed;
    }
    // The image and at most 100 macros are read whole; of the text area only what the records use.
    std::vector<std::uint8_t> bytes(PROFILE_IMAGE_BYTES);
    if (!file.ReadAt(0, bytes)) {
        return ProfileRead::Failed;
    }
    const std::uint16_t macroCount = ReadU16(bytes, HEADER_MACRO_COUNT_OFFSET);
    const std::uint32_t textBytes = ReadU32(bytes, HEADER_TEXT_BYTES_OFFSET);
    if (macroCount > MAX_MACROS || ProfileFileLength(macroCount, textBytes) > file.Size()) {
        return ProfileRead::Failed;
    }
    const std::size_t areaOffset = ProfileFileLength(macroCount, 0);
    bytes.resize(areaOffset);
    if (!file.ReadAt(PROFILE_IMAGE_BYTES, std::span(bytes).subspan(PROFILE_IMAGE_BYTES))) {
        return ProfileRead::Failed;
    }
    FileArea area(file, areaOffset);
    return ReadProfileParts(bytes, area, textBytes, into);
}

} // namespace

std::uint64_t ProfileFileLength(std::uint16_t macroCount, std::uint32_t textBytes) {
    return PROFILE_IMAGE_BYTES + std::uint64_t{MACRO_RECORD_BYTES} * macroCount + textBytes;
}

bool ProfileHeaderValid(std::span<const std::uint8_t> header, std::uint64_t fileSize) {
    if (header.size() < PROFILE_HEADER_BYTES) {
        return false;
    }
    const std::uint32_t totalSize = ReadU32(header, HEADER_TOTAL_SIZE_OFFSET);
    const std::uint16_t macroCount = ReadU16(header, HEADER_MACRO_COUNT_OFFSET);
    const std::uint32_t textBytes = ReadU32(header, HEADER_TEXT_BYTES_OFFSET);
    return ReadU16(header, HEADER_MAGIC_OFFSET) == PROFILE_MAGIC &&
           ReadU16(header, HEADER_SIZE_OFFSET) == PROFILE_HEADER_SIZE &&
           ReadU16(header, HEADER_VERSION_OFFSET) == PROFILE_FORMAT_VERSION &&
           ReadU16(header, HEADER_ONE_OFFSET) == PROFILE_HEADER_ONE && totalSize >= PROFILE_IMAGE_BYTES &&
           ReadU16(header, HEADER_RECORD_COUNT_OFFSET) == RECORD_COUNT && macroCount <= MAX_MACROS &&
           ReadU8(header, HEADER_FLAG_OFFSET) <= 1 && totalSize == ProfileFileLength(macroCount, textBytes) &&
           ReadU8(header, HEADER_CHECKSUM_OFFSET) == HeaderChecksum(header) && fileSize >= totalSize;
}

int CheckProfileFile(const std::filesystem::path& path, const LanguageTexts& texts, Prompts& prompts) {
    InputFile file(path);
    if (!file.Opened()) {
        return file.Missing() ? PROFILE_FILE_INVALID : PROFILE_FILE_CANNOT_OPEN;
    }
    if (!file.Regular() || file.Size() >= FOUR_GIB || file.Size() < PROFILE_IMAGE_BYTES) {
        return PROFILE_FILE_INVALID;
    }
    std::array<std::uint8_t, PROFILE_HEADER_BYTES> header{};
    if (!file.ReadAt(0, header)) {
        return PROFILE_FILE_CANNOT_OPEN;
    }
    if (!ProfileHeaderValid(header, file.Size())) {
        prompts.Inform(FillString(texts.Text("PROFILE_FORMAT_ERROR"), path.string()));
        return PROFILE_FILE_INVALID;
    }
    return PROFILE_FILE_VALID;
}

ProfileRead ReadProfile(const std::filesystem::path& path, WorkingSet& into) {
    try {
        return ReadProfileFileOrThrow(path, into);
    } catch (const std::bad_alloc&) {
        // Memory is bounded by the macros and the texts the records use; running out is no damage.
        return ProfileRead::Failed;
    }
}

int ReadProfileFile(const std::filesystem::path& path, WorkingSet& into) {
    return ReadProfile(path, into) == ProfileRead::Read ? 1 : 0;
}

int ReadProfileBytes(std::span<const std::uint8_t> file, WorkingSet& into) {
    try {
        return ReadProfileBytesOrThrow(file, into) == ProfileRead::Read ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

bool WriteProfileFile(const std::filesystem::path& path, WorkingSet& set) {
    if (!set.image) {
        return false;
    }
    for (unsigned i = 0; i < RECORD_COUNT; ++i) {
        if (KindHasText(set.image->Record(i).kind) && set.texts.Length(i) > KEY_TEXT_MAX_BYTES) {
            return false; // a file no reader would take back
        }
    }
    try {
        AtomicFileWriter writer(path);
        if (writer.Open() != 1) {
            return false;
        }
        // The texts go to the file one by one from the table: no copy of the whole area is made.
        const TextPlacement placement = PlaceKeyTexts(set);
        if (ProfileFileLength(set.MacroCount(), 0) + placement.bytes > std::numeric_limits<std::uint32_t>::max()) {
            return false; // the header's 32-bit total could not say how long the file is
        }
        WriteProfileHeader(*set.image, set.MacroCount(), static_cast<std::uint32_t>(placement.bytes));
        writer.Write(set.image->Bytes());
        for (const MacroRecord& macro : set.macros) {
            writer.Write(macro.Bytes());
        }
        std::vector<std::uint8_t> text;
        for (const PlacedText& placed : placement.texts) {
            text.clear();
            AppendKeyText(*placed.storage, text);
            writer.Write(text);
        }
        return writer.Commit() == 1;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

int CreateBlankProfileFile(const std::filesystem::path& path) {
    WorkingSet blank;
    blank.image = MakeBlankImage();
    return WriteProfileFile(path, blank) ? 1 : 0;
}

} // namespace quorvel
