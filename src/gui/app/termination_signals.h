// SIGTERM, SIGINT and SIGHUP (the end of a desktop session that has no session manager of its own,
// Ctrl+C in a terminal, a closed terminal) turned into a Qt signal on the GUI thread, so that the
// program ends through its own exit handling instead of being cut off with its named events left
// behind. A second such signal, or none handled within a few seconds, ends the process as the
// system would have: the program never hangs on the way out.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace quorvel::app {

class TerminationSignals : public QObject {
    Q_OBJECT

public:
    /// How long the exit handling may take before the process is ended all the same.
    static constexpr unsigned GRACE_SECONDS = 3;

    /// Catches the signals for the life of the object (one object per process).
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    /// The name of a signal for the log ("SIGTERM").
    static const char* Name(int signal);

signals:
    void terminationRequested(int signal);

private:
    std::unique_ptr<QSocketNotifier> notifier;
};

} // namespace quorvel::app
