/*
 * Runs the two pages that each offer one list. Build creates the lists and must run first; Fill
 * writes their entries in a language and then selects the rows held in dialog.choice. A user's
 * pick travels the other way, from the list through dialog.choice to dialog.ChoiceChanged.
 */
#include "gui/macros/list_pages.h"

#include "gui/macros/Kaltrune_DlgComposite.h"
#include "gui/macros/composite_controls.h"
#include "gui/macros/composite_ids.h"
#include "model/context.h"
#include "model/media_keys.h"
#include "text/language_texts.h"

#include <QComboBox>

#include <string>

namespace quorvel::macros {

ChoiceListPages::ChoiceListPages(Kaltrune_DlgComposite& dialog_)
    : dialog(dialog_) {}

void ChoiceListPages::Build() {
    AddLabel(dialog, "MEDIA_SETTING_TISHI", IDC_MEDIA_LABEL);
    mediaList = AddComboBox(dialog, "FUNC_MEDIA_SELECT", IDC_MEDIA_LIST, LIST_POINTS, false);
    AddLabel(dialog, "FUNCTION_KEY_SETTING_TISHI", IDC_FUNCTION_LABEL);
    functionList = AddComboBox(dialog, "FUNC_FUNCTION_SELECT", IDC_FUNCTION_LIST, LIST_POINTS, false);
    // Qt emits activated for a user's pick and not for setCurrentIndex, so ShowChoice does not
    // come back here as a change.
    QObject::connect(mediaList, &QComboBox::activated, &dialog, [this](int position) {
        dialog.ChoiceChanged(dialog.choice.ChooseMediaPosition(static_cast<unsigned>(position)));
    });
    QObject::connect(functionList, &QComboBox::activated, &dialog, [this](int position) {
        dialog.ChoiceChanged(dialog.choice.ChooseFunctionPosition(static_cast<unsigned>(position)));
    });
}

void ChoiceListPages::Fill(LanguageId language) {
    {
        const QSignalBlocker blocker(mediaList);
        mediaList->clear();
        for (const KeyCode code : MediaKeyList) {
            // Key names come from the language of the texts; the table knows only the current one.
            mediaList->addItem(QString::fromStdString(KeyNameOf(dialog.core.texts, code)));
        }
    }
    const QSignalBlocker blocker(functionList);
    functionList->clear();
    // The texts count from 1 and the rows from 0: FUNC_KEY_DESC1 becomes row 0.
    for (unsigned n = 1; n <= FUNCTION_KEY_COUNT; ++n) {
        functionList->addItem(dialog.Text(("FUNC_KEY_DESC" + std::to_string(n)).c_str(), language));
    }
    // Refilling made the first entry of each list current, so the chosen rows have to be selected
    // again.
    ShowChoice();
}

void ChoiceListPages::ShowChoice() {
    const QSignalBlocker mediaBlocker(mediaList);
    const QSignalBlocker functionBlocker(functionList);
    mediaList->setCurrentIndex(static_cast<int>(dialog.choice.mediaPosition));
    functionList->setCurrentIndex(static_cast<int>(dialog.choice.functionPosition));
}

// Both pairs are set from the one kind, so a kind with neither list, such as KIND_MACRO, hides
// them both.
void ChoiceListPages::ShowPageOf(int kind) {
    for (const int id : {IDC_MEDIA_LABEL, IDC_MEDIA_LIST}) {
        dialog.GetDlgItem(id)->setVisible(kind == KIND_MEDIA);
    }
    for (const int id : {IDC_FUNCTION_LABEL, IDC_FUNCTION_LIST}) {
        dialog.GetDlgItem(id)->setVisible(kind == KIND_FUNCTION);
    }
}

} // namespace quorvel::macros
