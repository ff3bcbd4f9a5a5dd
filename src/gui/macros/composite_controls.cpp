/*
 * Each Add function creates one control with the dialog as its parent, styles it, places it from
 * the dialog's ini file by its skin key, registers it under its id and returns the pointer. The
 * parent owns the control and deletes it, so callers keep the pointer without freeing it. The
 * pages later reach the controls by the same ids, so an id must be used for one control only.
 */
#include "gui/macros/composite_controls.h"

#include "gui/ui/CBaseDialog.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/ColorStatic.h"
#include "gui/ui/SkinStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace quorvel::macros {
namespace {

const QColor LABEL_COLOUR(0xE4, 0xE4, 0xE4);
// SetTextStyle receives these in index order, so the order here decides which argument each colour
// becomes.
const std::array<QColor, 5> TEXT_COLOURS = {QColor(255, 255, 255), QColor(255, 130, 0), QColor(255, 155, 4),
                                            QColor(127, 127, 127), QColor(0, 100, 255)};

QString Face() {
    return QString::fromLatin1(DIALOG_FACE);
}

// The frame of a check box or an edit is drawn a shade darker than the window colour: on the dark
// page pictures it would vanish, so these controls take a light window colour for their frame.
QPalette FramedPalette() {
    // The change is made on a copy, so controls that use SkinPalette directly, such as the combo
    // boxes, keep its own window colour.
    QPalette palette = ui::SkinPalette();
    palette.setColor(QPalette::Window, QColor(0xA8, 0xAC, 0xB6));
    return palette;
}

} // namespace

// The extern declaration in the header gives this constant external linkage, so the event list can
// use the same face.
const char* const DIALOG_FACE = "Arial Unicode MS";

ui::CPngButton* AddImageButton(ui::CBaseDialog& dialog, const char* skinKey, int id, const ui::StateSurfaces& looks,
                               double points) {
    auto* button = new ui::CPngButton(&dialog);
    // With NoFocus a click on the button leaves the keyboard focus in the control that had it.
    button->setFocusPolicy(Qt::NoFocus);
    ui::PlaceImageButton(button, dialog.IniFile(), "BUTTONINFO", skinKey, looks);
    button->SetTextStyle(true, points, Face(), TEXT_COLOURS[0], TEXT_COLOURS[1], TEXT_COLOURS[2], TEXT_COLOURS[3],
                         TEXT_COLOURS[4], ui::TEXT_CENTRED);
    dialog.RegisterControl(id, button);
    return button;
}

ui::ColorStatic* AddLabel(ui::CBaseDialog& dialog, const char* skinKey, int id) {
    auto* label = new ui::ColorStatic(&dialog);
    label->setFont(ui::SkinFont(Face(), LABEL_POINTS));
    label->SetTextColour(LABEL_COLOUR);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui::PlaceControl(label, dialog.IniFile(), "BUTTONINFO", skinKey);
    dialog.RegisterControl(id, label);
    return label;
}

QCheckBox* AddCheckBox(ui::CBaseDialog& dialog, const char* skinKey, int id) {
    auto* check = new QCheckBox(&dialog);
    QPalette palette = FramedPalette();
    // Qt draws the text of a check box in the WindowText role, so the label colour is set there
    // and not in the Text role.
    palette.setColor(QPalette::WindowText, LABEL_COLOUR);
    check->setPalette(palette);
    // The light window colour is meant for the frame; filled in as a background it would cover the
    // dialog's picture.
    check->setAutoFillBackground(false);
    check->setFocusPolicy(Qt::NoFocus);
    ui::PlaceControl(check, dialog.IniFile(), "BUTTONINFO", skinKey);
    dialog.RegisterControl(id, check);
    return check;
}

QComboBox* AddComboBox(ui::CBaseDialog& dialog, const char* skinKey, int id, double points, bool editable) {
    auto* combo = new QComboBox(&dialog);
    combo->setPalette(ui::SkinPalette());
    combo->setFont(ui::SkinFont(Face(), points));
    // An editable box gets its line edit here. MacroPage::Build relies on it, since lineEdit() is
    // null for a box that is not editable.
    combo->setEditable(editable);
    if (editable) {
        // A typed name renames the macro; it is never added as a second entry.
        combo->setInsertPolicy(QComboBox::NoInsert);
    }
    ui::PlaceControl(combo, dialog.IniFile(), "BUTTONINFO", skinKey);
    dialog.RegisterControl(id, combo);
    return combo;
}

QLineEdit* AddEdit(ui::CBaseDialog& dialog, const char* skinKey, int id, double points) {
    auto* edit = new QLineEdit(&dialog);
    edit->setPalette(FramedPalette());
    edit->setFont(ui::SkinFont(Face(), points));
    ui::PlaceControl(edit, dialog.IniFile(), "BUTTONINFO", skinKey);
    dialog.RegisterControl(id, edit);
    return edit;
}

} // namespace quorvel::macros
