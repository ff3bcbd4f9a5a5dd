// Where the desktop has no tray host (GNOME without the AppIndicator extension, for one), the tray
// icon would leave the program out of reach: a start without "/Start" then shows the window when the
// keyboard is found (also one plugged in later), or at once the message that none is connected; a
// start with "/Start" stays hidden as asked, and starting the program again opens the window. The
// user is told once how to get a tray.
#pragma once

#include <string_view>

namespace quorvel::app {

struct AppContext;

class TrayFallback {
public:
    /// The settings value (section General) that remembers the hint was shown.
    static constexpr std::string_view HINT_SHOWN_VALUE = "TrayHintShown";

    explicit TrayFallback(AppContext& context)
        : context(context) {}

    /// After the INIT stage tried to add the tray icon, before the window is ready: without an
    /// icon and without "/Start", the first keyboard found opens the window. True when the window
    /// is to be opened at once: nothing would show otherwise, since no keyboard was there at start.
    bool AfterAddToTray(bool added, bool keyboardAtStart);
    /// After the window was shown: the first time without a tray host, tells how to get one,
    /// unless the settings say it was told before.
    void AfterWindowOpened();
    /// There is no tray host.
    bool Active() const { return active; }

private:
    AppContext& context;
    bool active = false;
    bool hinted = false;
};

} // namespace quorvel::app
