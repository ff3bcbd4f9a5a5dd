// What the tests of the profile controls share: the window started on the simulated keyboard, its
// parts' controls by id, and the keyboard's active slot and key tables as its memory holds them.
#pragma once

#include "app_fixture.h"
#include "wait_for.h"

#include "model/key_matrix.h"
#include "model/profile_image.h"
#include "profiles/profile_folder.h"

#include "gui/profiles/profile_controls.h"
#include "gui/profiles/profile_ids.h"
#include "gui/ui/CPngButton.h"

#include <QDir>

namespace quorvel::app::test {

// Key table rows (scan codes) of the keys the profile tests assign.
inline constexpr unsigned ROW_A = 0x1E;

inline KeyAction Assignment(std::uint16_t kind, std::uint32_t code, std::uint16_t param = 0) {
    KeyAction action;
    action.kind = kind;
    action.code = code;
    action.param = param;
    return action;
}

class ProfileFixture : public ProgramFixture {
protected:
    /// The keyboard with `slot` active, then the window started on it and settled.
    CKaltruneDlg& Start(int slot = 0) {
        const auto byte = static_cast<std::uint8_t>(slot);
        SimControl::Get().writeArea(SIM_AREA_INFO, 10, &byte, 1);
        CKaltruneDlg& main = StartWindow(true, true);
        SettleDevice(1);
        return main;
    }
    profiles::ProfileControls& Profiles() { return window->Profiles(); }
    ui::CPngButton* Button(int id) { return window->Item<ui::CPngButton>(id); }
    /// Byte 10 of the keyboard's information block: its active slot.
    int KeyboardSlot() const {
        std::uint8_t slot = 0xFF;
        SimControl::Get().readArea(SIM_AREA_INFO, 10, &slot, 1);
        return slot;
    }
    KeyAction WorkingRecord(int slot, unsigned index) {
        std::lock_guard lock(context->core.workingLock);
        return context->core.working.image->Record(RecordAddress(static_cast<unsigned>(slot), index));
    }
    void SetWorkingRecord(int slot, unsigned index, const KeyAction& action) {
        std::lock_guard lock(context->core.workingLock);
        context->core.working.image->SetRecord(RecordAddress(static_cast<unsigned>(slot), index), action);
    }
    /// The key matrix the keyboard would hold for block `slot` of `image`.
    std::vector<std::uint8_t> Encoded(const ProfileImage& image, int slot) const {
        KeyMatrix factory{};
        SimControl::Get().readArea(SIM_AREA_FACTORY_KEYMAP, 0, factory.data(),
                                   static_cast<std::uint32_t>(factory.size()));
        const KeyMatrix matrix = EncodeKeyMatrix(image, static_cast<unsigned>(slot), factory, {});
        return {matrix.begin(), matrix.end()};
    }
    QString Scratch(const char* name) const { return QDir(scratch.path()).filePath(QLatin1String(name)); }
    void Shoot(QWidget* widget, const char* name) {
        const QString folder = QStringLiteral(QUORVEL_BUILD_DIR "/screenshots");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(widget->grab().save(folder + QLatin1Char('/') + QLatin1String(name)));
    }
};

} // namespace quorvel::app::test
