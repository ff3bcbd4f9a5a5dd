// Help without a browser: the ? button, F1 and the dialogs show the help page in the program's own
// window, whatever the desktop can open; a link there opens the page in the browser.
#include "app_fixture.h"
#include "wait_for.h"

#include "gui/app/help_window.h"
#include "gui/app/main_ids.h"
#include "qt_temp_folder.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorvel::app::test {
namespace {

const QString HELP_PAGE = QStringLiteral(QUORVEL_BUILD_DIR "/Help/index.html");

class HelpWindowTest : public ProgramFixture {
protected:
    CKaltruneDlg& Open() {
        CKaltruneDlg& main = StartWindow(true, true);
        SettleDevice(1);
        main.OpenMainWindow();
        EXPECT_SOON(main.isVisible());
        return main;
    }
    void Shoot(QWidget* shown, const char* name) {
        const QString folder = QStringLiteral(QUORVEL_BUILD_DIR "/screenshots");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(shown->grab().save(folder + QLatin1Char('/') + QLatin1String(name)));
    }
};

/// PATH as a desktop without any opener has it, for one test.
class PathWithoutOpeners {
public:
    PathWithoutOpeners()
        : saved(qgetenv("PATH")) {
        qputenv("PATH", empty.path().toLocal8Bit());
    }
    ~PathWithoutOpeners() { qputenv("PATH", saved); }
    PathWithoutOpeners(const PathWithoutOpeners&) = delete;
    PathWithoutOpeners& operator=(const PathWithoutOpeners&) = delete;

private:
    quorvel::test::QtTempFolder empty{"quorvel-no-openers"};
    QByteArray saved;
};

TEST_F(HelpWindowTest, HelpShowsInTheProgramsOwnWindowWhenNothingCanOpenAPage) {
    const PathWithoutOpeners noXdgOpen;
    context->openUrl = {}; // nothing stands in for the desktop's opener either
    CKaltruneDlg& main = Open();
    ASSERT_EQ(main.Help(), nullptr);
    QTest::mouseClick(main.GetDlgItem(IDC_HELP), Qt::LeftButton);
    HelpWindow* help = main.Help();
    ASSERT_NE(help, nullptr);
    ASSERT_SOON(help->isVisible());
    EXPECT_EQ(help->windowTitle(), Lang("HELP_TITLE"));
    EXPECT_EQ(help->Browser()->source(), QUrl::fromLocalFile(HELP_PAGE));
    EXPECT_TRUE(help->Browser()->toPlainText().contains(QStringLiteral("Assigning keys")));
    EXPECT_TRUE(help->BrowserLink()->isVisible());
    EXPECT_TRUE(help->BrowserLink()->text().contains(Lang("HELP_OPEN_IN_BROWSER")));
    EXPECT_EQ(help->CloseButton()->text(), Lang("MAIN_CLOSE_PROMPT"));
    Shoot(help, "help_window.png");
    QTest::mouseClick(help->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(help->isVisible());
    // F1 in the main window brings it back, the same window.
    QTest::keyClick(main.GetDlgItem(IDC_APPLY), Qt::Key_F1);
    EXPECT_SOON(help->isVisible());
    EXPECT_EQ(main.Help(), help);
}

TEST_F(HelpWindowTest, ItsLinkOpensThePageInTheBrowserAndThePagesOwnLinksStayInTheWindow) {
    CKaltruneDlg& main = Open();
    main.OnCommand(IDC_HELP);
    HelpWindow* help = main.Help();
    ASSERT_NE(help, nullptr);
    ASSERT_SOON(help->isVisible());
    EXPECT_TRUE(opened.empty()) << "showing the help asks the desktop for nothing";
    QLabel* link = help->BrowserLink();
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(link->fontMetrics().averageCharWidth() * 2, link->height() / 2));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(HELP_PAGE));
    // A place on the page is shown in the window; an address of the web goes to the desktop.
    emit help->Browser()->anchorClicked(QUrl(QStringLiteral("#top")));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(help->Browser()->source(), QUrl::fromLocalFile(HELP_PAGE));
    emit help->Browser()->anchorClicked(QUrl(QStringLiteral("https://www.debian.org/")));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], QUrl(QStringLiteral("https://www.debian.org/")));
}

TEST_F(HelpWindowTest, AMissingHelpPageIsSaidInTheWindow) {
    std::ifstream english(QUORVEL_BUILD_DIR "/Lang0409.ini", std::ios::binary);
    std::stringstream texts;
    texts << english.rdbuf();
    const std::filesystem::path folder = ProgramFolderWithLanguage(texts.str());
    std::filesystem::remove(folder / "Help");
    UseProgramFolder(folder);
    CKaltruneDlg& main = Open();
    main.OnCommand(IDC_HELP);
    ASSERT_NE(main.Help(), nullptr);
    ASSERT_SOON(main.Help()->isVisible());
    const QString missing = QString::fromStdString((folder / "Help" / "index.html").string());
    EXPECT_EQ(main.Help()->Browser()->toPlainText(), Lang("HELP_MISSING").replace(QStringLiteral("%s"), missing));
    EXPECT_FALSE(main.Help()->BrowserLink()->isVisible());
    EXPECT_TRUE(opened.empty());
}

} // namespace
} // namespace quorvel::app::test
