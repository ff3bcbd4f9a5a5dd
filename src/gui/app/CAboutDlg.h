// CAboutDlg: the About box (dialog 100). At most one exists; it is modeless and owned by nobody,
// and OK or Cancel destroy it.
#pragma once

#include "text/language_choice.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;

namespace quorvel {
class LanguageTexts;
}

namespace quorvel::ui {
class CHyperLink;
}

namespace quorvel::app {

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int IDC_ABOUT_LINK = 1124;
    static constexpr int IDC_ABOUT_TEXT = 1206;
    static constexpr int IDC_ABOUT_COPYRIGHT = 1205;
    /// The width the box gives its wrapped texts.
    static constexpr int TEXT_WIDTH = 380;

    /// `openLink` opens the link target, `openHelp` the help page (F1).
    CAboutDlg(const LanguageTexts& texts, const QString& linkTarget, std::function<int(const QString&)> openLink,
              std::function<void()> openHelp);

    /// WM_MAIN_LANGUAGE: the texts in `language`.
    void ApplyLanguage(LanguageId language);

    QLabel* Text() const { return text; }
    QLabel* Copyright() const { return copyright; }
    ui::CHyperLink* Link() const { return link; }
    QPushButton* OkButton() const { return ok; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FitToTexts();

    const LanguageTexts& texts;
    std::function<void()> openHelp;
    QLabel* text = nullptr;
    QLabel* copyright = nullptr;
    ui::CHyperLink* link = nullptr;
    QPushButton* ok = nullptr;
};

} // namespace quorvel::app
