// LightingPanel: the lighting controls of the main window, the lighting state read from the keyboard
// and the preview clock (TIMER_PREVIEW).
#pragma once

#include "lighting/lighting_device.h"

#include <QObject>
#include <QTimer>

namespace quorvel {
struct CoreContext;
}

namespace quorvel::ui {
class CBaseDialog;
}

namespace quorvel::lighting {

class LightingPanel : public QObject {
    Q_OBJECT

public:
    static constexpr int PREVIEW_FIRST_MS = 100;
    static constexpr int PREVIEW_NEXT_MS = 50;

    /// Works on the controls `window` placed (found by their ids). Everything given must outlive it.
    LightingPanel(ui::CBaseDialog& window, CoreContext& core);

    /// A command of the window: true when `id` is one of the panel's controls.
    bool OnCommand(int id);
    /// A lighting slider moved to `position` (WM_SLIDER_MOVED).
    void OnSliderMoved(int id, int position);

    /// Reads the lighting state of all profiles from the keyboard (arrival, or the keyboard's own change).
    void LoadLightingFromDevice();
    /// Shows the controls for the current profile's lighting.
    void RefreshLightingPanel();

    /// The profile whose lighting the panel shows and writes.
    int CurrentProfile() const { return currentProfile; }
    void SetCurrentProfile(int profile);
    /// The light switch: the effect preview runs and key clicks paint colours while it is on.
    bool LightSwitch() const { return lightSwitch; }
    void SetLightSwitch(bool on);
    /// The window is shown or hidden: the preview runs only while someone can see it.
    void SetWindowShown(bool shown);

    const LightingRecords& Records() const { return records; }
    const QTimer& PreviewTimer() const { return previewTimer; }

signals:
    void lightSwitchChanged(bool on);

private:
    void UpdatePreviewClock();
    void OnPreviewTimer();

    ui::CBaseDialog& window;
    CoreContext& core;
    LightingRecords records;
    QTimer previewTimer; // TIMER_PREVIEW
    int currentProfile = 0;
    bool lightSwitch = false;
    bool windowShown = false;
};

} // namespace quorvel::lighting
