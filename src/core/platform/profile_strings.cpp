#include "platform/profile_strings.h"

// Values stay UTF-8 bytes; no wide-character variant of the parser is wanted.
#define SI_NO_CONVERSION
// The packaged header keeps the template definitions behind this switch.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <span>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/write_target.h"

namespace quorvel {

namespace fs = std::filesystem;

// Named rather than anonymous: ProfileStrings::Impl, a class of the header, holds these.
namespace ini_cache {

/// What tells one version of a file from another without reading it.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedSeconds = 0;
    long long modifiedNanoseconds = 0;
    long long changedSeconds = 0;
    long long changedNanoseconds = 0;

    static FileStamp Of(const struct stat& info) {
        FileStamp stamp;
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.size = info.st_size;
        stamp.modifiedSeconds = info.st_mtim.tv_sec;
        stamp.modifiedNanoseconds = info.st_mtim.tv_nsec;
        stamp.changedSeconds = info.st_ctim.tv_sec;
        stamp.changedNanoseconds = info.st_ctim.tv_nsec;
        return stamp;
    }

    bool operator==(const FileStamp&) const = default;
};

struct CachedFile {
    FileStamp stamp;
    /// Null for a file that was missing or unreadable when it was last looked at.
    std::unique_ptr<CSimpleIniA> ini;
    /// Looked at since the owner was last told of a change (see SetChecksOnlyAfterChange()).
    bool checked = false;
};

} // namespace ini_cache

using ini_cache::CachedFile;
using ini_cache::FileStamp;

namespace {

/// Files kept parsed at once; the program reads a handful, so a full cache means something unusual
/// and is simply emptied.
constexpr std::size_t MAX_CACHED_FILES = 64;

std::string_view Trim(std::string_view text) {
    const char* blanks = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string StripQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

std::unique_ptr<CSimpleIniA> NewDocument() {
    auto ini = std::make_unique<CSimpleIniA>(/*utf8*/ true, /*multiKey*/ false, /*multiLine*/ false);
    ini->SetSpaces(false);
    return ini;
}

enum class ReadResult {
    Missing,
    /// Read and parsed (see Parsed for how well).
    Read,
    /// Not a regular file, or not readable.
    Failed,
    /// A regular file larger than MAX_FILE_BYTES: not read at all.
    TooLarge
};

/// What a change made of a document.
enum class Change { Failed, Unchanged, Changed };

/// How much of a file's text the parser took.
enum class Parsed {
    /// Every line: blank, a comment, a section header or a key with '='.
    Whole,
    /// Some lines are none of these (stray text); the parser skips them, and a rewrite drops them.
    StrayLines,
    /// Not at all, or only up to a NUL byte: nothing after it would survive a rewrite.
    Broken
};

/// Whether every line of an INI text is one the parser understands and a rewrite keeps.
bool HasOnlyIniLines(std::string_view data) {
    if (data.starts_with("\xEF\xBB\xBF")) {
        data.remove_prefix(3);
    }
    while (!data.empty()) {
        const std::size_t end = data.find('\n');
        const std::string_view line = Trim(data.substr(0, end));
        data = end == std::string_view::npos ? std::string_view{} : data.substr(end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#' || (line.front() == '[' && line.back() == ']') ||
            line.find('=') != std::string_view::npos) {
            continue;
        }
        return false;
    }
    return true;
}

/// Reads a whole file into a parsed document; the stamp comes from the opened file itself so that it
/// describes exactly the bytes that were parsed. Only a regular file is read, and opening never waits
/// (a FIFO in the file's place would otherwise block until a writer came).
ReadResult ReadDocument(const fs::path& file, CSimpleIniA& ini, FileStamp* stamp, Parsed* parsed = nullptr) {
    struct stat before {};
    if (::stat(file.c_str(), &before) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    }
    if (!S_ISREG(before.st_mode)) {
        return ReadResult::Failed;
    }
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return ReadResult::Failed;
    }
    if (static_cast<std::uint64_t>(info.st_size) > ProfileStrings::MAX_FILE_BYTES) {
        ::close(fd);
        return ReadResult::TooLarge;
    }
    std::string data;
    data.reserve(static_cast<size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            return ReadResult::Failed;
        }
        if (got == 0) {
            break;
        }
        data.append(chunk, static_cast<size_t>(got));
        if (data.size() > ProfileStrings::MAX_FILE_BYTES) {
            ::close(fd); // it grew while being read
            return ReadResult::TooLarge;
        }
    }
    ::close(fd);
    if (stamp != nullptr) {
        *stamp = FileStamp::Of(info);
    }
    Parsed quality = data.find('\0') != std::string::npos ? Parsed::Broken
                     : HasOnlyIniLines(data)              ? Parsed::Whole
                                                          : Parsed::StrayLines;
    // A file the parser refuses reads as an empty one; it is still the file that was asked for.
    if (ini.LoadData(data.data(), data.size()) < 0) {
        ini.Reset();
        quality = Parsed::Broken;
    }
    if (parsed != nullptr) {
        *parsed = quality;
    }
    return ReadResult::Read;
}

/// Moves a file that could not be parsed out of the way, to the first free name "NAME.damaged",
/// "NAME.damaged-2", ...; never over another file. The new name, or empty when it could not be moved.
fs::path MoveAside(const fs::path& file) {
    for (int n = 1; n <= 100; ++n) {
        fs::path aside = file;
        aside += n == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(n);
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            return aside;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return {};
}

/// Replaces `file` with `data`: temporary file beside it, flushed, renamed over it. A new file is
/// private to the user.
int ReplaceFile(const fs::path& file, const std::string& data) {
    AtomicFileWriter writer(file, 0600);
    if (writer.Open() != 1) {
        return 0;
    }
    writer.Write(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
    return writer.Commit();
}

void WarnOnStandardError(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
}

} // namespace

struct ProfileStrings::Impl {
    mutable std::mutex lock;
    mutable std::map<std::string, CachedFile> cache;
    mutable std::size_t parseCount = 0;

    /// The parsed document of `file`, or nullptr when the file cannot be read. Caller holds `lock`.
    const CSimpleIniA* Document(const fs::path& file) const {
        const std::string& key = file.native();
        auto it = cache.find(key);
        if (checksOnlyAfterChange && it != cache.end() && it->second.checked) {
            return it->second.ini.get();
        }
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0) {
            return Remember(key, CachedFile{});
        }
        if (it != cache.end() && it->second.ini != nullptr && it->second.stamp == FileStamp::Of(info)) {
            it->second.checked = checksOnlyAfterChange;
            return it->second.ini.get();
        }
        CachedFile fresh;
        fresh.ini = NewDocument();
        ++parseCount;
        if (ReadDocument(file, *fresh.ini, &fresh.stamp) != ReadResult::Read) {
            fresh.ini.reset();
        }
        return Remember(key, std::move(fresh));
    }

    /// Keeps what was found of a file: a parsed copy always, a missing file only while lookups trust
    /// what they found (without that, nothing would ever look again). Caller holds `lock`.
    const CSimpleIniA* Remember(const std::string& key, CachedFile found) const {
        if (found.ini == nullptr && !checksOnlyAfterChange) {
            cache.erase(key);
            return nullptr;
        }
        if (cache.size() >= MAX_CACHED_FILES && cache.find(key) == cache.end()) {
            cache.clear();
        }
        found.checked = checksOnlyAfterChange;
        auto& slot = cache[key];
        slot = std::move(found);
        return slot.ini.get();
    }

    /// Read-modify-replace of one file under `lock`; a file that the change leaves alone is not
    /// rewritten (nor created). A file that is there but could not be parsed (too large, broken, or
    /// with stray lines when `strayLinesMoveAside`) is moved aside before a new one takes its place,
    /// never overwritten.
    template <typename Changer>
    int Modify(const fs::path& file, Changer change) {
        std::lock_guard guard(lock);
        const WriteTarget resolved = ResolveWriteTarget(file);
        if (resolved.refused || resolved.path.empty()) {
            return 0;
        }
        const fs::path& target = resolved.path;
        auto ini = NewDocument();
        Parsed parsed = Parsed::Whole;
        const ReadResult read = ReadDocument(target, *ini, nullptr, &parsed);
        if (read == ReadResult::Failed) {
            return 0;
        }
        const bool unparsable = read == ReadResult::TooLarge ||
                                (read == ReadResult::Read &&
                                 (parsed == Parsed::Broken || (parsed == Parsed::StrayLines && strayLinesMoveAside)));
        if (unparsable) {
            ini->Reset();
        }
        Change outcome = change(*ini);
        if (outcome != Change::Changed) {
            return outcome == Change::Unchanged ? 1 : 0;
        }
        std::string data;
        if (ini->Save(data, false) < 0) {
            return 0;
        }
        cache.erase(file.native());
        cache.erase(target.native());
        if (unparsable) {
            const fs::path aside = MoveAside(target);
            if (aside.empty()) {
                return 0;
            }
            warn("the file " + target.string() + " could not be read (" +
                 (read == ReadResult::TooLarge ? "too large" : "not in INI form") + "); it was moved to " +
                 aside.string() + " and a new one started");
        }
        return ReplaceFile(target, data);
    }

    std::function<void(const std::string&)> warn = WarnOnStandardError;
    bool strayLinesMoveAside = false;
    bool checksOnlyAfterChange = false;
};

ProfileStrings::ProfileStrings()
    : impl(std::make_unique<Impl>()) {}

ProfileStrings::~ProfileStrings() = default;

bool ProfileStrings::Lookup(const fs::path& file, std::string_view section, std::string_view key,
                            std::string& value) const {
    std::string sectionName(Trim(section));
    std::string keyName(Trim(key));
    std::lock_guard guard(impl->lock);
    const CSimpleIniA* ini = impl->Document(file);
    if (ini == nullptr) {
        return false;
    }
    const char* found = ini->GetValue(sectionName.c_str(), keyName.c_str(), nullptr);
    if (found == nullptr) {
        return false;
    }
    value = StripQuotes(found);
    return true;
}

std::string ProfileStrings::Read(const fs::path& file, std::string_view section, std::string_view key,
                                 std::string_view fallback) const {
    std::string value;
    if (!Lookup(file, section, key, value)) {
        return std::string(fallback);
    }
    return value;
}

int ProfileStrings::Write(const fs::path& file, std::string_view section, std::string_view key,
                          std::string_view value) {
    if (!IsStorableName(section) || !IsStorableName(key) || !IsStorableValue(value)) {
        return 0;
    }
    std::string sectionName(Trim(section));
    std::string keyName(Trim(key));
    std::string text(value);
    return impl->Modify(file, [&](CSimpleIniA& ini) {
        const char* old = ini.GetValue(sectionName.c_str(), keyName.c_str(), nullptr);
        if (old != nullptr && text == old) {
            return Change::Unchanged;
        }
        return ini.SetValue(sectionName.c_str(), keyName.c_str(), text.c_str(), nullptr, true) >= 0 ? Change::Changed
                                                                                                    : Change::Failed;
    });
}

int ProfileStrings::WriteKeys(const fs::path& file, std::string_view section,
                              std::span<const std::pair<std::string, std::string>> keysAndValues) {
    if (!IsStorableName(section)) {
        return 0;
    }
    for (const auto& [key, value] : keysAndValues) {
        if (!IsStorableName(key) || !IsStorableValue(value)) {
            return 0;
        }
    }
    std::string sectionName(Trim(section));
    return impl->Modify(file, [&](CSimpleIniA& ini) {
        Change outcome = Change::Unchanged;
        for (const auto& [key, value] : keysAndValues) {
            std::string keyName(Trim(key));
            const char* old = ini.GetValue(sectionName.c_str(), keyName.c_str(), nullptr);
            if (old != nullptr && value == old) {
                continue;
            }
            if (ini.SetValue(sectionName.c_str(), keyName.c_str(), value.c_str(), nullptr, true) < 0) {
                return Change::Failed;
            }
            outcome = Change::Changed;
        }
        return outcome;
    });
}

int ProfileStrings::DeleteKey(const fs::path& file, std::string_view section, std::string_view key) {
    std::string sectionName(Trim(section));
    std::string keyName(Trim(key));
    return impl->Modify(file, [&](CSimpleIniA& ini) {
        return ini.Delete(sectionName.c_str(), keyName.c_str(), false) ? Change::Changed : Change::Unchanged;
    });
}

int ProfileStrings::DeleteSection(const fs::path& file, std::string_view section) {
    std::string sectionName(Trim(section));
    return impl->Modify(file, [&](CSimpleIniA& ini) {
        return ini.Delete(sectionName.c_str(), nullptr, false) ? Change::Changed : Change::Unchanged;
    });
}

bool ProfileStrings::IsStorableName(std::string_view name) {
    std::string_view trimmed = Trim(name);
    if (trimmed.empty()) {
        return false;
    }
    if (trimmed.front() == '[' || trimmed.front() == ';' || trimmed.front() == '#') {
        return false;
    }
    return trimmed.find_first_of(std::string_view("\r\n\0=]", 5)) == std::string_view::npos;
}

bool ProfileStrings::IsStorableValue(std::string_view value) {
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

void ProfileStrings::SetWarningSink(std::function<void(const std::string&)> sink) {
    std::lock_guard guard(impl->lock);
    impl->warn = sink ? std::move(sink) : WarnOnStandardError;
}

void ProfileStrings::SetStrayLinesMoveFileAside(bool moveAside) {
    std::lock_guard guard(impl->lock);
    impl->strayLinesMoveAside = moveAside;
}

void ProfileStrings::SetChecksOnlyAfterChange(bool onlyAfterChange) {
    std::lock_guard guard(impl->lock);
    impl->checksOnlyAfterChange = onlyAfterChange;
    for (auto& [name, cached] : impl->cache) {
        cached.checked = false;
    }
}

void ProfileStrings::FilesMayHaveChanged() {
    std::lock_guard guard(impl->lock);
    for (auto& [name, cached] : impl->cache) {
        cached.checked = false;
    }
}

std::size_t ProfileStrings::ParseCount() const {
    std::lock_guard guard(impl->lock);
    return impl->parseCount;
}

} // namespace quorvel
