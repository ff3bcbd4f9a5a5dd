/*
 * A left-button release over the label hands the stored link to the opener and reports the outcome
 * through linkOpened. Entering and leaving the label switch the font's underline on and off.
 */
#include "gui/ui/CHyperLink.h"

#include "gui/ui/WebAddress.h"

#include <QMouseEvent>

namespace quorvel::ui {

CHyperLink::CHyperLink(QWidget* parent)
    : QLabel(parent)
    , opener(OpenWebAddress) {
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
}

void CHyperLink::SetLink(const QString& target) {
    link = target;
    setToolTip(target);
}

void CHyperLink::SetOpener(Opener opener_) {
    // An empty function brings the default back, so the click handler can call the opener without
    // testing it.
    opener = opener_ ? std::move(opener_) : Opener(OpenWebAddress);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the label and let go outside opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !link.isEmpty()) {
        const bool opened = opener(link) > 0;
        emit linkOpened(link, opened);
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void CHyperLink::enterEvent(QEnterEvent* event) {
    hovered = true;
    SetUnderline(true);
    QLabel::enterEvent(event);
}

void CHyperLink::leaveEvent(QEvent* event) {
    hovered = false;
    SetUnderline(false);
    QLabel::leaveEvent(event);
}

void CHyperLink::SetUnderline(bool on) {
    QFont underlined = font();
    underlined.setUnderline(on);
    setFont(underlined);
}

} // namespace quorvel::ui
