// The report list: editing cells through the owner's callbacks, row moves and sorting.
#include "gui/ui/CComboBox4ListCtrl.h"
#include "gui/ui/CReportCtrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

// One end-edit call as the callback received it, copied before the callback rewrites anything, so
// text is what the editor delivered and not what the cell ends up with.
struct EndCall {
    int row;
    int column;
    QString text;
    int index;
};

// Four rows whose item data 100 to 103 is fixed at the start, so a test can tell a row that really
// moved from one whose texts were merely rewritten. Both callbacks log their calls in begins and
// ends, which lets the tests count how often the list asked its owner.
class ReportCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.resize(560, 300);
        list.InsertColumn(0, QStringLiteral("Key"), 170);
        list.InsertColumn(1, QStringLiteral("Direction"), 170);
        list.InsertColumn(2, QStringLiteral("Pause"), 170);
        const char* keys[] = {"A", "B", "C", "D"};
        // Chosen so that text order and number order differ: as text they sort 10, 120, 30, 9, as
        // numbers 9, 10, 30, 120.
        const char* pauses[] = {"30", "9", "120", "10"};
        for (int row = 0; row < 4; ++row) {
            list.InsertItem(row, QString::fromLatin1(keys[row]));
            list.SetItemText(row, 1, QStringLiteral("↓"));
            list.SetItemText(row, 2, QString::fromLatin1(pauses[row]));
            list.SetItemData(row, 100 + row);
        }
        // Like the macro event list: keys from a drop-down, pauses typed (digits only, rounded
        // down to tens and at most 40000), the direction column not editable.
        list.SetBeginEditCallback([this](int row, int column) {
            // Logged before the column is looked at, so a request that ends without an editor
            // counts as well.
            begins.emplace_back(row, column);
            CellEditRequest request;
            if (column == 0) {
                request.editor = CellEditor::DropDown;
                request.items = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
                // The position of the cell's present text among the items, 1 for "B"; indexOf
                // gives -1 for a text that is not in the list.
                request.selected = static_cast<int>(request.items.indexOf(list.GetItemText(row, 0)));
                request.visibleRows = 20;
            } else if (column == 2) {
                request.editor = CellEditor::Edit;
                request.digitsOnly = true;
            }
            // For column 1 neither branch has run, so the request goes back with its defaults, and
            // BeginEdit then reports false.
            return request;
        });
        list.SetEndEditCallback([this](int row, int column, CellEditValue& value) {
            // Must come before the rewriting below, because value is a reference and the log would
            // otherwise hold the rounded number.
            ends.push_back({row, column, value.text, value.index});
            if (column == 2) {
                // toInt gives 0 for an empty text just as for "0", so the refusal below has to
                // test the text and not the number.
                const int pause = std::min(value.text.toInt(), 40000);
                if (value.text.isEmpty()) {
                    return false;
                }
                // Integer division drops the last digit: 457 / 10 is 45, times 10 is 450, and a
                // pause below 10 becomes 0. The list stores this text instead of the typed one.
                value.text = QString::number(pause / 10 * 10);
            }
            return true;
        });
    }

    QStringList Column(int column) const {
        QStringList texts;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            texts << list.GetItemText(row, column);
        }
        return texts;
    }

    // The item data in row order; compared with Column, it shows whether texts and data moved
    // together.
    std::vector<int> Data() const {
        std::vector<int> data;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            data.push_back(list.GetItemData(row).toInt());
        }
        return data;
    }

    CReportCtrl list;
    std::vector<std::pair<int, int>> begins;
    std::vector<EndCall> ends;
};

TEST_F(ReportCtrlTest, DropDownChoiceIsAcceptedThroughTheCallbacks) {
    ASSERT_TRUE(list.BeginEdit(1, 0));
    ASSERT_EQ(begins.size(), 1u);
    EXPECT_EQ(begins[0], std::make_pair(1, 0));
    auto* combo = qobject_cast<CComboBox4ListCtrl*>(list.ActiveEditor());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->currentIndex(), 1); // preselected: the cell's value
    EXPECT_EQ(combo->maxVisibleItems(), 20);
    EXPECT_TRUE(ends.empty());

    combo->setCurrentIndex(3); // the user picks "D"
    // The choice reaches the end callback through an event posted to the list, so it has to be
    // delivered here before ends is checked.
    QCoreApplication::sendPostedEvents(&list);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].row, 1);
    EXPECT_EQ(ends[0].column, 0);
    EXPECT_EQ(ends[0].text, QStringLiteral("D"));
    EXPECT_EQ(ends[0].index, 3);
    EXPECT_EQ(list.GetItemText(1, 0), QStringLiteral("D"));
    EXPECT_FALSE(list.IsEditing());
    // No event loop runs in this test, so deletions that were deferred are carried out explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ReportCtrlTest, TypedValueIsAcceptedAsTheCallbackRewritesIt) {
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_TRUE(list.BeginEdit(2, 2));
    auto* line = qobject_cast<QLineEdit*>(list.ActiveEditor());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("120"));
    // With the old text selected, typing replaces "120" instead of adding to it.
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("4x57")); // the letter is refused by the editor
    EXPECT_EQ(line->text(), QStringLiteral("457"));
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(); // the editor's Return is taken over after it is handled
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].text, QStringLiteral("457"));
    EXPECT_EQ(ends[0].index, -1);
    EXPECT_EQ(list.GetItemText(2, 2), QStringLiteral("450"));
    // Editing a cell changes its text only; row 2 keeps the data 100 + 2 from the set-up.
    EXPECT_EQ(list.GetItemData(2).toInt(), 102);
    EXPECT_FALSE(list.IsEditing());
}

TEST_F(ReportCtrlTest, RefusedOrCancelledEditLeavesTheCell) {
    ASSERT_TRUE(list.BeginEdit(0, 2));
    auto* line = qobject_cast<QLineEdit*>(list.ActiveEditor());
    ASSERT_NE(line, nullptr);
    line->clear();
    // True asks to accept the editor's value, so the end callback runs and its false is what keeps
    // the cell at "30".
    list.EndEdit(true); // the callback refuses an empty pause
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(list.GetItemText(0, 2), QStringLiteral("30"));

    ASSERT_TRUE(list.BeginEdit(0, 2));
    // 70 would pass the callback unchanged, so a cell still at "30" can only come from the
    // cancelling.
    qobject_cast<QLineEdit*>(list.ActiveEditor())->setText(QStringLiteral("70"));
    list.EndEdit(false);
    EXPECT_EQ(ends.size(), 1u); // cancelled: the callback is not asked
    EXPECT_EQ(list.GetItemText(0, 2), QStringLiteral("30"));
}

TEST_F(ReportCtrlTest, CellWithoutEditorIsNotEdited) {
    EXPECT_FALSE(list.BeginEdit(0, 1));
    // The owner was asked once and offered no editor for this column.
    EXPECT_EQ(begins.size(), 1u);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_FALSE(list.BeginEdit(9, 0)); // no such row: the callback is not even asked
    EXPECT_EQ(begins.size(), 1u);
}

TEST_F(ReportCtrlTest, DoubleClickOpensTheEditor) {
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // visualRect is in viewport coordinates, which is why the clicks go to the viewport and not to
    // the list itself.
    const QRect cell = list.visualRect(list.model()->index(3, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_FALSE(begins.empty());
    // Only the latest request is checked, so the test does not depend on how many the two clicks
    // cause.
    EXPECT_EQ(begins.back(), std::make_pair(3, 0));
    EXPECT_NE(qobject_cast<CComboBox4ListCtrl*>(list.ActiveEditor()), nullptr);
    // Closes the open drop-down before the fixture is torn down.
    list.EndEdit(false);
}

TEST_F(ReportCtrlTest, SelectedRowMovesWithItsData) {
    EXPECT_EQ(list.MoveSelectedUp(), -1); // nothing selected
    list.SelectItem(2);
    EXPECT_EQ(list.GetSelectedItem(), 2);
    // Row 2 goes to the top and the rows above it each slip down by one: A, B, C, D becomes C, A,
    // B, D. The return value is the row's new index, and the selection follows it.
    EXPECT_EQ(list.MoveSelectedToTop(), 0);
    EXPECT_EQ(Column(0), (QStringList{"C", "A", "B", "D"}));
    EXPECT_EQ(Column(2), (QStringList{"120", "30", "9", "10"}));
    EXPECT_EQ(Data(), (std::vector<int>{102, 100, 101, 103}));
    EXPECT_EQ(list.GetSelectedItem(), 0);
    EXPECT_EQ(list.MoveSelectedUp(), 0); // already at the top
    EXPECT_EQ(list.MoveSelectedDown(), 1);
    // The move down before this gave A, C, B, D; taking C from row 1 to the end gives A, B, D, C.
    EXPECT_EQ(list.MoveSelectedToBottom(), 3);
    EXPECT_EQ(Column(0), (QStringList{"A", "B", "D", "C"}));
    EXPECT_EQ(Data(), (std::vector<int>{100, 101, 103, 102}));
    EXPECT_EQ(list.MoveSelectedUp(), 2);
    EXPECT_EQ(Column(0), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(list.GetSelectedItem(), 2);

    // Removes B with its data 101; the rows below close up and keep their own data.
    EXPECT_TRUE(list.DeleteItem(1));
    EXPECT_EQ(Data(), (std::vector<int>{100, 102, 103}));
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ReportCtrlTest, HeaderClickSortsNumbersAsNumbersAndAgainTheOtherWay) {
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QHeaderView* header = list.horizontalHeader();
    // Twenty pixels into the section keeps the click away from its border, where a header takes a
    // press as the start of resizing.
    const QPoint pauseHeading(header->sectionViewportPosition(2) + 20, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, pauseHeading);
    EXPECT_EQ(Column(2), (QStringList{"9", "10", "30", "120"}));
    EXPECT_EQ(Data(), (std::vector<int>{101, 103, 100, 102}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, pauseHeading);
    EXPECT_EQ(Column(2), (QStringList{"120", "30", "10", "9"}));
    // The whole rows were sorted: pauses 120, 30, 10, 9 belong to the keys C, A, D, B.
    EXPECT_EQ(Column(0), (QStringList{"C", "A", "D", "B"}));

    // Sorting by key would give A, B, C, D or the reverse, so the unchanged C, A, D, B shows that
    // the click no longer sorts.
    list.SetSortOnHeaderClick(false);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(0) + 20, header->height() / 2));
    EXPECT_EQ(Column(0), (QStringList{"C", "A", "D", "B"}));
}

} // namespace
} // namespace quorvel::ui
