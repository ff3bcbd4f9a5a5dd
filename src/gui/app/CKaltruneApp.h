// CKaltruneApp: the process from its start to its end: the command line, the single instance with
// its hand-over, the companion program and the main window's life.
#pragma once

#include <QString>
#include <QStringList>

namespace quorvel::app {

class CKaltruneApp {
public:
    /// Exit statuses: 0 ended normally (also a hand-over and "/Kill"), 1 could not start, 2 bad arguments.
    static constexpr int EXIT_DONE = 0;
    static constexpr int EXIT_START_FAILED = 1;
    static constexpr int EXIT_BAD_ARGUMENTS = 2;

    /**
     * Runs the program; returns the exit status. A "/Kill" and a hand-over to a running instance
     * finish before the application object is made, so they need no display.
     */
    int InitInstance(int& argc, char** argv);

private:
    static int Fail(int status, const QString& reason);
};

} // namespace quorvel::app
