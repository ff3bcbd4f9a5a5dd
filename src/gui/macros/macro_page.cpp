/*
 * Runs the macro page: choosing, naming, adding and deleting macros, recording and arranging their
 * events, and setting the cycle count. The macros live in the dialog's editor and the recording
 * state in its recorder; an action changes one of these first, and the Show methods then bring the
 * controls into line. Build must run before the other methods. Button commands arrive by id in
 * OnCommand and recorded keys in OnRecordedKey, while typed names and cycle counts come through
 * signals. Edits to a macro enable Apply through Changed.
 */
#include "gui/macros/macro_page.h"

#include "gui/macros/Kaltrune_DlgComposite.h"
#include "gui/macros/composite_controls.h"
#include "gui/macros/composite_ids.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/ColorStatic.h"
#include "macros/record_delay_setting.h"
#include "model/context.h"
#include "model/utf16.h"
#include "text/safe_format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace quorvel::macros {
namespace {

constexpr int MAX_NAME_CHARACTERS = 249;
const QColor MEMORY_FITS(0xE4, 0xE4, 0xE4);
const QColor MEMORY_TIGHT(255, 155, 4);
const QColor MEMORY_FULL(255, 90, 90);

// The buttons that need a current macro.
constexpr int EVENT_BUTTONS[] = {IDC_RECORD,   IDC_EVENT_DELETE, IDC_EVENT_CLEAR, IDC_EVENT_TOP,
                                 IDC_EVENT_UP, IDC_EVENT_DOWN,   IDC_EVENT_BOTTOM};

} // namespace

MacroPage::MacroPage(Kaltrune_DlgComposite& dialog_)
    : dialog(dialog_)
    , events(dialog_) {}

void MacroPage::Build() {
    const ui::StateSurfaces looks = dialog.pictures.Macro().ButtonLooks();
    AddLabel(dialog, "MARCO_NAME_SETTING", IDC_MACRO_NAME_LABEL);
    macroList = AddComboBox(dialog, "FUNC_MACRO_LIST", IDC_MACRO_COMBO, LIST_POINTS, true);
    macroList->lineEdit()->setMaxLength(MAX_NAME_CHARACTERS);
    AddImageButton(dialog, "FUNC_MACRO_ADD", IDC_MACRO_ADD, looks);
    AddImageButton(dialog, "FUNC_MACRO_DELETE", IDC_MACRO_DELETE, looks);
    recordButton = AddImageButton(dialog, "FUNC_MACRO_RECORD", IDC_RECORD, looks, RECORD_BUTTON_POINTS);
    events.Build();
    const struct {
        const char* key;
        int id;
    } eventButtons[] = {{"FUNC_MACRO_UP_TOP", IDC_EVENT_TOP},     {"FUNC_MACRO_UP", IDC_EVENT_UP},
                        {"FUNC_MACRO_DOWN", IDC_EVENT_DOWN},      {"FUNC_MACRO_DOWN_BOTTOM", IDC_EVENT_BOTTOM},
                        {"FUNC_MACRO_DELETE2", IDC_EVENT_DELETE}, {"FUNC_MACRO_CLEAR", IDC_EVENT_CLEAR}};
    for (const auto& button : eventButtons) {
        AddImageButton(dialog, button.key, button.id, looks);
    }
    recordDelay = AddCheckBox(dialog, "FUNC_MACRO_RECORD_DELAY", IDC_RECORD_DELAY);
    AddLabel(dialog, "FUNC_MACRO_RECORD_DELAY2", IDC_RECORD_DELAY_LABEL);
    AddLabel(dialog, "FUNC_MACRO_CYCLES_PROMPT", IDC_CYCLES_LABEL);
    cycles = AddEdit(dialog, "FUNC_MACRO_CYCLES", IDC_CYCLES, BUTTON_POINTS);
    // The pattern accepts an empty text, so the field can be cleared while typing and
    // editingFinished is still emitted for it; Qt holds that signal back while a validator does
    // not accept the text. Three digits allow up to 999, and CyclesFromText turns them into a
    // value that fits a byte.
    cycles->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), cycles));
    memory = AddLabel(dialog, "FUNC_MACRO_MEMORY", IDC_MACRO_MEMORY);

    // Qt emits textEdited for the user's typing and not for setText or setEditText, so names
    // written by the page itself are not taken as a rename.
    QObject::connect(macroList->lineEdit(), &QLineEdit::textEdited, &dialog,
                     [this](const QString& text) { OnNameTyped(text); });
    QObject::connect(macroList, &QComboBox::activated, &dialog, [this](int index) {
        // Picking the macro that is already current is ignored, so its rows are not rebuilt.
        if (index != dialog.editor.CurrentMacro()) {
            ShowMacro(index);
        }
    });
    QObject::connect(cycles, &QLineEdit::textEdited, &dialog, [this](const QString& text) { OnCyclesTyped(text); });
    QObject::connect(cycles, &QLineEdit::editingFinished, &dialog, [this] {
        // An emptied field is left alone while the user types; what is left then is read as 1.
        if (cycles->text().isEmpty()) {
            // This emits no textEdited, so putting the count back does not enable Apply.
            cycles->setText(QString::number(dialog.editor.Cycles()));
        }
    });
}

void MacroPage::Load() {
    dialog.recorder.Stop();
    dialog.editor.Load();
    const bool delays = LoadRecordDelaySetting(dialog.settings, dialog.core.texts);
    // The recorder does not read the check box, so the loaded setting has to be given to both.
    dialog.recorder.SetRecordDelays(delays);
    recordDelay->setChecked(delays);
    cycles->setText(QStringLiteral("1"));
    ShowMacroList();
    events.ShowAll();
    EnableButtons();
}

void MacroPage::ShowMacroList() {
    // Clearing and refilling changes the current index several times; the blocker keeps those
    // steps from being signalled.
    const QSignalBlocker blocker(macroList);
    macroList->clear();
    for (std::size_t i = 0; i < dialog.editor.MacroCount(); ++i) {
        macroList->addItem(QString::fromStdU16String(dialog.editor.Macro(i).Name()));
    }
    macroList->setCurrentIndex(dialog.editor.CurrentMacro());
    if (dialog.editor.CurrentMacro() < 0) {
        // Qt draws a placeholder only in an empty field, so leftover text here would hide the
        // hint.
        macroList->setEditText(QString());
    }
    ShowNameHint();
    ShowMemoryUse();
}

void MacroPage::ShowNameHint() {
    // Only an empty list says that a typed name makes a macro; an emptied name of a macro says nothing.
    macroList->lineEdit()->setPlaceholderText(dialog.editor.MacroCount() == 0 ? dialog.Text("MACRO_NAME_HINT", language)
                                                                              : QString());
}

void MacroPage::ShowMacro(int index) {
    // OnCommand also comes here after an add or a delete, passing the index the editor has already
    // moved to. That index is negative when no macro is current; the cycle field then keeps its
    // text and the event buttons are disabled.
    dialog.editor.SelectMacro(index);
    ShowMacroList();
    if (dialog.editor.CurrentMacro() >= 0) {
        cycles->setText(QString::number(dialog.editor.Cycles()));
    }
    events.ShowAll();
    EnableButtons();
}

void MacroPage::SetVisible(bool visible) {
    for (const int id :
         {IDC_MACRO_NAME_LABEL, IDC_MACRO_COMBO, IDC_MACRO_ADD, IDC_MACRO_DELETE, IDC_RECORD, IDC_EVENT_LIST,
          IDC_EVENT_TOP, IDC_EVENT_UP, IDC_EVENT_DOWN, IDC_EVENT_BOTTOM, IDC_EVENT_DELETE, IDC_EVENT_CLEAR,
          IDC_RECORD_DELAY, IDC_RECORD_DELAY_LABEL, IDC_CYCLES_LABEL, IDC_CYCLES, IDC_MACRO_MEMORY}) {
        if (QWidget* control = dialog.GetDlgItem(id)) {
            control->setVisible(visible);
        }
    }
}

// Must run after the current macro or the recording state changes. The event buttons depend on a
// current macro. Adding, deleting and choosing macros are locked during a recording, so these
// controls cannot switch macros under the recorder. The record button is not locked with them,
// because it also stops the recording.
void MacroPage::EnableButtons() {
    const bool current = dialog.editor.CurrentMacro() >= 0;
    for (const int id : EVENT_BUTTONS) {
        dialog.GetDlgItem(id)->setEnabled(current);
    }
    const bool recording = dialog.recorder.Recording();
    for (const int id : {IDC_MACRO_ADD, IDC_MACRO_DELETE, IDC_MACRO_COMBO}) {
        dialog.GetDlgItem(id)->setEnabled(!recording);
    }
}

// False leaves Apply as it is, so an action without effect does not disable it while earlier
// changes still wait to be applied.
void MacroPage::Changed(bool changed) {
    if (changed) {
        dialog.EnableApply(true);
    }
}

// Returns whether the id belongs to this page. The cases that break share the refresh of rows and
// memory figure at the end; those that return do their own updating.
bool MacroPage::OnCommand(int id) {
    MacroEditor& editor = dialog.editor;
    switch (id) {
    case IDC_MACRO_ADD:
        if (editor.AddMacro() == AddMacroResult::Added) {
            ShowMacro(editor.CurrentMacro());
            Changed(true);
        }
        return true;
    case IDC_MACRO_DELETE:
        if (editor.DeleteCurrentMacro() == DeleteMacroResult::Deleted) {
            ShowMacro(editor.CurrentMacro());
            Changed(true);
        }
        return true;
    case IDC_RECORD:
        ToggleRecording();
        return true;
    case IDC_EVENT_DELETE:
        Changed(editor.DeleteSelectedEvent());
        break;
    case IDC_EVENT_CLEAR:
        Changed(editor.ClearEvents());
        break;
    case IDC_EVENT_TOP:
    case IDC_EVENT_UP:
    case IDC_EVENT_DOWN:
    case IDC_EVENT_BOTTOM: {
        // The four ids run without a gap from IDC_EVENT_TOP in the order of this array.
        // IDC_EVENT_DOWN is 1025, and 1025 - 1023 = 2 picks EventMove::Down. Renumbering the ids
        // or reordering the array would move events the wrong way.
        constexpr EventMove moves[] = {EventMove::Top, EventMove::Up, EventMove::Down, EventMove::Bottom};
        Changed(editor.MoveSelectedEvent(moves[id - IDC_EVENT_TOP]));
        events.ShowAll();
        // With the focus on the list, the arrow keys carry on from the moved row.
        events.List()->setFocus(Qt::OtherFocusReason);
        return true;
    }
    case IDC_RECORD_DELAY:
        dialog.recorder.SetRecordDelays(recordDelay->isChecked());
        // This is a setting and not part of a macro: it is stored at once and leaves Apply alone.
        StoreRecordDelaySetting(dialog.settings, dialog.core.texts, recordDelay->isChecked());
        return true;
    default:
        return false;
    }
    events.ShowAll();
    ShowMemoryUse();
    return true;
}

void MacroPage::ToggleRecording() {
    // An open cell edit is stored first, before recording adds rows and the keys start going to
    // the recorder.
    events.EndEdit(true);
    if (dialog.recorder.Recording()) {
        StopRecording();
        return;
    }
    // If the recorder does not start, the caption, the buttons and the grab stay as they were.
    if (!dialog.recorder.Start()) {
        return;
    }
    recordButton->setText(dialog.Text("MACRO_ACTION_STOP_RECORD", language));
    recordButton->SetSelected(true);
    EnableButtons();
    // Comes after Start, so that the dialog sees the recorder's new state.
    dialog.UpdateGrab();
}

void MacroPage::StopRecording() {
    // Lets callers stop without asking first; when nothing is being recorded the caption and the
    // grab are not touched.
    if (!dialog.recorder.Recording()) {
        return;
    }
    dialog.recorder.Stop();
    recordButton->setText(dialog.Text("MACRO_ACTION_RECORD", language));
    recordButton->SetSelected(false);
    EnableButtons();
    dialog.UpdateGrab();
}

KeyHandling MacroPage::OnRecordedKey(KeyCode code, bool released, bool autoRepeat) {
    // One key event may add no macro event at all, so the counts before and after decide whether
    // anything is redrawn. ShowRecorded also needs the earlier count to find the new rows. The
    // recorder's answer is returned in either case.
    const std::size_t before = dialog.editor.EventCount();
    const KeyHandling handling = dialog.recorder.KeyEvent(code, released, autoRepeat);
    if (dialog.editor.EventCount() != before) {
        events.ShowRecorded(before);
        ShowMemoryUse();
        Changed(true);
    }
    return handling;
}

void MacroPage::OnNameTyped(const QString& text) {
    // Must be read before TypeName, which can create the first macro. Afterwards the count no
    // longer tells a new macro from a renamed one.
    const bool created = dialog.editor.MacroCount() == 0;
    if (!dialog.editor.TypeName(text.toStdU16String())) {
        return;
    }
    const int current = dialog.editor.CurrentMacro();
    QLineEdit* edit = macroList->lineEdit();
    // setEditText moves the cursor to the end. Without restoring it, a letter typed in the middle
    // of a name would send the next one to the end.
    const int cursor = edit->cursorPosition();
    {
        // The one entry is changed in place, since a call to ShowMacroList would rebuild the whole
        // list at each keystroke.
        const QSignalBlocker blocker(macroList);
        if (created) {
            macroList->insertItem(current, text);
            macroList->setCurrentIndex(current);
        } else {
            macroList->setItemText(current, text);
        }
        macroList->setEditText(text);
    }
    edit->setCursorPosition(cursor);
    // The first macro turns an empty page into one with a current macro, so the hint, the cycle
    // count, the rows and the buttons change too; a rename leaves them as they are.
    if (created) {
        ShowNameHint();
        cycles->setText(QString::number(dialog.editor.Cycles()));
        events.ShowAll();
        EnableButtons();
    }
    ShowMemoryUse();
    Changed(true);
}

void MacroPage::OnCyclesTyped(const QString& text) {
    // An empty field returns before SetCycles, so the editor keeps its last count.
    if (text.isEmpty()) {
        return;
    }
    const std::uint8_t value = CyclesFromText(text.toStdString());
    // The field is rewritten when the value reads differently from the text: "05" read as 5
    // becomes "5". setText emits no textEdited, so this does not call the method again.
    if (text != QString::number(value)) {
        cycles->setText(QString::number(value));
    }
    dialog.editor.SetCycles(value);
    Changed(true);
}

// Writes the figure and picks its colour from the fit. With FitsWithoutNames, 120 bytes with
// names, 90 without and an area of 100, it shows 90 against 100, adds the MACRO_MEMORY_TIGHT text
// and uses MEMORY_TIGHT. When the area is unknown, the byte count stands alone in the normal
// colour.
void MacroPage::ShowMemoryUse() {
    const MacroMemoryUse use = dialog.editor.MemoryUse();
    // What the keyboard would get: the names are left out when only the block without them fits.
    const std::uint32_t bytes =
        use.fit == MacroFit::Fits || use.fit == MacroFit::AreaUnknown ? use.withNames : use.withoutNames;
    std::string text = FillNumber(dialog.core.Text("MACRO_MEMORY_USE"), bytes);
    text += use.fit == MacroFit::AreaUnknown
                ? dialog.core.CountedText("MACRO_MEMORY_BYTES", bytes)
                : FillNumber(dialog.core.CountedText("MACRO_MEMORY_AREA", use.areaSize), use.areaSize);
    QColor colour = MEMORY_FITS;
    if (use.fit == MacroFit::FitsWithoutNames) {
        text += dialog.core.Text("MACRO_MEMORY_TIGHT");
        colour = MEMORY_TIGHT;
    } else if (use.fit == MacroFit::TooLarge) {
        text += dialog.core.Text("MACRO_MEMORY_FULL");
        colour = MEMORY_FULL;
    }
    memory->setText(QString::fromStdString(text));
    memory->SetTextColour(colour);
}

void MacroPage::ApplyLanguage(LanguageId language_) {
    // Stored first, because ShowNameHint below and the record button's later captions read it.
    language = language_;
    events.SetHeadings(language);
    const struct {
        int id;
        const char* key;
    } labels[] = {{IDC_CYCLES_LABEL, "MACRO_CYCLES"},
                  {IDC_RECORD_DELAY_LABEL, "RECORD_DELAY"},
                  {IDC_MACRO_NAME_LABEL, "MACRO_NAME_SETTING"}};
    for (const auto& label : labels) {
        // The cast is not checked, so the table may list only ids of controls made by AddLabel.
        static_cast<QLabel*>(dialog.GetDlgItem(label.id))->setText(dialog.Text(label.key, language));
    }
    ShowNameHint();
    // The language can change during a recording, so the caption follows the recorder's state.
    recordButton->setText(dialog.Text(dialog.recorder.Recording() ? "MACRO_ACTION_STOP_RECORD" : "A_RECORD", language));
    const struct {
        int id;
        const char* key;
    } tips[] = {{IDC_EVENT_TOP, "A_TOP"},       {IDC_EVENT_UP, "A_UP"},         {IDC_EVENT_DOWN, "A_DOWN"},
                {IDC_EVENT_BOTTOM, "A_BOTTOM"}, {IDC_EVENT_DELETE, "A_DELETE"}, {IDC_EVENT_CLEAR, "A_CLEAR"}};
    for (const auto& tip : tips) {
        dialog.Item<ui::CPngButton>(tip.id)->SetTooltip(dialog.Text(tip.key, language));
    }
    ShowMemoryUse();
}

} // namespace quorvel::macros
