// Making the key-setting dialog's controls: each placed from Composite.ini under its skin key,
// given its id and the dialog's fonts and colours.
#pragma once

#include "gui/ui/SkinPlacement.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace quorvel::ui {
class CBaseDialog;
class CPngButton;
class ColorStatic;
} // namespace quorvel::ui

namespace quorvel::macros {

/// The face every text of the dialog is drawn in (a sans-serif face where the system lacks it).
extern const char* const DIALOG_FACE;
inline constexpr double BUTTON_POINTS = 9;
inline constexpr double RECORD_BUTTON_POINTS = 8;
inline constexpr double LABEL_POINTS = 10.8;
inline constexpr double KEY_NAME_POINTS = 18;
inline constexpr double LIST_POINTS = 12;
inline constexpr double EVENT_LIST_POINTS = 8;

/// An image button with the dialog's caption style; it never takes the keyboard focus.
ui::CPngButton* AddImageButton(ui::CBaseDialog& dialog, const char* skinKey, int id, const ui::StateSurfaces& looks,
                               double points = BUTTON_POINTS);
/// A transparent label in the dialog's light grey.
ui::ColorStatic* AddLabel(ui::CBaseDialog& dialog, const char* skinKey, int id);
/// A check box drawn over the dialog's picture, its text (if any) in light grey.
QCheckBox* AddCheckBox(ui::CBaseDialog& dialog, const char* skinKey, int id);
QComboBox* AddComboBox(ui::CBaseDialog& dialog, const char* skinKey, int id, double points, bool editable);
QLineEdit* AddEdit(ui::CBaseDialog& dialog, const char* skinKey, int id, double points);

} // namespace quorvel::macros
