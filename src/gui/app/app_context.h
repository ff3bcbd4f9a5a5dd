// What the program builds once at start and hands to its main window: paths, settings, language
// texts, the message boxes, the configuration model with its locks, the keyboard, and the few
// services a test replaces (the notification area, the browser).
#pragma once

#include "model/context.h"
#include "platform/app_paths.h"
#include "platform/clock_watch.h"
#include "platform/environment.h"
#include "platform/settings_store.h"
#include "text/language_texts.h"

#include "gui/app/device_session.h"
#include "gui/app/qt_prompts.h"
#include "gui/app/tray_shell.h"

#include <QLocale>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel::app {

class SingleInstance;

/// The languages of `desktop` as Qt names them, most wanted first, with `requested` (--language)
/// before them. The system's locale is the desktop's: Qt reads it from LANGUAGE, LC_ALL, LC_MESSAGES
/// and LANG.
LanguageSources DesktopLanguageSources(const QString& requested, const QLocale& desktop = QLocale::system());

struct AppContext {
    /// Builds paths, settings, texts and the configuration model for the executable at `executable`.
    /// The language comes from `languages`, by default from the desktop's languages as `environment`
    /// names them (see LanguageSources::Desktop()).
    AppContext(const std::filesystem::path& executable, Environment environment, Prompts* prompts = nullptr,
               std::optional<LanguageSources> languages = std::nullopt);
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Environment environment;
    AppPaths paths;
    SettingsStore settings;
    LanguageTexts texts;
    QtPrompts qtPrompts;
    Prompts& prompts;
    /// The WorkingSet and AppliedSet with `workingLock` and `appliedLock`, created before the main
    /// window and living longer than it.
    CoreContext core;

    /// The keyboard; lives as long as the process (see DeviceSession).
    DeviceSession* device = nullptr;
    std::filesystem::path libraryPath;
    /// "/Start": stay hidden when the keyboard is found.
    bool noAutoOpen = false;
    /// The single-instance lock and server, released by the exit handling; may be null.
    SingleInstance* instance = nullptr;

    /// The notification area; empty: the desktop's.
    std::function<std::unique_ptr<TrayShell>()> makeTrayShell;
    /// The clock whose setting makes the window apply; empty: the system's.
    std::function<std::unique_ptr<ClockSource>()> makeClockSource;
    /// Opens an address in the browser; empty: the desktop's opener.
    std::function<bool(const QUrl&)> openUrl;
    /// Milliseconds that time the pauses of recorded macros; empty: the system's steady clock.
    std::function<std::uint64_t()> recordClock;

    /// Why the main window could not start, when it could not.
    QString fatalError;

    /// Opens `url` through openUrl or the desktop; failures are ignored by the callers.
    bool OpenUrl(const QUrl& url) const;
};

} // namespace quorvel::app
