#include "gui/app/command_line.h"

#include <QFile>

#include <system_error>

namespace quorvel::app {

StartOptions ParseCommandLine(const QStringList& arguments) {
    StartOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const auto is = [&](const char* name) {
            return argument.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        };
        if (is("/Kill") || is("--kill")) {
            options.kill = true;
            return options;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
        } else if (is("/Start") || is("--start")) {
            options.noAutoOpen = true;
        } else if (argument == QLatin1String("--simulate")) {
            options.simulate = true;
        } else if (argument == QLatin1String("--bridge")) {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                options.error = QStringLiteral("--bridge needs the path of a device library");
                return options;
            }
            options.bridge = arguments[++i];
        } else if (argument.startsWith(QLatin1String("--bridge="))) {
            options.bridge = argument.mid(9);
            if (options.bridge.isEmpty()) {
                options.error = QStringLiteral("--bridge needs the path of a device library");
                return options;
            }
        } else if (argument.startsWith(QLatin1String("--"))) {
            options.error = QStringLiteral("unknown option %1").arg(argument);
            return options;
        }
        // Anything else is ignored, as the program has always done with arguments it does not know.
    }
    return options;
}

QString UsageText() {
    return QStringLiteral("usage: quorvel [/Start | --start] [/Kill | --kill] [--simulate | --bridge PATH]\n"
                          "  /Start     stay in the tray when the keyboard is found\n"
                          "  /Kill      make the running instance exit\n"
                          "  --simulate use the simulated keyboard (libDevBridgeSim.so)\n"
                          "  --bridge   use the device library at PATH\n");
}

} // namespace quorvel::app
