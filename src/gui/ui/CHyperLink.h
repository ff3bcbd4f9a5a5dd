// CHyperLink: a label that opens its link target in the browser when clicked; it shows a hand
// cursor, and an underline while the pointer is over it.
#pragma once

#include <QLabel>
#include <QString>

#include <functional>

namespace quorvel::ui {

class CHyperLink : public QLabel {
    Q_OBJECT

public:
    /// Opens an address; returns 1 when it was opened.
    using Opener = std::function<int(const QString& address)>;

    explicit CHyperLink(QWidget* parent = nullptr);

    void SetLink(const QString& target);
    const QString& Link() const { return link; }
    /// What a click uses to open the link (OpenWebAddress unless replaced).
    void SetOpener(Opener opener);
    bool IsHovered() const { return hovered; }

signals:
    /// After a click: the link and whether it was opened.
    void linkOpened(const QString& target, bool opened);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetUnderline(bool on);

    QString link;
    Opener opener;
    bool hovered = false;
};

} // namespace quorvel::ui
