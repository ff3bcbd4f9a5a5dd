/*
 * Runs a table whose cells are edited in place under the control of two callbacks. An edit trigger
 * reaches the delegate, which has CreateCellEditor build the widget that the begin-edit answer
 * asks for; on commit, TakeEditorValue offers the value to the end-edit callback before it becomes
 * the cell's text. activeEditor is the shared record of an open edit, and deleting, moving or
 * sorting rows ends that edit first. The data value of a row sits on its column 0 item, so it
 * travels with the row when cells are moved or sorted.
 */
#include "gui/ui/CReportCtrl.h"

#include "gui/ui/CComboBox4ListCtrl.h"
#include "gui/ui/SkinStyle.h"
#include "gui/ui/WindowMessage.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTimer>

namespace quorvel::ui {
namespace {

// Posted by the in-place drop-down when the user picks an entry.
constexpr std::uint32_t COMBO_CHOSEN_MESSAGE = 0x8000 + 0x0C01;
constexpr int ROW_DATA_ROLE = Qt::UserRole + 1;

// Cells compare as numbers when both hold one (pauses, counts), otherwise as text.
class ReportItem : public QTableWidgetItem {
public:
    explicit ReportItem(const QString& text = {})
        : QTableWidgetItem(text) {}

    // The table clones its prototype when it has to make an item itself; without this override
    // such cells would fall back to the base class comparison.
    QTableWidgetItem* clone() const override { return new ReportItem(*this); }

    // Used by sortItems. "9" comes before "10" because 9 < 10, while text order would put "10"
    // first. A pair such as "9" and "abc", or one with an empty cell, is compared as text without
    // regard to case.
    bool operator<(const QTableWidgetItem& other) const override {
        bool leftNumber = false;
        bool rightNumber = false;
        const double left = text().trimmed().toDouble(&leftNumber);
        const double right = other.text().trimmed().toDouble(&rightNumber);
        if (leftNumber && rightNumber) {
            return left < right;
        }
        return QString::localeAwareCompare(text().toCaseFolded(), other.text().toCaseFolded()) < 0;
    }
};

} // namespace

// Asks the list which editor a cell gets and hands the chosen value back to it.
class ReportCellDelegate : public QStyledItemDelegate {
public:
    explicit ReportCellDelegate(CReportCtrl* list_)
        : QStyledItemDelegate(list_)
        , list(list_) {}

    // A null result means that the view opens no editor, which is how the begin-edit callback
    // keeps a cell read-only.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        return list->CreateCellEditor(parent, index.row(), index.column());
    }

    // The editor is filled when it is made; the default would overwrite the drop-down's preselection.
    void setEditorData(QWidget*, const QModelIndex&) const override {}

    // The model is bypassed on purpose: the value goes through the list so that the end-edit
    // callback can change or refuse it before it is stored.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        list->TakeEditorValue(editor, index.row(), index.column());
    }

private:
    CReportCtrl* list;
};

CReportCtrl::CReportCtrl(QWidget* parent)
    : QTableWidget(parent) {
    setItemPrototype(new ReportItem);
    // A view does not own its delegate; the list is passed as the parent so that the delegate is
    // freed with it.
    setItemDelegate(new ReportCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // Sorting is done on request here and Qt's automatic sorting stays off, so rows inserted or
    // edited later keep their place until the next sort.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CReportCtrl::OnHeaderClicked);

    // Dark, like the skinned windows around it.
    setPalette(SkinPalette());
    setAlternatingRowColors(true);
}

CReportCtrl::~CReportCtrl() = default;

int CReportCtrl::InsertColumn(int column, const QString& heading, int width) {
    // A negative position becomes 0 and one past the end appends: with 3 columns, 7 becomes 3. The
    // caller gets the position really used.
    column = std::clamp(column, 0, columnCount());
    insertColumn(column);
    setHorizontalHeaderItem(column, new QTableWidgetItem(heading));
    setColumnWidth(column, width);
    return column;
}

int CReportCtrl::InsertItem(int row, const QString& text) {
    row = std::clamp(row, 0, rowCount());
    insertRow(row);
    // Only column 0 gets an item now; CellItem makes the others when they are first written or
    // edited.
    setItem(row, 0, new ReportItem(text));
    return row;
}

bool CReportCtrl::DeleteItem(int row) {
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    // An open edit is discarded, whichever row it belongs to, before the row indices shift.
    EndEdit(false);
    removeRow(row);
    return true;
}

void CReportCtrl::DeleteAllItems() {
    EndEdit(false);
    setRowCount(0);
}

// Returns the item of a cell and creates an empty one on first use, so null means that the row or
// column is out of range. The table owns the item.
QTableWidgetItem* CReportCtrl::CellItem(int row, int column) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return nullptr;
    }
    if (item(row, column) == nullptr) {
        setItem(row, column, new ReportItem);
    }
    return item(row, column);
}

bool CReportCtrl::SetItemText(int row, int column, const QString& text) {
    QTableWidgetItem* cell = CellItem(row, column);
    if (cell == nullptr) {
        return false;
    }
    cell->setText(text);
    return true;
}

// A cell that was never filled and one out of range both have no item and read as empty text.
QString CReportCtrl::GetItemText(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell != nullptr ? cell->text() : QString();
}

bool CReportCtrl::SetItemData(int row, const QVariant& data) {
    // The data shares the column 0 item with the text but has its own role, so changing the text
    // leaves it alone. A list without columns has nowhere to keep it and gets false.
    QTableWidgetItem* cell = CellItem(row, 0);
    if (cell == nullptr) {
        return false;
    }
    cell->setData(ROW_DATA_ROLE, data);
    return true;
}

QVariant CReportCtrl::GetItemData(int row) const {
    const QTableWidgetItem* cell = item(row, 0);
    return cell != nullptr ? cell->data(ROW_DATA_ROLE) : QVariant();
}

void CReportCtrl::SelectItem(int row) {
    if (row < 0 || row >= rowCount()) {
        clearSelection();
        return;
    }
    setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EnsureVisible(row);
}

int CReportCtrl::GetSelectedItem() const {
    const QModelIndexList rows = selectionModel() != nullptr ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CReportCtrl::EnsureVisible(int row) {
    if (row >= 0 && row < rowCount()) {
        scrollTo(model()->index(row, 0));
    }
}

// The target is the row's final index, so no correction is needed after the removal: moving row 0
// to 2 in A B C D leaves B C D, and inserting at 2 gives B C A D. Equal indices skip the move but
// still select the row and take the focus.
int CReportCtrl::MoveItem(int from, int to) {
    if (from < 0 || from >= rowCount() || to < 0 || to >= rowCount()) {
        return -1;
    }
    // The typed value must reach its cell before the items are taken out of the row.
    EndEdit(true);
    if (from != to) {
        QList<QTableWidgetItem*> cells;
        for (int column = 0; column < columnCount(); ++column) {
            // takeItem hands ownership over, so the following removeRow does not delete the items.
            // Cells without an item give null and stay empty at the target.
            cells.append(takeItem(from, column));
        }
        removeRow(from);
        insertRow(to);
        for (int column = 0; column < columnCount(); ++column) {
            setItem(to, column, cells[column]);
        }
    }
    SelectItem(to);
    setFocus(Qt::OtherFocusReason);
    return to;
}

int CReportCtrl::MoveSelectedToTop() {
    const int row = GetSelectedItem();
    return row < 0 ? -1 : MoveItem(row, 0);
}

int CReportCtrl::MoveSelectedUp() {
    const int row = GetSelectedItem();
    // For the top row, max(0, -1) gives 0, and MoveItem then only selects and focuses it.
    return row < 0 ? -1 : MoveItem(row, std::max(0, row - 1));
}

int CReportCtrl::MoveSelectedDown() {
    const int row = GetSelectedItem();
    // With 5 rows the last index is 4, and min(4, 5) keeps the bottom row in place.
    return row < 0 ? -1 : MoveItem(row, std::min(rowCount() - 1, row + 1));
}

int CReportCtrl::MoveSelectedToBottom() {
    const int row = GetSelectedItem();
    return row < 0 ? -1 : MoveItem(row, rowCount() - 1);
}

void CReportCtrl::SetBeginEditCallback(BeginEditCallback callback) {
    beginEdit = std::move(callback);
}

void CReportCtrl::SetEndEditCallback(EndEditCallback callback) {
    endEdit = std::move(callback);
}

// Any earlier edit is committed first. The result tells whether an editor really opened, so it is
// false when the begin-edit callback answers None.
bool CReportCtrl::BeginEdit(int row, int column) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return false;
    }
    EndEdit(true);
    CellItem(row, column);
    setCurrentCell(row, column, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // AllEditTriggers opens the editor whatever triggers are configured for the user.
    edit(model()->index(row, column), QAbstractItemView::AllEditTriggers, nullptr);
    return IsEditing();
}

void CReportCtrl::EndEdit(bool commit) {
    QWidget* editor = activeEditor.data();
    if (editor == nullptr) {
        return;
    }
    if (commit) {
        // Must come before closeEditor: it runs the delegate's setModelData, and so
        // TakeEditorValue, while the editor still belongs to its cell.
        commitData(editor);
    }
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Qt calls this as well when the user ends an edit by keyboard or by leaving the editor, so
// activeEditor is cleared here for both routes. Qt deletes the widget later; clearing the pointer
// at once makes IsEditing false immediately. The comparison keeps the closing of another editor
// from clearing the current one.
void CReportCtrl::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (editor == activeEditor.data()) {
        activeEditor.clear();
    }
    QTableWidget::closeEditor(editor, hint);
}

QWidget* CReportCtrl::CreateCellEditor(QWidget* parent, int row, int column) {
    // Without a callback the default request says None, so no cell can be edited.
    const CellEditRequest request = beginEdit ? beginEdit(row, column) : CellEditRequest{};
    QWidget* editor = nullptr;
    if (request.editor == CellEditor::DropDown) {
        auto* combo = new CComboBox4ListCtrl(parent, this, COMBO_CHOSEN_MESSAGE);
        combo->Fill(request.items, request.selected, request.visibleRows);
        // The list drops down at once: the user came to choose.
        QTimer::singleShot(0, combo, [combo] {
            // Runs on the next pass of the event loop, once the view has placed and shown the
            // combo. The combo is the timer's context, so nothing runs after its destruction.
            if (combo->isVisible()) {
                combo->showPopup();
            }
        });
        editor = combo;
    } else if (request.editor == CellEditor::Edit) {
        auto* line = new QLineEdit(parent);
        if (request.digitsOnly) {
            // The star also accepts an empty text, so the end-edit callback can receive one. The
            // line edit owns the validator.
            line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), line));
        }
        line->setText(GetItemText(row, column));
        line->selectAll();
        editor = line;
    }
    // Set for a null editor too, so that IsEditing reports the refusal.
    activeEditor = editor;
    return editor;
}

void CReportCtrl::TakeEditorValue(QWidget* editor, int row, int column) {
    CellEditValue value;
    if (const auto* combo = qobject_cast<const QComboBox*>(editor); combo != nullptr) {
        // With no entry chosen the cell keeps its text and the callback is not asked.
        if (combo->currentIndex() < 0) {
            return;
        }
        value.text = combo->currentText();
        value.index = combo->currentIndex();
    } else if (const auto* line = qobject_cast<const QLineEdit*>(editor); line != nullptr) {
        value.text = line->text();
    } else {
        return;
    }
    // The callback gets the value by reference, so the text stored is the one it leaves behind;
    // false keeps the old text. Without a callback each value is accepted.
    if (!endEdit || endEdit(row, column, value)) {
        SetItemText(row, column, value.text);
    }
}

bool CReportCtrl::event(QEvent* event) {
    if (event->type() == WindowMessageEvent::EventType()) {
        const auto* message = static_cast<const WindowMessageEvent*>(event);
        // The message acts only while a drop-down is the open editor; one that arrives after the
        // edit has closed is consumed without effect.
        if (message->message == COMBO_CHOSEN_MESSAGE && qobject_cast<QComboBox*>(activeEditor.data()) != nullptr) {
            EndEdit(true);
        }
        return true;
    }
    return QTableWidget::event(event);
}

void CReportCtrl::OnHeaderClicked(int column) {
    if (!sortOnHeaderClick) {
        return;
    }
    // A column's first click sorts ascending, the next descending, then ascending again.
    // sortColumn starts at -1, so no column counts as already sorted, and direct SortByColumn
    // calls move this state too.
    const Qt::SortOrder order =
        column == sortColumn && sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    SortByColumn(column, order);
}

void CReportCtrl::SortByColumn(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
    // Committed first so that the new text takes part in the ordering.
    EndEdit(true);
    sortColumn = column;
    sortOrder = order;
    sortItems(column, order);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, order);
}

} // namespace quorvel::ui
