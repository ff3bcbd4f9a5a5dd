/*
 * Drives the effect preview with a single-shot timer that is re-armed after each tick for as long
 * as Needed() holds. Window events and setting changes feed the flags Needed() reads, and
 * UpdateClock() then starts or stops the timer. Code that changes the light switch must call
 * UpdateClock() itself.
 */
#include "gui/lighting/effect_preview.h"

#include "lighting/lighting_panel_state.h"

#include "gui/lighting/key_frames.h"
#include "gui/lighting/lighting_ids.h"
#include "gui/ui/CBaseDialog.h"

#include <QEvent>

namespace quorvel::lighting {

EffectPreview::EffectPreview(ui::CBaseDialog& window_, LightingPanelState& state_, KeyFrames& frames_)
    : window(window_)
    , state(state_)
    , frames(frames_)
    , clock(this) {
    clock.setObjectName(QStringLiteral("TIMER_PREVIEW"));
    clock.setSingleShot(true);
    connect(&clock, &QTimer::timeout, this, &EffectPreview::OnClock);
    // Read here because the filter reports only later changes; the window may be visible already.
    windowShown = window.isVisible();
    windowMinimised = window.isMinimized();
    window.installEventFilter(this);
}

bool EffectPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window) {
        switch (event->type()) {
        case QEvent::Show:
            windowShown = true;
            UpdateClock();
            break;
        case QEvent::Hide:
            windowShown = false;
            UpdateClock();
            break;
        case QEvent::WindowStateChange:
            windowMinimised = (window.windowState() & Qt::WindowMinimized) != 0;
            UpdateClock();
            break;
        default:
            break;
        }
    }
    // The filter just observes: the window still receives its events.
    return QObject::eventFilter(watched, event);
}

bool EffectPreview::Needed() const {
    // A program in the tray costs nothing: no clock while the preview cannot be seen or would
    // only draw what it shows already.
    return state.lightSwitch && windowShown && !windowMinimised && (pending || PreviewMoves(state.settings.mode));
}

void EffectPreview::UpdateClock() {
    if (!Needed()) {
        // A running clock is left alone, so a rapid series of changes cannot keep pushing the next
        // tick back.
        clock.stop();
    } else if (!clock.isActive()) {
        clock.start(FIRST_TICK_MS);
    }
}

void EffectPreview::SettingsChanged() {
    pending = true;
    UpdateClock();
}

void EffectPreview::OnClock() {
    PreviewTick();
    if (Needed()) {
        clock.start(NEXT_TICK_MS);
    }
}

void EffectPreview::PreviewTick() {
    if (!state.lightSwitch) {
        return;
    }
    // Cleared before the engine may return early; otherwise an effect that leaves the keys alone
    // would keep the clock running.
    pending = false;
    const LightingSettings& s = state.settings;
    const PreviewSettings settings{s.mode, s.direction, s.multicolour, s.effectColour};
    if (engine.Tick(settings, state.previewStarted) == PreviewPaint::LeaveKeys) {
        return; // the user mode's key colours stay
    }
    const PreviewFrame& frame = engine.Frame();
    for (std::size_t k = 0; k < PREVIEW_KEY_COUNT; ++k) {
        if (frame[k] == NORMAL_LOOK) {
            // Frame entry k belongs to the control SpiralOrder[k], so both must keep the same
            // order.
            frames.Clear(SpiralOrder[k]);
        } else {
            frames.Show(SpiralOrder[k], frame[k]);
        }
    }
}

} // namespace quorvel::lighting
