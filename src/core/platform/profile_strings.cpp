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
#include <map>
#include <mutex>
#include <system_error>

namespace quorvel {

namespace fs = std::filesystem;

namespace {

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
    std::unique_ptr<CSimpleIniA> ini;
};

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

enum class ReadResult { Missing, Read, Failed };

/// What a change made of a document.
enum class Change { Failed, Unchanged, Changed };

/// Reads a whole file into a parsed document; the stamp comes from the opened file itself so that it
/// describes exactly the bytes that were parsed.
ReadResult ReadDocument(const fs::path& file, CSimpleIniA& ini, FileStamp* stamp) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return ReadResult::Failed;
    }
    std::string data;
    data.reserve(info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0);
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
    }
    ::close(fd);
    if (stamp != nullptr) {
        *stamp = FileStamp::Of(info);
    }
    // A file the parser refuses reads as an empty one; it is still the file that was asked for.
    if (ini.LoadData(data.data(), data.size()) < 0) {
        ini.Reset();
    }
    return ReadResult::Read;
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t put = ::write(fd, data.data() + done, data.size() - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

/// Replaces `file` with `data`: temporary file beside it, flushed, renamed over it.
int ReplaceFile(const fs::path& file, const std::string& data) {
    fs::path folder = file.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return 0;
    }
    // Keep the permissions of the file being replaced; a new file stays private to the user.
    struct stat old {};
    if (::stat(file.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    }
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(pattern.c_str(), file.c_str()) != 0) {
        ::unlink(pattern.c_str());
        return 0;
    }
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 1;
}

/// The file a write must replace: the target of a symbolic link, else the path itself.
fs::path WriteTarget(const fs::path& file) {
    std::error_code ec;
    if (fs::is_symlink(file, ec)) {
        fs::path target = fs::weakly_canonical(file, ec);
        if (!ec) {
            return target;
        }
    }
    return file;
}

} // namespace

struct ProfileStrings::Impl {
    mutable std::mutex lock;
    mutable std::map<std::string, CachedFile> cache;
    mutable std::size_t parseCount = 0;

    /// The parsed document of `file`, or nullptr when the file cannot be read. Caller holds `lock`.
    const CSimpleIniA* Document(const fs::path& file) const {
        const std::string& key = file.native();
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0) {
            cache.erase(key);
            return nullptr;
        }
        auto it = cache.find(key);
        if (it != cache.end() && it->second.stamp == FileStamp::Of(info)) {
            return it->second.ini.get();
        }
        CachedFile fresh;
        fresh.ini = NewDocument();
        ++parseCount;
        if (ReadDocument(file, *fresh.ini, &fresh.stamp) != ReadResult::Read) {
            cache.erase(key);
            return nullptr;
        }
        if (it == cache.end() && cache.size() >= MAX_CACHED_FILES) {
            cache.clear();
        }
        auto& slot = cache[key];
        slot = std::move(fresh);
        return slot.ini.get();
    }

    /// Read-modify-replace of one file under `lock`; a file that the change leaves alone is not
    /// rewritten (nor created).
    template <typename Changer>
    int Modify(const fs::path& file, Changer change) {
        std::lock_guard guard(lock);
        fs::path target = WriteTarget(file);
        auto ini = NewDocument();
        if (ReadDocument(target, *ini, nullptr) == ReadResult::Failed) {
            return 0;
        }
        Change outcome = change(*ini);
        if (outcome != Change::Changed) {
            return outcome == Change::Unchanged ? 1 : 0;
        }
        std::string data;
        if (ini->Save(data, false) < 0) {
            return 0;
        }
        int result = ReplaceFile(target, data);
        cache.erase(file.native());
        cache.erase(target.native());
        return result;
    }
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

std::size_t ProfileStrings::ParseCount() const {
    std::lock_guard guard(impl->lock);
    return impl->parseCount;
}

} // namespace quorvel
