/*
 * Drives the key-setting dialog as a user would, through commands, clicks, key events and cell
 * edits, and reads the outcome back from the working image or the event list. SetUp ties the
 * recording clock to the shared `now` value, so a test moves time by writing to it.
 * StartWithKeyboard comes first and OpenFor second, because clicks and keys go to the dialog of
 * that running window.
 */
#include "key_setting_fixture.h"

#include "gui/macros/composite_ids.h"
#include "gui/ui/CReportCtrl.h"
#include "model/active_record.h"
#include "model/evdev_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include <mutex>

namespace quorvel::app::test {

void KeySettingFixture::SetUp() {
    ProgramFixture::SetUp();
    // The lambda copies the shared pointer, not the number, so a later write to `*now` is what the
    // next recorded event reads.
    context->recordClock = [clock = now] { return *clock; };
}

void KeySettingFixture::StartWithKeyboard() {
    StartWindow(true);
    SettleDevice(1);
    ASSERT_EQ(context->core.activeSlotCache.load(), 0);
}

void KeySettingFixture::OpenFor(int controlId) {
    window->OnCommand(controlId);
    ASSERT_SOON(Dialog().isVisible() && Dialog().isActiveWindow());
}

void KeySettingFixture::Shot(const char* name) {
    QDir().mkpath(QStringLiteral(QUORVEL_SCREENSHOT_DIR));
    const QString path = QStringLiteral(QUORVEL_SCREENSHOT_DIR "/key_setting_%1.png").arg(QLatin1String(name));
    EXPECT_TRUE(Dialog().grab().save(path)) << path.toStdString();
}

void KeySettingFixture::Click(int id) {
    auto* button = qobject_cast<QAbstractButton*>(Control(id));
    // A failed assertion ends this helper, not the calling test, which goes on with the button
    // unpressed.
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled() && button->isVisible()) << id;
    button->click();
}

bool KeySettingFixture::Key(unsigned evdev, bool release, bool autoRepeat, QWidget* target, int qtKey) {
    QKeyEvent event(release ? QEvent::KeyRelease : QEvent::KeyPress, qtKey, Qt::NoModifier,
                    evdev + NATIVE_SCAN_CODE_OFFSET, 0, 0, QString(), autoRepeat);
    QWidget* receiver = target != nullptr ? target : static_cast<QWidget*>(&Dialog());
    const bool delivered = QApplication::sendEvent(receiver, &event);
    // A filter that takes the event answers true; the widget itself leaves it unaccepted or accepted.
    return delivered && event.isAccepted();
}

void KeySettingFixture::Tap(unsigned evdev, QWidget* target) {
    Key(evdev, false, false, target);
    Key(evdev, true, false, target);
}

KeyAction KeySettingFixture::Record(unsigned index) {
    // An absent record comes back with kind 0xFFFF, so a comparison with an expected record fails
    // instead of the test reading an empty optional.
    return ActiveSlotRecord(context->core, index).value_or(KeyAction{0xFFFF, 0, 0, 0, 0});
}

void KeySettingFixture::SetRecord(unsigned index, const KeyAction& record) {
    std::lock_guard lock(context->core.workingLock);
    context->core.working.image->SetRecord(RecordAddress(0, index), record);
}

std::vector<std::vector<QString>> KeySettingFixture::Rows() {
    auto* list = Dialog().Item<ui::CReportCtrl>(macros::IDC_EVENT_LIST);
    std::vector<std::vector<QString>> rows;
    for (int row = 0; row < list->GetItemCount(); ++row) {
        rows.push_back({list->GetItemText(row, 0), list->GetItemText(row, 1), list->GetItemText(row, 2)});
    }
    return rows;
}

void KeySettingFixture::EditCell(int row, int column, int choice, const QString& text) {
    auto* list = Dialog().Item<ui::CReportCtrl>(macros::IDC_EVENT_LIST);
    ASSERT_TRUE(list->BeginEdit(row, column));
    QWidget* editor = list->ActiveEditor();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A drop-down cell uses `choice` and ignores `text`; a line edit does the reverse.
        combo->setCurrentIndex(choice);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
    }
    list->EndEdit(true);
}

} // namespace quorvel::app::test
