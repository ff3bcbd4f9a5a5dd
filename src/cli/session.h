#pragma once

// What every command runs on: the program's paths and language texts, the prompts on stderr, and,
// once a command asks for it, the keyboard through the chosen device library and the core's context.
// The tool reads the program's settings but never writes them. Its texts are the English ones
// whatever the desktop's or the user's language, since scripts read what it prints.

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console_prompts.h"
#include "device/device_commands.h"
#include "device/device_link.h"
#include "device/device_lock.h"
#include "device/device_service_api.h"
#include "model/context.h"
#include "platform/app_paths.h"
#include "platform/environment.h"
#include "platform/settings_store.h"
#include "text/language_texts.h"

namespace quorvel::cli {

/// Options that every command takes.
struct GlobalOptions {
    bool simulate = false;
    std::string bridge;
    bool json = false;
    bool yes = false;
};

class Session {
public:
    Session(const GlobalOptions& options, std::ostream& out, std::ostream& err);
    /// Releases the link and stops the device library, so that it has saved and ended before exit.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const GlobalOptions& Options() const { return options; }
    bool Json() const { return options.json; }

    /// Data the command prints (text or JSON).
    std::ostream& Out() { return out; }
    /// A message of the tool itself on stderr, after the program's name.
    void Error(std::string_view message);
    /// A text of the language file (section TEXT) on stderr.
    void Tell(std::string_view textKey);

    CoreContext& Context() { return *context; }
    const LanguageTexts& Texts() const { return *texts; }
    ConsolePrompts& Prompts() { return prompts; }

    /**
     * Binds the device library, registers the readers, takes the keyboard for the rest of the command
     * and makes sure a keyboard is attached; from then on the context reaches the keyboard. On failure
     * the reason has been printed; when another program kept the keyboard past the wait, nothing was
     * sent.
     * @return STATUS_DONE or STATUS_FAILED
     */
    int Connect();

    /// Keyboards attached (after Connect).
    int KeyboardCount() const;

    /**
     * The macro area size, which the program reads when a keyboard arrives, so that packing works as in
     * the program; an information block that cannot be read fails. (The factory key table, the other
     * read at an arrival, is read by the operations that need it, which refuse to go on without it.)
     * @return STATUS_DONE or STATUS_FAILED
     */
    int ReadArrival();

    /**
     * The keyboard's active slot, with one message for every command when it cannot be read or is
     * none of the slots 0..2 (after Connect).
     * @return STATUS_DONE with `slot` set, or STATUS_FAILED
     */
    int ActiveSlot(int& slot);

private:
    void FindLanguageFile();

    GlobalOptions options;
    std::ostream& out;
    std::ostream& err;
    Environment environment;
    AppPaths paths;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<LanguageTexts> texts;
    ConsolePrompts prompts;
    DeviceServiceApi api;
    std::unique_ptr<DeviceLink> link;
    std::unique_ptr<DeviceCommands> commands;
    std::unique_ptr<CoreContext> context;
    // Held from Connect to the end of the command: its reads, the cache, its writes and their
    // read-back are one exchange that no other program's falls into.
    std::optional<DeviceLock> commandLock;
};

} // namespace quorvel::cli
