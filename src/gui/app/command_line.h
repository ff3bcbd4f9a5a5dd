// The command line of quorvel.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>

namespace quorvel::app {

struct StartOptions {
    /// "/Start" or --start: stay hidden in the tray when the keyboard is found.
    bool noAutoOpen = false;
    /// "/Kill" or --kill: ask the running instance to exit, then end.
    bool kill = false;
    /// --simulate: the simulated keyboard's library.
    bool simulate = false;
    /// --bridge PATH: any device library.
    QString bridge;
    /// --language NAME: the language of this run, a locale name such as "de" or "pt_BR"; it wins
    /// over the user's setting and the desktop's language. Empty: none given.
    QString language;
    /// --help: print the usage and end.
    bool help = false;
    /// Set when an argument could not be understood; the program then prints it and ends.
    QString error;
};

/**
 * Reads the arguments after the program name, in order. "/Start" and "/Kill" are compared without
 * regard to letter case, as are their long forms; "/Kill" ends the scan (what follows it is never
 * acted on). Other arguments that do not start with "--" are ignored; an unknown option, a
 * --bridge without its path or a --language that names no language sets `error`.
 */
StartOptions ParseCommandLine(const QStringList& arguments);

/// The usage text printed for --help and after a command-line error.
QString UsageText();

} // namespace quorvel::app
