// The program's diagnostic messages: off unless asked for with
// QT_LOGGING_RULES="quorvel.app.debug=true" (they go to stderr).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcQuorvelApp)
