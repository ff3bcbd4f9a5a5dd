#pragma once

// The on-screen preview of the lighting effects: one animation step per tick of the window's preview
// timer, computed from the lighting panel's settings into the look of each of the 104 preview keys.
// Nothing of it reaches the keyboard. All state is in fixed arrays; a tick allocates nothing.

#include <array>
#include <cstdint>

#include "lighting/preview_frame.h"
#include "lighting/preview_random.h"
#include "lighting/preview_ripples.h"

namespace quorvel {

/// What a preview tick reads of the lighting panel, filled from its state before each tick.
struct PreviewSettings {
    /// The effect (lighting mode number).
    int mode = 0;
    /// As stored: 255 the first direction (left, up, outward), 0 the second.
    int direction = 0;
    bool multicolour = false;
    /// 0x00BBGGRR
    std::uint32_t effectColour = 0;
};

/**
 * Whether a mode's preview changes from tick to tick. The others show the same after their first
 * tick (still colours, the keys' normal look, or the user mode's own colours), so a window need not
 * tick again until the effect or its settings change.
 */
bool PreviewMoves(int mode);

/// Whether a tick set the keys' looks, or leaves the key buttons as they are (the user mode's
/// per-key colours stay).
enum class PreviewPaint { Keys, LeaveKeys };

class PreviewEngine {
public:
    /// `random` must outlive the engine.
    explicit PreviewEngine(PreviewRandom& random);

    /**
     * One animation step of `settings.mode`. On the first tick after an effect change
     * (`previewStarted` false) the animation restarts first, and `previewStarted` is set.
     * Afterwards Frame() holds every key's look; with PreviewPaint::LeaveKeys it is unchanged.
     */
    PreviewPaint Tick(const PreviewSettings& settings, bool& previewStarted);

    /// The look of every preview key after the last tick, by preview position (`SpiralOrder`);
    /// every key shows its normal look before the first tick.
    const PreviewFrame& Frame() const { return frame; }

    /// The look of one key button; NORMAL_LOOK for an id without a preview key.
    PreviewLook LookOf(int controlId) const;

private:
    void Restart();
    void PaintColumn(std::size_t column, PreviewLook look);
    void PaintAll(PreviewLook look);

    void ColumnWave(const PreviewSettings& s);
    void SlantedWave(const PreviewSettings& s);
    void SpiralWave(const PreviewSettings& s);
    void HueCycle(const PreviewSettings& s);
    void Breathing(const PreviewSettings& s);
    void StaticColours(const PreviewSettings& s);
    void Twinkle(const PreviewSettings& s);
    void KeyHues();
    void ColumnRainbow(const PreviewSettings& s);
    void AlternateRipples(const PreviewSettings& s);
    void PressDemo(const PreviewSettings& s);
    void Drops(const PreviewSettings& s);
    void CornerRipples(const PreviewSettings& s);
    void Rings(const PreviewSettings& s);

    void PressDemoStage(bool multicolour);
    void LightDemoKey(int position, std::uint8_t hue);

    PreviewRandom& random;
    PreviewFrame frame;

    // Phase counters of the wave, hue-cycle and breathing effects (modes 1 to 5) and the column
    // rainbow (mode 12).
    int wavePhase = 0;
    int slantedPhase = 0;
    int spiralPhase = 0;
    int huePhase = 0;
    int breathPhase = 0;
    int rainbowPhase = 0;
    /// Script step of the demo, column of the drops, phase of the rings.
    int step = 0;
    int twinklePosition = 0;
    std::array<std::uint8_t, PREVIEW_KEY_COUNT> keyHues{};
    bool keyHuesSet = false;

    KeyBuffers twinkleBuffers; // shared by the twinkling keys and the drops
    KeyBuffers alternateBuffers;
    KeyBuffers demoBuffers;
    KeyBuffers cornerBuffers;
    RippleSet alternateRipples;
    RippleSet demoRipples;
    RippleSet dropRipples;
    RippleSet cornerRipples;
    bool rippleStarted13 = false;
    int stage = 0;
    std::uint8_t hueCounter = 0;
};

} // namespace quorvel
