// The command line of quorvel and the device library it chooses.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>

namespace quorvel::app {

inline constexpr const char* DEVICE_LIBRARY_NAME = "libDevBridge.so";
inline constexpr const char* SIMULATED_LIBRARY_NAME = "libDevBridgeSim.so";

struct StartOptions {
    /// "/Start" or --start: stay hidden in the tray when the keyboard is found.
    bool noAutoOpen = false;
    /// "/Kill" or --kill: ask the running instance to exit, then end.
    bool kill = false;
    /// --simulate: the simulated keyboard's library.
    bool simulate = false;
    /// --bridge PATH: any device library.
    QString bridge;
    /// --help: print the usage and end.
    bool help = false;
    /// Set when an argument could not be understood; the program then prints it and ends.
    QString error;
};

/**
 * Reads the arguments after the program name, in order. "/Start" and "/Kill" are compared without
 * regard to letter case, as are their long forms; "/Kill" ends the scan (what follows it is never
 * acted on). Other arguments that do not start with "--" are ignored; an unknown option or a
 * --bridge without its path sets `error`.
 */
StartOptions ParseCommandLine(const QStringList& arguments);

/// The usage text printed for --help and after a command-line error.
QString UsageText();

/**
 * The device library to bind: `bridge` when given (made absolute, so a bare name is never looked up
 * in the system's library path); otherwise the real or the simulated keyboard's library beside the
 * executable, else in the installed library folder (../lib/quorvel) (an installed program). When neither exists, the
 * path beside the executable is returned and binding it says what is missing.
 */
std::filesystem::path DeviceLibraryPath(const std::filesystem::path& exeFolder, bool simulate, const QString& bridge);

} // namespace quorvel::app
