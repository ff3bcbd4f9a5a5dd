#include "gui/lighting/lighting_panel.h"

#include "model/context.h"

#include "gui/lighting/lighting_ids.h"
#include "gui/ui/CBaseDialog.h"

namespace quorvel::lighting {

LightingPanel::LightingPanel(ui::CBaseDialog& window_, CoreContext& core_)
    : window(window_)
    , core(core_) {
    previewTimer.setObjectName(QStringLiteral("TIMER_PREVIEW"));
    previewTimer.setSingleShot(true);
    connect(&previewTimer, &QTimer::timeout, this, &LightingPanel::OnPreviewTimer);
}

bool LightingPanel::OnCommand(int id) {
    // The controls' own handling comes with the panel's modes; their commands end here already.
    return id >= IDC_LIGHTING_FIRST && id <= IDC_LIGHTING_LAST;
}

void LightingPanel::OnSliderMoved(int, int) {}

void LightingPanel::LoadLightingFromDevice() {
    quorvel::LoadLightingFromDevice(core.device, records);
}

void LightingPanel::RefreshLightingPanel() {}

void LightingPanel::SetCurrentProfile(int profile) {
    if (profile >= 0 && profile < static_cast<int>(PROFILE_SLOT_COUNT)) {
        currentProfile = profile;
    }
}

void LightingPanel::SetLightSwitch(bool on) {
    if (on == lightSwitch) {
        return;
    }
    lightSwitch = on;
    UpdatePreviewClock();
    emit lightSwitchChanged(on);
}

void LightingPanel::SetWindowShown(bool shown) {
    windowShown = shown;
    UpdatePreviewClock();
}

void LightingPanel::UpdatePreviewClock() {
    // A program in the tray costs nothing: the clock runs only while the preview can be seen.
    if (lightSwitch && windowShown) {
        if (!previewTimer.isActive()) {
            previewTimer.start(PREVIEW_FIRST_MS);
        }
    } else {
        previewTimer.stop();
    }
}

void LightingPanel::OnPreviewTimer() {
    if (lightSwitch && windowShown) {
        previewTimer.start(PREVIEW_NEXT_MS);
    }
}

} // namespace quorvel::lighting
