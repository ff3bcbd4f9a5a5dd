/*
 * Draws and removes coloured frames on the window's buttons, comparing with the button's present
 * state first so that unchanged ones are not repainted. It stores no colours itself, and ids
 * without a button are skipped.
 */
#include "gui/lighting/key_frames.h"

#include "lighting/led_index.h"

#include "gui/ui/CBaseDialog.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/SkinStyle.h"

namespace quorvel::lighting {

KeyFrames::KeyFrames(ui::CBaseDialog& window_)
    : window(window_) {}

ui::CPngButton* KeyFrames::Button(int controlId) const {
    return window.Item<ui::CPngButton>(controlId);
}

void KeyFrames::Show(int controlId, std::uint32_t colour) {
    ui::CPngButton* button = Button(controlId);
    // Red is in the low byte: 0x000000FF gives pure red.
    const QColor wanted = ui::ColourFromRef(colour);
    // What the button shows is the record: nothing can leave a stale copy behind.
    if (button == nullptr || (button->IsFrameColourEnabled() && button->FrameColour() == wanted &&
                              button->FramePercent() == FRAME_PERCENT)) {
        return;
    }
    button->SetFrameColour(wanted, FRAME_PERCENT, true);
}

void KeyFrames::Clear(int controlId) {
    ui::CPngButton* button = Button(controlId);
    if (button == nullptr || !button->IsFrameColourEnabled()) {
        return;
    }
    // The last argument switches the frame off, which is also what makes a second Clear() return
    // early.
    button->SetFrameColour(QColor(0, 0, 0), FRAME_PERCENT, false);
}

void KeyFrames::ClearAll() {
    for (const KeyLed& key : UserModeKeyLeds()) {
        Clear(key.controlId);
    }
    for (const int id : G_KEY_CONTROL_IDS) {
        Clear(id);
    }
}

} // namespace quorvel::lighting
