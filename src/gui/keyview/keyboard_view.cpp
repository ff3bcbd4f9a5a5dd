#include "gui/keyview/keyboard_view.h"

#include "model/context.h"
#include "profiles/active_slot.h"
#include "text/language_texts.h"

#include "gui/keyview/key_button_table.h"
#include "gui/keyview/key_view_ids.h"
#include "gui/ui/CBaseDialog.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/main_pictures.h"

#include <algorithm>
#include <mutex>

namespace quorvel::keyview {
namespace {

bool IsGKey(int id) {
    return std::find(IDC_G_KEYS.begin(), IDC_G_KEYS.end(), id) != IDC_G_KEYS.end();
}

bool IsDKey(int id) {
    return id >= IDC_D1 && id < IDC_D1 + D_KEY_COUNT;
}

} // namespace

KeyboardView::KeyboardView(ui::CBaseDialog& window_, const ui::MainPictures& pictures_, CoreContext& core_,
                           const LanguageTexts& texts_, SettingsStore& settings_)
    : window(window_)
    , pictures(pictures_)
    , core(core_)
    , texts(texts_)
    , settings(settings_) {}

ui::CPngButton* KeyboardView::GKey(int n) const {
    return window.Item<ui::CPngButton>(IDC_G_KEYS[static_cast<std::size_t>(n)]);
}

bool KeyboardView::OnCommand(int id) {
    if (IsGKey(id) || IsDKey(id) || id == IDC_FN || KeyButtonPosition(id)) {
        DispatchKeyClick(id);
        return true;
    }
    switch (id) {
    case IDC_SWITCH:
        SetColourMode(!colourMode);
        RefreshKeyView();
        return true;
    case IDC_AB:
    case IDC_FLIP0:
        return true; // display only
    default:
        return false;
    }
}

void KeyboardView::DispatchKeyClick(int id) {
    if (IsGKey(id)) {
        emit keySettingRequested(id);
    } else if (id == IDC_FN) {
        if (lightSwitch) {
            emit paintKeyRequested(id);
        }
    } else if (lightSwitch) {
        emit paintKeyRequested(id);
    } else {
        emit keySettingRequested(id);
    }
}

void KeyboardView::SetLightSwitch(bool on) {
    lightSwitch = on;
}

void KeyboardView::SetColourMode(bool on) {
    colourMode = on;
    if (auto* button = window.Item<ui::CPngButton>(IDC_SWITCH)) {
        button->setText(
            QString::fromStdString(texts.Text(on ? "MAIN_SWITCH_COLOR_TEXT" : "MAIN_SWITCH_FUNCTION_TEXT")));
    }
}

void KeyboardView::RefreshKeyView() {
    RefreshGKeyMarks();
}

void KeyboardView::RefreshGKeyMarks() {
    std::lock_guard lock(core.workingLock);
    const int slot = GetActiveSlot(core);
    const ProfileImage* image = core.working.image.get();
    for (int n = 0; n < static_cast<int>(IDC_G_KEYS.size()); ++n) {
        ui::CPngButton* button = GKey(n);
        if (button == nullptr) {
            continue;
        }
        // With the active profile unknown no record can be read: no G key shows an assignment.
        bool assigned = false;
        if (image != nullptr && slot >= 0 && slot <= 2) {
            const unsigned record =
                RecordAddress(static_cast<unsigned>(slot),
                              GKeyRecordIndex(static_cast<unsigned>(n), static_cast<unsigned>(gKeyBank)));
            assigned = image->Record(record).kind != KIND_DEFAULT;
        }
        button->SetSelected(assigned);
    }
}

void KeyboardView::ShowBank(int bank) {
    gKeyBank = bank != 0 ? 1 : 0;
    RefreshGKeyMarks();
    if (auto* ab = window.Item<ui::CPngButton>(IDC_AB)) {
        const QPixmap& lit = pictures.over;
        const QPixmap& dark = pictures.normal;
        if (gKeyBank != 0) {
            ab->SetStateSurfaces(lit, lit, lit, lit, dark);
        } else {
            ab->SetStateSurfaces(dark, dark, dark, dark, lit);
        }
    }
    const QChar letter = gKeyBank != 0 ? QLatin1Char('B') : QLatin1Char('A');
    for (int n = 0; n < static_cast<int>(IDC_G_KEYS.size()); ++n) {
        if (ui::CPngButton* button = GKey(n)) {
            button->setText(n < CAPTIONED_G_KEYS ? QStringLiteral("%1%2").arg(letter).arg(n + 1) : QString());
        }
    }
}

} // namespace quorvel::keyview
