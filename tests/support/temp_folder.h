#pragma once

// The temporary folder of every test and benchmark: made fresh under $TMPDIR (else /tmp) and removed
// at the end with what the test put in it, and nothing else.
//
// A test that has no folder of its own must not go on: its files would land in a folder that is not
// its own. A folder that cannot be made is therefore thrown as TempFolderError. GoogleTest records an
// exception that leaves a test or its fixture as a fatal failure of that test and goes on with the
// next one; a benchmark or a fuzz run, which catches nothing, ends at once with the message.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace quorvel::test {

class TempFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TempFolder {
public:
    /// Makes `<temporary folder>/<prefix>-XXXXXX`; throws TempFolderError naming the file and line that
    /// asked for it when it cannot. Those are the compiler's builtins, which fill in the caller's file
    /// and line as std::source_location does: clang 14, which builds the fuzz targets, has no
    /// std::source_location with this standard library.
    explicit TempFolder(std::string_view prefix = "quorvel-test", const char* file = __builtin_FILE(),
                        unsigned line = __builtin_LINE()) {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error) {
            const char* named = std::getenv("TMPDIR");
            throw TempFolderError(
                Failure(file, line, std::string("the temporary folder (TMPDIR ") + (named ? named : "unset") + ")",
                        error.message()));
        }
        std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw TempFolderError(Failure(file, line, pattern, std::strerror(errno)));
        }
        root = pattern;
    }

    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(root, error);
        if (error) {
            // A test may have taken away its own write or search permission somewhere inside.
            OpenUp(root);
            error.clear();
            std::filesystem::remove_all(root, error);
        }
        if (error) {
            std::fprintf(stderr, "temporary folder %s not removed: %s\n", root.c_str(), error.message().c_str());
        }
    }

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return root; }
    std::filesystem::path operator/(std::string_view relative) const { return root / relative; }

private:
    static std::string Failure(const char* file, unsigned line, const std::string& what, const std::string& why) {
        return std::string("no temporary folder for ") + file + ":" + std::to_string(line) + ": " + what + ": " + why;
    }

    /// Gives the owner every permission on `folder` and on the folders under it (not on what a link
    /// inside points to).
    static void OpenUp(const std::filesystem::path& folder) {
        std::error_code error;
        if (std::filesystem::symlink_status(folder, error).type() != std::filesystem::file_type::directory) {
            return;
        }
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     error);
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            OpenUp(it->path());
        }
    }

    std::filesystem::path root;
};

/// Writes `content` to `file`, creating its folders.
inline void WriteFile(const std::filesystem::path& file, std::string_view content) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

/// The whole content of `file`; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace quorvel::test
