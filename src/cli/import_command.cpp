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

/// Reads a whole regular file of at most MAX_JSON_BYTES; opening never waits on a FIFO. Empty
/// `error` when it was read.
std::string ReadText(const std::filesystem::path& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::string("cannot be read: ") + std::strerror(errno);
    }
    struct stat info {};
    std::string error;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "is no regular file";
    } else if (static_cast<std::uint64_t>(info.st_size) > MAX_JSON_BYTES) {
        error = "is larger than " + std::to_string(MAX_JSON_BYTES >> 20) + " MiB; no configuration is that large";
    } else {
        text.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        // One byte more than the size told: a file that grew meanwhile is noticed.
        char extra = 0;
        for (;;) {
            const bool inText = done < text.size();
            const ssize_t got = inText ? ::read(fd, text.data() + done, text.size() - done) : ::read(fd, &extra, 1);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                error = std::string("cannot be read: ") + std::strerror(errno);
                break;
            }
            if (got == 0) {
                text.resize(done);
                break;
            }
            if (!inText) {
                error = "changed while it was read";
                break;
            }
            done += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
    return error;
}

class ImportCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* sub = app.add_subcommand(
            "import", "Write a configuration given as JSON (the form dump --json prints) as a profile file");
        sub->add_option("JSON", json, "The configuration as JSON")->required()->check(CLI::ExistingFile);
        sub->add_option("FILE", file, "The profile file to write (.ktp); an existing file is replaced")
            ->required()
            ->check(WritableFileCheck());
        return sub;
    }

    int Run(Session& session) override {
        const std::filesystem::path source = FullPath(json);
        const std::filesystem::path target = FullPath(file);
        std::string text;
        if (const std::string error = ReadText(source, text); !error.empty()) {
            return Refuse(session, source.string() + " " + error);
        }
        const JsonDocument document = ReadJsonDocument(text);
        if (!document.error.empty()) {
            return Refuse(session, source.string() + ": " + document.error);
        }
        text = std::string();
        const KeyNames names(session.Texts());
        ImportedProfile imported = ProfileFromJson(document.value, names);
        if (!imported.error.empty()) {
            return Refuse(session, source.string() + ": " + imported.error);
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
