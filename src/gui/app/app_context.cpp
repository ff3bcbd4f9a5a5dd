/*
 * Assembles the start-up services in dependency order and picks between the desktop's opener and a
 * replacement for addresses.
 */
#include "gui/app/app_context.h"

#include <QDesktopServices>

namespace quorvel::app {

LanguageSources DesktopLanguageSources(const QString& requested, const QLocale& desktop) {
    LanguageSources sources;
    sources.requested = requested.toStdString();
    for (const QString& name : desktop.uiLanguages()) {
        sources.desktop.push_back(name.toStdString());
    }
    return sources;
}

// The members initialise in declaration order, and each uses the ones before it: `paths` reads the
// member `environment` because the parameter has already been moved from. Reordering the fields in
// the struct would break this.
AppContext::AppContext(const std::filesystem::path& executable, Environment environment_, Prompts* prompts_,
                       std::optional<LanguageSources> languages)
    : environment(std::move(environment_))
    , paths(AppPaths::Build(executable, environment))
    , settings(paths.settingsFile)
    , texts(paths, settings, languages ? std::move(*languages) : LanguageSources::Desktop(environment))
    , prompts(prompts_ != nullptr ? *prompts_ : qtPrompts)
    , core(paths, texts, prompts) {}

bool AppContext::OpenUrl(const QUrl& url) const {
    if (openUrl) {
        return openUrl(url);
    }
    return QDesktopServices::openUrl(url);
}

} // namespace quorvel::app
