// The colour button, the link label and the web-address check, the coloured label.
#include "gui/ui/CHyperLink.h"
#include "gui/ui/CSkinColorBtn.h"
#include "gui/ui/ColorStatic.h"
#include "gui/ui/SkinStyle.h"
#include "gui/ui/WebAddress.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

TEST(SkinColorBtnTest, PaletteHasTenColumnsAndAPickIsAClick) {
    CSkinColorBtn button;
    button.resize(40, 20);
    button.SetColumnsNumber(10);
    button.EnableOtherButton(QStringLiteral("Other..."));
    button.SetAutomaticColour(QColor(255, 0, 0));
    // GetColour keeps the marker for the automatic choice, while ShownColour resolves it to the
    // colour set for it, here red.
    EXPECT_EQ(button.GetColour(), CSkinColorBtn::AUTOMATIC_COLOUR);
    EXPECT_EQ(button.ShownColour(), QColor(255, 0, 0));

    int clicks = 0;
    // Counts the button's own clicked signal, which stands for a finished pick and not for a mouse
    // press on the button.
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(clicks, 0); // opening the palette is not a pick
    QFrame* palette = button.Palette();
    ASSERT_NE(palette, nullptr);
    auto* grid = qobject_cast<QGridLayout*>(palette->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columnCount(), 10);
    const auto swatches = palette->findChildren<QToolButton*>(QStringLiteral("swatch"));
    // One swatch for each palette colour; the search by object name leaves out the entry for other
    // colours.
    ASSERT_EQ(swatches.size(), button.PaletteColours().size());

    swatches[13]->click();
    EXPECT_EQ(clicks, 1);
    const QColor picked = button.PaletteColours()[13];
    // The chosen colour comes back as a colour reference, compared in 64 bits because the same
    // getter also has to return the negative automatic marker.
    EXPECT_EQ(button.GetColour(), static_cast<std::int64_t>(RefFromColour(picked)));
    EXPECT_EQ(button.ShownColour().rgb(), picked.rgb());
    // The palette goes away by deferred deletion, so Palette() is expected to be null only after
    // these events have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(button.Palette(), nullptr);
}

TEST(SkinColorBtnTest, OtherEntryAsksTheColourDialog) {
    CSkinColorBtn button;
    button.EnableOtherButton(QStringLiteral("Other..."));
    // A colour reference has red in its lowest byte: 0x00332211 is red 0x11, green 0x22, blue
    // 0x33, as the dialog's initial colour shows below.
    button.SetColour(0x00332211);
    std::optional<QColor> answer = QColor(0x12, 0x34, 0x56);
    QColor asked;
    // Stands in for the real dialog, which would wait for a user. It captures answer by reference,
    // so resetting that variable later turns the same function into a cancelled dialog.
    button.SetColourDialog([&](const QColor& initial, QWidget*) {
        asked = initial;
        return answer;
    });
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });

    button.ShowPalette();
    button.Palette()->findChild<QPushButton*>(QStringLiteral("otherColour"))->click();
    EXPECT_EQ(asked, QColor(0x11, 0x22, 0x33));
    // The answer 0x12, 0x34, 0x56 packed with red lowest gives 0x00563412.
    EXPECT_EQ(button.GetColour(), 0x00563412);
    EXPECT_EQ(clicks, 1);

    answer.reset(); // cancelled: nothing changes, no click
    button.ShowPalette();
    button.Palette()->findChild<QPushButton*>(QStringLiteral("otherColour"))->click();
    EXPECT_EQ(button.GetColour(), 0x00563412);
    EXPECT_EQ(clicks, 1);

    button.SetColour(CSkinColorBtn::AUTOMATIC_COLOUR);
    EXPECT_EQ(button.GetColour(), -1);
}

TEST(WebAddressTest, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* address;
        bool web;
    };
    const Case cases[] = {
        {"https://www.example.com/keyboard", true},
        {"  http://example.com  ", true},
        {"mailto:support@example.com", true},
        {"file:///usr/bin/xterm", false},
        {"/home/user/evil.desktop", false},
        {"javascript:alert(1)", false},
        {"smb://server/share", false},
        {"https://", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WebAddressUrl(QString::fromLatin1(c.address)).isValid(), c.web) << c.address;
    }
    // The opening function applies the same check and answers 0 for an address it refuses.
    EXPECT_EQ(OpenWebAddress(QStringLiteral("file:///etc/passwd")), 0);
}

TEST(HyperLinkTest, ClickOpensTheTargetAndHoverUnderlines) {
    CHyperLink link;
    link.setText(QStringLiteral("www.example.com"));
    link.resize(120, 20);
    link.SetLink(QStringLiteral("https://www.example.com"));
    std::vector<QString> opened;
    // Replaces the real opening, so the test starts no browser and can see which address was asked
    // for.
    link.SetOpener([&](const QString& address) {
        opened.push_back(address);
        return 1;
    });
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);

    // The events are sent directly, so the hover does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&link, &enter);
    EXPECT_TRUE(link.font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&link, &leave);
    EXPECT_FALSE(link.font().underline());

    QTest::mouseClick(&link, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_EQ(opened.size(), 1u);
    // The target given to SetLink is opened, not the shown text, which lacks the scheme.
    EXPECT_EQ(opened[0], QStringLiteral("https://www.example.com"));
}

TEST(ColorStaticTest, TextColourAndSizeAreUsed) {
    ColorStatic label;
    EXPECT_EQ(label.TextColour(), QColor(255, 255, 255));
    label.SetTextColour(QColor(0xE4, 0xE4, 0xE4));
    label.SetFontSize(10.8);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0xE4, 0xE4, 0xE4));
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), 10.8);
    // The label does not fill its own background, so what the parent paints there stays visible
    // around the text.
    EXPECT_FALSE(label.autoFillBackground());
}

TEST(ColorStaticTest, TextTooLongIsCutAndToldWholeAsTooltip) {
    QWidget window;
    window.resize(300, 60);
    ColorStatic label(&window);
    label.setGeometry(0, 0, 70, 20);
    label.setText(QStringLiteral("Helligkeit der Beleuchtung"));
    // Grabbing paints the window although it is never shown, so the label has been drawn at its
    // width of 70 before the shown text is checked.
    window.grab();
    EXPECT_TRUE(label.ShownText().endsWith(QChar(0x2026)));
    // Without its last character, the ellipsis, the shown text must be an unchanged beginning of
    // the full one.
    EXPECT_TRUE(label.text().startsWith(label.ShownText().chopped(1)));
    EXPECT_EQ(label.toolTip(), label.text());
    label.setText(QStringLiteral("Speed"));
    window.grab();
    EXPECT_EQ(label.ShownText(), QStringLiteral("Speed"));
    // A text that fits needs no tooltip, so the one left from the longer text has to be cleared.
    EXPECT_EQ(label.toolTip(), QString());
}

TEST(SkinStyleTest, UnknownFacesFallBackToSansSerifOfTheSameSize) {
    const QFont font = SkinFont(QStringLiteral("Arial Unicode MS"), 10, FONT_WEIGHT_HEAVY);
    // QFontInfo tells the font really used, whereas QFont only repeats the request. The check
    // therefore holds on a system where this face is not installed.
    EXPECT_NE(QFontInfo(font).family(), QStringLiteral("Arial Unicode MS"));
    EXPECT_EQ(font.styleHint(), QFont::SansSerif);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 10);
    EXPECT_GE(static_cast<int>(font.weight()), static_cast<int>(QFont::Black));
    EXPECT_EQ(TextFlagsFromFormat(TEXT_CENTRED),
              Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic);
    EXPECT_EQ(TextFlagsFromFormat(TEXT_LEFT_BOTTOM),
              Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine | Qt::TextShowMnemonic);
    // The inverse of the packing in the colour button test: the lowest byte 0x12 is red, the next
    // green, the third blue.
    EXPECT_EQ(ColourFromRef(0x00563412), QColor(0x12, 0x34, 0x56));
}

} // namespace
} // namespace quorvel::ui
