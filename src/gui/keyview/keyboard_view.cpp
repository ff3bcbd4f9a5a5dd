/*
 * Keeps the buttons of the keyboard view in step with the working profile image and turns their
 * clicks into signals. Two values steer it: the bank picks which G records are shown, and the
 * colour mode decides whether marks are drawn too. Looks and tooltips come from records read under
 * workingLock through ShownSlot and ShownRecord. Several methods take that lock and then call
 * others that take it again, so it must be a mutex the same thread can lock repeatedly.
 */
#include "gui/keyview/keyboard_view.h"

#include "model/assignment_text.h"
#include "model/context.h"
#include "profiles/active_slot.h"
#include "text/language_texts.h"
#include "text/safe_format.h"

#include "gui/keyview/key_button_table.h"
#include "gui/keyview/key_view_ids.h"
#include "gui/ui/CBaseDialog.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/main_pictures.h"
#include "gui/ui/wrapped_tooltip.h"

#include <QLabel>

#include <algorithm>
#include <mutex>

namespace quorvel::keyview {
namespace {

constexpr int G_KEY_COUNT = static_cast<int>(IDC_G_KEYS.size());

bool IsGKey(int id) {
    return std::find(IDC_G_KEYS.begin(), IDC_G_KEYS.end(), id) != IDC_G_KEYS.end();
}

// The D ids are consecutive, so a half-open range is enough: 1016 + 6 = 1022 is the first id
// outside.
bool IsDKey(int id) {
    return id >= IDC_D1 && id < IDC_D1 + D_KEY_COUNT;
}

unsigned GRecord(int n, int bank) {
    return GKeyRecordIndex(static_cast<unsigned>(n), static_cast<unsigned>(bank));
}

} // namespace

KeyboardView::KeyboardView(ui::CBaseDialog& window_, ui::MainPictures& pictures_, CoreContext& core_,
                           const LanguageTexts& texts_)
    : window(window_)
    , pictures(pictures_)
    , core(core_)
    , texts(texts_) {}

ui::CPngButton* KeyboardView::Button(int id) const {
    return window.Item<ui::CPngButton>(id);
}

// `n` must be 0 to 8, as the array is indexed without a check. The table is needed because the ids
// are not consecutive: n = 4 gives 1004, n = 5 gives 1140.
ui::CPngButton* KeyboardView::GKey(int n) const {
    return Button(IDC_G_KEYS[static_cast<std::size_t>(n)]);
}

// Call it after the controls are placed, or the lookups find nothing to set up. Of the assignments
// it shows just the G buttons'; the 104 key buttons get theirs from RefreshKeyView().
void KeyboardView::Initialise(int bank) {
    for (const int id : {IDC_AB, IDC_ENTER}) {
        if (ui::CPngButton* button = Button(id)) {
            button->SetDrawCallback([this](QWidget* drawn, bool normalLook) { KeyViewDrawHook(drawn, normalLook); });
        }
    }
    ShowBank(bank);
    ShowDKeys();
    SetColourMode(false);
}

void KeyboardView::PicturesArrived() {
    ShowBank(gKeyBank);
}

bool KeyboardView::OnCommand(int id) {
    // KeyButtonPosition() is tested for holding a value, not for being non-zero, so the button at
    // position 0 counts as a key too.
    if (IsGKey(id) || IsDKey(id) || id == IDC_FN || KeyButtonPosition(id)) {
        DispatchKeyClick(id);
        return true;
    }
    switch (id) {
    case IDC_SWITCH:
        SetColourMode(!colourMode);
        return true;
    case IDC_AB:
        ShowOtherBank();
        return true;
    case IDC_LOCK_CAPS:
    case IDC_LOCK_NUM:
    case IDC_LOCK_SCROLL:
        return true; // display only
    default:
        return false;
    }
}

void KeyboardView::DispatchKeyClick(int id) {
    if (IsGKey(id)) {
        // G keys have no lighting role: they always open the key-setting dialog.
        emit keySettingRequested(id);
    } else if (lightSwitch) {
        emit paintKeyRequested(id);
    } else if (id != IDC_FN) {
        // D1..D6 have no record; the key-setting dialog ignores them.
        emit keySettingRequested(id);
    }
}

void KeyboardView::SetLightSwitch(bool on, bool paints) {
    lightSwitch = on;
    // The switch is kept across starts: a user who finds clicks doing nothing is told why, where the
    // keys are.
    if (auto* hint = window.Item<QLabel>(IDC_KEY_HINT)) {
        hint->setText(
            on ? QString::fromStdString(texts.Text(paints ? "MAIN_LIGHT_SWITCH_PAINT_HINT" : "MAIN_LIGHT_SWITCH_HINT"))
               : QString());
        hint->setVisible(on);
    }
}

// The marks are redrawn even when the flag does not change; Initialise() relies on this to set the
// first caption.
void KeyboardView::SetColourMode(bool on) {
    colourMode = on;
    if (ui::CPngButton* button = Button(IDC_SWITCH)) {
        button->setText(
            QString::fromStdString(texts.Text(on ? "MAIN_SWITCH_COLOR_TEXT" : "MAIN_SWITCH_FUNCTION_TEXT")));
    }
    ShowColourMarks(on);
}

// The last profile block is never accepted as a shown slot: with a count of 6, slots 0 to 4 would
// pass and 5 would give -1. Callers must test for a negative result before converting it to
// unsigned.
int KeyboardView::ShownSlot() {
    const int slot = GetActiveSlot(core);
    return core.working.image != nullptr && slot >= 0 && slot < static_cast<int>(PROFILE_BLOCK_COUNT) - 1 ? slot : -1;
}

void KeyboardView::ShowKeyAssignment(ui::CPngButton* button, KeyCode code, const KeyAction& record) {
    if (button == nullptr) {
        return;
    }
    // Held until the tooltip text is built, because AssignmentText() reads the shared macros.
    std::lock_guard lock(core.workingLock);
    button->SetSelected(record.kind != KIND_DEFAULT);
    button->SetTooltip(
        QString::fromStdString(AssignmentText(texts, KeyNameOf(texts, code), record, core.working.macros)));
}

void KeyboardView::ShowGKeyAssignment(ui::CPngButton* button, int n, const KeyAction& record) {
    if (button == nullptr) {
        return;
    }
    std::lock_guard lock(core.workingLock);
    button->SetSelected(record.kind != KIND_DEFAULT);
    const std::string name = "G" + std::to_string(n + 1);
    button->SetTooltip(QString::fromStdString(AssignmentText(texts, name, record, core.working.macros)));
}

void KeyboardView::RefreshKeyView() {
    RefreshKeyTooltips();
}

// Returns a copy, so the caller's record stays valid whatever happens to the image later. The
// caller must hold workingLock while the image is read.
KeyAction KeyboardView::ShownRecord(unsigned index) {
    // With no image or no known profile nothing can be read: every key shows as unassigned.
    const int slot = ShownSlot();
    return slot >= 0 ? core.working.image->Record(RecordAddress(static_cast<unsigned>(slot), index)) : KeyAction{};
}

void KeyboardView::RefreshGKeys() {
    std::lock_guard lock(core.workingLock);
    for (int n = 0; n < G_KEY_COUNT; ++n) {
        ShowGKeyAssignment(GKey(n), n, ShownRecord(GRecord(n, gKeyBank)));
    }
}

void KeyboardView::RefreshKeyTooltips() {
    // Held over the whole pass, so all buttons show the same state of the profile and not a mix of
    // two.
    std::lock_guard lock(core.workingLock);
    RefreshGKeys();
    for (const KeyButton& key : KeyButtonTable) {
        // Assignments are found by key code through RowOfCode(), unlike colour marks, which go by
        // table position.
        ShowKeyAssignment(Button(key.id), key.code, ShownRecord(RowOfCode(key.code)));
    }
    if (colourMode) {
        ShowColourMarks(true);
    }
}

// Changes the button alone; the record in the image is not touched, so the next refresh shows
// whatever is stored there. G records of the shown bank are tried first, then the key rows, and an
// index that matches neither changes nothing.
void KeyboardView::ResetKeyTooltip(unsigned index) {
    for (int n = 0; n < G_KEY_COUNT; ++n) {
        if (index == GRecord(n, gKeyBank)) {
            ShowGKeyAssignment(GKey(n), n, KeyAction{});
            return;
        }
    }
    const auto key = std::find_if(KeyButtonTable.begin(), KeyButtonTable.end(),
                                  [index](const KeyButton& candidate) { return RowOfCode(candidate.code) == index; });
    if (key != KeyButtonTable.end()) {
        ShowKeyAssignment(Button(key->id), key->code, KeyAction{});
    }
}

// Without a usable slot it returns early, leaving records and buttons alone and sending no signal.
void KeyboardView::ResetAllKeys() {
    {
        std::lock_guard lock(core.workingLock);
        const int slot = ShownSlot();
        if (slot < 0) {
            return;
        }
        ProfileImage& image = *core.working.image;
        const auto clear = [&image, slot](unsigned index) {
            // The whole record is replaced, so the colour mark stored in it goes together with the
            // assignment.
            image.SetRecord(RecordAddress(static_cast<unsigned>(slot), index), KeyAction{});
        };
        // Only the bank on show: the other bank's G records stay as they are. The cleared G records
        // lose their G code with the rest of the record; their text slots are not freed.
        for (int n = 0; n < G_KEY_COUNT; ++n) {
            clear(GRecord(n, gKeyBank));
            ShowGKeyAssignment(GKey(n), n, KeyAction{});
        }
        for (const KeyButton& key : KeyButtonTable) {
            clear(RowOfCode(key.code));
            ShowKeyAssignment(Button(key.id), key.code, KeyAction{});
        }
    }
    // Sent after the inner block has released its lock, so directly connected receivers do not run
    // under it.
    emit configurationChanged();
}

// Updates the selected look only; tooltips keep their text, which makes this lighter than
// RefreshGKeys().
void KeyboardView::RefreshGKeyMarks() {
    std::lock_guard lock(core.workingLock);
    for (int n = 0; n < G_KEY_COUNT; ++n) {
        if (ui::CPngButton* button = GKey(n)) {
            button->SetSelected(ShownRecord(GRecord(n, gKeyBank)).kind != KIND_DEFAULT);
        }
    }
}

void KeyboardView::ShowBank(int bank) {
    ShowGKeyBank(bank);
}

void KeyboardView::ShowOtherBank() {
    ShowGKeyBank(gKeyBank != 0 ? 0 : 1);
}

void KeyboardView::ShowGKeyBank(int bank) {
    // Any non-zero bank counts as B. The member must be set before the calls below, since
    // RefreshGKeys() and ShowColourMarks() pick their records by it.
    gKeyBank = bank != 0 ? 1 : 0;
    // The G buttons now stand for the other bank's records: their looks and their tooltips.
    RefreshGKeys();
    if (ui::CPngButton* ab = Button(IDC_AB)) {
        const QPixmap& lit = pictures.over;
        const QPixmap& dark = pictures.normal;
        if (gKeyBank != 0) {
            ab->SetStateSurfaces(lit, lit, lit, lit, dark);
        } else {
            ab->SetStateSurfaces(dark, dark, dark, dark, lit);
        }
        ab->SetTooltip(ui::WrappedTooltip(
            QString::fromStdString(texts.Text(gKeyBank != 0 ? "MAIN_BANK_B_PROMPT" : "MAIN_BANK_A_PROMPT"))));
    }
    const QChar letter = gKeyBank != 0 ? QLatin1Char('B') : QLatin1Char('A');
    for (int n = 0; n < G_KEY_COUNT; ++n) {
        if (ui::CPngButton* button = GKey(n)) {
            // Captions carry the bank letter, such as "B3" for n = 2 in bank 1, while the tooltip
            // of that button still says "G3".
            button->setText(QStringLiteral("%1%2").arg(letter).arg(n + 1));
        }
    }
    if (colourMode) {
        ShowColourMarks(true); // the G buttons show the marks of the other bank's records
    }
}

// Also run with `on` false, to switch the mark pictures off on each button; the pictures are
// loaded only when marks are to be shown.
void KeyboardView::ShowColourMarks(bool on) {
    if (on) {
        ui::LoadColourPictures(pictures);
    }
    std::lock_guard lock(core.workingLock);
    const int slot = ShownSlot();
    // The marks belong to button positions: G button n uses record n + 9 × bank, key button j record j.
    const auto markOf = [this, slot](unsigned index) {
        return slot >= 0 &&
                       core.working.image->Record(RecordAddress(static_cast<unsigned>(slot), index)).colourMark != 0
                   ? 1
                   : 0;
    };
    for (int n = 0; n < G_KEY_COUNT; ++n) {
        if (ui::CPngButton* button = GKey(n)) {
            button->SetMarkSurfaces(
                pictures.colour0, pictures.colour1, on,
                markOf(static_cast<unsigned>(n) + G_KEYS_PER_BANK * static_cast<unsigned>(gKeyBank)));
        }
    }
    for (unsigned j = 0; j < KeyButtonTable.size(); ++j) {
        if (ui::CPngButton* button = Button(KeyButtonTable[j].id)) {
            button->SetMarkSurfaces(pictures.colour0, pictures.colour1, on, markOf(j));
        }
    }
}

// Only looks are reset, not records or tooltips. The selected look of assigned keys comes back
// with the next RefreshKeyView().
void KeyboardView::ClearKeyButtonLooks() {
    const auto clear = [](ui::CPngButton* button) {
        if (button != nullptr) {
            button->SetFrameColour(QColor(0, 0, 0), 50, false);
            button->SetSelected(false);
        }
    };
    for (int n = 0; n < G_KEY_COUNT; ++n) {
        clear(GKey(n));
    }
    for (const KeyButton& key : KeyButtonTable) {
        clear(Button(key.id));
    }
    clear(Button(IDC_FN));
}

void KeyboardView::ShowDKeys() {
    // The keyboard's key table has no place for D1..D6 and its lighting no entry: nothing the window
    // could send would reach them. They stay on the view, drawn dimmed by the skin, as the keys the
    // keyboard has, and say why they do not answer.
    for (int d = 0; d < D_KEY_COUNT; ++d) {
        if (ui::CPngButton* button = Button(IDC_D1 + d)) {
            button->setEnabled(false);
            button->SetTooltip(
                QString::fromStdString(FillString(texts.Text("MAIN_D_KEY_PROMPT"), "D" + std::to_string(d + 1))));
        }
    }
}

// Asks for a repaint of the neighbours once AB or Enter has drawn itself. update() only schedules
// the repaint, and Initialise() gives the hook to AB and Enter alone, so the repainted buttons do
// not call back into this method and start a loop.
void KeyboardView::KeyViewDrawHook(QWidget* button, bool /*normalLook*/) {
    switch (ui::CBaseDialog::ControlId(button)) {
    case IDC_AB:
        for (int n = 0; n < G_KEY_COUNT; ++n) {
            if (ui::CPngButton* g = GKey(n)) {
                g->update();
            }
        }
        break;
    case IDC_ENTER:
        if (ui::CPngButton* bracket = Button(IDC_RIGHT_BRACKET)) {
            bracket->update();
        }
        break;
    default:
        break;
    }
}

} // namespace quorvel::keyview
