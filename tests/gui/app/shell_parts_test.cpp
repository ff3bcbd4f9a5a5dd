// The pieces of the program shell that stand alone: the command line, the library choice, the tray
// tip and the named events.
#include "gui/app/CTrayIcon.h"
#include "gui/app/command_line.h"
#include "gui/app/named_events.h"
#include "named_event_probe.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <semaphore.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::app::test {
namespace {

// Feeds tables of argument lists to ParseCommandLine, strings around the length limit to CutTip,
// and user ids and scopes to NamedEvents::Name, then creates real events beside semaphores made
// beforehand. A table row holds the input and the expected outcome, and each check prints the
// joined arguments or the scope, so a failure names its row. The event tests touch state outside
// the test object, namely an environment variable and system-wide semaphores, so they have to put
// back or unlink what they change.
struct CommandLineCase {
    QStringList arguments;
    bool noAutoOpen;
    bool kill;
    bool simulate;
    QString bridge;
    bool error;
};

// The rows fix how unknown input is treated: a plain word or an unknown slash switch is passed
// over without an error, while a misspelt double-dash option such as "--simulat" is one. An option
// that needs a value fails both when it is the last argument and when nothing follows its equals
// sign.
TEST(CommandLine, SwitchesInAnyCaseAndInOrder) {
    const CommandLineCase cases[] = {
        {{}, false, false, false, {}, false},
        {{QStringLiteral("/Start")}, true, false, false, {}, false},
        {{QStringLiteral("/sTaRt")}, true, false, false, {}, false},
        {{QStringLiteral("--START")}, true, false, false, {}, false},
        {{QStringLiteral("/KILL")}, false, true, false, {}, false},
        {{QStringLiteral("--kill")}, false, true, false, {}, false},
        // "/Kill" after other arguments still ends the program; "/Start" before it too.
        {{QStringLiteral("other"), QStringLiteral("/kill")}, false, true, false, {}, false},
        {{QStringLiteral("/Start"), QStringLiteral("/Kill")}, true, true, false, {}, false},
        // Nothing after "/Kill" is acted on, not even a bad option.
        {{QStringLiteral("/Kill"), QStringLiteral("--nonsense")}, false, true, false, {}, false},
        {{QStringLiteral("--simulate"), QStringLiteral("/start")}, true, false, true, {}, false},
        {{QStringLiteral("--bridge"), QStringLiteral("lib/x.so")},
         false,
         false,
         false,
         QStringLiteral("lib/x.so"),
         false},
        {{QStringLiteral("--bridge=/opt/y.so")}, false, false, false, QStringLiteral("/opt/y.so"), false},
        {{QStringLiteral("unknown"), QStringLiteral("/Other")}, false, false, false, {}, false},
        {{QStringLiteral("--bridge")}, false, false, false, {}, true},
        {{QStringLiteral("--bridge=")}, false, false, false, {}, true},
        {{QStringLiteral("--simulat")}, false, false, false, {}, true},
    };
    for (const CommandLineCase& c : cases) {
        const StartOptions options = ParseCommandLine(c.arguments);
        const std::string where = c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(options.noAutoOpen, c.noAutoOpen) << where;
        EXPECT_EQ(options.kill, c.kill) << where;
        EXPECT_EQ(options.simulate, c.simulate) << where;
        EXPECT_EQ(options.bridge, c.bridge) << where;
        // Only whether there is an error text is compared, so its wording can change freely.
        EXPECT_EQ(!options.error.isEmpty(), c.error) << where;
    }
}

// A name that is no known language is reported as an error but still kept in the options:
// "klingon" gives language "klingon" and an error. A missing value leaves the language empty.
TEST(CommandLine, LanguageNamesALanguage) {
    const struct {
        QStringList arguments;
        const char* language;
        bool error;
    } cases[] = {
        {{QStringLiteral("--language"), QStringLiteral("de")}, "de", false},
        {{QStringLiteral("--language=pt_BR")}, "pt_BR", false},
        {{QStringLiteral("--language"), QStringLiteral("zh-Hant"), QStringLiteral("/Start")}, "zh-Hant", false},
        {{QStringLiteral("--language"), QStringLiteral("klingon")}, "klingon", true},
        {{QStringLiteral("--language")}, "", true},
        {{QStringLiteral("--language=")}, "", true},
    };
    for (const auto& c : cases) {
        const StartOptions options = ParseCommandLine(c.arguments);
        const std::string where = c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(options.language, QString::fromLatin1(c.language)) << where;
        EXPECT_EQ(!options.error.isEmpty(), c.error) << where;
    }
    // The table compares just language and error, so this checks that "--language" takes one
    // argument as its value and the "/Start" behind it still counts.
    EXPECT_TRUE(ParseCommandLine({QStringLiteral("--language"), QStringLiteral("zh-Hant"), QStringLiteral("/Start")})
                    .noAutoOpen);
}

TEST(TrayTip, CutTo127UnitsWithoutSplittingAPair) {
    EXPECT_EQ(CTrayIcon::CutTip(QStringLiteral("short")), QStringLiteral("short"));
    const QString exact(127, QLatin1Char('a'));
    EXPECT_EQ(CTrayIcon::CutTip(exact), exact);
    // 129 units go in, and the first 127 come back.
    EXPECT_EQ(CTrayIcon::CutTip(exact + QStringLiteral("bc")), exact);
    // A character outside the basic plane across the limit is left out whole.
    const QString pair = QString::fromUtf8("\xF0\x9F\x8E\xB9");
    const QString longer = QString(126, QLatin1Char('a')) + pair;
    // The pair takes two UTF-16 units, so the text has 126 + 2 = 128. A plain cut at 127 would
    // keep half of the pair; the result is therefore 126 units long.
    EXPECT_EQ(CTrayIcon::CutTip(longer), QString(126, QLatin1Char('a')));
}

TEST(NamedEvents, NamesRunFrom01To208AndBelongToTheUser) {
    const QByteArray testScope = qgetenv(NamedEvents::SCOPE_VARIABLE);
    // Name reads this variable on each call, so a scope set for the test run would add a suffix to
    // the names expected below.
    qunsetenv(NamedEvents::SCOPE_VARIABLE);
    EXPECT_EQ(NamedEvents::Name(1, 1000), "/Kaltrune_Event_Main_01.1000");
    EXPECT_EQ(NamedEvents::Name(9, 1000), "/Kaltrune_Event_Main_09.1000");
    // Numbers are padded to two digits at least, so 9 becomes "09", while 208 keeps its three.
    EXPECT_EQ(NamedEvents::Name(99, 0), "/Kaltrune_Event_Main_99.0");
    EXPECT_EQ(NamedEvents::Name(208, 65534), "/Kaltrune_Event_Main_208.65534");
    EXPECT_EQ(NamedEvents::Name(3), NamedEvents::Name(3, geteuid()));
    // A scope names a set of its own; one that does not fit into a name is ignored.
    const std::pair<std::string, std::string> scopes[] = {
        {"run-7_b", "/Kaltrune_Event_Main_01.1000.run-7_b"},
        {std::string(32, 'x'), "/Kaltrune_Event_Main_01.1000." + std::string(32, 'x')},
        {std::string(33, 'x'), "/Kaltrune_Event_Main_01.1000"},
        {"a/b", "/Kaltrune_Event_Main_01.1000"},
        {"a b", "/Kaltrune_Event_Main_01.1000"},
        {"", "/Kaltrune_Event_Main_01.1000"},
    };
    for (const auto& [scope, name] : scopes) {
        qputenv(NamedEvents::SCOPE_VARIABLE, QByteArray::fromStdString(scope));
        EXPECT_EQ(NamedEvents::Name(1, 1000), name) << scope;
    }
    // If the variable was unset before, this leaves it set but empty, which the last row shows to
    // give the same names as no scope.
    qputenv(NamedEvents::SCOPE_VARIABLE, testScope);
}

TEST(NamedEvents, AnEventSomebodyElseMadeFirstIsNeitherUsedNorRemoved) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to make an event as another user";
    }
    // Event 5 planted by another user (as if made before the program started), event 6 left
    // behind by an earlier run of the program's own user.
    const std::string planted = "/dev/shm/sem." + NamedEvents::Name(5).substr(1);
    // Both names must be free, or the exclusive opens below would fail on remains of an earlier
    // run.
    sem_unlink(NamedEvents::Name(5).c_str());
    sem_unlink(NamedEvents::Name(6).c_str());
    sem_t* foreign = sem_open(NamedEvents::Name(5).c_str(), O_CREAT | O_EXCL, 0666, 0);
    ASSERT_NE(foreign, SEM_FAILED);
    sem_close(foreign);
    // Closing a semaphore leaves its name in place, so the file behind it can now be handed to
    // another user.
    ASSERT_EQ(chown(planted.c_str(), 65534, 65534), 0);
    sem_t* leftover = sem_open(NamedEvents::Name(6).c_str(), O_CREAT | O_EXCL, 0600, 0);
    ASSERT_NE(leftover, SEM_FAILED);
    sem_close(leftover);

    {
        // The inner block ends the life of the events before the checks on what their destruction
        // removes.
        NamedEvents events;
        // One less than the full count: event 5 is left out because of its owner, while the
        // leftover 6 still counts as the program's own.
        EXPECT_EQ(events.Create(), NamedEvents::COUNT - 1);
        EXPECT_TRUE(EventExists(6));
    }
    struct stat info {};
    ASSERT_EQ(lstat(planted.c_str(), &info), 0) << "the planted event is left where it is";
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_FALSE(EventExists(6)) << "the program's own events are removed at the end";
    // NamedEvents left this one alone, so the test has to remove it.
    sem_unlink(NamedEvents::Name(5).c_str());
}

} // namespace
} // namespace quorvel::app::test
