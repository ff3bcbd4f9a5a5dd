// skingen: draws the default skin of Quorvel at build time.
//
//   skingen --out <folder> [--version <text>]
//   skingen --icons <folder> --icon-name <name>
//
// Runs without a display (the offscreen platform is chosen when none is set).
#include "desktopicons.h"
#include "skinwriter.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

namespace {
constexpr const char* USAGE = "usage: skingen --out <folder> [--version <text>]\n"
                              "       skingen --icons <folder> --icon-name <name>\n";
} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);

    QString folder;
    QString iconFolder;
    QString iconName;
    QString version = QStringLiteral("1.0.0");
    const QStringList args = QGuiApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size()) {
            folder = args[++i];
        } else if (args[i] == "--icons" && i + 1 < args.size()) {
            iconFolder = args[++i];
        } else if (args[i] == "--icon-name" && i + 1 < args.size()) {
            iconName = args[++i];
        } else if (args[i] == "--version" && i + 1 < args.size()) {
            version = args[++i];
        } else {
            std::fprintf(stderr, "skingen: unknown argument %s\n%s", qPrintable(args[i]), USAGE);
            return 2;
        }
    }
    if (!iconFolder.isEmpty()) {
        if (!folder.isEmpty() || iconName.isEmpty()) {
            std::fputs(USAGE, stderr);
            return 2;
        }
        return skingen::WriteDesktopIcons(iconFolder, iconName) == 1 ? 0 : 1;
    }
    if (folder.isEmpty()) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    return skingen::WriteSkin(folder, version) == 1 ? 0 : 1;
}
