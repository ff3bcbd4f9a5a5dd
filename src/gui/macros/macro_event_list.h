// The event list of the macro page (a report list, 1019): one row per event of the current macro —
// key, direction, pause — with the key, the direction and the pause edited in place.
#pragma once

#include "gui/ui/CReportCtrl.h"
#include "text/language_choice.h"

#include <QPointer>

#include <cstddef>

namespace quorvel::macros {

class Kaltrune_DlgComposite;

class MacroEventList {
public:
    explicit MacroEventList(Kaltrune_DlgComposite& dialog);

    void Build();
    void SetHeadings(LanguageId language);
    /// The rows of the current macro, the editor's selected row selected.
    void ShowAll();
    /// After the recorder added events: the rows from `firstChanged` (the row before the new ones,
    /// whose pause changed) to the end of the new ones are shown, the new last one selected.
    void ShowRecorded(std::size_t countBefore);
    /// Ends an open cell edit, taking the value over when `commit` is set.
    void EndEdit(bool commit);
    ui::CReportCtrl* List() const { return list.data(); }

private:
    ui::CellEditRequest BeginEditCell(int row, int column);
    bool EndEditCell(int row, int column, ui::CellEditValue& value);
    void ShowRow(int row);

    Kaltrune_DlgComposite& dialog;
    QPointer<ui::CReportCtrl> list;
    bool showing = false;
};

} // namespace quorvel::macros
