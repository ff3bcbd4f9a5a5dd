// The skin gallery run on the generated skin, and on skins whose background picture is missing
// or broken.
#include "gui/ui/SkinIni.h"
#include "qt_temp_folder.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The outcome of one run of the gallery program. A status of -1 means it did not come to a normal
// end, which no check here accepts.
struct GalleryRun {
    int status = -1;
    QString errors;
};

GalleryRun RunGallery(const QString& skins, const QString& out) {
    QProcess gallery;
    gallery.start(QStringLiteral(SKINGALLERY_PATH), {QStringLiteral("--skins"), skins, QStringLiteral("--lang"),
                                                     QStringLiteral(LANGUAGE_FILE), QStringLiteral("--out"), out});
    GalleryRun run;
    // Waits at most two minutes. A program that cannot start, hangs or crashes leaves here with
    // status -1 and no error text, because an exit code means nothing after a crash.
    if (!gallery.waitForFinished(120000) || gallery.exitStatus() != QProcess::NormalExit) {
        return run;
    }
    run.status = gallery.exitCode();
    run.errors = QString::fromLocal8Bit(gallery.readAllStandardError());
    return run;
}

// Reads the expected size from the skin itself, so the test keeps no numbers that a new skin would
// make wrong. If the picture cannot be read the size is 0 × 0, which no loaded image matches.
QSize BackgroundSize(const char* ini) {
    const std::string name = quorvel::ui::ReadSkinString(std::filesystem::path(SKIN_DIR) / ini, "SCREEN", "Main", "");
    return QImage(QStringLiteral(SKIN_DIR "/") + QString::fromStdString(name)).size();
}

TEST(SkinGallery, DrawsEveryWindowAndEveryButtonLook) {
    const quorvel::test::QtTempFolder out;
    const GalleryRun run = RunGallery(QStringLiteral(SKIN_DIR), out.path());
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    // Checked apart from the status, since a run may warn and still end with 0.
    EXPECT_FALSE(run.errors.contains(QLatin1String("warning"))) << run.errors.toStdString();

    const struct {
        const char* png;
        const char* ini;
    } pictures[] = {{"main.png", "Main.ini"},
                    {"main_state_normal.png", "Main.ini"},
                    {"main_state_hover.png", "Main.ini"},
                    {"main_state_pressed.png", "Main.ini"},
                    {"main_state_disabled.png", "Main.ini"},
                    {"main_state_selected.png", "Main.ini"},
                    {"composite.png", "Composite.ini"},
                    {"composite_macro.png", "Composite.ini"},
                    {"composite_media.png", "Composite.ini"},
                    {"composite_function.png", "Composite.ini"},
                    {"profile.png", "Profile.ini"}};
    std::vector<QImage> states;
    for (const auto& picture : pictures) {
        const QImage image(QDir(out.path()).filePath(QLatin1String(picture.png)));
        ASSERT_FALSE(image.isNull()) << picture.png << " was not written";
        EXPECT_EQ(image.size(), BackgroundSize(picture.ini)) << picture.png;
        // Not blank: most of the window is drawn, in many colours.
        QSet<QRgb> colours;
        // Every second pixel in both directions is looked at, about a quarter of the image.
        qsizetype opaque = 0;
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2) {
                const QRgb pixel = image.pixel(x, y);
                opaque += qAlpha(pixel) == 255 ? 1 : 0;
                colours.insert(pixel);
            }
        }
        // Over 80 % of the samples must be fully opaque. For a 100 × 60 image that is 50 × 30 =
        // 1500 samples, of which more than 1200 are needed. The product is formed in qsizetype
        // before the division, so rounding costs less than one sample.
        EXPECT_GT(opaque, static_cast<qsizetype>(image.width() / 2) * (image.height() / 2) * 8 / 10) << picture.png;
        EXPECT_GT(colours.size(), 200) << picture.png;
        // Collected in table order, so the indices 0 to 4 in a failure message stand for normal,
        // hover, pressed, disabled and selected.
        if (QByteArray(picture.png).startsWith("main_state_")) {
            states.push_back(image);
        }
    }
    // Each look of the buttons is a picture of its own.
    ASSERT_EQ(states.size(), 5u);
    for (std::size_t a = 0; a < states.size(); ++a) {
        // Starting at a + 1 compares each pair once and no image with itself.
        for (std::size_t b = a + 1; b < states.size(); ++b) {
            EXPECT_NE(states[a], states[b]) << "looks " << a << " and " << b << " are drawn alike";
        }
    }
}

// A skin without a usable background picture is a failure the user is told about, by file name.
TEST(SkinGallery, MissingOrBrokenBackgroundEndsWithStatusOneNamingTheFile) {
    const struct {
        const char* folder;
        const char* file;
    } skins[] = {{"missing-screen", "absent_back.jpg"}, {"broken-screen", "broken_back.jpg"}};
    for (const auto& skin : skins) {
        // A fresh folder per skin, so a file left by one run cannot be counted against the next.
        const quorvel::test::QtTempFolder out;
        const GalleryRun run = RunGallery(QStringLiteral(FIXTURE_DIR "/") + QLatin1String(skin.folder), out.path());
        // A status of exactly 1 shows that the program reported the failure itself; a crash or a
        // timeout would give -1.
        EXPECT_EQ(run.status, 1) << skin.folder;
        EXPECT_TRUE(run.errors.contains(QLatin1String(skin.file))) << run.errors.toStdString();
        // The failure must come before anything is written: a picture left behind could pass for a
        // result.
        EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty()) << skin.folder;
    }
}

} // namespace
