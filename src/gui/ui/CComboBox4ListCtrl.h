// CComboBox4ListCtrl: the drop-down list a report list puts over a cell it edits. When its
// selection changes it posts the list's message to the list, which then takes the value over.
#pragma once

#include <QComboBox>

#include <cstdint>

namespace quorvel::ui {

class CComboBox4ListCtrl : public QComboBox {
    Q_OBJECT

public:
    /// `list` receives `message` (wParam = the chosen index) when the selection changes.
    CComboBox4ListCtrl(QWidget* parent, QObject* list, std::uint32_t message);

    /// Fills the list, preselects `selected` and shows `visibleRows` rows when it drops down.
    void Fill(const QStringList& items, int selected, int visibleRows);

private:
    QObject* list;
    std::uint32_t message;
    bool connected = false;
};

} // namespace quorvel::ui
