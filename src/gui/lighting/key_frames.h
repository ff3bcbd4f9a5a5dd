// The coloured frames the lighting panel draws on the keyboard view's buttons: a user mode's key
// colours and the effect preview. A button is touched only when what it shows changes, so a
// preview tick repaints just the keys whose colour moved.
#pragma once

#include <cstdint>

namespace quorvel::ui {
class CBaseDialog;
class CPngButton;
} // namespace quorvel::ui

namespace quorvel::lighting {

class KeyFrames {
public:
    /// The frames are drawn at this share of the colour (`SetFrameColour`'s percent).
    static constexpr int FRAME_PERCENT = 50;

    /// Works on the key buttons `window` placed (found by their ids).
    explicit KeyFrames(ui::CBaseDialog& window);

    /// Shows `colour` (0x00BBGGRR) as the frame of the button `controlId`; nothing happens when it
    /// shows that frame already.
    void Show(int controlId, std::uint32_t colour);
    /// The button's own look again (no frame); nothing happens when it has none.
    void Clear(int controlId);
    /// Every key button, Fn and the G buttons lose their frames.
    void ClearAll();

private:
    ui::CPngButton* Button(int controlId) const;

    ui::CBaseDialog& window;
};

} // namespace quorvel::lighting
