/*
 * Creates the main window's controls, places them by their keys in the skin's ini file and
 * registers them with the window under their ids. Place does this once for the window and fills
 * two lists on the way: the picture buttons with their looks, and the widgets whose captions come
 * from the language texts. ApplyPictures and ApplyLanguage later go through these lists, so
 * pictures or language can change without building the controls again.
 */
#include "gui/app/main_controls.h"

#include "gui/app/main_ids.h"
#include "gui/keyview/key_button_table.h"
#include "gui/keyview/key_view_ids.h"
#include "gui/lighting/lighting_controls.h"
#include "gui/lighting/lighting_ids.h"
#include "gui/profiles/profile_ids.h"
#include "gui/ui/CBaseDialog.h"
#include "gui/ui/CBitmapSlider.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/CSkinColorBtn.h"
#include "gui/ui/ColorStatic.h"
#include "gui/ui/SkinPlacement.h"
#include "gui/ui/SkinStyle.h"
#include "gui/ui/StateSurface.h"
#include "gui/ui/main_pictures.h"
#include "gui/ui/picture_button.h"
#include "model/keycodes.h"
#include "text/language_texts.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>

namespace quorvel::app {

using ui::CPngButton;

namespace {

const QString BUTTON_FACE = QStringLiteral("Arial Unicode MS");
const QString VERSION_FACE = QStringLiteral("Verdana Unicode MS");
constexpr double BUTTON_POINTS = 10;
constexpr double LABEL_POINTS = 10;
constexpr double HINT_POINTS = 8;
constexpr int SWITCH_TEXT_MARGIN = 10;
constexpr int PROFILE_NAME_MARGIN_LEFT = 6;
constexpr int PROFILE_NAME_MARGIN_RIGHT = 42;
// AddButton and the buttons that restyle themselves pass these to SetTextStyle in this order; the
// key hint borrows the third.
const std::array<QColor, 5> TEXT_COLOURS = {QColor(255, 255, 255), QColor(255, 130, 0), QColor(255, 155, 4),
                                            QColor(127, 127, 127), QColor(0, 100, 255)};

// Which of the four state pictures each look of a button group takes: normal, hover, pressed,
// disabled, selected; 0 normal, 1 over, 2 down, 3 disable.
enum Looks { KEY_LOOKS, PLAIN_LOOKS, APPLY_LOOKS, LINK_LOOKS, LED_LOOKS, FLAT_LOOKS };
// A row is picked by its Looks value, so rows and enumerators must stay in the same order.
// LINK_LOOKS, for example, picks {0, 1, 3, 0, 0}: a pressed link shows the disable picture, and a
// disabled or selected one shows the normal picture.
constexpr int LOOK_PICTURES[][5] = {
    {0, 1, 2, 0, 3}, // key buttons, G keys, profile, default, switch and report-rate buttons
    {0, 1, 2, 0, 0}, // window buttons
    {0, 1, 2, 3, 0}, // Apply
    {0, 1, 3, 0, 0}, // the link
    {0, 0, 0, 0, 1}, // lock and bank indicators light in the over picture
    {0, 0, 0, 0, 0}, // the version plate
};

// Returns a reference into the given pictures, so the result is valid only as long as they are.
// Index 0 and any number outside 1 to 3 give the normal picture.
const QPixmap& PictureOf(const ui::MainPictures& pictures, int index) {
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

// The looks value is used as an index without a check, so it must be one of the Looks. The five
// results follow the column order of the table: normal, hover, pressed, disabled, selected.
ui::StateSurfaces SurfacesOf(const ui::MainPictures& pictures, int looks) {
    const int* pick = LOOK_PICTURES[looks];
    return {PictureOf(pictures, pick[0]), PictureOf(pictures, pick[1]), PictureOf(pictures, pick[2]),
            PictureOf(pictures, pick[3]), PictureOf(pictures, pick[4])};
}

QPixmap Bitmap(const std::filesystem::path& folder, const char* name) {
    QImage image;
    QString error;
    // A result of 0 or less counts as a failure, and the error text is dropped. The caller gets a
    // null pixmap and goes on, so one missing file does not stop the window from being built.
    if (ui::LoadSkinImage(folder / name, image, error) <= 0) {
        return {}; // a missing picture stays blank
    }
    return QPixmap::fromImage(image);
}

} // namespace

// Makes a button that shows the shared pictures and takes no keyboard focus. The window is its
// parent and so deletes it. With a textKey the caption stays empty until ApplyLanguage fills it;
// without one, ApplyLanguage leaves the button alone and the caller may set a text itself.
CPngButton* MainControls::AddButton(const char* skinKey, int id, int looks, const char* textKey) {
    auto* button = new CPngButton(window);
    button->setFocusPolicy(Qt::NoFocus);
    ui::PlaceImageButton(button, window->IniFile(), "BUTTONINFO", skinKey, SurfacesOf(*pictures, looks));
    // The looks are kept beside the button because ApplyPictures needs them to choose its surfaces
    // again.
    imageButtons.emplace_back(button, looks);
    button->SetTextStyle(true, BUTTON_POINTS, BUTTON_FACE, TEXT_COLOURS[0], TEXT_COLOURS[1], TEXT_COLOURS[2],
                         TEXT_COLOURS[3], TEXT_COLOURS[4], ui::TEXT_CENTRED);
    window->RegisterControl(id, button);
    if (textKey != nullptr) {
        texted.push_back({button, "TEXT", textKey});
    }
    return button;
}

// A fixedText shows at once. A lightKey puts the label on the list for ApplyLanguage, which
// replaces whatever text is there, so a label given both keeps the fixed text only until then.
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

// A null bitmap leaves the picture empty for the caller to fill later, as the busy picture needs.
// These labels are on neither list, so a change of language or pictures does not reach them.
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

// Keeps pointers to the window and the pictures, so both must outlive this object's use of them.
// ApplyPictures reads the same pictures object again, which means new pictures have to be put into
// that object. A second call would create every control again and add to both lists.
void MainControls::Place(ui::CBaseDialog& window_, const ui::MainPictures& pictures_, const QString& linkTarget) {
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
    // The caption is the link target itself, so it has no text key and does not change with the
    // language.
    link->setText(linkTarget);
    CPngButton* version = AddButton("VELDOR_VER", 0, FLAT_LOOKS);
    // Replaces the style that AddButton has just set; the plate has its own face, a size of 8 and
    // left-aligned text.
    version->SetTextStyle(true, 8, VERSION_FACE, TEXT_COLOURS[0], TEXT_COLOURS[1], TEXT_COLOURS[2], TEXT_COLOURS[3],
                          TEXT_COLOURS[4], ui::TEXT_LEFT_CENTRED);
    // The plate cannot be clicked. FLAT_LOOKS gives the normal picture for the disabled state too,
    // so disabling it does not change its picture.
    version->setEnabled(false);
    AddButton("CONTROL_Network", IDC_WEB_SITE, PLAIN_LOOKS);
    AddButton("CONTROL_Facebook", IDC_WEB_FIRST_NETWORK, PLAIN_LOOKS);
    AddButton("CONTROL_twitter", IDC_WEB_SECOND_NETWORK, PLAIN_LOOKS);

    // Profile controls.
    CPngButton* profileName = AddButton("FUNC_PROFILES", profiles::IDC_PROFILE_NAME, PLAIN_LOOKS);
    // The second call replaces AddButton's centred style with text at the lower left; face, size
    // and colours stay the same.
    profileName->SetTextStyle(true, BUTTON_POINTS, BUTTON_FACE, TEXT_COLOURS[0], TEXT_COLOURS[1], TEXT_COLOURS[2],
                              TEXT_COLOURS[3], TEXT_COLOURS[4], ui::TEXT_LEFT_BOTTOM);
    profileName->SetTextAngle(268, true);
    // The caption keeps clear of the plate's drop-down mark on its right.
    profileName->SetTextMargin(PROFILE_NAME_MARGIN_LEFT, PROFILE_NAME_MARGIN_RIGHT);
    AddButton("FUNC_MACRO", IDC_MACRO_EDITOR, PLAIN_LOOKS, "PROFILE_MACRO");
    AddButton("FUNC_PROFILE1", profiles::IDC_PROFILE1, KEY_LOOKS, "PROFILE_1");
    AddButton("FUNC_PROFILE2", profiles::IDC_PROFILE2, KEY_LOOKS, "PROFILE_2");
    AddButton("FUNC_PROFILE3", profiles::IDC_PROFILE3, KEY_LOOKS, "PROFILE_3");
    AddButton("FUNC_DEFAULT", profiles::IDC_DEFAULT, KEY_LOOKS, "PROFILE_DEFAULT");
    CPngButton* switchButton = AddButton("FUNC_SWITCH", keyview::IDC_SWITCH, KEY_LOOKS);
    switchButton->SetTextStyle(true, BUTTON_POINTS, BUTTON_FACE, TEXT_COLOURS[0], TEXT_COLOURS[1], TEXT_COLOURS[2],
                               TEXT_COLOURS[3], TEXT_COLOURS[4], ui::TEXT_LEFT_CENTRED);
    switchButton->SetTextMargin(SWITCH_TEXT_MARGIN); // the left-aligned caption clear of the border
    // The profile menu opens from a button the skin does not show.
    auto* profileMenu = new CPngButton(window);
    // Made without AddButton, so it has no place in the skin and no pictures, and ApplyPictures
    // passes it by. Registering it still lets it be found by its id.
    profileMenu->hide();
    window->RegisterControl(profiles::IDC_PROFILE_MENU, profileMenu);

    // Report-rate buttons.
    AddButton("FUNC_REPORT1", lighting::IDC_REPORT1, KEY_LOOKS);
    AddButton("FUNC_REPORT2", lighting::IDC_REPORT2, KEY_LOOKS);
    AddButton("FUNC_REPORT3", lighting::IDC_REPORT3, KEY_LOOKS);
    AddButton("FUNC_REPORT4", lighting::IDC_REPORT4, KEY_LOOKS);

    // Keyboard view: G keys, D1..D6, Fn, the key buttons and the indicators.
    for (std::size_t n = 0; n < keyview::IDC_G_KEYS.size(); ++n) {
        char key[16];
        std::snprintf(key, sizeof(key), "FUNC_G%zu", n + 1);
        AddButton(key, keyview::IDC_G_KEYS[n], KEY_LOOKS);
    }
    for (int d = 0; d < 6; ++d) {
        char key[16];
        std::snprintf(key, sizeof(key), "FUNC_D%d", d + 1);
        // The ids are computed, so the six from IDC_D1 on must be consecutive: d = 5 pairs
        // "FUNC_D6" with IDC_D1 + 5.
        AddButton(key, keyview::IDC_D1 + d, KEY_LOOKS);
    }
    AddButton("KEY_FN", keyview::IDC_FN, KEY_LOOKS);
    for (const keyview::KeyButton& keyButton : keyview::KeyButtonTable) {
        char key[16];
        // The skin names a key by its row, as at least three upper-case hexadecimal digits: row 26
        // gives "KEY_01A". The row only forms the name, and the button is registered under the id
        // from the table.
        std::snprintf(key, sizeof(key), "KEY_%03X", RowOfCode(keyButton.code));
        AddButton(key, keyButton.id, KEY_LOOKS);
    }
    for (const auto& [key, id] :
         {std::pair{"LOCK_CAPS", keyview::IDC_LOCK_CAPS}, std::pair{"LOCK_NUM", keyview::IDC_LOCK_NUM},
          std::pair{"LOCK_SCROLL", keyview::IDC_LOCK_SCROLL}}) {
        // The lock indicators only show a state, so they are disabled and take no clicks.
        // LED_LOOKS uses the over picture for the selected state alone.
        AddButton(key, id, LED_LOOKS)->setEnabled(false);
    }
    // The bank indicator is clicked to show the other bank. The skin's flip controls (FLIP_0..2 and
    // their arrows) are not placed: they only took F1..F4 out of use for D1..D6, which nothing can set.
    AddButton("LOCK_AB", keyview::IDC_AB, LED_LOOKS);
    auto* hint = new ui::ColorStatic(window);
    hint->setFont(ui::SkinFont(BUTTON_FACE, HINT_POINTS));
    hint->SetTextColour(TEXT_COLOURS[2]);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hint->setWordWrap(true);
    ui::PlaceControl(hint, ini, "BUTTONINFO", "KEY_VIEW_HINT");
    // Placed with the rest but hidden and without text, so the hint takes up no attention until it
    // is filled and shown by its id.
    hint->hide();
    window->RegisterControl(keyview::IDC_KEY_HINT, hint);

    // Lighting panel.
    for (const lighting::LightingControl& control : lighting::LightingControlTable) {
        // Each case must set this, since setVisible after the switch uses it unchecked; a new kind
        // of control needs a case of its own here.
        QWidget* widget = nullptr;
        switch (control.kind) {
        case lighting::LightingControlKind::Label:
            // The meaning of control.text depends on the kind: here it is a key in the LIGHT
            // section of the language texts, while for pictures and sliders it names a bitmap in
            // the skin folder. The RGB label also gets a fixed text, which a language key would
            // replace.
            widget = AddLabel(control.key, control.id, control.text,
                              control.id == lighting::IDC_RGB_LABEL ? "RGB" : nullptr);
            break;
        case lighting::LightingControlKind::Picture: {
            // The panel's pictures are clicked (light switch, directions, toggles, colour choice, tools).
            auto* picture = new ui::PictureButton(window);
            // A picture without a bitmap name is still placed and registered, and stays blank
            // until one is set.
            if (control.text != nullptr) {
                picture->SetPicture(Bitmap(window->SkinFolder(), control.text));
            }
            ui::PlaceControl(picture, ini, "BUTTONINFO", control.key);
            window->RegisterControl(control.id, picture);
            widget = picture;
            break;
        }
        case lighting::LightingControlKind::Slider: {
            auto* slider = new ui::CBitmapSlider(window);
            ui::PlaceControl(slider, ini, "BUTTONINFO", control.key);
            // The upper end comes from the id and not from the table: 5 for brightness, 4 for the
            // other sliders. A new slider with another range needs a change here.
            slider->SetRange(0, control.id == lighting::IDC_BRIGHTNESS_SLIDER ? 5 : 4);
            slider->SetFace(Bitmap(window->SkinFolder(), control.text));
            window->RegisterControl(control.id, slider);
            widget = slider;
            break;
        }
        case lighting::LightingControlKind::ColourButton: {
            auto* colour = new ui::CSkinColorBtn(window);
            ui::PlaceControl(colour, ini, "BUTTONINFO", control.key);
            window->RegisterControl(control.id, colour);
            widget = colour;
            break;
        }
        case lighting::LightingControlKind::Combo: {
            auto* combo = new QComboBox(window);
            combo->setFont(ui::SkinFont(BUTTON_FACE, BUTTON_POINTS));
            ui::PlaceControl(combo, ini, "BUTTONINFO", control.key);
            window->RegisterControl(control.id, combo);
            widget = combo;
            break;
        }
        case lighting::LightingControlKind::Edit: {
            auto* edit = new QLineEdit(window);
            edit->setFont(ui::SkinFont(BUTTON_FACE, BUTTON_POINTS));
            // The validator belongs to the field and is deleted with it. It limits typing to whole
            // numbers from 0 to 999, but the field can still be left empty, and text set from code
            // is not checked, so a reader of the value must allow for both.
            edit->setValidator(new QIntValidator(0, 999, edit));
            ui::PlaceControl(edit, ini, "BUTTONINFO", control.key);
            window->RegisterControl(control.id, edit);
            widget = edit;
            break;
        }
        }
        // Controls the table marks as not shown are still created, placed and registered, so they
        // can be shown later by their id without further set-up.
        widget->setVisible(control.shown);
    }

    // Created last and without a bitmap, and hidden until it is needed. The pointer is kept so
    // that it can be reached without a search by id.
    busyPicture = AddPicture("CONTROL_JDTStatic", IDC_BUSY, nullptr);
    busyPicture->hide();
}

// Gives each listed button its surfaces again from the current pictures, with the looks it was
// created with. Position, caption and text style are left as they are. Before Place the list is
// empty, so the null pictures pointer is not used.
void MainControls::ApplyPictures() {
    for (const auto& [button, looks] : imageButtons) {
        const ui::StateSurfaces surfaces = SurfacesOf(*pictures, looks);
        button->SetStateSurfaces(surfaces.normal, surfaces.hover, surfaces.pressed, surfaces.disabled,
                                 surfaces.selected);
    }
}

// Gives null before Place has set the window, so callers that may run that early must test the
// result.
CPngButton* MainControls::Button(int id) const {
    return window != nullptr ? window->Item<CPngButton>(id) : nullptr;
}

// Sets the caption of each listed widget from its section and key: "TEXT" for buttons, "LIGHT" for
// the lighting labels. It must run once after Place, or those captions stay empty, and again after
// each change of language. The link's address and the key hint are not on the list and keep their
// text.
void MainControls::ApplyLanguage(const LanguageTexts& texts, LanguageId language) {
    for (const Texted& item : texted) {
        const QString text = QString::fromStdString(texts.LangText(item.section, item.key, language));
        // The list holds plain widgets, and buttons and labels share no setText in QWidget, so the
        // type is found at run time. A widget of another type would be skipped without notice.
        if (auto* button = qobject_cast<CPngButton*>(item.widget)) {
            button->setText(text);
        } else if (auto* label = qobject_cast<QLabel*>(item.widget)) {
            label->setText(text);
        }
    }
}

} // namespace quorvel::app
