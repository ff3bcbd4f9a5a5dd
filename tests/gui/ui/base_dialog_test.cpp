// The skinned dialog: background and shape from the SCREEN pictures, refusal of missing or broken
// pictures, the id map with command routing, private messages and dragging.
#include "gui/ui/CBaseDialog.h"
#include "gui/ui/CPngButton.h"
#include "gui/ui/SkinRegion.h"
#include "gui/ui/WindowMessage.h"
#include "skin_fixture.h"

#include <QPainter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

// A dialog that takes over the handling of private messages and keeps them, so that a test can ask
// what arrived, and when, without a real dialog's own handling getting in the way.
class ProbeDialog : public CBaseDialog {
public:
    using CBaseDialog::CBaseDialog;

    // Posted and sent messages both end here. The reply is a fixed number that a default answer
    // would hardly match, so a test can see that SendWindowMessage hands back what was written to
    // result.
    bool OnWindowMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                         std::intptr_t& result) override {
        received.push_back({message, wParam, lParam});
        result = 0x5A5A;
        return true;
    }

    struct Message {
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };
    // In order of arrival: a posted message is appended when the queue is delivered, not when it
    // is posted.
    std::vector<Message> received;
};

// A mask: white everywhere but a 10 × 4 block at (5, 3) and a two-run row 12 (x 0..2 and 8..9).
QImage ShapedMask() {
    QImage mask = test::SolidImage(40, 30, Qt::white);
    QPainter painter(&mask);
    painter.fillRect(QRect(5, 3, 10, 4), QColor(0, 0, 0));
    // Red is one step below white and the other channels are full, so a comparison by brightness
    // or with a tolerance would lose this run.
    painter.fillRect(QRect(0, 12, 3, 1), QColor(254, 255, 255)); // almost white is not white
    painter.fillRect(QRect(8, 12, 2, 1), QColor(40, 40, 40));
    return mask;
}

class BaseDialogTest : public ::testing::Test {
protected:
    // The argument is the body of the SCREEN section, with its lines parted by \n. The file name
    // is the same on each call, so a dialog has to be built from one text before the next is
    // written.
    std::filesystem::path WriteSkin(const std::string& screen) {
        return skin.WriteText("Dialog.ini", "[SCREEN]\n" + screen + "\n[BUTTONINFO]\nCONTROL_OK=10,20,80,24\n");
    }

    test::SkinFixture skin;
};

TEST(SkinRegionTest, RegionHoldsTheRunsThatAreNotPureWhite) {
    // Regions are compared by the area they cover, so the order in which the expected rectangles
    // are added does not matter. The block covers x 5..14 and y 3..6.
    const QRegion region = MakeRegionFromMask(ShapedMask());
    QRegion expected;
    expected += QRect(5, 3, 10, 4);
    expected += QRect(0, 12, 3, 1);
    expected += QRect(8, 12, 2, 1);
    EXPECT_EQ(region, expected);
    // The two extremes: nothing but white gives an empty region, and no white at all gives the
    // full 7 × 5 rectangle.
    EXPECT_TRUE(MakeRegionFromMask(test::SolidImage(40, 30, Qt::white)).isEmpty());
    EXPECT_EQ(MakeRegionFromMask(test::SolidImage(7, 5, Qt::black)), QRegion(0, 0, 7, 5));
}

TEST_F(BaseDialogTest, BackgroundSizesAndMaskShapesTheWindow) {
    skin.WriteImage("back.jpg", test::PatternImage(40, 30, 1), "JPEG");
    // The mask has to be stored without loss, or the almost white run of row 12 could turn white.
    // The background may be a JPEG, since it is compared below with what the dialog itself
    // decoded.
    skin.WriteImage("mask.bmp", ShapedMask(), "BMP");
    ProbeDialog dialog(102, nullptr, WriteSkin("Main=back.jpg\nMask=mask.bmp"), skin.Folder());
    // Called directly, this loads the skin without a modal loop. 1 is success and 0 failure, and
    // SkinError() then holds the reason.
    ASSERT_EQ(dialog.OnInitDialog(), 1) << dialog.SkinError().toStdString();
    EXPECT_EQ(dialog.size(), QSize(40, 30));
    EXPECT_EQ(dialog.WindowRegion(), MakeRegionFromMask(ShapedMask()));
    EXPECT_EQ(dialog.mask(), dialog.WindowRegion());
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));

    // The background is painted as it is, from (0, 0).
    const QImage shot = dialog.grab().toImage();
    // The dialog's own picture is the reference, not PatternImage, because JPEG changes pixel
    // values. Both points lie outside the mask's shape, which is no hindrance: grab() ignores a
    // widget's mask.
    const QImage back = dialog.Background().toImage();
    EXPECT_EQ(shot.pixel(20, 15), back.pixel(20, 15));
    EXPECT_EQ(shot.pixel(0, 0), back.pixel(0, 0));
}

// An all-white mask leaves nothing of the window visible (Qt would take an empty mask as no mask).
TEST_F(BaseDialogTest, AllWhiteMaskGivesAnEmptyWindowRegion) {
    skin.WriteImage("back.png", test::PatternImage(40, 30, 0));
    skin.WriteImage("mask.png", test::SolidImage(40, 30, Qt::white));
    ProbeDialog dialog(102, nullptr, WriteSkin("Main=back.png\nMask=mask.png"), skin.Folder());
    ASSERT_EQ(dialog.OnInitDialog(), 1);
    EXPECT_TRUE(dialog.WindowRegion().isEmpty());
    // Qt's mask and the dialog's region differ here: the region is truly empty, while the mask
    // handed to Qt holds an area that lies wholly outside the window's rectangle.
    EXPECT_TRUE(dialog.mask().intersected(dialog.rect()).isEmpty());
    EXPECT_FALSE(dialog.mask().isEmpty()); // a mask is set, not removed
}

// A missing or broken SCREEN picture is a failure the caller hears of, with the file named.
TEST_F(BaseDialogTest, MissingOrBrokenScreenPictureFailsAndNamesTheFile) {
    skin.WriteImage("back.png", test::PatternImage(40, 30, 0));
    skin.WriteImage("mask.png", ShapedMask());
    skin.WriteText("broken.jpg", "this is not a picture");
    // One bad SCREEN section and the text its error has to contain. The last case has no file to
    // name, so the section and key are expected instead.
    struct Case {
        std::string screen;
        std::string named;
    };
    const std::vector<Case> cases = {
        {"Main=absent.jpg\nMask=mask.png", "absent.jpg"},
        {"Main=back.png\nMask=gone.bmp", "gone.bmp"},
        {"Main=broken.jpg\nMask=mask.png", "broken.jpg"},
        {"Mask=mask.png", "SCREEN/Main"},
    };
    for (const Case& c : cases) {
        ProbeDialog dialog(102, nullptr, WriteSkin(c.screen), skin.Folder());
        EXPECT_EQ(dialog.OnInitDialog(), 0) << c.screen;
        EXPECT_TRUE(dialog.SkinError().contains(QString::fromStdString(c.named)))
            << c.screen << " -> " << dialog.SkinError().toStdString();
        // -1 cannot be mistaken for a button's id. The call must also return at once: nothing in
        // this test would close the dialog if its loop were entered.
        EXPECT_EQ(dialog.DoModal(), -1);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(BaseDialogTest, RegisteredButtonEndsTheDialogAndPicturesAreReleased) {
    skin.WriteImage("back.png", test::PatternImage(40, 30, 0));
    skin.WriteImage("mask.png", ShapedMask());
    ProbeDialog dialog(131, nullptr, WriteSkin("Main=back.png\nMask=mask.png"), skin.Folder());
    // The buttons are children of the dialog but live on the stack. Declared after it, they are
    // destroyed first and leave its list of children; in the other order the dialog would delete
    // them itself.
    CPngButton ok(&dialog);
    CPngButton cancel(&dialog);
    dialog.RegisterControl(IDOK, &ok);
    dialog.RegisterControl(IDCANCEL, &cancel);
    dialog.RegisterControl(IDOK, &ok); // registering again does not click twice
    EXPECT_EQ(dialog.GetDlgItem(IDOK), &ok);
    EXPECT_EQ(dialog.Item<CPngButton>(IDCANCEL), &cancel);
    EXPECT_EQ(dialog.GetDlgItem(1234), nullptr);
    // The way back from a control to its id is static and needs no dialog to ask.
    EXPECT_EQ(CBaseDialog::ControlId(&cancel), IDCANCEL);

    int okCommands = 0;
    QObject::connect(&ok, &QAbstractButton::clicked, [&] { ++okCommands; });
    // The timer fires once DoModal runs its event loop, so this code sees the dialog open and its
    // pictures loaded. It has to be set up beforehand, because DoModal does not return until
    // something ends the dialog.
    QTimer::singleShot(0, &ok, [&] {
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.Background().isNull());
        ok.click();
    });
    // The result is the id under which the clicked button was registered.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(okCommands, 1);
    EXPECT_TRUE(dialog.Background().isNull());
    EXPECT_TRUE(dialog.MaskPicture().isNull());

    // Opened again, it loads its pictures again; Escape cancels.
    QTimer::singleShot(0, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    // The registered cancel button is not clicked here; the key alone leads to the same id.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.Background().isNull());
}

TEST_F(BaseDialogTest, PrivateMessagesArePostedAndSent) {
    // Neither OnInitDialog nor DoModal is called: messages reach a dialog that has loaded no
    // pictures.
    ProbeDialog dialog(102, nullptr, WriteSkin(""), skin.Folder());
    PostWindowMessage(&dialog, 0x5452, 0x50524F46, 7);
    EXPECT_TRUE(dialog.received.empty()); // posted: not yet
    // Delivers what is queued for this dialog, so the test needs no running event loop.
    QCoreApplication::sendPostedEvents(&dialog);
    ASSERT_EQ(dialog.received.size(), 1u);
    EXPECT_EQ(dialog.received[0].message, 0x5452u);
    EXPECT_EQ(dialog.received[0].wParam, 0x50524F46u);
    EXPECT_EQ(dialog.received[0].lParam, 7);

    // Sending runs the handler before it returns, so the second message is in the list without
    // another delivery of the queue.
    EXPECT_EQ(SendWindowMessage(&dialog, 0x5041, 0x4C414E47, 2), 0x5A5A);
    ASSERT_EQ(dialog.received.size(), 2u);
    EXPECT_EQ(dialog.received[1].message, 0x5041u);
}

TEST_F(BaseDialogTest, DraggingTheBackgroundMovesTheWindow) {
    skin.WriteImage("back.png", test::PatternImage(40, 30, 0));
    // An all-black mask makes the whole rectangle part of the window, so the press at (5, 5) hits
    // it.
    skin.WriteImage("mask.png", test::SolidImage(40, 30, Qt::black));
    ProbeDialog dialog(102, nullptr, WriteSkin("Main=back.png\nMask=mask.png"), skin.Folder());
    ASSERT_EQ(dialog.OnInitDialog(), 1);
    dialog.move(100, 100);
    dialog.show();
    // The start position is read after the window is on the screen, since the window system may
    // place it elsewhere than asked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QPoint start = dialog.pos();
    QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseMove(&dialog, QPoint(25, 35));
    QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(25, 35));
    // The window moves by the pointer's way since the press: (25, 35) − (5, 5) = (20, 30). The
    // release must not add to it.
    EXPECT_EQ(dialog.pos(), start + QPoint(20, 30));
    dialog.hide();
}

} // namespace
} // namespace quorvel::ui
