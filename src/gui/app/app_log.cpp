/*
 * Defines the log category; by default only warnings and above pass.
 */
#include "gui/app/app_log.h"

Q_LOGGING_CATEGORY(lcQuorvelApp, "quorvel.app", QtWarningMsg)
