/*
 * Reads the arguments from left to right into a StartOptions. A kill request or the first error
 * ends the reading at once, so later arguments are not looked at, while options read before it
 * stay set. Language names are checked here; a bridge path is only checked for being empty.
 */
#include "gui/app/command_line.h"

#include "text/language_choice.h"

#include <QFile>

#include <system_error>

namespace quorvel::app {

namespace {

/// The error of a --language value, empty when it names a language.
QString LanguageError(const QString& name) {
    if (name.isEmpty()) {
        return QStringLiteral("--language needs a language, such as de, fr, pt_BR or ja");
    }
    if (LanguageIdFromLocale(name.toStdString()) == 0) {
        return QStringLiteral("--language %1 names no language known here; give one such as de, fr, pt_BR or ja")
            .arg(name);
    }
    return {};
}

} // namespace

StartOptions ParseCommandLine(const QStringList& arguments) {
    StartOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Only the Start and Kill spellings ignore case. The other options must match exactly, so
        // "--HELP" ends as an unknown option.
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
            // The increment consumes the value, so the loop does not read it as an option.
            // Whatever follows is taken, even a word with dashes: "--bridge --simulate" gives the
            // path "--simulate".
            options.bridge = arguments[++i];
        } else if (argument.startsWith(QLatin1String("--bridge="))) {
            options.bridge = argument.mid(9);
            if (options.bridge.isEmpty()) {
                options.error = QStringLiteral("--bridge needs the path of a device library");
                return options;
            }
        } else if (argument == QLatin1String("--language") || argument.startsWith(QLatin1String("--language="))) {
            // "--language" has 10 characters, so a longer argument has "=" at index 10 and its
            // value from index 11: "--language=pt_BR" gives "pt_BR", and "--language=" gives an
            // empty name, which LanguageError() rejects.
            if (argument.size() > 10) {
                options.language = argument.mid(11);
            } else if (i + 1 < arguments.size()) {
                options.language = arguments[++i];
            }
            options.error = LanguageError(options.language);
            if (!options.error.isEmpty()) {
                return options;
            }
        } else if (argument.startsWith(QLatin1String("--"))) {
            // This test has to stay last, because the known long options start with "--" too.
            // Words without the two dashes, such as "/Foo" or "-x", fall through and are ignored.
            options.error = QStringLiteral("unknown option %1").arg(argument);
            return options;
        }
        // Anything else is ignored, as the program has always done with arguments it does not know.
    }
    return options;
}

QString UsageText() {
    return QStringLiteral("usage: quorvel [/Start | --start] [/Kill | --kill] [--simulate | --bridge PATH]\n"
                          "               [--language NAME]\n"
                          "  /Start     stay in the tray when the keyboard is found\n"
                          "  /Kill      make the running instance exit\n"
                          "  --simulate use the simulated keyboard (libDevBridgeSim.so)\n"
                          "  --bridge   use the device library at PATH\n"
                          "  --language speak the language NAME (de, fr, pt_BR, ja, ...) instead of the\n"
                          "             desktop's or the one chosen in the settings\n");
}

} // namespace quorvel::app
