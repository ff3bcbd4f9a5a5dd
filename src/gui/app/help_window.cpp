/*
 * Shows one local HTML page in a text browser, with a link below it that opens the same page
 * externally. The constructor builds the widgets once, and ShowPage checks the file each time and
 * shows either the page or a message that it is missing. Clicked links come to OnLinkClicked,
 * which scrolls within the page or passes the address to openUrl.
 */
#include "gui/app/help_window.h"

#include "gui/ui/StateSurface.h"
#include "text/language_texts.h"
#include "text/safe_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <system_error>

namespace quorvel::app {
namespace {

constexpr int DEFAULT_WIDTH = 760;
constexpr int DEFAULT_HEIGHT = 640;

QString Text(const LanguageTexts& texts, const char* key) {
    return QString::fromStdString(texts.Text(key));
}

} // namespace

// The texts are kept by reference and read again in ShowPage, so they must outlive the window. The
// title and captions are read only here.
HelpWindow::HelpWindow(const LanguageTexts& texts_, std::filesystem::path page_,
                       std::function<bool(const QUrl&)> openUrl_)
    : texts(texts_)
    , page(std::move(page_))
    , openUrl(std::move(openUrl_)) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(Text(texts, "HELP_TITLE"));
    // Not modal, and a window of its own: it stays usable beside a dialog that is.
    setWindowFlag(Qt::Window);
    setModal(false);
    browser = new QTextBrowser(this);
    // The page's links are followed here or handed to the desktop, never loaded as pages by Qt.
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    connect(browser, &QTextBrowser::anchorClicked, this, &HelpWindow::OnLinkClicked);
    browserLink = new QLabel(this);
    browserLink->setTextFormat(Qt::RichText);
    browserLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // A single arg() call fills both markers in one pass, so escapes in the encoded path, such as
    // %20 for a space, are not taken for markers. The caption is escaped because the label shows
    // rich text.
    browserLink->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                             .arg(QUrl::fromLocalFile(ui::QtPath(page)).toString(QUrl::FullyEncoded),
                                  Text(texts, "HELP_OPEN_IN_BROWSER").toHtmlEscaped()));
    connect(browserLink, &QLabel::linkActivated, this, [this](const QString& link) {
        // A browser that cannot be started changes nothing here: the page stays readable in this window.
        if (openUrl) {
            openUrl(QUrl(link));
        }
    });
    closeButton = new QPushButton(Text(texts, "MAIN_CLOSE_PROMPT"), this);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(browserLink);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser);
    layout->addLayout(buttons);
    resize(DEFAULT_WIDTH, DEFAULT_HEIGHT);
}

void HelpWindow::ShowPage() {
    std::error_code error;
    // With the error code, a path that cannot be examined counts as missing instead of throwing.
    if (std::filesystem::is_regular_file(page, error)) {
        browser->setSource(QUrl::fromLocalFile(ui::QtPath(page)));
        browserLink->show();
    } else {
        browser->setPlainText(QString::fromStdString(FillString(texts.Text("HELP_MISSING"), page.string())));
        browserLink->hide();
    }
    // Showing a window that is already visible does not bring it forward, hence the two calls
    // after it.
    show();
    raise();
    activateWindow();
}

void HelpWindow::OnLinkClicked(const QUrl& url) {
    const QUrl here = QUrl::fromLocalFile(ui::QtPath(page));
    // Relative links are resolved against the page first: "#keys" becomes the page's own address
    // with the fragment "keys". Without its fragment that equals the page, so the view scrolls. A
    // link to another file differs, even in the same folder, and goes to openUrl.
    const QUrl target = browser->source().resolved(url);
    if (target.adjusted(QUrl::RemoveFragment) == here) {
        browser->scrollToAnchor(target.fragment());
        return;
    }
    if (openUrl) {
        openUrl(target);
    }
}

} // namespace quorvel::app
