// CReportCtrl: a report list (rows of text cells, each row with a data value) with in-place
// editing through two owner callbacks, row moves and sorting on a column click.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QTableWidget>
#include <QVariant>

#include <cstdint>
#include <functional>

namespace quorvel::ui {

enum class CellEditor { None, DropDown, Edit };

/// What the begin-edit callback answers for a cell.
struct CellEditRequest {
    CellEditor editor = CellEditor::None;
    QStringList items;       // drop-down entries
    int selected = -1;       // preselected entry
    int visibleRows = 8;     // drop-down height in rows
    bool digitsOnly = false; // edit box takes digits only
};

/// The value the user chose: the entry's text and index (drop-down), or the typed text (index −1).
struct CellEditValue {
    QString text;
    int index = -1;
};

class CReportCtrl : public QTableWidget {
    Q_OBJECT

public:
    using BeginEditCallback = std::function<CellEditRequest(int row, int column)>;
    /// Returns true to accept; `value.text` (which the callback may change) then becomes the cell's text.
    using EndEditCallback = std::function<bool(int row, int column, CellEditValue& value)>;

    explicit CReportCtrl(QWidget* parent = nullptr);
    ~CReportCtrl() override;

    int InsertColumn(int column, const QString& heading, int width);
    /// Inserts a row at `row` (appends when beyond the end) with `text` in column 0; returns its index.
    int InsertItem(int row, const QString& text);
    bool DeleteItem(int row);
    void DeleteAllItems();
    int GetItemCount() const { return rowCount(); }
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    bool SetItemData(int row, const QVariant& data);
    QVariant GetItemData(int row) const;

    /// Selects the row (whole row), makes it current and scrolls it into view.
    void SelectItem(int row);
    /// The selected row, −1 when none.
    int GetSelectedItem() const;
    void EnsureVisible(int row);

    /// Moves the selected row with its data; each returns the row's new index, −1 when no row is
    /// selected. The row stays selected and visible and the list takes the focus.
    int MoveSelectedToTop();
    int MoveSelectedUp();
    int MoveSelectedDown();
    int MoveSelectedToBottom();
    int MoveItem(int from, int to);

    void SetBeginEditCallback(BeginEditCallback callback);
    void SetEndEditCallback(EndEditCallback callback);
    /// Opens the editor the begin-edit callback chooses for a cell (as a double click does).
    bool BeginEdit(int row, int column);
    /// Ends an open cell edit, taking the value over when `commit` is set.
    void EndEdit(bool commit);
    bool IsEditing() const { return !activeEditor.isNull(); }
    QWidget* ActiveEditor() const { return activeEditor.data(); }

    /// Rows are sorted by the clicked column (again: the other way round). On by default.
    void SetSortOnHeaderClick(bool enabled) { sortOnHeaderClick = enabled; }
    void SortByColumn(int column, Qt::SortOrder order);

protected:
    bool event(QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class ReportCellDelegate;

    QWidget* CreateCellEditor(QWidget* parent, int row, int column);
    void TakeEditorValue(QWidget* editor, int row, int column);
    void OnHeaderClicked(int column);
    QTableWidgetItem* CellItem(int row, int column);

    BeginEditCallback beginEdit;
    EndEditCallback endEdit;
    QPointer<QWidget> activeEditor;
    bool sortOnHeaderClick = true;
    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
};

} // namespace quorvel::ui
