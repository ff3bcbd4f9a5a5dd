#include "gui/macros/Kaltrune_DlgComposite.h"

#include "gui/keyview/key_button_table.h"
#include "gui/keyview/key_view_ids.h"
#include "gui/keyview/keyboard_view.h"
#include "gui/macros/composite_controls.h"
#include "gui/macros/composite_ids.h"
#include "gui/macros/composite_placement.h"
#include "gui/macros/list_pages.h"
#include "gui/macros/macro_page.h"
#include "gui/macros/single_key_page.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/ColorStatic.h"
#include "gui/ui/WindowMessage.h"
#include "macros/key_setting_apply.h"
#include "model/active_record.h"
#include "model/context.h"
#include "model/evdev_keys.h"
#include "model/media_keys.h"
#include "profiles/active_slot.h"
#include "text/language_texts.h"
#include "text/safe_format.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

#include <algorithm>

namespace quorvel::macros {
namespace {

bool IsGKey(int id) {
    return std::find(keyview::IDC_G_KEYS.begin(), keyview::IDC_G_KEYS.end(), id) != keyview::IDC_G_KEYS.end();
}

// The page buttons with the kind each shows.
constexpr struct {
    int id;
    std::uint16_t kind;
} PAGE_BUTTONS[] = {{IDC_PAGE_KEY, KIND_KEY},
                    {IDC_PAGE_MACRO, KIND_MACRO},
                    {IDC_PAGE_MEDIA, KIND_MEDIA},
                    {IDC_PAGE_FUNCTION, KIND_FUNCTION}};

} // namespace

Kaltrune_DlgComposite::Kaltrune_DlgComposite(ui::CBaseDialog& mainWindow_, const keyview::KeyboardView& keyView_,
                                             CoreContext& core_, SettingsStore& settings_,
                                             const Environment& environment_, MillisecondClock clock)
    : CBaseDialog(IDD_COMPOSITE, &mainWindow_, core_.paths.compositeSkinFile, core_.paths.compositeSkinFolder)
    , mainWindow(mainWindow_)
    , keyView(keyView_)
    , core(core_)
    , settings(settings_)
    , environment(environment_)
    , editor(core_)
    , recorder(editor, std::move(clock))
    , keyPage(std::make_unique<SingleKeyPage>(*this))
    , listPages(std::make_unique<ChoiceListPages>(*this))
    , macroPage(std::make_unique<MacroPage>(*this)) {
    setObjectName(QStringLiteral("KeySettingDialog"));
}

Kaltrune_DlgComposite::~Kaltrune_DlgComposite() {
    qApp->removeEventFilter(this);
}

QString Kaltrune_DlgComposite::Text(const char* key, LanguageId language) const {
    return QString::fromStdString(core.texts.LangText(SECTION_TEXT, key, language));
}

int Kaltrune_DlgComposite::OpenForKey(int controlId) {
    return Open(controlId, false);
}

int Kaltrune_DlgComposite::OpenMacroEditor() {
    return Open(IDC_G9, true);
}

int Kaltrune_DlgComposite::Open(int controlId, bool macroEditor) {
    unsigned index = 0;
    if (IsGKey(controlId)) {
        const auto n = static_cast<unsigned>(
            std::find(keyview::IDC_G_KEYS.begin(), keyview::IDC_G_KEYS.end(), controlId) - keyview::IDC_G_KEYS.begin());
        index = GKeyRecordIndex(n, static_cast<unsigned>(keyView.Bank()));
    } else if (const std::optional<unsigned> position = keyview::KeyButtonPosition(controlId)) {
        index = RowOfCode(keyview::KeyButtonTable[*position].code);
    } else {
        return -1;
    }
    if (openCount > 0) {
        return 0;
    }
    if (keyView.ColourMode() && !macroEditor) {
        // A key's colour mark belongs to its button: key button j to record j, G button n to
        // record n + 9 × bank.
        const unsigned markRecord =
            IsGKey(controlId) ? index - G_KEY_FIRST_RECORD : *keyview::KeyButtonPosition(controlId);
        if (ToggleColourMark(core, markRecord)) {
            emit keyViewChanged();
            emit configurationChanged();
        }
        return 0;
    }
    // G9 is set like every other G key; only the Macros button's editor is kept to the macro page.
    macroOnly = macroEditor;
    // The macro editor edits macros only: no key's record is read, written or shown as selected.
    editsKey = !macroEditor;
    editIndex = index;
    editLayer = 0;
    editControlId = editsKey ? controlId : 0;
    if (OnInitDialog() <= 0) {
        return 0;
    }
    if (ui::CPngButton* button = KeyButton()) {
        button->SetSelected(true);
    }
    setWindowModality(Qt::WindowModal);
    show();
    raise();
    activateWindow();
    return 1;
}

ui::CPngButton* Kaltrune_DlgComposite::KeyButton() const {
    return editsKey ? mainWindow.Item<ui::CPngButton>(editControlId) : nullptr;
}

int Kaltrune_DlgComposite::OnInitDialog() {
    // 1. The skin's background and shape.
    if (CBaseDialog::OnInitDialog() <= 0) {
        return 0;
    }
    ++openCount;
    // 2-4. Pictures and controls, made at the first opening and kept; each picture set is loaded
    // when it is first worn.
    pictures.SetSource(SkinFolder(), this);
    if (!built) {
        BuildControls();
        built = true;
    }
    // 5-6. The record-delay choice, the lists with their first entries, cycles 1; 7. no recording,
    // the macros copied.
    const LanguageId language = core.texts.GetLanguageId();
    keyPage->Fill(language);
    listPages->Fill(language);
    macroPage->Load();
    // 8. The key's record as it is now.
    storedRecord = editsKey ? ActiveSlotRecord(core, editIndex).value_or(KeyAction{}) : KeyAction{};
    choice = KeyChoice::FromRecord(storedRecord, macroOnly);
    heldKeys.Clear();
    keyPage->ShowCombination(QString());
    macroPageShown = false;
    // 9. Only the macro page for the macro editor.
    ShowMacroOnlyLooks();
    // 10. The page of the record's kind.
    ShowPage(true);
    EnableApply(false);
    // 11. Beside the key, or centred for the macro editor.
    PlaceWindow();
    // 12. The texts.
    ui::SendWindowMessage(this, WM_MAIN_LANGUAGE, TAG_LANG, language);
    qApp->installEventFilter(this);
    return 1;
}

void Kaltrune_DlgComposite::BuildControls() {
    const ui::StateSurfaces keyLooks = pictures.Key().ButtonLooks();
    auto* plate = AddImageButton(*this, "CONTROL_TITLE", IDC_TITLE_PLATE, keyLooks);
    plate->setEnabled(false);
    auto* title = AddLabel(*this, "KEY_SETTING", IDC_TITLE);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const char* pageKeys[] = {"CONTROL_KEY", "CONTROL_MACRO", "CONTROL_MEDIA", "CONTROL_FUNCTION"};
    for (std::size_t i = 0; i < std::size(PAGE_BUTTONS); ++i) {
        AddImageButton(*this, pageKeys[i], PAGE_BUTTONS[i].id, keyLooks);
    }
    auto* picture = AddImageButton(*this, "CONTROL_MASK", IDC_PAGE_PICTURE, pictures.Key().PictureLooks());
    picture->setEnabled(false);
    picture->lower(); // the page's controls lie on it
    keyPage->Build();
    macroPage->Build();
    listPages->Build();
    AddImageButton(*this, "CONTROL2_APPLY", IDC_COMPOSITE_APPLY, keyLooks);
    AddImageButton(*this, "CONTROL_OK", ui::IDOK, keyLooks);
    AddImageButton(*this, "CONTROL_CANCEL", ui::IDCANCEL, keyLooks);
}

void Kaltrune_DlgComposite::ShowMacroOnlyLooks() {
    // The macro editor cannot leave its page: the other pages' buttons, Clear and the title plate
    // wear the second macro set, disabled.
    const ui::StateSurfaces looks = macroOnly ? pictures.Macro2().ButtonLooks() : pictures.Key().ButtonLooks();
    for (const int id : {IDC_PAGE_KEY, IDC_PAGE_MEDIA, IDC_PAGE_FUNCTION, IDC_CLEAR, IDC_TITLE_PLATE}) {
        auto* button = Item<ui::CPngButton>(id);
        button->SetStateSurfaces(looks.normal, looks.hover, looks.pressed, looks.disabled, looks.selected);
        button->setEnabled(!macroOnly && id != IDC_TITLE_PLATE);
    }
}

void Kaltrune_DlgComposite::PlaceWindow() {
    QScreen* screen = mainWindow.screen() != nullptr ? mainWindow.screen() : QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (macroOnly || !editsKey) {
        move(CentreOnScreen(size(), available));
        return;
    }
    // One place for every key, beside the window rather than over the keys: the caption names the
    // key, and the dialog does not wander with the key clicked.
    move(PlaceBesideWindow(mainWindow.frameGeometry(), size(), available));
}

void Kaltrune_DlgComposite::ShowPage(bool initial) {
    const std::uint16_t page = choice.Page();
    const PictureSet& looks = pictures.OfPage(page);
    Item<ui::CPngButton>(IDC_PAGE_PICTURE)
        ->SetStateSurfaces(looks.normal, looks.over, looks.down, looks.disable, looks.normal);
    if (page != KIND_MACRO) {
        macroPage->StopRecording();
    }
    if (page == KIND_MACRO && !macroPageShown) {
        // The macro the key plays, else the first.
        macroPage->ShowMacro(MacroToShow(editor, storedRecord));
        macroPageShown = true;
    }
    if (initial || page == KIND_KEY) {
        keyPage->ShowChoice();
        listPages->ShowChoice();
    }
    keyPage->SetVisible(page == KIND_KEY);
    macroPage->SetVisible(page == KIND_MACRO);
    listPages->ShowPageOf(page);
    for (const auto& button : PAGE_BUTTONS) {
        Item<ui::CPngButton>(button.id)->SetSelected(button.kind == page);
    }
    UpdateGrab();
}

void Kaltrune_DlgComposite::OnCommand(int id) {
    // A message box shown by a command must get the keys: the grab waits meanwhile.
    ++grabPauses;
    UpdateGrab();
    for (const auto& button : PAGE_BUTTONS) {
        if (id == button.id) {
            if (choice.ChoosePage(button.kind)) {
                ShowPage(false);
                EnableApply(true);
            }
        }
    }
    switch (id) {
    case IDC_CLEAR:
        if (choice.Clear()) {
            EnableApply(true);
        }
        keyPage->ShowCombination(QString());
        ShowPage(false);
        break;
    case IDC_COMPOSITE_APPLY:
        OnApply();
        break;
    case ui::IDOK:
        OnOK();
        break;
    case ui::IDCANCEL:
        OnCancel();
        break;
    default:
        if (!keyPage->OnCommand(id)) {
            macroPage->OnCommand(id);
        }
        break;
    }
    --grabPauses;
    UpdateGrab();
}

void Kaltrune_DlgComposite::ChoiceChanged(bool changed) {
    if (changed) {
        EnableApply(true);
    }
}

void Kaltrune_DlgComposite::ToggleRecording() {
    macroPage->ToggleRecording();
}

void Kaltrune_DlgComposite::EnableApply(bool enable) {
    applyEnabled = enable;
    if (QWidget* apply = GetDlgItem(IDC_COMPOSITE_APPLY)) {
        apply->setEnabled(enable);
    }
}

void Kaltrune_DlgComposite::OnApply() {
    macroPage->EndCellEdit(true);
    macroPage->StopRecording();
    const KeyApplyResult result =
        editsKey ? ApplyKeySetting(core, editor, editIndex + PROFILE_BLOCK_RECORDS * editLayer, choice)
                 : ApplyMacroEdits(core, editor);
    macroPage->ShowMacroList();
    EnableApply(false);
    if (result.Changed()) {
        emit keyViewChanged();
        emit configurationChanged();
    }
}

void Kaltrune_DlgComposite::OnOK() {
    OnApply();
    Close();
    CBaseDialog::OnOK();
}

void Kaltrune_DlgComposite::OnCancel() {
    Close();
    CBaseDialog::OnCancel();
}

void Kaltrune_DlgComposite::Close() {
    if (openCount <= 0) {
        return;
    }
    qApp->removeEventFilter(this);
    macroPage->EndCellEdit(false);
    macroPage->StopRecording();
    keyboardGrab.Release();
    editor.Discard();
    EnableApply(false);
    --openCount;
    // The key button shows again whether its record is assigned.
    if (ui::CPngButton* button = KeyButton()) {
        const std::optional<KeyAction> record = ActiveSlotRecord(core, editIndex);
        button->SetSelected(record && record->kind != KIND_DEFAULT);
    }
    emit keyViewChanged();
}

bool Kaltrune_DlgComposite::CloseIfOpen() {
    if (openCount > 0) {
        OnCancel();
    }
    return true;
}

bool Kaltrune_DlgComposite::OnWindowMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                                            std::intptr_t& result) {
    result = 0;
    if (message == WM_MAIN_LANGUAGE) {
        if (wParam == TAG_LANG) {
            ApplyLanguage(static_cast<LanguageId>(lParam));
        }
        return true;
    }
    return message == WM_MAIN_INIT;
}

void Kaltrune_DlgComposite::ApplyLanguage(LanguageId language) {
    if (!built) {
        return;
    }
    const struct {
        int id;
        const char* key;
    } labels[] = {{IDC_KEYBOARD_LABEL, "IDS_MACRO_KB_KEY"},
                  {IDC_MOUSE_LABEL, "IDS_MACRO_MOU_KEY"},
                  {IDC_SINGLE_LABEL, "SINGLE_STATIC"},
                  {IDC_MEDIA_LABEL, "MEDIA_EDIT_TISHI"},
                  {IDC_FUNCTION_LABEL, "FUNCTION_TISHI"}};
    for (const auto& label : labels) {
        Item<QLabel>(label.id)->setText(Text(label.key, language));
    }
    const QString caption = Caption(language);
    Item<QLabel>(IDC_TITLE)->setText(caption);
    setWindowTitle(caption);
    const struct {
        int id;
        const char* key;
    } buttons[] = {
        {IDC_PAGE_KEY, "SINGLE_KEY"},          {IDC_PAGE_MEDIA, "MULTI_MEDIA"}, {IDC_PAGE_FUNCTION, "FUNCTION_KEY"},
        {IDC_PAGE_MACRO, "MACRO_SETTING"},     {ui::IDOK, "MACRO_OK"},          {ui::IDCANCEL, "MACRO_CANCLE"},
        {IDC_COMPOSITE_APPLY, "PROFILE_APPLY"}};
    for (const auto& button : buttons) {
        const bool hidden =
            macroOnly && button.id != IDC_PAGE_MACRO && button.id >= IDC_PAGE_KEY && button.id <= IDC_PAGE_FUNCTION;
        Item<ui::CPngButton>(button.id)->setText(hidden ? QString() : Text(button.key, language));
    }
    Item<ui::CPngButton>(IDC_CLEAR)->SetTooltip(Text("COMPOSITE_PROMPT_CLEAR", language));
    Item<ui::CPngButton>(IDC_OSK)->SetTooltip(Text("COMPOSITE_PROMPT_OSK", language));
    keyPage->Fill(language);
    listPages->Fill(language);
    macroPage->ApplyLanguage(language);
}

QString Kaltrune_DlgComposite::Caption(LanguageId language) const {
    if (macroOnly || !editsKey) {
        return Text("MACRO_EDIT_TISHI", language);
    }
    const int slot = GetActiveSlot(core);
    if (slot < 0 || slot >= PROFILE_SLOT_COUNT) {
        return Text("KEY_SETTING_TISHI", language);
    }
    std::string key;
    if (editIndex >= G_KEY_FIRST_RECORD && editIndex < G_KEY_FIRST_RECORD + G_KEY_RECORDS) {
        // "G3 of bank B": the bank matters, since the same button edits either.
        const unsigned g = editIndex - G_KEY_FIRST_RECORD;
        key = FillNumber(
            core.texts.LangText(SECTION_TEXT, g < G_KEYS_PER_BANK ? "G_KEY_OF_BANK_A" : "G_KEY_OF_BANK_B", language),
            g % G_KEYS_PER_BANK + 1);
    } else if (const std::optional<unsigned> position = keyview::KeyButtonPosition(editControlId)) {
        key = KeyNameOf(core.texts, keyview::KeyButtonTable[*position].code);
    }
    const std::string profile = core.texts.LangText(SECTION_TEXT, "PROFILE_" + std::to_string(slot + 1), language);
    return QString::fromStdString(
        FillStrings(core.texts.LangText(SECTION_TEXT, "KEY_SETTING_CAPTION", language), {key, profile}));
}

void Kaltrune_DlgComposite::showEvent(QShowEvent* event) {
    CBaseDialog::showEvent(event);
    UpdateGrab();
}

void Kaltrune_DlgComposite::changeEvent(QEvent* event) {
    CBaseDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (QApplication::activeWindow() != this) {
            // The keys' releases go elsewhere now: nothing is held when the dialog has them again.
            heldKeys.Clear();
        }
        UpdateGrab();
    }
}

void Kaltrune_DlgComposite::UpdateGrab() {
    const bool capturing = choice.Page() == KIND_KEY && !macroOnly;
    // Only the active dialog takes the keys: a user who clicks into another program types there.
    // Qt's own active window, not the window system's word (isActiveWindow), which under Wayland may
    // change before or after the activation change that brings us here.
    const bool active = QApplication::activeWindow() == this;
    if (openCount > 0 && isVisible() && active && grabPauses == 0 && (recorder.Recording() || capturing)) {
        keyboardGrab.Grab(this);
    } else {
        keyboardGrab.Release();
    }
}

bool Kaltrune_DlgComposite::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys of this dialog only; a grab sends every key here.
    if (widget == nullptr || widget->window() != this || openCount <= 0) {
        return false;
    }
    return OnKeyEvent(static_cast<QKeyEvent*>(event));
}

bool Kaltrune_DlgComposite::OnKeyEvent(QKeyEvent* event) {
    const bool released = event->type() == QEvent::KeyRelease;
    const KeyCode code = KeyCodeOfNativeScanCode(event->nativeScanCode());
    if (event->type() == QEvent::ShortcutOverride) {
        // A key the dialog takes is never a shortcut of anything else.
        const bool taken =
            (recorder.Recording() || (choice.Page() == KIND_KEY && !macroOnly)) && code != 0 && !IsMediaKeyCode(code);
        if (taken) {
            event->accept();
        }
        return taken;
    }
    if (recorder.Recording()) {
        if (macroPage->OnRecordedKey(code, released, event->isAutoRepeat()) == KeyHandling::Swallow) {
            return true;
        }
    } else if (!macroOnly && choice.Page() == KIND_KEY) {
        // The keys held with this one: a combination, of which the key keeps only this one.
        const std::vector<KeyCode> others = code != 0 ? heldKeys.Besides(code) : std::vector<KeyCode>{};
        if (code != 0) {
            heldKeys.Keystroke(code, released, event->isAutoRepeat());
        }
        const CaptureResult captured = choice.Capture(code, released, event->isAutoRepeat());
        if (captured.captured) {
            keyPage->ShowCombination(
                others.empty() ? QString() : QString::fromStdString(CombinationText(core.texts, others, code)));
            keyPage->ShowChoice();
            EnableApply(true);
        }
        if (captured.handling == KeyHandling::Swallow) {
            return true;
        }
    }
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        return true; // the dialog never ends by these keys
    }
    if (key == Qt::Key_F1 && !recorder.Recording()) {
        if (!released) {
            emit helpRequested();
        }
        return true;
    }
    return false;
}

} // namespace quorvel::macros
