/*
 * Filters an address by scheme before handing it to the desktop. WebAddressUrl signals refusal
 * with an empty QUrl, which is invalid, and OpenWebAddress checks just that.
 */
#include "gui/ui/WebAddress.h"

#include <QDesktopServices>

namespace quorvel::ui {

QUrl WebAddressUrl(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid()) {
        return {};
    }
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty()) {
        return url;
    }
    // A mailto address has no host; its recipient is in the path, so that is what must not be
    // empty.
    if (scheme == QLatin1String("mailto") && !url.path().isEmpty()) {
        return url;
    }
    return {};
}

int OpenWebAddress(const QString& address) {
    const QUrl url = WebAddressUrl(address);
    if (!url.isValid()) {
        return 0;
    }
    return QDesktopServices::openUrl(url) ? 1 : 0;
}

} // namespace quorvel::ui
