/*
 * Builds a small dialog whose version and link are set at construction, while its title, the two
 * wrapped texts and the button caption stay empty until ApplyLanguage fills them. ApplyLanguage
 * can run again for another language, and each run ends by refitting the size. The language texts
 * are held by reference, so they must outlive the dialog.
 */
#include "gui/app/CAboutDlg.h"

#include "gui/ui/CHyperLink.h"
#include "text/language_texts.h"
#include "version.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel::app {

CAboutDlg::CAboutDlg(const LanguageTexts& texts_, const QString& linkTarget,
                     std::function<int(const QString&)> openLink, std::function<void()> openHelp_)
    : QDialog(nullptr)
    , texts(texts_)
    , openHelp(std::move(openHelp_)) {
    // Closing deletes the object, so a pointer kept elsewhere must notice its destruction.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("CAboutDlg"));
    auto* layout = new QVBoxLayout(this);
    text = new QLabel(this);
    text->setWordWrap(true);
    text->setProperty("controlId", IDC_ABOUT_TEXT);
    copyright = new QLabel(this);
    copyright->setWordWrap(true);
    copyright->setProperty("controlId", IDC_ABOUT_COPYRIGHT);
    auto* version = new QLabel(QStringLiteral("Quorvel %1").arg(QString::fromUtf8(quorvel::VersionString())), this);
    link = new ui::CHyperLink(this);
    link->setProperty("controlId", IDC_ABOUT_LINK);
    link->SetLink(linkTarget);
    link->setText(linkTarget);
    // With an empty function the link keeps the opener it already has.
    if (openLink) {
        link->SetOpener(std::move(openLink));
    }
    ok = new QPushButton(this);
    ok->setProperty("controlId", 1);
    ok->setDefault(true);
    layout->addWidget(text);
    layout->addWidget(version);
    layout->addWidget(copyright);
    layout->addWidget(link);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // OK and Cancel (Escape, the close box) end the box; the next About makes a new one.
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    connect(this, &QDialog::rejected, this, &QDialog::close);
}

void CAboutDlg::ApplyLanguage(LanguageId language) {
    setWindowTitle(QString::fromStdString(texts.LangText(SECTION_TEXT, "LANG_ABOUT_TITLE", language)));
    text->setText(QString::fromStdString(texts.LangText(SECTION_TEXT, "GUANYU_JIESHAO", language)));
    copyright->setText(QString::fromStdString(texts.LangText(SECTION_TEXT, "GUANYU_BANQUAN", language)));
    ok->setText(QString::fromStdString(texts.LangText(SECTION_TEXT, "LANG_ABOUT_OK", language)));
    FitToTexts();
}

void CAboutDlg::FitToTexts() {
    // The texts arrive after the box was laid out: its size follows them, wrapped lines included,
    // so no line is cut at the top or the bottom.
    QLayout* box = layout();
    // Brings the layout up to date with the new texts before it is measured.
    box->activate();
    // A minimum of 300 gives 380, one of 420 gives 420; the height is then computed for that
    // width, since wrapping depends on it.
    const int width = std::max(TEXT_WIDTH, box->minimumSize().width());
    const int height = box->hasHeightForWidth() ? box->totalHeightForWidth(width) : box->totalSizeHint().height();
    setMinimumSize(width, height);
    resize(width, height);
}

void CAboutDlg::keyPressEvent(QKeyEvent* event) {
    // F1 is consumed even without a help function; other keys keep QDialog's handling, Escape
    // included.
    if (event->key() == Qt::Key_F1) {
        if (openHelp) {
            openHelp();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quorvel::app
