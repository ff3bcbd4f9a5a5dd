/*
 * Turns read readiness of the watch's descriptor into clockSet() on the Qt event loop; a wake-up
 * that TakeNotice() turns down emits nothing.
 */
#include "gui/app/clock_change.h"

namespace quorvel::app {

ClockChangeNotifier::ClockChangeNotifier(std::unique_ptr<ClockSource> source, QObject* parent)
    : QObject(parent)
    , watch(std::move(source)) {
    if (watch.Fd() < 0) {
        return;
    }
    notifier = std::make_unique<QSocketNotifier>(watch.Fd(), QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, [this] {
        if (watch.TakeNotice()) {
            emit clockSet();
        }
    });
}

} // namespace quorvel::app
