// EffectPreview: the on-screen preview of the chosen lighting effect. On each tick of its clock
// (TIMER_PREVIEW) the core's preview engine computes every preview key's look from the panel's
// settings, and the keys whose look changed are repainted. The clock runs only while someone can
// see the preview and it has something to show: light switch on, window shown and not minimised,
// and an effect that moves or a change not drawn yet.
#pragma once

#include "lighting/preview_engine.h"

#include <QObject>
#include <QTimer>

namespace quorvel {
struct LightingPanelState;
}

namespace quorvel::ui {
class CBaseDialog;
}

namespace quorvel::lighting {

class KeyFrames;

class EffectPreview : public QObject {
    Q_OBJECT

public:
    static constexpr int FIRST_TICK_MS = 100;
    static constexpr int NEXT_TICK_MS = 50;

    /// Reads `state` on every tick and paints through `frames`; watches `window` being shown,
    /// hidden and minimised. Everything given must outlive the preview.
    EffectPreview(ui::CBaseDialog& window, LightingPanelState& state, KeyFrames& frames);

    /// `PreviewTick`: one animation step of the current effect, painted on the key buttons.
    void PreviewTick();
    /// The effect or one of its settings changed, or the key buttons lost their looks: the next
    /// tick draws again, also for an effect that does not move.
    void SettingsChanged();
    /// Starts or stops the clock for the light switch, the window and the effect as they are now.
    void UpdateClock();

    /// TIMER_PREVIEW.
    const QTimer& Clock() const { return clock; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Needed() const;
    void OnClock();

    ui::CBaseDialog& window;
    LightingPanelState& state;
    KeyFrames& frames;
    PreviewRandom random{WallClockSeconds};
    PreviewEngine engine{random};
    QTimer clock;
    bool windowShown = false;
    bool windowMinimised = false;
    /// Something changed that no tick has drawn yet.
    bool pending = true;
};

} // namespace quorvel::lighting
