#include "profiles/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "model/byte_order.h"
#include "platform/prompts.h"
#include "profiles/atomic_file.h"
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

// The text at `offset` of the area up to its terminator; false when the offset lies past the area or
// no terminator follows inside it.
bool TextAt(std::span<const std::uint8_t> area, std::uint32_t offset, std::u16string& text) {
    text.clear();
    for (std::size_t at = offset & ~std::size_t{1}; at + 2 <= area.size(); at += 2) {
        const char16_t c = static_cast<char16_t>(ReadU16(area, at));
        if (c == 0) {
            return true;
        }
        text.push_back(c);
    }
    return false;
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
    const auto area = file.subspan(offset, textBytes);
    std::u16string text;
    for (unsigned i = 0; i < RECORD_COUNT; ++i) {
        const KeyAction record = fresh.image->Record(i);
        if (KindHasText(record.kind) && TextAt(area, record.code, text)) {
            fresh.texts.Set(i, text);
        }
    }
    into = std::move(fresh);
    return 1;
}

int ReadProfileFile(const std::filesystem::path& path, WorkingSet& into) {
    InputFile file(path);
    if (!file.Opened() || !file.Regular() || file.Size() < PROFILE_IMAGE_BYTES) {
        return 0;
    }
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
    return ReadProfileBytes(bytes, into);
}

bool WriteProfileFile(const std::filesystem::path& path, WorkingSet& set) {
    if (!set.image) {
        return false;
    }
    AtomicFileWriter writer(path);
    if (writer.Open() != 1) {
        return false;
    }
    WriteProfileHeader(*set.image, set.MacroCount(), set.TextTotal());
    const std::vector<std::uint8_t> area = LayOutKeyTexts(set);
    writer.Write(set.image->Bytes());
    for (const MacroRecord& macro : set.macros) {
        writer.Write(macro.Bytes());
    }
    writer.Write(area);
    return writer.Commit() == 1;
}

int CreateBlankProfileFile(const std::filesystem::path& path) {
    WorkingSet blank;
    blank.image = MakeBlankImage();
    return WriteProfileFile(path, blank) ? 1 : 0;
}

} // namespace quorvel
