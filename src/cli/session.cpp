/*
 * Sets up what a command runs on, then reaches the keyboard in steps that each report their own
 * failure on stderr and return a status. Construction touches no device: it settles paths,
 * settings and texts and builds the context. Connect() then binds the library, takes the lock and
 * hands the context its device commands, which ReadArrival() and ActiveSlot() rely on, so it must
 * succeed before them. The destructor undoes this in reverse.
 */
#include "session.h"

#include <ostream>
#include <system_error>
#include <vector>

#include "device/device_library_path.h"
#include "device/no_keyboard_message.h"
#include "exit_status.h"
#include "profiles/active_slot.h"
#include "transfer_message.h"

namespace quorvel::cli {

namespace {

constexpr std::string_view PROGRAM_NAME = "quorvelctl";

} // namespace

Session::Session(const GlobalOptions& options_, std::ostream& out_, std::ostream& err_)
    : options(options_)
    , out(out_)
    , err(err_)
    , environment(Environment::FromProcess())
    , prompts(err_, options_.yes) {
    paths = AppPaths::Build(CurrentExecutablePath(), environment);
    settings = std::make_unique<SettingsStore>(paths.settingsFile, SettingsStore::Access::ReadOnly);
    // Scripts read the tool's output: it keeps the English texts whatever the desktop's language.
    texts = std::make_unique<LanguageTexts>(paths, *settings, LanguageSources::EnglishOnly());
    // May replace the object that texts points to, so it has to run before the context is given
    // *texts.
    FindLanguageFile();
    context = std::make_unique<CoreContext>(paths, *texts, prompts);
}

// Goes from user to used: the lock came from the link, the context points at the commands, and the
// commands were built on the link, which was built on the api. The library is ended last, once
// nothing here can call it. After a Connect() that stopped early, the resets of empty members do
// nothing.
Session::~Session() {
    commandLock.reset();
    context.reset();
    commands.reset();
    link.reset();
    if (api.IsBound() && api.end != nullptr) {
        api.end();
    }
}

// The program folder is the one holding the skin. A tool built or installed without the skin still
// finds its texts beside itself or in the installed data folder.
void Session::FindLanguageFile() {
    // With an error code, exists() returns false for a folder that cannot be examined instead of
    // throwing.
    std::error_code error;
    const std::filesystem::path wanted = texts->LangFilePath(ENGLISH_LANGUAGE);
    if (std::filesystem::exists(wanted, error)) {
        return;
    }
    const std::vector<std::filesystem::path> folders = {
        paths.exeFolder, (paths.exeFolder / QUORVEL_DATADIR_FROM_BINDIR).lexically_normal()};
    for (const std::filesystem::path& folder : folders) {
        if (folder != paths.programFolder && std::filesystem::exists(folder / wanted.filename(), error)) {
            AppPaths textPaths = paths;
            textPaths.programFolder = folder;
            texts = std::make_unique<LanguageTexts>(textPaths, *settings, LanguageSources::EnglishOnly());
            return;
        }
    }
    Error("the language file " + wanted.filename().string() + " was not found in " + paths.programFolder.string() +
          "; messages cannot be shown");
}

void Session::Error(std::string_view message) {
    err << PROGRAM_NAME << ": " << message << '\n';
}

void Session::Tell(std::string_view textKey) {
    err << texts->Text(textKey) << '\n';
}

int Session::Connect() {
    const std::filesystem::path library = DeviceLibraryPath(paths.exeFolder, options.simulate, options.bridge);
    const BindResult bound = api.Bind(library.string());
    if (bound.result != 1) {
        Error(bound.explanation);
        return STATUS_FAILED;
    }
    link = std::make_unique<DeviceLink>(api);
    // Set before the lock is taken below, so that the wait applies to that attempt.
    link->Lock().SetWait(KeyboardLockWait(environment));
    if (link->RegisterReaders() != 1) {
        Error("the device library does not take the program's readers");
        return STATUS_FAILED;
    }
    commandLock.emplace(link->Lock());
    if (!*commandLock) {
        Tell("MAIN_KEYBOARD_BUSY");
        return STATUS_FAILED;
    }
    if (link->DeviceCount() == 0) {
        err << NoKeyboardMessage(*texts, paths, environment, library) << '\n';
        return STATUS_FAILED;
    }
    commands = std::make_unique<DeviceCommands>(*link);
    // Set only after every step has succeeded; a failed first Connect() leaves the context without
    // these commands.
    context->device = commands.get();
    return STATUS_DONE;
}

int Session::KeyboardCount() const {
    return link ? link->DeviceCount() : 0;
}

int Session::ReadArrival() {
    if (const int read = ReadMacroAreaSize(*context); read != RESULT_DONE) {
        Error("the keyboard's information block could not be read" + ResultInWords(read, KeyboardCount() == 0));
        return STATUS_FAILED;
    }
    return STATUS_DONE;
}

int Session::ActiveSlot(int& slot) {
    slot = GetActiveSlot(*context);
    if (slot == PROFILE_SLOT_UNKNOWN) {
        Error("the keyboard's active slot could not be read");
        return STATUS_FAILED;
    }
    // The unknown value was handled above with its own message; a reading of 3 ends here. The slot
    // variable has been overwritten even when this fails.
    if (slot < 0 || slot >= PROFILE_SLOT_COUNT) {
        Error("the keyboard reports active slot " + std::to_string(slot) + ", which is none of its slots 0, 1 and 2");
        return STATUS_FAILED;
    }
    return STATUS_DONE;
}

} // namespace quorvel::cli
