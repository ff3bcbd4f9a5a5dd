// The window speaks the desktop's language from its first start, unless the user chose another one:
// its caption, buttons, labels, tooltips, effect names and tray tip come from that language's file.
#include "app_fixture.h"
#include "wait_for.h"

#include "gui/app/main_ids.h"
#include "gui/lighting/lighting_ids.h"
#include "gui/profiles/profile_ids.h"
#include "gui/ui/CPngButton.h"
#include "platform/profile_strings.h"
#include "text/language_texts.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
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

} // namespace
} // namespace quorvel::app::test
