#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace quorvel {

/// The profile-string layer: INI files read and written one key per call.
///
/// Sections and keys are compared case-insensitively (ASCII letters); values are raw UTF-8 bytes with
/// surrounding blanks removed, and a value wrapped in a matching pair of single or double quotes loses
/// the pair, as the INI files written for the program on other systems expect.
///
/// A file is parsed once and kept while it stays the same file: each lookup compares the file's
/// device, inode, size and change times (with nanoseconds) with those of the parsed copy and parses
/// again only when one differs, so edits take effect at the next lookup while hundreds of lookups of
/// an unchanged file cost one stat() each. An owner that learns of changes otherwise (a
/// FileChangeWatch) can spare even that stat() with SetChecksOnlyAfterChange().
///
/// Only regular files are read, at most MAX_FILE_BYTES of them, and opening one never waits (a FIFO in
/// a file's place reads as a missing file).
///
/// Every write reads the file afresh, changes the one key and replaces the file atomically (see
/// AtomicFileWriter), so a crash or a full disk never leaves a half-written file. A file that exists
/// but cannot be read (not a regular file, no permission) is never replaced. One that could be read
/// but not parsed — larger than MAX_FILE_BYTES, or holding a NUL byte or text the parser refuses — is
/// moved aside to "NAME.damaged" (or "NAME.damaged-2", ...) with a warning that names both paths, and
/// the write starts a new file; so is one with stray lines (neither section, key nor comment) when
/// SetStrayLinesMoveFileAside() asks for it, which a rewrite would otherwise drop. A symbolic link is
/// written through to its target, except one that ResolveWriteTarget() refuses.
///
/// All member functions may be called from any thread.
class ProfileStrings {
public:
    /// The largest file that is read; a larger one counts as unreadable.
    static constexpr std::size_t MAX_FILE_BYTES = std::size_t{4} << 20;

    ProfileStrings();
    ~ProfileStrings();
    ProfileStrings(const ProfileStrings&) = delete;
    ProfileStrings& operator=(const ProfileStrings&) = delete;

    /// Looks a key up. Returns true and sets `value` when the file, the section and the key exist
    /// (an empty value counts as present); returns false and leaves `value` alone otherwise.
    bool Lookup(const std::filesystem::path& file, std::string_view section, std::string_view key,
                std::string& value) const;

    /// The value of a key, or `fallback` when the file, the section or the key is missing.
    std::string Read(const std::filesystem::path& file, std::string_view section, std::string_view key,
                     std::string_view fallback) const;

    /// Sets one key, creating the file (not its folder) and the section when missing.
    /// Returns 1 on success, 0 when the names or the value cannot be stored faithfully (see
    /// IsStorableName() and IsStorableValue()) or the file cannot be read or replaced.
    int Write(const std::filesystem::path& file, std::string_view section, std::string_view key,
              std::string_view value);

    /// Sets several keys of one section in one replacement of the file, as Write() would one by one
    /// but with one save: a change of a hundred keys costs one write to disk. Nothing is written when
    /// any name or value cannot be stored. Returns 1 on success, 0 on failure.
    int WriteKeys(const std::filesystem::path& file, std::string_view section,
                  std::span<const std::pair<std::string, std::string>> keysAndValues);

    /// Removes one key. Returns 1 when the key is absent afterwards, 0 on failure.
    int DeleteKey(const std::filesystem::path& file, std::string_view section, std::string_view key);

    /// Removes a whole section. Returns 1 when the section is absent afterwards, 0 on failure.
    int DeleteSection(const std::filesystem::path& file, std::string_view section);

    /// Whether a section or key name can be written and read back as the same name: not empty after
    /// trimming, no line breaks or NUL, no '=' or ']', not starting with '[', ';' or '#'.
    static bool IsStorableName(std::string_view name);

    /// Whether a value can be written and read back unchanged in meaning: no line breaks or NUL.
    static bool IsStorableValue(std::string_view value);

    /// Whether a write moves a file with stray lines aside (settings, whose every line matters) instead
    /// of rewriting what the parser took from it (data files, whose readable parts matter most).
    void SetStrayLinesMoveFileAside(bool moveAside);

    /// Where the warning about a file moved aside goes (default: standard error); an empty sink
    /// restores the default.
    void SetWarningSink(std::function<void(const std::string&)> sink);

    /// How many times a file has been parsed by this object (lets tests see that the cache works).
    std::size_t ParseCount() const;

    /// Whether a lookup trusts what it found of a file (its parsed copy, or that it is missing) until
    /// FilesMayHaveChanged() instead of comparing the file's stamps every time: for an owner that is
    /// told of every change of its files.
    void SetChecksOnlyAfterChange(bool onlyAfterChange);

    /// The next lookup of each file compares its stamps again (and parses it again when it changed).
    void FilesMayHaveChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace quorvel
