// quorvelctl import JSON FILE: a configuration in the JSON of dump --json written as a profile file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <CLI/CLI.hpp>

#include "command.h"
#include "exit_status.h"
#include "json_document.h"
#include "model/key_names.h"
#include "option_checks.h"
#include "profile_import.h"
#include "profiles/profile_file.h"
#include "session.h"

namespace quorvel::cli {

namespace {

/// Larger than the dump of the largest configuration a profile file holds (100 macros of 2000
/// events, every text shown) with room to spare; a larger file is no configuration.
constexpr std::size_t MAX_JSON_BYTES = std::size_t{64} << 20;

constexpr const char* STANDARD_INPUT = "-";

/// Reads from `fd` to its end, at most MAX_JSON_BYTES. Empty when all was read, else what is wrong.
std::string ReadAll(int fd, std::string& text) {
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::string("cannot be read: ") + std::strerror(errno);
        }
        if (got == 0) {
            return {};
        }
        if (text.size() + static_cast<std::size_t>(got) > MAX_JSON_BYTES) {
            return "is larger than " + std::to_string(MAX_JSON_BYTES >> 20) + " MiB; no configuration is that large";
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
}

/// Reads a whole regular file; opening never waits on a FIFO. Empty when it was read.
std::string ReadFile(const std::filesystem::path& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::string("cannot be read: ") + std::strerror(errno);
    }
    struct stat info {};
    std::string error = ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ? "is no regular file" : ReadAll(fd, text);
    ::close(fd);
    return error;
}

class ImportCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* sub = app.add_subcommand(
            "import", "Write a configuration given as JSON (the form dump --json prints) as a profile file");
        sub->add_option("JSON", json, "The configuration as JSON; - reads it from standard input")
            ->required()
            ->check(CLI::ExistingFile | CLI::IsMember({STANDARD_INPUT}));
        sub->add_option("FILE", file, "The profile file to write (.ktp); an existing file is replaced")
            ->required()
            ->check(WritableFileCheck());
        return sub;
    }

    int Run(Session& session) override {
        const bool piped = json == STANDARD_INPUT;
        const std::string source = piped ? "standard input" : FullPath(json).string();
        const std::filesystem::path target = FullPath(file);
        std::string text;
        if (const std::string error = piped ? ReadAll(STDIN_FILENO, text) : ReadFile(json, text); !error.empty()) {
            return Refuse(session, source + " " + error);
        }
        const JsonDocument document = ReadJsonDocument(text);
        if (!document.error.empty()) {
            return Refuse(session, source + ": " + document.error);
        }
        text = std::string();
        const KeyNames names(session.Texts());
        ImportedProfile imported = ProfileFromJson(document.value, names);
        if (!imported.error.empty()) {
            return Refuse(session, source + ": " + imported.error);
        }
        if (!WriteProfileFile(target, imported.set)) {
            session.Error("the profile file " + target.string() + " could not be written");
            return STATUS_FAILED;
        }
        return STATUS_DONE;
    }

private:
    static int Refuse(Session& session, const std::string& message) {
        session.Error(message);
        session.Error("nothing was written");
        return STATUS_BAD_INPUT;
    }

    std::string json;
    std::string file;
};

} // namespace

std::unique_ptr<Command> MakeImportCommand() {
    return std::make_unique<ImportCommand>();
}

} // namespace quorvel::cli
