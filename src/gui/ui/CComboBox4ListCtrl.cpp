#include "gui/ui/CComboBox4ListCtrl.h"

#include "gui/ui/WindowMessage.h"

namespace quorvel::ui {

CComboBox4ListCtrl::CComboBox4ListCtrl(QWidget* parent, QObject* list_, std::uint32_t message_)
    : QComboBox(parent)
    , list(list_)
    , message(message_) {
    setEditable(false);
}

void CComboBox4ListCtrl::Fill(const QStringList& items, int selected, int visibleRows) {
    const QSignalBlocker blocker(this);
    clear();
    addItems(items);
    setCurrentIndex(selected >= 0 && selected < items.size() ? selected : -1);
    setMaxVisibleItems(std::max(1, visibleRows));
    // Connected only now, so that the preselection is not taken as the user's choice. Posting
    // (rather than calling the list) lets the list close and delete this box safely.
    if (!connected) {
        connected = true;
        connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index >= 0) {
                PostWindowMessage(list, message, static_cast<std::uintptr_t>(index), 0);
            }
        });
    }
}

} // namespace quorvel::ui
