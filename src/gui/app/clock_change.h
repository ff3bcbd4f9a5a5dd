// The system clock being set, as the main window learns of it: a signal each time, from a watch that
// costs nothing while the clock is left alone.
#pragma once

#include "platform/clock_watch.h"

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace quorvel::app {

class ClockChangeNotifier : public QObject {
    Q_OBJECT

public:
    explicit ClockChangeNotifier(std::unique_ptr<ClockSource> source, QObject* parent = nullptr);

    /// False when the clock cannot be watched here (no signal ever comes then).
    bool IsWatching() const { return notifier != nullptr; }

signals:
    void clockSet();

private:
    ClockSetWatch watch;
    std::unique_ptr<QSocketNotifier> notifier;
};

} // namespace quorvel::app
