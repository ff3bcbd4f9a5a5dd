/*
 * Shows the current macro's events as table rows and lets them be edited cell by cell. The
 * dialog's editor holds the data, and a row number is used directly as an event index, so the
 * table and the editor must agree in order and count. A cell edit starts in BeginEditCell, which
 * describes the control to open, and ends in EndEditCell, which stores the value and returns the
 * text to show. Build must run before rows or headings are written.
 */
#include "gui/macros/macro_event_list.h"

#include "gui/macros/Kaltrune_DlgComposite.h"
#include "gui/macros/composite_controls.h"
#include "gui/macros/composite_ids.h"
#include "gui/ui/SkinPlacement.h"
#include "gui/ui/SkinStyle.h"
#include "macros/macro_record.h"
#include "model/context.h"
#include "platform/prompts.h"

#include <QHeaderView>

namespace quorvel::macros {
namespace {

// These numbers follow the order in which Build inserts the columns and SetHeadings lists its
// texts.
constexpr int COLUMN_KEY = 0;
constexpr int COLUMN_DIRECTION = 1;
constexpr int COLUMN_PAUSE = 2;
constexpr int COLUMN_WIDTH = 170;
constexpr int KEY_LIST_ROWS = 20;
constexpr int DIRECTION_LIST_ROWS = 6;

QString DirectionText(std::uint16_t direction) {
    return direction == DIRECTION_RELEASE ? QStringLiteral("  ↑") : QStringLiteral("↓");
}

} // namespace

MacroEventList::MacroEventList(Kaltrune_DlgComposite& dialog_)
    : dialog(dialog_) {}

void MacroEventList::Build() {
    list = new ui::CReportCtrl(&dialog);
    list->setFont(ui::SkinFont(QString::fromLatin1(DIALOG_FACE), EVENT_LIST_POINTS));
    ui::PlaceControl(list, dialog.IniFile(), "BUTTONINFO", "FUNC_MACRO_LIST2");
    dialog.RegisterControl(IDC_EVENT_LIST, list);
    for (int column = 0; column < 3; ++column) {
        // The columns start without a heading; SetHeadings writes the texts into the header items
        // made here.
        list->InsertColumn(column, QString(), COLUMN_WIDTH);
    }
    // The order of the rows is the order the keyboard plays them: a click on a heading never sorts.
    list->SetSortOnHeaderClick(false);
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The pause column reaches the list's edge, with or without a scroll bar.
    list->horizontalHeader()->setStretchLastSection(true);
    list->SetBeginEditCallback([this](int row, int column) { return BeginEditCell(row, column); });
    list->SetEndEditCallback(
        [this](int row, int column, ui::CellEditValue& value) { return EndEditCell(row, column, value); });
    QObject::connect(list, &QTableWidget::itemSelectionChanged, &dialog, [this] {
        // Filling rows and SelectItem also emit this signal. Passed on, they would overwrite the
        // editor's selection with whatever row the table holds halfway through.
        if (!showing) {
            dialog.editor.SelectEvent(list->GetSelectedItem());
        }
    });
}

void MacroEventList::SetHeadings(LanguageId language) {
    const char* headings[] = {"MACRO_KEYS_TISHI", "MACRO_ACTION_TISHI", "MACRO_DELAY_MS"};
    for (int column = 0; column < 3; ++column) {
        list->horizontalHeaderItem(column)->setText(dialog.Text(headings[column], language));
    }
}

void MacroEventList::ShowRow(int row) {
    const MacroEvent event = dialog.editor.Event(static_cast<std::size_t>(row));
    list->SetItemText(row, COLUMN_KEY, QString::fromStdString(KeyNameOf(dialog.core.texts, event.keyCode)));
    list->SetItemText(row, COLUMN_DIRECTION, DirectionText(event.direction));
    list->SetItemText(row, COLUMN_PAUSE, QString::number(event.delayMs));
}

void MacroEventList::ShowAll() {
    showing = true;
    // An open edit is dropped, because its row may now stand for another event, which would
    // receive the value.
    list->EndEdit(false);
    const int count = static_cast<int>(dialog.editor.EventCount());
    // Repainting is held back while the rows are filled, so that a long macro is drawn once.
    list->setUpdatesEnabled(false);
    list->setRowCount(count);
    for (int row = 0; row < count; ++row) {
        ShowRow(row);
    }
    list->setUpdatesEnabled(true);
    // Done while `showing` is still set, since this row comes from the editor and need not be
    // reported back to it.
    list->SelectItem(dialog.editor.SelectedEvent());
    showing = false;
}

// Inserts just the new rows instead of refilling the table, taking the selected event as the last
// new one. With 5 events before, 7 now and row 4 selected, added is 2 and first is 3: rows 3 and 4
// are inserted, and rows 2 to 4 are written.
void MacroEventList::ShowRecorded(std::size_t countBefore) {
    const int count = static_cast<int>(dialog.editor.EventCount());
    const int added = count - static_cast<int>(countBefore);
    const int last = dialog.editor.SelectedEvent();
    if (added <= 0 || last < 0) {
        return;
    }
    showing = true;
    const int first = last - added + 1;
    for (int row = first; row <= last; ++row) {
        list->InsertItem(row, QString());
    }
    // When the new events begin at row 0 there is no row before them, and max keeps the loop from
    // asking the editor for event -1.
    for (int row = std::max(first - 1, 0); row <= last; ++row) {
        ShowRow(row);
    }
    list->SelectItem(last);
    showing = false;
}

void MacroEventList::EndEdit(bool commit) {
    // The pointer is null before Build and after the table is destroyed; there is then no edit to
    // end.
    if (list) {
        list->EndEdit(commit);
    }
}

ui::CellEditRequest MacroEventList::BeginEditCell(int row, int column) {
    ui::CellEditRequest request;
    const MacroEvent event = dialog.editor.Event(static_cast<std::size_t>(row));
    switch (column) {
    case COLUMN_KEY:
        request.editor = ui::CellEditor::DropDown;
        // The items stand in table order, so the index the user picks is already the position that
        // EndEditCell gives to SetEventKey.
        for (unsigned position = 0; position < KEY_LIST_SIZE; ++position) {
            request.items << QString::fromStdString(KeyNameAtPosition(dialog.core.texts, position));
        }
        request.selected = PositionOfCode(event.keyCode);
        request.visibleRows = KEY_LIST_ROWS;
        break;
    case COLUMN_DIRECTION:
        request.editor = ui::CellEditor::DropDown;
        // The order matters, because EndEditCell passes the chosen index on as the direction: item
        // 0 is a press, item 1 a release.
        request.items << DirectionText(DIRECTION_PRESS) << DirectionText(DIRECTION_RELEASE);
        request.selected = event.direction == DIRECTION_RELEASE ? 1 : 0;
        request.visibleRows = DIRECTION_LIST_ROWS;
        break;
    case COLUMN_PAUSE:
        // With the keyboard taken by a recording the digits typed would be recorded, not typed.
        if (dialog.Recording()) {
            dialog.ToggleRecording();
        }
        request.editor = ui::CellEditor::Edit;
        request.digitsOnly = true;
        break;
    default:
        dialog.core.prompts.Inform(dialog.core.Text("MACRO_ACTION_ERR_MODIFY"));
        break;
    }
    return request;
}

// Stores the edited value, then sets value.text from the editor, so the cell shows what the event
// really holds even if the change was not accepted. A negative index stores nothing.
bool MacroEventList::EndEditCell(int row, int column, ui::CellEditValue& value) {
    const auto at = static_cast<std::size_t>(row);
    bool changed = false;
    switch (column) {
    case COLUMN_KEY:
        changed = value.index >= 0 && dialog.editor.SetEventKey(at, static_cast<unsigned>(value.index));
        value.text = QString::fromStdString(KeyNameOf(dialog.core.texts, dialog.editor.Event(at).keyCode));
        break;
    case COLUMN_DIRECTION:
        changed = value.index >= 0 && dialog.editor.SetEventDirection(at, static_cast<std::uint16_t>(value.index));
        value.text = DirectionText(dialog.editor.Event(at).direction);
        break;
    case COLUMN_PAUSE: {
        const std::uint32_t before = dialog.editor.Event(at).delayMs;
        const std::uint32_t stored = dialog.editor.SetEventPause(at, value.text.toStdString());
        // The stored pause is compared with the earlier pause and not with the typed text. If 50
        // is stored over 50, nothing has changed and Apply stays as it was.
        changed = stored != before;
        value.text = QString::number(stored);
        break;
    }
    default:
        return false;
    }
    if (changed) {
        dialog.EnableApply(true);
    }
    return true;
}

} // namespace quorvel::macros
