/*
 * Sets up lighting state by writing bytes straight into the simulated keyboard's areas, works the
 * panel through synthetic clicks, and reads the outcome from both ends: the widgets' pictures and
 * the keyboard's memory. Tests put modes, slot and records in place first and then call Start, so
 * that the panel finds them at arrival. The ASSERT macros in the void helpers leave just the
 * helper: the test is marked as failed but goes on with its next line.
 */
#include "lighting_fixture.h"
#include "wait_for.h"

#include "gui/ui/SkinStyle.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFrame>
#include <QPushButton>
#include <QTest>

namespace quorvel::app::test {

// Writes the full table of slots, with zeros after the given modes, so entries of a longer earlier
// list cannot remain. The list must fit into SUPPORTED_MODE_SLOTS.
void LightingFixture::ListModes(std::initializer_list<int> modes) {
    std::vector<std::uint8_t> listed(SUPPORTED_MODE_SLOTS, 0);
    std::size_t i = 0;
    for (const int mode : modes) {
        listed[i++] = static_cast<std::uint8_t>(mode);
    }
    ASSERT_GT(SimControl::Get().writeArea(SIM_AREA_INFO, SUPPORTED_MODES_OFFSET, listed.data(),
                                          static_cast<std::uint32_t>(listed.size())),
              0);
}

void LightingFixture::SetKeyboardSlot(int slot) {
    const auto byte = static_cast<std::uint8_t>(slot);
    ASSERT_GT(SimControl::Get().writeArea(SIM_AREA_INFO, 10, &byte, 1), 0);
}

void LightingFixture::PutRecordBytes(int profile, std::initializer_list<std::pair<int, int>> bytes) {
    // The current record is read first and written back whole, so bytes not named in the pairs
    // keep their values.
    LightingBlock record = LightingRecordOf(profile);
    for (const auto& [offset, value] : bytes) {
        record[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value);
    }
    ASSERT_GT(SimControl::Get().writeArea(SIM_AREA_LIGHTING, static_cast<std::uint32_t>(record.size() * profile),
                                          record.data(), static_cast<std::uint32_t>(record.size())),
              0);
}

CKaltruneDlg& LightingFixture::Start() {
    CKaltruneDlg& main = StartWindow(true);
    SettleDevice(1);
    EXPECT_SOON(main.isVisible());
    return main;
}

QStringList LightingFixture::EffectTexts() {
    QStringList texts;
    for (int i = 0; i < Effects()->count(); ++i) {
        texts << Effects()->itemText(i);
    }
    return texts;
}

void LightingFixture::ChooseFromList(QComboBox* list, int index) {
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    list->showPopup();
    QAbstractItemView* view = list->view();
    ASSERT_SOON(view->isVisible());
    const QRect entry = view->visualRect(view->model()->index(index, 0));
    ASSERT_TRUE(entry.isValid()) << "entry " << index;
    // The entry's rectangle is in viewport coordinates, so the click goes to the viewport and not
    // to the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entry.center());
    ASSERT_SOON(!view->isVisible());
}

void LightingFixture::ChooseEffect(int mode) {
    const int index = Panel().State().modeTable.IndexOfMode(mode);
    ASSERT_GE(index, 0) << "mode " << mode << " not listed";
    ChooseFromList(Effects(), index);
    // The panel may put the list back on another entry, so a mode it refuses must be chosen
    // through ChooseFromList instead.
    ASSERT_EQ(Effects()->currentIndex(), index);
}

void LightingFixture::Click(int id) {
    QWidget* control = window->GetDlgItem(id);
    ASSERT_NE(control, nullptr) << id;
    ASSERT_TRUE(control->isVisible()) << id;
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 2, control->height() / 2));
}

void LightingFixture::PickColour(int id, const QColor& colour) {
    auto* button = Control<ui::CSkinColorBtn>(id);
    ASSERT_NE(button, nullptr);
    Click(id);
    ASSERT_NE(button->Palette(), nullptr) << "the palette did not open";
    auto* other = button->Palette()->findChild<QPushButton*>(QStringLiteral("otherColour"));
    ASSERT_NE(other, nullptr);
    // The answer is queued before the click because the colour dialog is asked for during it, as
    // the count right after the click shows.
    colourAnswers.push_back(colour);
    const std::size_t asked = colourAsks.size();
    QTest::mouseClick(other, Qt::LeftButton);
    ASSERT_EQ(colourAsks.size(), asked + 1) << "the colour dialog was not asked";
}

// The click toggles, so the switch must be off beforehand.
void LightingFixture::SwitchOn() {
    Click(lighting::IDC_LIGHT_SWITCH);
    ASSERT_TRUE(Panel().LightSwitch());
}

QImage LightingFixture::SkinPicture(const std::string& name) {
    return QImage(QStringLiteral(QUORVEL_BUILD_DIR "/Skins/") + QString::fromStdString(name))
        .convertToFormat(QImage::Format_RGB32);
}

bool LightingFixture::Shows(int id, const std::string& name) {
    auto* picture = Control<ui::PictureButton>(id);
    const QImage wanted = SkinPicture(name);
    // The null check matters: two null images compare equal, so a missing skin file would
    // otherwise pass for a match.
    return picture != nullptr && !wanted.isNull() &&
           picture->Picture().toImage().convertToFormat(QImage::Format_RGB32) == wanted;
}

bool LightingFixture::ShowsFace(int id, const std::string& name) {
    auto* slider = Control<ui::CBitmapSlider>(id);
    const QImage wanted = SkinPicture(name);
    return slider != nullptr && !wanted.isNull() &&
           slider->Face().toImage().convertToFormat(QImage::Format_RGB32) == wanted;
}

std::uint32_t LightingFixture::ReportsSent() {
    return SimControl::Get().commandReportCount();
}

std::uint32_t LightingFixture::KeyColourInKeyboard(int profile, int ledIndex) {
    std::uint8_t rgb[3] = {};
    // A profile takes 512 bytes and an entry three, red first: profile 1, entry 10 starts at 512 +
    // 30 = 542.
    SimControl::Get().readArea(SIM_AREA_KEY_COLOURS, static_cast<std::uint32_t>(512 * profile + 3 * ledIndex), rgb, 3);
    return ColourFromRgb(rgb[0], rgb[1], rgb[2]);
}

// The result is signed and wider than a colour, so -1 for no frame stays distinct from a black
// frame, which is 0.
std::int64_t LightingFixture::FrameOf(int id) {
    auto* button = Control<ui::CPngButton>(id);
    if (button == nullptr || !button->IsFrameColourEnabled()) {
        return -1;
    }
    return ui::RefFromColour(button->FrameColour());
}

void LightingFixture::Shoot(const char* name) {
    const QString folder = QStringLiteral(QUORVEL_BUILD_DIR "/screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(window->grab().save(folder + QLatin1Char('/') + QLatin1String(name)));
}

} // namespace quorvel::app::test
