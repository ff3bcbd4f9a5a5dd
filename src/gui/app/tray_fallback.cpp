/*
 * Makes up for a missing tray icon by letting the window open itself and giving a hint once.
 * AfterAddToTray comes first, since AfterWindowOpened does nothing until it has set active.
 */
#include "gui/app/tray_fallback.h"

#include "gui/app/app_context.h"
#include "gui/app/app_log.h"

namespace quorvel::app {

bool TrayFallback::AfterAddToTray(bool added, bool keyboardAtStart) {
    active = !added;
    if (!active || context.device == nullptr) {
        return false;
    }
    if (context.noAutoOpen) {
        qCDebug(lcQuorvelApp) << "no tray host: hidden as asked; starting the program again opens the window";
        return false;
    }
    context.device->AllowAutoOpen();
    qCDebug(lcQuorvelApp) << "no tray host: the window opens when the keyboard is found";
    // With a keyboard present at start, false leaves the opening to the automatic one just
    // allowed.
    return !keyboardAtStart;
}

void TrayFallback::AfterWindowOpened() {
    if (!active || hinted) {
        return;
    }
    // Set before the settings are read, so later openings skip the lookup.
    hinted = true;
    if (context.settings.ReadInt(SettingsStore::GENERAL_SECTION, HINT_SHOWN_VALUE, 0) != 0) {
        return;
    }
    // Remembered before the message box, which waits for the user.
    context.settings.WriteInt(SettingsStore::GENERAL_SECTION, HINT_SHOWN_VALUE, 1);
    context.prompts.Inform(context.texts.Text("MAIN_NO_TRAY_PROMPT"));
}

} // namespace quorvel::app
