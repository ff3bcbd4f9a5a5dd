// What the lighting tests share: a program on the simulated keyboard with the lighting the test puts
// into it, and the panel's controls as a user finds them.
#pragma once

#include "app_fixture.h"

#include "lighting/lighting_block.h"

#include "gui/lighting/lighting_ids.h"
#include "gui/lighting/lighting_panel.h"
#include "gui/ui/CBitmapSlider.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/CSkinColorBtn.h"
#include "gui/ui/picture_button.h"

#include <QComboBox>
#include <QImage>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace quorvel::app::test {

class LightingFixture : public ProgramFixture {
protected:
    /// The keyboard lists these modes, in this order.
    void ListModes(std::initializer_list<int> modes);
    /// The keyboard's active slot.
    void SetKeyboardSlot(int slot);
    /// Changes bytes of a profile's record in the keyboard: (offset, value) pairs.
    void PutRecordBytes(int profile, std::initializer_list<std::pair<int, int>> bytes);
    /// Starts the program with the keyboard attached and waits until the window is shown.
    CKaltruneDlg& Start();

    lighting::LightingPanel& Panel() { return window->Lighting(); }
    template <typename T = QWidget>
    T* Control(int id) {
        return window->Item<T>(id);
    }
    QComboBox* Effects() { return Control<QComboBox>(lighting::IDC_EFFECT_COMBO); }
    /// The texts of the effect list.
    QStringList EffectTexts();
    /// Chooses entry `index` of a list as a user does: opens it and clicks the entry.
    void ChooseFromList(QComboBox* list, int index);
    /// Chooses the effect `mode` in the effect list.
    void ChooseEffect(int mode);
    /// Clicks a control of the window.
    void Click(int id);
    /// Picks `colour` on a colour button through its palette's "other" entry (the colour dialog).
    void PickColour(int id, const QColor& colour);
    /// Clicks the light switch on.
    void SwitchOn();

    /// A skin picture as decoded from the build tree.
    static QImage SkinPicture(const std::string& name);
    /// Whether the picture control `id` shows the skin picture `name`.
    bool Shows(int id, const std::string& name);
    /// Whether a slider shows the face `name`.
    bool ShowsFace(int id, const std::string& name);

    /// How many reports the program has written to the keyboard so far.
    static std::uint32_t ReportsSent();
    /// The per-key colour of an entry in the keyboard, 0x00BBGGRR.
    static std::uint32_t KeyColourInKeyboard(int profile, int ledIndex);
    /// The colour the frame of a key button shows, 0x00BBGGRR, or -1 without a frame.
    std::int64_t FrameOf(int id);
    /// Saves the window's picture as build/screenshots/<name>.
    void Shoot(const char* name);
};

} // namespace quorvel::app::test
