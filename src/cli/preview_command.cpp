// quorvelctl preview: the window's on-screen preview of a lighting effect, from a fresh start, without
// a keyboard. On a terminal it animates at the window's pace; piped, it prints the last frame; with
// --json the colour of every key after every tick.

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <thread>

#include <CLI/CLI.hpp>

#include "command.h"
#include "exit_status.h"
#include "lighting/preview_engine.h"
#include "option_checks.h"
#include "preview_output.h"
#include "session.h"

namespace quorvel::cli {

namespace {

constexpr auto TICK = std::chrono::milliseconds(50);
constexpr int TICKS_PER_SECOND = 20;
constexpr int TICKS_MAX = 100000;

volatile std::sig_atomic_t interruptSignal = 0;

extern "C" void OnInterrupt(int signal) {
    interruptSignal = signal;
}

/**
 * While it lives: the cursor hidden, SIGINT and SIGTERM only noted. At its end, whatever ended the
 * animation, the cursor is shown, the colours reset and the signals' handlers put back.
 */
class TerminalAnimation {
public:
    explicit TerminalAnimation(std::ostream& out_)
        : out(out_) {
        interruptSignal = 0;
        struct sigaction action = {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInt);
        sigaction(SIGTERM, &action, &oldTerm);
        out << "\x1b[?25l" << std::flush;
    }
    ~TerminalAnimation() {
        out << "\x1b[0m\x1b[?25h" << std::flush;
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGTERM, &oldTerm, nullptr);
    }
    TerminalAnimation(const TerminalAnimation&) = delete;
    TerminalAnimation& operator=(const TerminalAnimation&) = delete;

private:
    std::ostream& out;
    struct sigaction oldInt = {};
    struct sigaction oldTerm = {};
};

class PreviewCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* sub = app.add_subcommand(
            "preview", "Show a lighting effect as the window previews it on its keys (no keyboard needed): animated "
                       "on a terminal, the last frame when piped, the key colours of every tick with --json");
        sub->add_option("--mode", mode, "The lighting effect, 1..20")->required()->check(StrictIntegerCheck(1, 20));
        sub->add_option("--direction", direction, "Direction of the effect: left or right (default right)")
            ->check(CLI::IsMember({"left", "right"}));
        multicolourOption = sub->add_option("--multicolour", multicolour,
                                            "Multicolour off (0) or on (1); default on, off when --colour is given")
                                ->check(StrictIntegerCheck(0, 1));
        colourOption =
            sub->add_option("--colour", colour, "Effect colour as RRGGBB (default FFFFFF)")->check(ColourCheck());
        ticksOption = sub->add_option("--ticks", ticks,
                                      "Ticks of 50 ms to run, 1..100000; default: until interrupted on a terminal, "
                                      "else 1")
                          ->check(StrictIntegerCheck(1, TICKS_MAX));
        sub->add_option("--seed", seed,
                        "Second the random numbers start from (default 1); they change every 20 ticks, as the "
                        "window's do every second");
        return sub;
    }

    int Run(Session& session) override {
        settings.mode = mode;
        settings.direction = direction == "left" ? DIRECTION_FIRST : DIRECTION_SECOND;
        settings.multicolour = multicolourOption->count() > 0 ? multicolour != 0 : colourOption->count() == 0;
        settings.effectColour = colourOption->count() > 0 ? ParseColour(colour).value_or(0xFFFFFF) : 0xFFFFFF;

        if (session.Json()) {
            PrintTicksJson(session.Out(), ticksOption->count() > 0 ? ticks : 1);
            return STATUS_DONE;
        }
        if (isatty(STDOUT_FILENO) != 1) {
            RunTicks(ticksOption->count() > 0 ? ticks : 1, [](const PreviewFrame&) {});
            DrawPreviewFrame(session.Out(), engine.Frame());
            return STATUS_DONE;
        }
        return Animate(session.Out(), ticksOption->count() > 0 ? ticks : 0);
    }

private:
    /// Runs `count` ticks from a fresh start, handing each frame on; stops early on an interrupt.
    template <typename OnFrame>
    void RunTicks(int count, OnFrame onFrame) {
        bool previewStarted = false; // the first tick is the first after an effect change
        for (tick = 0; tick < count && interruptSignal == 0; ++tick) {
            engine.Tick(settings, previewStarted);
            onFrame(engine.Frame());
        }
    }

    void PrintTicksJson(std::ostream& out, int count) {
        out << "{\"mode\": " << mode << ", \"ticks\": [";
        RunTicks(count,
                 [&](const PreviewFrame& frame) { out << (tick == 0 ? "\n" : ",\n") << PreviewTickJson(frame); });
        out << "\n]}\n";
    }

    /// `count` 0: until interrupted.
    int Animate(std::ostream& out, int count) {
        {
            const TerminalAnimation terminal(out);
            auto due = std::chrono::steady_clock::now();
            RunTicks(count > 0 ? count : std::numeric_limits<int>::max(), [&](const PreviewFrame& frame) {
                if (tick > 0) {
                    out << "\x1b[" << PREVIEW_LINES << 'A'; // back to the keyboard's first line
                }
                DrawPreviewFrame(out, frame);
                out << std::flush;
                due += TICK;
                std::this_thread::sleep_until(due);
            });
        }
        if (interruptSignal != 0) {
            // Ends as the signal would have ended it, so that the shell sees the interrupt.
            const int signal = interruptSignal;
            std::signal(signal, SIG_DFL);
            std::raise(signal);
        }
        return STATUS_DONE;
    }

    int mode = 0;
    std::string direction = "right";
    int multicolour = 1;
    std::string colour;
    int ticks = 1;
    std::uint32_t seed = 1;
    CLI::Option* multicolourOption = nullptr;
    CLI::Option* colourOption = nullptr;
    CLI::Option* ticksOption = nullptr;

    PreviewSettings settings;
    int tick = 0;
    // The window's generator reads the wall clock; here the clock is the ticks run, so runs repeat.
    PreviewRandom random{[this] { return seed + static_cast<std::uint32_t>(tick / TICKS_PER_SECOND); }};
    PreviewEngine engine{random};
};

} // namespace

std::unique_ptr<Command> MakePreviewCommand() {
    return std::make_unique<PreviewCommand>();
}

} // namespace quorvel::cli
