// The window speaks the desktop's language from its first start, unless the user chose another one:
// its caption, buttons, labels, tooltips, effect names and tray tip come from that language's file,
// and so do the profile manager's.
#include "app_fixture.h"
#include "wait_for.h"

#include "gui/app/main_ids.h"
#include "gui/lighting/lighting_ids.h"
#include "gui/profiles/CKaltrune_DlgProfile.h"
#include "gui/profiles/profile_controls.h"
#include "gui/profiles/profile_ids.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/CReportCtrl.h"
#include "platform/profile_strings.h"
#include "text/language_texts.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTest>

#include <filesystem>
#include <string>

namespace quorvel::app::test {
namespace {

struct WindowLanguageCase {
    const char* name;
    const char* desktop;      ///< LANG of the desktop, also the locale Qt names the languages of
    const char* setting;      ///< "Language" in the settings; nullptr: none
    const char* storedId;     ///< "dwLanguageId" in the settings, as earlier versions stored it; nullptr: none
    const char* commandLine;  ///< --language; empty: none
    const char* languageFile; ///< whose texts the window shows
};

void PrintTo(const WindowLanguageCase& c, std::ostream* out) {
    *out << c.name;
}

/// Opens the profile manager as its button in the main window does.
profiles::CKaltrune_DlgProfile& OpenProfileManager(CKaltruneDlg& main) {
    QTest::mouseClick(main.Item<ui::CPngButton>(profiles::IDC_PROFILE_NAME), Qt::LeftButton);
    profiles::CKaltrune_DlgProfile& manager = main.Profiles().Manager();
    EXPECT_SOON(manager.isVisible());
    return manager;
}

class WindowLanguage : public ProgramFixture, public ::testing::WithParamInterface<WindowLanguageCase> {
protected:
    /// The text of `key` in the shipped file `file`, read without the program's language choice.
    static QString Shipped(const char* file, std::string_view section, const char* key) {
        std::string value;
        ProfileStrings strings;
        EXPECT_TRUE(strings.Lookup(std::filesystem::path(QUORVEL_BUILD_DIR) / file, section, key, value))
            << file << " " << key;
        return QString::fromStdString(value);
    }
};

TEST_P(WindowLanguage, TextsComeFromTheLanguageFileInForce) {
    const WindowLanguageCase& c = GetParam();
    desktopLocale = c.desktop;
    languages = DesktopLanguageSources(QString::fromLatin1(c.commandLine), QLocale(QString::fromLatin1(c.desktop)));
    UseProgramFolder(QUORVEL_BUILD_DIR);
    for (const auto& [name, value] : {std::pair{SettingsStore::LANGUAGE_VALUE, c.setting},
                                      std::pair{SettingsStore::LANGUAGE_ID_VALUE, c.storedId}}) {
        if (value != nullptr) {
            ASSERT_EQ(context->settings.WriteString(SettingsStore::GENERAL_SECTION, name, value), 1);
        }
    }
    CKaltruneDlg& main = StartWindow(true);
    SettleDevice(1);
    ASSERT_SOON(main.isVisible());

    const auto text = [&c](std::string_view section, const char* key) {
        const QString wanted = Shipped(c.languageFile, section, key);
        // Each text checked here differs from the English one, so English cannot pass for it.
        EXPECT_NE(wanted, Shipped("Lang0409.ini", section, key)) << key;
        return wanted;
    };
    EXPECT_EQ(main.windowTitle(), Shipped(c.languageFile, SECTION_TEXT, "MAIN_CAPTION"));
    EXPECT_EQ(main.Controls().Button(profiles::IDC_PROFILE1)->text(), text(SECTION_TEXT, "PROFILE_1"));
    EXPECT_EQ(main.Controls().Button(IDC_APPLY)->text(), text(SECTION_TEXT, "PROFILE_APPLY"));
    EXPECT_EQ(main.Controls().Button(IDC_CLOSE)->toolTip(), text(SECTION_TEXT, "MAIN_CLOSE_PROMPT"));
    EXPECT_EQ(main.Item<QLabel>(lighting::IDC_LIGHT_SWITCH_LABEL)->text(), text(SECTION_LIGHT, "Deng"));
    EXPECT_EQ(main.Item<QLabel>(lighting::IDC_SPEED_LABEL)->text(), text(SECTION_LIGHT, "Speed"));
    EXPECT_GE(main.Item<QComboBox>(lighting::IDC_EFFECT_COMBO)->findText(text(SECTION_MODE, "1")), 0);
    EXPECT_EQ(tray->tip,
              text(SECTION_TEXT, "KEYBOARD_TRAY_DESC") + "\n" + text(SECTION_TEXT, "KEYBOARD_TRAY_CONNECTED"));

    // What the user would see, to look at: build/screenshots/main_<case>.png, with the lighting panel
    // open so that its labels show too.
    QWidget* lightSwitch = main.GetDlgItem(lighting::IDC_LIGHT_SWITCH);
    QTest::mouseClick(lightSwitch, Qt::LeftButton, {}, QPoint(lightSwitch->width() / 2, lightSwitch->height() / 2));
    ASSERT_SOON(main.Item<QLabel>(lighting::IDC_SPEED_LABEL)->isVisible());
    const QString folder = QStringLiteral(QUORVEL_BUILD_DIR "/screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(main.grab().toImage().save(folder + QStringLiteral("/main_%1.png").arg(QLatin1String(c.name))));

    // The profile manager speaks it too.
    profiles::CKaltrune_DlgProfile& manager = OpenProfileManager(main);
    EXPECT_EQ(manager.windowTitle(), text(SECTION_TEXT, "PROFILE_MANAGER_TITLE"));
    EXPECT_EQ(manager.List()->GetItemText(0, 2), text(SECTION_TEXT, "PROFILE_ON_KEYBOARD"));
    EXPECT_EQ(manager.Item<ui::CPngButton>(profiles::CKaltrune_DlgProfile::IDC_RESTORE)->text(),
              text(SECTION_TEXT, "PROFILE_RESTORE"));
    QTest::mouseClick(manager.Item<ui::CPngButton>(ui::IDCANCEL), Qt::LeftButton);
    ASSERT_SOON(!manager.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowLanguage,
    ::testing::Values(
        WindowLanguageCase{"German", "de_DE.UTF-8", nullptr, nullptr, "", "Lang0407.ini"},
        WindowLanguageCase{"Japanese", "ja_JP.UTF-8", nullptr, nullptr, "", "Lang0411.ini"},
        // Every first start of earlier versions stored English without asking: no choice of the user's.
        WindowLanguageCase{"StoredEnglishIdIsNoChoice", "de_DE.UTF-8", nullptr, "1033", "", "Lang0407.ini"},
        WindowLanguageCase{"SettingWinsOverTheDesktop", "de_DE.UTF-8", "ko", "1033", "", "Lang0412.ini"},
        WindowLanguageCase{"CommandLineWinsOverTheSetting", "de_DE.UTF-8", "ko", nullptr, "zh_TW", "Lang0404.ini"},
        WindowLanguageCase{"NearestLanguageWithTexts", "pt_PT.UTF-8", nullptr, nullptr, "", "Lang0416.ini"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every caption and heading of the profile manager is drawn whole in every language, a button's
// caption beside its icon and not over it: build/screenshots/profiles_<language>.png shows them.
class ProfileManagerLanguage : public ProgramFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(ProfileManagerLanguage, CaptionsFitTheirButtons) {
    languages = DesktopLanguageSources(QString::fromLatin1(GetParam()), QLocale(QStringLiteral("en_US")));
    UseProgramFolder(QUORVEL_BUILD_DIR);
    CKaltruneDlg& main = StartWindow(true);
    SettleDevice(1);
    ASSERT_SOON(main.isVisible());
    ASSERT_NE(context->texts.GetLanguageId(), ENGLISH_LANGUAGE);
    using profiles::CKaltrune_DlgProfile;
    CKaltrune_DlgProfile& manager = OpenProfileManager(main);
    ASSERT_TRUE(manager.isVisible());
    for (int id : {CKaltrune_DlgProfile::IDC_ADD, CKaltrune_DlgProfile::IDC_LOAD, CKaltrune_DlgProfile::IDC_DELETE,
                   CKaltrune_DlgProfile::IDC_RESTORE, CKaltrune_DlgProfile::IDC_APPLY, ui::IDOK, ui::IDCANCEL}) {
        const ui::CPngButton* button = manager.Item<ui::CPngButton>(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_FALSE(button->text().isEmpty()) << id;
        EXPECT_EQ(button->ShownCaption(), button->text()) << "cut on its button";
    }
    // So is every heading of the list, in its column.
    const QHeaderView* header = manager.List()->horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int column = 0; column < header->count(); ++column) {
        const QString heading = manager.List()->horizontalHeaderItem(column)->text();
        EXPECT_LE(header->fontMetrics().horizontalAdvance(heading) + 2 * margin, header->sectionSize(column))
            << "cut in its column: " << heading.toStdString();
    }
    const QString folder = QStringLiteral(QUORVEL_BUILD_DIR "/screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(
        manager.grab().toImage().save(folder + QStringLiteral("/profiles_%1.png").arg(QLatin1String(GetParam()))));
    QTest::mouseClick(manager.Item<ui::CPngButton>(ui::IDCANCEL), Qt::LeftButton);
    ASSERT_SOON(!manager.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Shipped, ProfileManagerLanguage,
                         ::testing::Values("de", "fr", "es", "it", "pt_BR", "pl", "ru", "uk", "zh_CN", "zh_TW", "ja",
                                           "ko"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace quorvel::app::test
