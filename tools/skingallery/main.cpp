// skingallery: draws the three skinned windows from a skin folder into PNG pictures.
//
//   skingallery [--skins DIR] [--lang FILE] [--out DIR]
//
// Writes main.png, composite.png (key page), composite_macro.png, composite_media.png,
// composite_function.png, profile.png, and main_state_<look>.png with every image button of the
// main window in one look. Ends with status 1 and a message naming the file when a window cannot
// be built (a missing or undecodable SCREEN picture) or a picture cannot be written.
#include "gallery_window.h"

#include "gui/ui/SkinStyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <filesystem>

namespace {

std::filesystem::path FsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

int Fail(const QString& message) {
    std::fprintf(stderr, "skingallery: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(quorvel::ui::SkinPalette());

    const QString dataDir = QStringLiteral(QUORVEL_GALLERY_DATA_DIR);
    QString skins = dataDir + QStringLiteral("/Skins");
    QString language = dataDir + QStringLiteral("/Lang0409.ini");
    QString out = QStringLiteral(QUORVEL_GALLERY_OUT_DIR);
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (i + 1 < args.size() && arg == QLatin1String("--skins")) {
            skins = args[++i];
        } else if (i + 1 < args.size() && arg == QLatin1String("--lang")) {
            language = args[++i];
        } else if (i + 1 < args.size() && arg == QLatin1String("--out")) {
            out = args[++i];
        } else {
            return Fail(QStringLiteral("unknown argument %1 (use --skins DIR, --lang FILE, --out DIR)").arg(arg));
        }
    }
    if (!QDir().mkpath(out)) {
        return Fail(QStringLiteral("cannot create %1").arg(out));
    }
    const auto save = [&](const QImage& image, const QString& name) {
        const QString file = QDir(out).filePath(name);
        return image.save(file, "PNG") ? 0 : Fail(QStringLiteral("cannot write %1").arg(file));
    };

    using skingallery::GalleryWindow;
    using skingallery::Page;
    using skingallery::Which;
    int status = 0;
    QStringList missing;

    GalleryWindow main(Which::Main, FsPath(skins), FsPath(language));
    if (main.Build() <= 0) {
        return Fail(main.SkinError());
    }
    missing << main.MissingPictures();
    status |= save(main.Shot(), QStringLiteral("main.png"));
    const char* looks[] = {"normal", "hover", "pressed", "disabled", "selected"};
    for (int look = 0; look < 5; ++look) {
        main.ForceLook(look);
        status |= save(main.Shot(), QStringLiteral("main_state_%1.png").arg(QLatin1String(looks[look])));
    }

    GalleryWindow composite(Which::Composite, FsPath(skins), FsPath(language));
    if (composite.Build() <= 0) {
        return Fail(composite.SkinError());
    }
    missing << composite.MissingPictures();
    const std::pair<Page, const char*> pages[] = {{Page::Key, "composite.png"},
                                                  {Page::Macro, "composite_macro.png"},
                                                  {Page::Media, "composite_media.png"},
                                                  {Page::Function, "composite_function.png"}};
    for (const auto& [page, name] : pages) {
        composite.ShowPage(page);
        status |= save(composite.Shot(), QLatin1String(name));
    }

    GalleryWindow profile(Which::Profile, FsPath(skins), FsPath(language));
    if (profile.Build() <= 0) {
        return Fail(profile.SkinError());
    }
    missing << profile.MissingPictures();
    status |= save(profile.Shot(), QStringLiteral("profile.png"));

    // A state picture that is missing leaves its buttons black: drawn, but worth knowing.
    for (const QString& file : missing) {
        std::fprintf(stderr, "skingallery: warning: state picture %s is missing or unreadable\n",
                     file.toLocal8Bit().constData());
    }
    return status;
}
