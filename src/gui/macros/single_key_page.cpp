#include "gui/macros/single_key_page.h"

#include "gui/macros/Kaltrune_DlgComposite.h"
#include "gui/macros/composite_controls.h"
#include "gui/macros/composite_ids.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/ColorStatic.h"
#include "model/context.h"
#include "platform/on_screen_keyboard.h"
#include "platform/prompts.h"
#include "platform/settings_store.h"
#include "text/language_texts.h"
#include "text/safe_format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>

namespace quorvel::macros {
namespace {

// The combination line is told in the orange the dialog's buttons light in.
const QColor COMBINATION_COLOUR(255, 155, 4);

constexpr const char* MOUSE_FUNCTION_TEXTS[] = {"IDS_KEYBOARD_MOU_LEFT", "IDS_KEYBOARD_MOU_RIGHT",
                                                "IDS_KEYBOARD_MOU_MIDDLE", "IDS_KEYBOARD_ROLL_UP",
                                                "IDS_KEYBOARD_ROLL_DOWN"};
static_assert(std::size(MOUSE_FUNCTION_TEXTS) == MouseFunctionList.size());

} // namespace

SingleKeyPage::SingleKeyPage(Kaltrune_DlgComposite& dialog_)
    : dialog(dialog_) {}

void SingleKeyPage::Build() {
    const ui::StateSurfaces looks = dialog.pictures.Key().ButtonLooks();
    AddLabel(dialog, "TISHI_SINGLE_STATIC", IDC_SINGLE_LABEL);
    keyboardOption = AddCheckBox(dialog, "FUNC_KEY_RADIO_KB", IDC_OPTION_KEYBOARD);
    AddLabel(dialog, "FUNC_KEY_RADIO_KB_STATIC", IDC_KEYBOARD_LABEL);
    keyName = AddEdit(dialog, "FUNC_KEY_INPUT", IDC_KEY_NAME, KEY_NAME_POINTS);
    keyName->setReadOnly(true);
    // The name is only shown: keys typed here are captured, never edited.
    keyName->setFocusPolicy(Qt::NoFocus);
    AddImageButton(dialog, "CONTROL_CLEAR", IDC_CLEAR, looks);
    AddImageButton(dialog, "CONTROL_OSK", IDC_OSK, looks);
    mouseOption = AddCheckBox(dialog, "FUNC_KEY_RADIO_MOU", IDC_OPTION_MOUSE);
    AddLabel(dialog, "FUNC_KEY_RADIO_MOU_STATIC", IDC_MOUSE_LABEL);
    mouseList = AddComboBox(dialog, "FUNC_KEY_COMBO_MOU", IDC_MOUSE_LIST, LIST_POINTS, false);
    ui::ColorStatic* line = AddLabel(dialog, "FUNC_KEY_COMBINATION", IDC_KEY_COMBINATION);
    line->SetTextColour(COMBINATION_COLOUR);
    line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    line->setWordWrap(true);
    line->hide();
    combination = line;
    QObject::connect(mouseList, &QComboBox::activated, &dialog, [this](int entry) {
        dialog.ChoiceChanged(dialog.choice.ChooseMouseEntry(static_cast<unsigned>(entry)));
    });
}

void SingleKeyPage::Fill(LanguageId language) {
    const QSignalBlocker blocker(mouseList);
    const int entry = mouseList->currentIndex();
    mouseList->clear();
    for (const char* text : MOUSE_FUNCTION_TEXTS) {
        mouseList->addItem(dialog.Text(text, language));
    }
    mouseList->setCurrentIndex(std::max(entry, 0));
}

void SingleKeyPage::ShowChoice() {
    const KeyChoice& choice = dialog.choice;
    keyboardOption->setChecked(!choice.mouseOption);
    mouseOption->setChecked(choice.mouseOption);
    keyName->setEnabled(!choice.mouseOption);
    mouseList->setEnabled(choice.mouseOption);
    {
        const QSignalBlocker blocker(mouseList);
        mouseList->setCurrentIndex(static_cast<int>(choice.mouseEntry));
    }
    // The captured key stays in its field, greyed while the mouse option is ticked, so that unticking
    // it gives the key back; a mouse function read from the record is no key.
    const bool named = choice.kind == KIND_KEY && choice.capturedCode != 0 && !IsMouseFunctionCode(choice.capturedCode);
    keyName->setText(named ? QString::fromStdString(KeyNameOf(dialog.core.texts, choice.capturedCode)) : QString());
}

void SingleKeyPage::SetVisible(bool visible) {
    shown = visible;
    for (const int id : {IDC_SINGLE_LABEL, IDC_OPTION_KEYBOARD, IDC_KEYBOARD_LABEL, IDC_KEY_NAME, IDC_CLEAR, IDC_OSK,
                         IDC_OPTION_MOUSE, IDC_MOUSE_LABEL, IDC_MOUSE_LIST}) {
        if (QWidget* control = dialog.GetDlgItem(id)) {
            control->setVisible(visible);
        }
    }
    combination->setVisible(visible && !combination->text().isEmpty());
}

void SingleKeyPage::ShowCombination(const QString& text) {
    combination->setText(text);
    combination->setVisible(shown && !text.isEmpty());
}

bool SingleKeyPage::OnCommand(int id) {
    switch (id) {
    case IDC_OPTION_KEYBOARD:
    case IDC_OPTION_MOUSE: {
        // The pair acts as two options, and each box as what it shows: unticking "Mouse function"
        // chooses the keyboard option, as ticking "Keyboard key" does.
        const bool mouse = id == IDC_OPTION_MOUSE ? mouseOption->isChecked() : !keyboardOption->isChecked();
        dialog.ChoiceChanged(dialog.choice.ChooseOption(mouse));
        ShowChoice();
        return true;
    }
    case IDC_OSK:
        StartOnScreenKeyboard();
        return true;
    default:
        return false;
    }
}

void SingleKeyPage::StartOnScreenKeyboard() {
    const std::optional<OnScreenKeyboardCommand> command = FindOnScreenKeyboard(dialog.settings, dialog.environment);
    if (command) {
        QStringList arguments;
        for (const std::string& argument : command->arguments) {
            arguments << QString::fromStdString(argument);
        }
        if (QProcess::startDetached(QString::fromStdString(command->program.string()), arguments)) {
            return;
        }
    }
    // The settings file the user is told to edit is the one this program reads, wherever
    // XDG_CONFIG_HOME puts it.
    dialog.core.prompts.Inform(FillString(dialog.core.Text("COMPOSITE_OSK_MISSING"), dialog.settings.File().string()));
}

} // namespace quorvel::macros
