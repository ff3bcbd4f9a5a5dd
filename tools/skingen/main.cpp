// skingen: draws the default skin of Quorvel at build time.
//
//   skingen --out <folder> [--version <text>]
//
// Runs without a display (the offscreen platform is chosen when none is set).
#include "skinwriter.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);

    QString folder;
    QString version = QStringLiteral("1.0.0");
    const QStringList args = QGuiApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size()) {
            folder = args[++i];
        } else if (args[i] == "--version" && i + 1 < args.size()) {
            version = args[++i];
        } else {
            std::fprintf(stderr, "skingen: unknown argument %s\nusage: skingen --out <folder> [--version <text>]\n",
                         qPrintable(args[i]));
            return 2;
        }
    }
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: skingen --out <folder> [--version <text>]\n");
        return 2;
    }
    return skingen::WriteSkin(folder, version) == 1 ? 0 : 1;
}
