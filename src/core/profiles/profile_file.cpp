#include "profiles/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>
#include <new>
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

    /// Reads exactly `out.size()` bytes at the current position; false when fewer are there.
    bool ReadExactly(std::span<std::uint8_t> out) {
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t got = ::read(fd, out.data() + done, out.size() - done);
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

/**
 * The texts of the kind 3 and 6 records, each character of the area decoded at most once. Records
 * whose texts end at the same terminator share one storage (a text that starts inside another one is
 * its tail), so neither time nor memory grows with the number of records that point into the area.
 * A text whose offset lies past the area, or that no terminator ends inside it, is absent.
 */
void ReadKeyTexts(const ProfileImage& image, std::span<const std::uint8_t> area, KeyTextTable& texts) {
    struct Start {
        std::size_t at; // character index in the area
        unsigned record;
    };
    const std::size_t characters = area.size() / 2;
    std::vector<Start> starts;
    for (unsigned i = 0; i < RECORD_COUNT; ++i) {
        const KeyAction record = image.Record(i);
        if (KindHasText(record.kind) && record.code / 2 < characters) {
            starts.push_back({record.code / 2, i});
        }
    }
    std::ranges::sort(starts, {}, &Start::at);

    std::size_t scanned = 0; // every character before this one has been looked at
    std::size_t group = 0;
    while (group < starts.size()) {
        std::size_t terminator = std::max(starts[group].at, scanned);
        while (terminator < characters && ReadU16(area, 2 * terminator) != 0) {
            ++terminator;
        }
        if (terminator == characters) {
            return; // no later text is terminated either
        }
        scanned = terminator + 1;
        std::size_t end = group;
        while (end < starts.size() && starts[end].at <= terminator) {
            ++end;
        }
        const std::size_t first = starts[group].at;
        std::u16string characterRun(terminator - first, u'\0');
        for (std::size_t c = 0; c < characterRun.size(); ++c) {
            characterRun[c] = static_cast<char16_t>(ReadU16(area, 2 * (first + c)));
        }
        const auto storage = std::make_shared<const std::u16string>(std::move(characterRun));
        for (std::size_t k = group; k < end; ++k) {
            texts.Share(starts[k].record, storage, starts[k].at - first);
        }
        group = end;
    }
}

int ReadProfileBytesOrThrow(std::span<const std::uint8_t> file, WorkingSet& into) {
    if (file.size() < PROFILE_IMAGE_BYTES) {
        return 0;
    }
    const std::uint16_t macroCount = ReadU16(file, HEADER_MACRO_COUNT_OFFSET);
    const std::uint32_t textBytes = ReadU32(file, HEADER_TEXT_BYTES_OFFSET);
    if (macroCount > MAX_MACROS || ProfileFileLength(macroCount, textBytes) > file.size()) {
        return 0;
    }

    WorkingSet fresh;
    fresh.image = std::make_unique<ProfileImage>();
    std::ranges::copy(file.first(PROFILE_IMAGE_BYTES), fresh.image->Bytes().begin());
    std::size_t offset = PROFILE_IMAGE_BYTES;
    fresh.macros.resize(macroCount);
    for (MacroRecord& macro : fresh.macros) {
        std::ranges::copy(file.subspan(offset, MACRO_RECORD_BYTES), macro.Bytes().begin());
        offset += MACRO_RECORD_BYTES;
    }
    ReadKeyTexts(*fresh.image, file.subspan(offset, textBytes), fresh.texts);
    into = std::move(fresh);
    return 1;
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
    if (!file.ReadExactly(header)) {
        return PROFILE_FILE_CANNOT_OPEN;
    }
    if (!ProfileHeaderValid(header, file.Size())) {
        prompts.Inform(FillString(texts.Text("PROFILE_FORMAT_ERROR"), path.string()));
        return PROFILE_FILE_INVALID;
    }
    return PROFILE_FILE_VALID;
}

int ReadProfileBytes(std::span<const std::uint8_t> file, WorkingSet& into) {
    try {
        return ReadProfileBytesOrThrow(file, into);
    } catch (const std::bad_alloc&) {
        // Memory is bounded by the file's size; running out means a file too large to hold.
        return 0;
    }
}

int ReadProfileFile(const std::filesystem::path& path, WorkingSet& into) {
    InputFile file(path);
    if (!file.Opened() || !file.Regular() || file.Size() < PROFILE_IMAGE_BYTES) {
        return 0;
    }
    try {
        std::vector<std::uint8_t> bytes(PROFILE_IMAGE_BYTES);
        if (!file.ReadExactly(bytes)) {
            return 0;
        }
        const std::uint16_t macroCount = ReadU16(bytes, HEADER_MACRO_COUNT_OFFSET);
        const std::uint64_t length = ProfileFileLength(macroCount, ReadU32(bytes, HEADER_TEXT_BYTES_OFFSET));
        if (macroCount > MAX_MACROS || length > file.Size()) {
            return 0;
        }
        bytes.resize(static_cast<std::size_t>(length));
        if (!file.ReadExactly(std::span(bytes).subspan(PROFILE_IMAGE_BYTES))) {
            return 0;
        }
        return ReadProfileBytesOrThrow(bytes, into);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

bool WriteProfileFile(const std::filesystem::path& path, WorkingSet& set) {
    if (!set.image) {
        return false;
    }
    try {
        AtomicFileWriter writer(path);
        if (writer.Open() != 1) {
            return false;
        }
        const std::vector<std::uint8_t> area = LayOutKeyTexts(set);
        if (ProfileFileLength(set.MacroCount(), 0) + area.size() > std::numeric_limits<std::uint32_t>::max()) {
            return false; // the header's 32-bit total could not say how long the file is
        }
        WriteProfileHeader(*set.image, set.MacroCount(), static_cast<std::uint32_t>(area.size()));
        writer.Write(set.image->Bytes());
        for (const MacroRecord& macro : set.macros) {
            writer.Write(macro.Bytes());
        }
        writer.Write(area);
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
