// HelpWindow: the program's help page in a window of its own, so that help never depends on a web
// browser or xdg-open being there (a desktop opener that starts and then fails is success to Qt). A
// link under the page opens the same page in the browser for those who prefer it.
#pragma once

#include <QDialog>
#include <QUrl>

#include <filesystem>
#include <functional>

class QLabel;
class QPushButton;
class QTextBrowser;

namespace quorvel {
class LanguageTexts;
}

namespace quorvel::app {

class HelpWindow : public QDialog {
    Q_OBJECT

public:
    /// The page `page` (the help folder's index.html); `openUrl` opens an address in the desktop's
    /// browser, for the link under the page and for the page's links to the web.
    HelpWindow(const LanguageTexts& texts, std::filesystem::path page, std::function<bool(const QUrl&)> openUrl);

    /// Shows the window with the page from its top, or brings it to the front when it is shown.
    void ShowPage();

    QTextBrowser* Browser() const { return browser; }
    /// The link that opens the page in the browser; hidden when the page is missing.
    QLabel* BrowserLink() const { return browserLink; }
    QPushButton* CloseButton() const { return closeButton; }

private:
    /// A click on a link of the page: another place of the help is shown here, anything else goes
    /// to the desktop.
    void OnLinkClicked(const QUrl& url);

    const LanguageTexts& texts;
    std::filesystem::path page;
    std::function<bool(const QUrl&)> openUrl;
    QTextBrowser* browser = nullptr;
    QLabel* browserLink = nullptr;
    QPushButton* closeButton = nullptr;
};

} // namespace quorvel::app
