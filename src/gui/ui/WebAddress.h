// Opening web addresses that come from data files (skin link, about box) in the user's browser.
#pragma once

#include <QString>
#include <QUrl>

namespace quorvel::ui {

/// The address as a URL when it is a web address (http, https or mailto) and nothing else; an
/// invalid URL otherwise. Skin files are data anyone can replace, and the desktop's opener would
/// otherwise run local files or launchers named by them.
QUrl WebAddressUrl(const QString& address);

/// Opens a web address in the browser. Returns 1 when it was handed to the desktop, 0 when it is
/// not a web address or the desktop refused it.
int OpenWebAddress(const QString& address);

} // namespace quorvel::ui
