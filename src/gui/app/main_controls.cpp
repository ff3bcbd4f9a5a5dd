#include "main_controls.h"

#include "CBaseDialog.h"
#include "CBitmapSlider.h"
#include "CPngButton.h"
#include "CSkinColorBtn.h"
#include "ColorStatic.h"
#include "SkinPlacement.h"
#include "SkinStyle.h"
#include "StateSurface.h"
#include "main_ids.h"
#include "model/keycodes.h"
#include "text/language_texts.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>

namespace quorvel::app {

using ui::CPngButton;

const std::array<KeyButton, 104> KeyButtonTable = {{
    {1058, 0x01E}, // A
    {1075, 0x030}, // B
    {1073, 0x02E}, // C
    {1060, 0x020}, // D
    {1046, 0x012}, // E
    {1061, 0x021}, // F
    {1062, 0x022}, // G
    {1063, 0x023}, // H
    {1051, 0x017}, // I
    {1064, 0x024}, // J
    {1065, 0x025}, // K
    {1066, 0x026}, // L
    {1077, 0x032}, // M
    {1076, 0x031}, // N
    {1052, 0x018}, // O
    {1053, 0x019}, // P
    {1044, 0x010}, // Q
    {1047, 0x013}, // R
    {1059, 0x01F}, // S
    {1048, 0x014}, // T
    {1050, 0x016}, // U
    {1074, 0x02F}, // V
    {1045, 0x011}, // W
    {1072, 0x02D}, // X
    {1049, 0x015}, // Y
    {1071, 0x02C}, // Z
    {1030, 0x002}, // 1
    {1031, 0x003}, // 2
    {1032, 0x004}, // 3
    {1033, 0x005}, // 4
    {1034, 0x006}, // 5
    {1035, 0x007}, // 6
    {1036, 0x008}, // 7
    {1037, 0x009}, // 8
    {1038, 0x00A}, // 9
    {1039, 0x00B}, // 0
    {1070, 0x01C}, // Enter
    {1022, 0x001}, // Esc
    {1043, 0x00E}, // Backspace
    {1056, 0x00F}, // Tab
    {1090, 0x039}, // Space
    {1040, 0x00C}, // -
    {1041, 0x00D}, // =
    {1054, 0x01A}, // [
    {1055, 0x01B}, // ]
    {1042, 0x02B}, // backslash
    {1067, 0x027}, // ;
    {1068, 0x028}, // '
    {1029, 0x029}, // `
    {1078, 0x033}, // ,
    {1079, 0x034}, // .
    {1080, 0x035}, // /
    {1010, 0x03B}, // F1
    {1011, 0x03C}, // F2
    {1012, 0x03D}, // F3
    {1013, 0x03E}, // F4
    {1014, 0x03F}, // F5
    {1015, 0x040}, // F6
    {1023, 0x041}, // F7
    {1024, 0x042}, // F8
    {1025, 0x043}, // F9
    {1026, 0x044}, // F10
    {1027, 0x057}, // F11
    {1028, 0x058}, // F12
    {1091, 0x137}, // Print Screen
    {1093, 0x045}, // Pause
    {1094, 0x152}, // Insert
    {1097, 0x153}, // Delete
    {1095, 0x147}, // Home
    {1098, 0x14F}, // End
    {1096, 0x149}, // Page Up
    {1099, 0x151}, // Page Down
    {1103, 0x148}, // ↑
    {1101, 0x150}, // ↓
    {1100, 0x14B}, // ←
    {1102, 0x14D}, // →
    {1092, 0x046}, // Scroll Lock
    {1069, 0x03A}, // Caps Lock
    {1088, 0x15D}, // App
    {1083, 0x01D}, // Ctrl
    {1089, 0x11D}, // Right Ctrl
    {1082, 0x02A}, // Shift
    {1081, 0x036}, // Right Shift
    {1085, 0x038}, // Alt
    {1086, 0x138}, // Right Alt
    {1084, 0x15B}, // Win
    {1087, 0x15C}, // Right Win
    {1115, 0x04F}, // Num 1
    {1116, 0x050}, // Num 2
    {1117, 0x051}, // Num 3
    {1112, 0x04B}, // Num 4
    {1113, 0x04C}, // Num 5
    {1114, 0x04D}, // Num 6
    {1108, 0x047}, // Num 7
    {1109, 0x048}, // Num 8
    {1110, 0x049}, // Num 9
    {1120, 0x052}, // Num 0
    {1104, 0x145}, // Num Lock
    {1118, 0x11C}, // Num Enter
    {1119, 0x053}, // Num .
    {1105, 0x135}, // Num /
    {1106, 0x037}, // Num *
    {1107, 0x04A}, // Num -
    {1111, 0x04E}, // Num +
}};

namespace {

const QString BUTTON_FACE = QStringLiteral("Arial Unicode MS");
const QString VERSION_FACE = QStringLiteral("Verdana Unicode MS");
constexpr double BUTTON_POINTS = 10;
constexpr double LABEL_POINTS = 10;
const std::array<QColor, 5> TEXT_COLOURS = {QColor(255, 255, 255), QColor(255, 130, 0), QColor(255, 155, 4),
                                            QColor(127, 127, 127), QColor(0, 100, 255)};

// Which of the four state pictures each look of a button group takes: normal, hover, pressed,
// disabled, selected; 0 normal, 1 over, 2 down, 3 disable.
enum Looks { KEY_LOOKS, PLAIN_LOOKS, APPLY_LOOKS, LINK_LOOKS, LED_LOOKS, FLIP0_LOOKS, FLAT_LOOKS };
constexpr int LOOK_PICTURES[][5] = {
    {0, 1, 2, 0, 3}, // key buttons, G keys, profile, default, switch, report-rate and flip buttons
    {0, 1, 2, 0, 0}, // window buttons
    {0, 1, 2, 3, 0}, // Apply
    {0, 1, 3, 0, 0}, // the link
    {0, 0, 0, 0, 1}, // lock and bank indicators light in the over picture
    {0, 0, 0, 0, 3}, // Flip0
    {0, 0, 0, 0, 0}, // the version plate
};

const QPixmap& PictureOf(const MainPictures& pictures, int index) {
    switch (index) {
    case 1:
        return pictures.over;
    case 2:
        return pictures.down;
    case 3:
        return pictures.disable;
    default:
        return pictures.normal;
    }
}

ui::StateSurfaces SurfacesOf(const MainPictures& pictures, int looks) {
    const int* pick = LOOK_PICTURES[looks];
    return {PictureOf(pictures, pick[0]), PictureOf(pictures, pick[1]), PictureOf(pictures, pick[2]),
            PictureOf(pictures, pick[3]), PictureOf(pictures, pick[4])};
}

// Lighting controls: skin key, id and kind. `shown` marks the ones visible before an effect is
// chosen; the lighting panel shows the rest by mode.
enum class Kind { Label, Picture, Slider, ColourButton, Combo, Edit };
struct LightingControl {
    const char* key;
    int id;
    Kind kind;
    const char* text; // LIGHT key of a label, or the picture of a picture
    bool shown;
};

const LightingControl LIGHTING_CONTROLS[] = {
    {"CONTROL_DengStatic", 1171, Kind::Label, "Deng", true},
    {"CONTROL_DengStaPic", 1167, Kind::Picture, "dengup.bmp", true},
    {"CONTROL_XGcombox", 1146, Kind::Combo, nullptr, false},
    {"CONTROL_LightStatic", 1172, Kind::Label, "Light", false},
    {"CONTROL_LightSlider", 1178, Kind::Slider, "4.bmp", false},
    {"CONTROL_SpeedStatic", 1166, Kind::Label, "Speed", false},
    {"CONTROL_SpeedSlider", 1179, Kind::Slider, "8.bmp", false},
    {"CONTROL_BLFXStatic", 1148, Kind::Label, "FX", false},
    {"CONTROL_BLFXLStaPic", 1149, Kind::Picture, "leftdown.bmp", false},
    {"CONTROL_BLFXRStaPic", 1150, Kind::Picture, "rightup.bmp", false},
    {"CONTROL_HXysStatic", 1154, Kind::Label, "Color", false},
    {"CONTROL_HXysButton", 1155, Kind::ColourButton, nullptr, false},
    {"CONTROL_HXsjsStatic", 1173, Kind::Label, "DC", false},
    {"CONTROL_HXsjsStaPic", 1156, Kind::Picture, "sjsup.bmp", false},
    {"CONTROL_FYYSStatic", 1151, Kind::Label, "Color", false},
    {"CONTROL_FYYSButton", 1152, Kind::ColourButton, nullptr, false},
    {"CONTROL_FYSJSStatic", 1176, Kind::Label, "DC", false},
    {"CONTROL_FYSJSStaPic", 1175, Kind::Picture, "sjsup.bmp", false},
    {"CONTROL_HONGPIC", 1194, Kind::Picture, "hong.bmp", false},
    {"CONTROL_HUANGPIC", 1195, Kind::Picture, "huang.bmp", false},
    {"CONTROL_LVPIC", 1196, Kind::Picture, "lv.bmp", false},
    {"CONTROL_LANPIC", 1197, Kind::Picture, "lan.bmp", false},
    {"CONTROL_USERysStatic", 1159, Kind::Label, "Color", false},
    {"CONTROL_USERysButton", 1160, Kind::ColourButton, nullptr, false},
    {"CONTROL_USERjsStatic", 1161, Kind::Label, "JColor", false},
    {"CONTROL_USERjsButton", 1162, Kind::ColourButton, nullptr, false},
    {"CONTROL_USERgjStatic", 1163, Kind::Label, "Tool", false},
    {"CONTROL_USERgjStaPic1", 1164, Kind::Picture, "user1up.bmp", false},
    {"CONTROL_USERgjStaPic2", 1165, Kind::Picture, "user2up.bmp", false},
    {"CONTROL_umCombo", 1198, Kind::Combo, nullptr, false},
    {"CONTROL_UsbStatic", 1204, Kind::Label, "Usb", true},
    {"COLOR_R", 1208, Kind::Edit, nullptr, false},
    {"COLOR_G", 1209, Kind::Edit, nullptr, false},
    {"COLOR_B", 1210, Kind::Edit, nullptr, false},
    // Laid out but never shown.
    {"CONTROL_JTysStatic", 1157, Kind::Label, nullptr, false},
    {"CONTROL_JTysButton", 1158, Kind::ColourButton, nullptr, false},
    {"CONTROL_FYCFStatic", 1180, Kind::Label, nullptr, false},
    {"CONTROL_FYdjcfStatic", 1181, Kind::Label, nullptr, false},
    {"CONTROL_FYggcfStatc", 1182, Kind::Label, nullptr, false},
    {"CONTROL_FYdjcfStaPic", 1183, Kind::Picture, "sjsup.bmp", false},
    {"CONTROL_FYggcfStaPic", 1184, Kind::Picture, "sjsup.bmp", false},
    {"CONTROL_TSysStatic", 1186, Kind::Label, nullptr, false},
    {"CONTROL_TSysButton", 1187, Kind::ColourButton, nullptr, false},
    {"CONTROL_TSsjsStatic", 1188, Kind::Label, nullptr, false},
    {"CONTROL_TSsjsStaPic", 1189, Kind::Picture, "sjsup.bmp", false},
    {"CONTROL_CDysStatic", 1190, Kind::Label, nullptr, false},
    {"CONTROL_CDysButton", 1191, Kind::ColourButton, nullptr, false},
    {"CONTROL_CDsjsStatic", 1192, Kind::Label, nullptr, false},
    {"CONTROL_CDsjsStaPic", 1193, Kind::Picture, "sjsup.bmp", false},
    {"CONTROL_RGBStatic", 1207, Kind::Label, nullptr, false},
    {"CONTROL_Color1", 1211, Kind::Picture, "Color1.bmp", false},
    {"CONTROL_Color2", 1212, Kind::Picture, "Color2.bmp", false},
    {"CONTROL_Color3", 1213, Kind::Picture, "Color3.bmp", false},
    {"CONTROL_Color4", 1214, Kind::Picture, "Color4.bmp", false},
    {"CONTROL_Color5", 1215, Kind::Picture, "Color5.bmp", false},
    {"CONTROL_Color6", 1216, Kind::Picture, "Color6.bmp", false},
    {"CONTROL_Color7", 1217, Kind::Picture, "Color7.bmp", false},
    {"CONTROL_Color8", 1218, Kind::Picture, "Color8.bmp", false},
};

QPixmap Bitmap(const std::filesystem::path& folder, const char* name) {
    QImage image;
    QString error;
    if (ui::LoadSkinImage(folder / name, image, error) <= 0) {
        return {}; // a missing picture stays blank
    }
    return QPixmap::fromImage(image);
}

} // namespace

int MainControls::LoadPictures(const std::filesystem::path& skinFolder, const QWidget* window, MainPictures& pictures,
                               QString& error) {
    const std::pair<const char*, QPixmap*> files[] = {
        {"main_normal.jpg", &pictures.normal}, {"main_over.jpg", &pictures.over},
        {"main_down.jpg", &pictures.down},     {"main_disable.jpg", &pictures.disable},
        {"Arrow.jpg", &pictures.arrow},        {"main_color0.jpg", &pictures.colour0},
        {"main_color1.jpg", &pictures.colour1}};
    for (const auto& [name, surface] : files) {
        if (ui::LoadStateSurface(*surface, skinFolder / name, window) <= 0) {
            error = QStringLiteral("cannot load the skin picture %1").arg(ui::QtPath(skinFolder / name));
            return 0;
        }
    }
    return 1;
}

CPngButton* MainControls::AddButton(const char* skinKey, int id, int looks, const char* textKey) {
    auto* button = new CPngButton(window);
    button->setFocusPolicy(Qt::NoFocus);
    ui::PlaceImageButton(button, window->IniFile(), "BUTTONINFO", skinKey, SurfacesOf(*pictures, looks));
    button->SetTextStyle(true, BUTTON_POINTS, BUTTON_FACE, TEXT_COLOURS[0], TEXT_COLOURS[1], TEXT_COLOURS[2],
                         TEXT_COLOURS[3], TEXT_COLOURS[4], ui::TEXT_CENTRED);
    window->RegisterControl(id, button);
    if (textKey != nullptr) {
        texted.push_back({button, "TEXT", textKey});
    }
    return button;
}

QWidget* MainControls::AddLabel(const char* skinKey, int id, const char* lightKey, const char* fixedText) {
    auto* label = new ui::ColorStatic(window);
    label->setFont(ui::SkinFont(BUTTON_FACE, LABEL_POINTS));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (fixedText != nullptr) {
        label->setText(QString::fromUtf8(fixedText));
    }
    ui::PlaceControl(label, window->IniFile(), "BUTTONINFO", skinKey);
    window->RegisterControl(id, label);
    if (lightKey != nullptr) {
        texted.push_back({label, "LIGHT", lightKey});
    }
    return label;
}

QLabel* MainControls::AddPicture(const char* skinKey, int id, const char* bitmap) {
    auto* picture = new QLabel(window);
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (bitmap != nullptr) {
        picture->setPixmap(Bitmap(window->SkinFolder(), bitmap));
    }
    ui::PlaceControl(picture, window->IniFile(), "BUTTONINFO", skinKey);
    window->RegisterControl(id, picture);
    return picture;
}

void MainControls::Place(ui::CBaseDialog& window_, const MainPictures& pictures_, const QString& linkTarget) {
    window = &window_;
    pictures = &pictures_;
    const auto& ini = window->IniFile();

    // Window buttons.
    AddButton("CONTROL_MENU", IDC_MENU, PLAIN_LOOKS);
    AddButton("CONTROL_HELP", IDC_HELP, PLAIN_LOOKS);
    AddButton("CONTROL_MINIMIZE", IDC_MINIMIZE, PLAIN_LOOKS);
    AddButton("CONTROL_CLOSE", IDC_CLOSE, PLAIN_LOOKS);
    AddButton("CONTROL_OK", ui::IDOK, PLAIN_LOOKS, "PROFILE_OK");
    AddButton("CONTROL_CANCEL", ui::IDCANCEL, PLAIN_LOOKS, "PROFILE_CANCLE");
    AddButton("CONTROL2_APPLY", IDC_APPLY, APPLY_LOOKS, "PROFILE_APPLY");
    CPngButton* link = AddButton("VELDOR_LINK", IDC_LINK, LINK_LOOKS);
    link->setText(linkTarget);
    CPngButton* version = AddButton("VELDOR_VER", 0, FLAT_LOOKS);
    version->SetTextStyle(true, 8, VERSION_FACE, TEXT_COLOURS[0], TEXT_COLOURS[1], TEXT_COLOURS[2], TEXT_COLOURS[3],
                          TEXT_COLOURS[4], ui::TEXT_LEFT_CENTRED);
    version->setEnabled(false);
    AddButton("CONTROL_Network", IDC_WEB_SITE, PLAIN_LOOKS);
    AddButton("CONTROL_Facebook", IDC_WEB_FIRST_NETWORK, PLAIN_LOOKS);
    AddButton("CONTROL_twitter", IDC_WEB_SECOND_NETWORK, PLAIN_LOOKS);

    // Profile controls.
    CPngButton* profiles = AddButton("FUNC_PROFILES", IDC_PROFILE_NAME, PLAIN_LOOKS);
    profiles->SetTextStyle(true, BUTTON_POINTS, BUTTON_FACE, TEXT_COLOURS[0], TEXT_COLOURS[1], TEXT_COLOURS[2],
                           TEXT_COLOURS[3], TEXT_COLOURS[4], ui::TEXT_LEFT_BOTTOM);
    profiles->SetTextAngle(268, true);
    AddButton("FUNC_MACRO", IDC_MACRO_EDITOR, PLAIN_LOOKS, "PROFILE_MACRO");
    AddButton("FUNC_PROFILE1", IDC_PROFILE1, KEY_LOOKS, "PROFILE_1");
    AddButton("FUNC_PROFILE2", IDC_PROFILE2, KEY_LOOKS, "PROFILE_2");
    AddButton("FUNC_PROFILE3", IDC_PROFILE3, KEY_LOOKS, "PROFILE_3");
    AddButton("FUNC_DEFAULT", IDC_DEFAULT, KEY_LOOKS, "PROFILE_DEFAULT");
    CPngButton* switchButton = AddButton("FUNC_SWITCH", IDC_SWITCH, KEY_LOOKS);
    switchButton->SetTextStyle(true, BUTTON_POINTS, BUTTON_FACE, TEXT_COLOURS[0], TEXT_COLOURS[1], TEXT_COLOURS[2],
                               TEXT_COLOURS[3], TEXT_COLOURS[4], ui::TEXT_LEFT_CENTRED);
    // The profile menu opens from a button the skin does not show.
    auto* profileMenu = new CPngButton(window);
    profileMenu->hide();
    window->RegisterControl(IDC_PROFILE_MENU, profileMenu);

    // Report-rate buttons.
    AddButton("FUNC_REPORT1", IDC_REPORT1, KEY_LOOKS);
    AddButton("FUNC_REPORT2", IDC_REPORT2, KEY_LOOKS);
    AddButton("FUNC_REPORT3", IDC_REPORT3, KEY_LOOKS);
    AddButton("FUNC_REPORT4", IDC_REPORT4, KEY_LOOKS);

    // Keyboard view: G keys, D1..D6, Fn, the key buttons, indicators and the flip controls.
    for (std::size_t n = 0; n < gKeys.size(); ++n) {
        char key[16];
        std::snprintf(key, sizeof(key), "FUNC_G%zu", n + 1);
        gKeys[n] = AddButton(key, IDC_G_KEYS[n], KEY_LOOKS);
        // The window starts on bank A; G6..G9 stay disabled as the template has them.
        gKeys[n]->setEnabled(n < 5);
    }
    for (int d = 0; d < 6; ++d) {
        char key[16];
        std::snprintf(key, sizeof(key), "FUNC_D%d", d + 1);
        AddButton(key, IDC_D1 + d, KEY_LOOKS);
    }
    AddButton("KEY_FN", IDC_FN, KEY_LOOKS);
    for (const KeyButton& keyButton : KeyButtonTable) {
        char key[16];
        std::snprintf(key, sizeof(key), "KEY_%03X", RowOfCode(static_cast<KeyCode>(keyButton.code)));
        AddButton(key, keyButton.id, KEY_LOOKS);
    }
    for (const auto& [key, id] : {std::pair{"LOCK_CAPS", IDC_LOCK_CAPS}, std::pair{"LOCK_NUM", IDC_LOCK_NUM},
                                  std::pair{"LOCK_SCROLL", IDC_LOCK_SCROLL}}) {
        AddButton(key, id, LED_LOOKS)->setEnabled(false);
    }
    AddButton("LOCK_AB", IDC_AB, LED_LOOKS);
    AddButton("FLIP_0", IDC_FLIP0, FLIP0_LOOKS);
    AddButton("FLIP_1", IDC_FLIP1, KEY_LOOKS);
    AddButton("FLIP_2", IDC_FLIP2, KEY_LOOKS);
    auto* leftArrow = new CPngButton(window);
    ui::PlaceArrowButton(leftArrow, ini, "BUTTONINFO", "LEFT_ARROW", "BUTTONINFO2", "DOWN_ARROW_LEFT1",
                         pictures->arrow);
    window->RegisterControl(IDC_LEFT_ARROW, leftArrow);
    auto* rightArrow = new CPngButton(window);
    ui::PlaceArrowButton(rightArrow, ini, "BUTTONINFO", "RIGHT_ARROW", "BUTTONINFO2", "DOWN_ARROW_RIGHT1",
                         pictures->arrow);
    window->RegisterControl(IDC_RIGHT_ARROW, rightArrow);

    // Lighting panel.
    for (const LightingControl& control : LIGHTING_CONTROLS) {
        QWidget* widget = nullptr;
        switch (control.kind) {
        case Kind::Label:
            widget = AddLabel(control.key, control.id, control.text, control.id == 1207 ? "RGB" : nullptr);
            break;
        case Kind::Picture:
            widget = AddPicture(control.key, control.id, control.text);
            break;
        case Kind::Slider: {
            auto* slider = new ui::CBitmapSlider(window);
            ui::PlaceControl(slider, ini, "BUTTONINFO", control.key);
            slider->SetRange(0, control.id == 1178 ? 5 : 4);
            slider->SetFace(Bitmap(window->SkinFolder(), control.text));
            window->RegisterControl(control.id, slider);
            widget = slider;
            break;
        }
        case Kind::ColourButton: {
            auto* colour = new ui::CSkinColorBtn(window);
            ui::PlaceControl(colour, ini, "BUTTONINFO", control.key);
            window->RegisterControl(control.id, colour);
            widget = colour;
            break;
        }
        case Kind::Combo: {
            auto* combo = new QComboBox(window);
            combo->setFont(ui::SkinFont(BUTTON_FACE, BUTTON_POINTS));
            ui::PlaceControl(combo, ini, "BUTTONINFO", control.key);
            window->RegisterControl(control.id, combo);
            widget = combo;
            break;
        }
        case Kind::Edit: {
            auto* edit = new QLineEdit(window);
            edit->setFont(ui::SkinFont(BUTTON_FACE, BUTTON_POINTS));
            edit->setValidator(new QIntValidator(0, 999, edit));
            ui::PlaceControl(edit, ini, "BUTTONINFO", control.key);
            window->RegisterControl(control.id, edit);
            widget = edit;
            break;
        }
        }
        widget->setVisible(control.shown);
    }

    busyPicture = AddPicture("CONTROL_JDTStatic", IDC_BUSY, nullptr);
    busyPicture->hide();
    ShowBank(0);
}

CPngButton* MainControls::Button(int id) const {
    return window != nullptr ? window->Item<CPngButton>(id) : nullptr;
}

void MainControls::ApplyLanguage(const LanguageTexts& texts, int index) {
    for (const Texted& item : texted) {
        const QString text = QString::fromStdString(texts.LangText(item.section, item.key, index));
        if (auto* button = qobject_cast<CPngButton*>(item.widget)) {
            button->setText(text);
        } else if (auto* label = qobject_cast<QLabel*>(item.widget)) {
            label->setText(text);
        }
    }
}

void MainControls::ShowBank(int bank) {
    if (CPngButton* ab = Button(IDC_AB)) {
        const QPixmap& lit = pictures->over;
        const QPixmap& dark = pictures->normal;
        if (bank != 0) {
            ab->SetStateSurfaces(lit, lit, lit, lit, dark);
        } else {
            ab->SetStateSurfaces(dark, dark, dark, dark, lit);
        }
    }
    const QChar letter = bank != 0 ? QLatin1Char('B') : QLatin1Char('A');
    for (std::size_t n = 0; n < gKeys.size(); ++n) {
        if (gKeys[n] != nullptr) {
            gKeys[n]->setText(n < 5 ? QStringLiteral("%1%2").arg(letter).arg(n + 1) : QString());
        }
    }
}

} // namespace quorvel::app
