#include "gui/app/app_context.h"

#include <QDesktopServices>

namespace quorvel::app {

AppContext::AppContext(const std::filesystem::path& executable, Environment environment_, Prompts* prompts_)
    : environment(std::move(environment_))
    , paths(AppPaths::Build(executable, environment))
    , settings(paths.settingsFile)
    , texts(paths, settings, environment)
    , prompts(prompts_ != nullptr ? *prompts_ : qtPrompts)
    , core(paths, texts, prompts) {}

bool AppContext::OpenUrl(const QUrl& url) const {
    if (openUrl) {
        return openUrl(url);
    }
    return QDesktopServices::openUrl(url);
}

} // namespace quorvel::app
