/*
 * Builds one of three skinned windows from its skin file and draws it into an image. Build loads
 * the picture sets, turns the listed skin keys into widgets according to their plans, and ends
 * with ShowPage, which settles visibility and button pictures. Image buttons are kept in one list
 * and other controls in a second; both store the plan beside the widget, so ShowPage and ForceLook
 * can work the looks out again from it. Shot captures whatever page and look the last of these
 * calls left.
 */
#include "gallery_window.h"

#include "gui/ui/CBitmapSlider.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/CReportCtrl.h"
#include "gui/ui/CSkinColorBtn.h"
#include "gui/ui/ColorStatic.h"
#include "gui/ui/SkinIni.h"
#include "gui/ui/SkinPlacement.h"
#include "gui/ui/SkinStyle.h"
#include "gui/ui/StateSurface.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

// Keys and values are kept as the UTF-8 bytes of the file.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <list>

namespace skingallery {

using namespace quorvel::ui;

namespace {

constexpr int TEMPLATE_MAIN = 102;
constexpr int TEMPLATE_COMPOSITE = 134;
constexpr int TEMPLATE_PROFILE = 131;

const QString BUTTON_FACE = QStringLiteral("Arial Unicode MS");
// Indexed by look in the same order as Looks: normal, hover, pressed, disabled, selected.
// ApplyButtonLooks uses one number for both, so the two orders must stay equal.
const std::array<QColor, 5> TEXT_COLOURS = {QColor(255, 255, 255), QColor(255, 130, 0), QColor(255, 155, 4),
                                            QColor(127, 127, 127), QColor(0, 100, 255)};

const char* IniName(Which which) {
    switch (which) {
    case Which::Main:
        return "Main.ini";
    case Which::Composite:
        return "Composite.ini";
    case Which::Profile:
        break;
    }
    return "Profile.ini";
}

int TemplateOf(Which which) {
    switch (which) {
    case Which::Main:
        return TEMPLATE_MAIN;
    case Which::Composite:
        return TEMPLATE_COMPOSITE;
    case Which::Profile:
        break;
    }
    return TEMPLATE_PROFILE;
}

// The keys of one section in file order. The profile-string layer looks keys up one at a time;
// listing a section is only the gallery's need, so it asks the INI library directly.
QStringList SectionKeys(const std::filesystem::path& iniFile, const char* section) {
    CSimpleIniA ini(true, false, false);
    if (ini.LoadFile(iniFile.c_str()) < 0) {
        return {};
    }
    CSimpleIniA::TNamesDepend names;
    ini.GetAllKeys(section, names);
    // The library hands the names over in its own sorted order; sorting by load order brings back
    // the order of the file.
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList keys;
    for (const auto& name : names) {
        keys << QString::fromUtf8(name.pItem);
    }
    return keys;
}

// Row of the picture sets that a plan with set -1 uses on the given page. Media gives 3, the
// media_ row of LoadPictureSets; row 2 belongs to no page and is reached only by a plan that names
// it. Reordering the rows there means changing these numbers.
int PageSet(Page page) {
    switch (page) {
    case Page::Macro:
        return 1;
    case Page::Media:
        return 3;
    case Page::Function:
        return 4;
    case Page::All:
    case Page::Key:
        break;
    }
    return 0;
}

} // namespace

GalleryWindow::GalleryWindow(Which which_, const std::filesystem::path& skinFolder, std::filesystem::path languageFile_)
    : CBaseDialog(TemplateOf(which_), nullptr, skinFolder / IniName(which_), skinFolder)
    , which(which_)
    , languageFile(std::move(languageFile_)) {}

QString GalleryWindow::Text(const char* section, const QString& key) const {
    return QString::fromStdString(languageStrings.Read(languageFile, section, key.toStdString(), "#Error"));
}

// A file that cannot be loaded yields a null pixmap; the error text is dropped and the name does
// not enter missingPictures.
QPixmap GalleryWindow::Bitmap(const QString& name) const {
    QImage image;
    QString error;
    if (LoadSkinImage(SkinFolder() / name.toStdString(), image, error) <= 0) {
        return {};
    }
    return QPixmap::fromImage(image);
}

// Meant to run once per window: buttons and controls are appended to and never cleared, so a
// second run would add a second set of widgets.
int GalleryWindow::Build() {
    if (OnInitDialog() <= 0) {
        return 0;
    }
    // Has to come before the loop, since PlaceButton reads sets with at(), which throws on an
    // empty vector. The result is not tested: a missing state picture is only recorded and the
    // window is still built.
    LoadPictureSets();
    keys = SectionKeys(IniFile(), "BUTTONINFO");
    for (const QString& key : keys) {
        if (IsPlacementVariant(key)) {
            continue;
        }
        switch (which) {
        case Which::Main:
            Place(key, PlanMainControl(key));
            break;
        case Which::Composite:
            Place(key, PlanCompositeControl(key));
            break;
        case Which::Profile:
            Place(key, PlanProfileControl(key));
            break;
        }
    }
    // Needs the finished lists, and gives buttons with set -1 the pictures of the page.
    ShowPage(which == Which::Composite ? Page::Key : Page::All);
    return 1;
}

// Fills sets so that the row is a plan's pictureSet and the column a picture number from its
// Looks. One failed file makes the result 0, but the remaining files are still tried.
int GalleryWindow::LoadPictureSets() {
    std::vector<std::array<const char*, 4>> names;
    switch (which) {
    case Which::Main:
        names = {{"main_normal.jpg", "main_over.jpg", "main_down.jpg", "main_disable.jpg"}};
        break;
    case Which::Composite:
        // The key, media and function rows repeat their normal file in the last column, so picture
        // 3 there looks like picture 0; the two macro rows have a separate file for it.
        names = {{"key_normal.jpg", "key_over.jpg", "key_down.jpg", "key_normal.jpg"},
                 {"macro_normal.jpg", "macro_over.jpg", "macro_down.jpg", "macro_disable.jpg"},
                 {"macro2_normal.jpg", "macro2_over.jpg", "macro2_down.jpg", "macro2_disable.jpg"},
                 {"media_normal.jpg", "media_over.jpg", "media_down.jpg", "media_normal.jpg"},
                 {"function_normal.jpg", "function_over.jpg", "function_down.jpg", "function_normal.jpg"}};
        break;
    case Which::Profile:
        names = {{"Profile_normal.jpg", "Profile_over.jpg", "Profile_down.jpg", "Profile_down.jpg"}};
        break;
    }
    sets.clear();
    for (const auto& set : names) {
        std::array<QPixmap, 4> surfaces;
        for (std::size_t i = 0; i < set.size(); ++i) {
            if (LoadStateSurface(surfaces[i], SkinFolder() / set[i], this) <= 0) {
                missingPictures << QString::fromLatin1(set[i]);
            }
        }
        sets.push_back(std::move(surfaces));
    }
    if (which == Which::Main && LoadStateSurface(arrowSurface, SkinFolder() / "Arrow.jpg", this) <= 0) {
        missingPictures << QStringLiteral("Arrow.jpg");
    }
    // A file used twice in a row, such as key_normal.jpg, is recorded twice when it fails.
    missingPictures.removeDuplicates();
    return missingPictures.isEmpty() ? 1 : 0;
}

// Creates the widget for one key. Kinds that break out of the switch share the tail, which places
// and records the widget; ImageButton and Slider return early because they do both themselves. A
// new kind must either set widget or return, as the tail uses the pointer unchecked.
void GalleryWindow::Place(const QString& key, const ControlPlan& plan) {
    const std::string name = key.toStdString();
    QWidget* widget = nullptr;
    switch (plan.kind) {
    case Kind::ImageButton:
        PlaceButton(key, plan);
        return;
    case Kind::Arrow: {
        auto* arrow = new CPngButton(this);
        const bool left = key == QLatin1String("LEFT_ARROW");
        // The flip setting 0 shows the DOWN_ frames.
        PlaceArrowButton(arrow, IniFile(), "BUTTONINFO", name, "BUTTONINFO2",
                         left ? "DOWN_ARROW_LEFT1" : "DOWN_ARROW_RIGHT1", arrowSurface);
        arrow->setEnabled(false);
        widget = arrow;
        break;
    }
    case Kind::Label: {
        auto* label = new ColorStatic(this);
        // The first non-empty source wins: lighting text, then language text, then the fixed
        // caption.
        if (!plan.lightKey.isEmpty()) {
            label->setText(Text("LIGHT", plan.lightKey));
        } else if (!plan.textKey.isEmpty()) {
            label->setText(Text("TEXT", plan.textKey));
        } else {
            label->setText(plan.fixedText);
        }
        const bool composite = which == Which::Composite;
        label->setFont(SkinFont(BUTTON_FACE, composite ? 10.8 : 10));
        label->SetTextColour(composite ? QColor(0xE4, 0xE4, 0xE4) : QColor(255, 255, 255));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        widget = label;
        break;
    }
    case Kind::Slider: {
        auto* slider = new CBitmapSlider(this);
        PlaceControl(slider, IniFile(), "BUTTONINFO", name);
        slider->SetRange(0, plan.sliderMax);
        slider->SetPageSize(10);
        slider->SetFace(Bitmap(plan.picture));
        slider->SetPos(plan.sliderPos);
        controls.push_back({slider, plan});
        return;
    }
    case Kind::ColourButton: {
        auto* colour = new CSkinColorBtn(this);
        colour->SetColumnsNumber(10);
        // All three channels are FF, so the value means white in either channel order.
        colour->SetColour(0x00FFFFFF); // the effect colour of a fresh profile: white
        widget = colour;
        break;
    }
    case Kind::Picture: {
        auto* picture = new QLabel(this);
        picture->setPixmap(Bitmap(plan.picture));
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = picture;
        break;
    }
    case Kind::Combo: {
        auto* combo = new QComboBox(this);
        combo->setFont(SkinFont(BUTTON_FACE, plan.pointSize));
        // This one combo takes its entry from section MODE; the others show their language text,
        // or stay empty if the plan has none.
        if (which == Which::Main && key == QLatin1String("CONTROL_XGcombox")) {
            combo->addItem(Text("MODE", QStringLiteral("1")));
        } else if (!plan.textKey.isEmpty()) {
            combo->addItem(Text("TEXT", plan.textKey));
        }
        combo->setEditable(key == QLatin1String("FUNC_MACRO_LIST2"));
        widget = combo;
        break;
    }
    case Kind::Edit: {
        auto* edit = new QLineEdit(this);
        edit->setFont(SkinFont(BUTTON_FACE, plan.pointSize));
        edit->setText(plan.fixedText);
        edit->setReadOnly(key == QLatin1String("FUNC_KEY_INPUT"));
        widget = edit;
        break;
    }
    case Kind::List: {
        auto* list = new CReportCtrl(this);
        list->setFont(SkinFont(BUTTON_FACE, which == Which::Composite ? 8 : 9));
        if (which == Which::Composite) {
            list->InsertColumn(0, Text("TEXT", QStringLiteral("MACRO_KEYS_TISHI")), 170);
            list->InsertColumn(1, Text("TEXT", QStringLiteral("MACRO_ACTION_TISHI")), 170);
            list->InsertColumn(2, Text("TEXT", QStringLiteral("MACRO_DELAY_MS")), 170);
            const char* rows[][3] = {{"A", "↓", "30"}, {"A", "  ↑", "60"}, {"B", "↓", "30"}, {"B", "  ↑", "10"}};
            for (const auto& row : rows) {
                // InsertItem returns the row's index, which the other two columns need.
                const int at = list->InsertItem(list->GetItemCount(), QString::fromUtf8(row[0]));
                list->SetItemText(at, 1, QString::fromUtf8(row[1]));
                list->SetItemText(at, 2, QString::fromUtf8(row[2]));
            }
        } else {
            list->InsertColumn(0, QStringLiteral("激活"), 60);
            list->InsertColumn(1, QStringLiteral("名称"), 120);
            list->InsertColumn(2, QStringLiteral("路径"), 230);
            for (int slot = 0; slot < 3; ++slot) {
                const int at = list->InsertItem(slot, slot == 0 ? QStringLiteral("*") : QString());
                list->SetItemText(at, 1, QStringLiteral("Profile%1").arg(slot));
                list->SetItemText(at, 2, QStringLiteral("~/.local/share/Quorvel"));
            }
            list->SelectItem(0);
        }
        widget = list;
        break;
    }
    case Kind::Check: {
        auto* check = new QCheckBox(this);
        check->setChecked(plan.selected);
        widget = check;
        break;
    }
    }
    PlaceControl(widget, IniFile(), "BUTTONINFO", name);
    widget->setEnabled(!plan.disabled);
    controls.push_back({widget, plan});
}

void GalleryWindow::PlaceButton(const QString& key, const ControlPlan& plan) {
    auto* button = new CPngButton(this);
    // ShowPage finds the button of the shown page by this property.
    button->setProperty("skinKey", key);
    // Set -1 depends on the page, which is not settled yet, so row 0 serves until ShowPage calls
    // ApplyButtonLooks.
    const int set = plan.pictureSet < 0 ? 0 : plan.pictureSet;
    const auto& surfaces = sets.at(static_cast<std::size_t>(set));
    // Five looks are mapped onto four pictures through plan.looks. With the default {0, 1, 2, 0,
    // 0}, disabled and selected both take picture 0, the normal one.
    PlaceImageButton(button, IniFile(), "BUTTONINFO", key.toStdString(),
                     {surfaces[plan.looks[0]], surfaces[plan.looks[1]], surfaces[plan.looks[2]],
                      surfaces[plan.looks[3]], surfaces[plan.looks[4]]});
    if (plan.disabled) {
        button->setEnabled(false);
    }
    button->SetSelected(plan.selected);
    QString caption;
    if (plan.linkCaption) {
        caption = QString::fromStdString(ReadSkinString(IniFile(), "SCREEN", "Link", ""));
    } else if (!plan.textKey.isEmpty()) {
        caption = Text("TEXT", plan.textKey);
    } else {
        caption = plan.fixedText;
    }
    button->setText(caption);
    button->SetTextStyle(true, plan.pointSize, BUTTON_FACE, TEXT_COLOURS[0], TEXT_COLOURS[1], TEXT_COLOURS[2],
                         TEXT_COLOURS[3], TEXT_COLOURS[4], plan.format);
    if (plan.slanted) {
        button->SetTextAngle(268, true);
    }
    buttons.push_back({button, plan});
}

// Sets a button's pictures and caption colours from its plan. A negative forced value gives each
// state its own look; 0 to 4 gives all five states the same one, so the button's real state no
// longer matters. Larger values would index past the arrays.
void GalleryWindow::ApplyButtonLooks(const PlacedButton& placed, int forced) {
    // Worked out on every call, because set -1 follows the shown page: 3 on Page::Media, 1 on
    // Page::Macro.
    const int set = placed.plan.pictureSet < 0 ? PageSet(page) : placed.plan.pictureSet;
    const auto& surfaces = sets.at(static_cast<std::size_t>(set));
    const Looks& looks = placed.plan.looks;
    if (forced < 0) {
        placed.button->SetStateSurfaces(surfaces[looks[0]], surfaces[looks[1]], surfaces[looks[2]], surfaces[looks[3]],
                                        surfaces[looks[4]]);
        placed.button->SetTextStyle(true, placed.plan.pointSize, BUTTON_FACE, TEXT_COLOURS[0], TEXT_COLOURS[1],
                                    TEXT_COLOURS[2], TEXT_COLOURS[3], TEXT_COLOURS[4], placed.plan.format);
        return;
    }
    // For example, forced 3 with the default looks takes picture 0, the normal one, but caption
    // colour 3, the grey (127, 127, 127).
    const QPixmap& surface = surfaces[looks[forced]];
    const QColor& colour = TEXT_COLOURS[forced];
    placed.button->SetStateSurfaces(surface, surface, surface, surface, surface);
    placed.button->SetTextStyle(true, placed.plan.pointSize, BUTTON_FACE, colour, colour, colour, colour, colour,
                                placed.plan.format);
}

void GalleryWindow::ShowPage(Page page_) {
    // Stored before the loops, since ApplyButtonLooks reads it through PageSet.
    page = page_;
    for (const PlacedButton& placed : buttons) {
        // A control of Page::All shows on every page, others only on their own; shown being false
        // hides it everywhere.
        placed.button->setVisible(placed.plan.shown && (placed.plan.page == Page::All || placed.plan.page == page));
        ApplyButtonLooks(placed, forcedLook);
    }
    for (const PlacedControl& placed : controls) {
        placed.widget->setVisible(placed.plan.shown && (placed.plan.page == Page::All || placed.plan.page == page));
    }
    if (which == Which::Composite) {
        // The page button of the shown page is drawn pressed.
        const char* pageKeys[] = {"", "CONTROL_KEY", "CONTROL_MACRO", "CONTROL_MEDIA", "CONTROL_FUNCTION"};
        // The array is indexed by the value of Page, so it must follow the enum's order:
        // Page::Media is 3 and gives CONTROL_MEDIA.
        const QLatin1String pressed(pageKeys[static_cast<int>(page)]);
        for (const PlacedButton& placed : buttons) {
            placed.button->setDown(placed.button->property("skinKey").toString() == pressed);
        }
    }
}

void GalleryWindow::ForceLook(int look) {
    // Remembered so that a later ShowPage keeps the forced look. Widgets in controls, arrows
    // included, are not affected.
    forcedLook = look;
    for (const PlacedButton& placed : buttons) {
        ApplyButtonLooks(placed, look);
    }
}

QImage GalleryWindow::Shot() {
    const QPixmap drawn = grab();
    QImage shot(drawn.size(), QImage::Format_ARGB32);
    // The clip set below must be in place before the pixmap is drawn; pixels outside the window's
    // region then keep this transparent fill.
    shot.fill(Qt::transparent);
    QPainter painter(&shot);
    painter.setClipRegion(WindowRegion());
    painter.drawPixmap(0, 0, drawn);
    return shot;
}

} // namespace skingallery
