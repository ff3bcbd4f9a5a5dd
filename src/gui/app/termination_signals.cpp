#include "gui/app/termination_signals.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvel::app {
namespace {

constexpr int CAUGHT[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe from the handler to the event loop: [0] is read by the loop, [1] written by the handler.
int pipeEnds[2] = {-1, -1};
std::atomic<bool> signalled{false};

extern "C" void OnTerminationSignal(int number) {
    if (signalled.exchange(true)) {
        // Asked again: end now, as the signal would have without a handler.
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    // The exit handling runs on the GUI thread; should it not finish, the alarm ends the process.
    alarm(TerminationSignals::GRACE_SECONDS);
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    notifier = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char number = 0;
        while (read(pipeEnds[0], &number, 1) == 1) {
            emit terminationRequested(number);
        }
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : CAUGHT) {
        sigaction(number, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    if (pipeEnds[0] < 0) {
        return;
    }
    for (const int number : CAUGHT) {
        std::signal(number, SIG_DFL);
    }
    notifier.reset();
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

const char* TerminationSignals::Name(int signal) {
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

} // namespace quorvel::app
