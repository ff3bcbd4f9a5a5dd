// The built program run as a process: single instance, hand-over, /Kill, named events, failures.
#include "named_event_probe.h"
#include "qt_temp_folder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <utility>
#include <vector>

namespace quorvel::app::test {
namespace {

// Runs the built program as child processes and judges it from outside, by exit status, standard
// error text, process state and named events. The fixture gives each test its own folder and
// environment, which a test may change before it starts a program. Start leaves a program running
// for the test to act on, while Run waits for the end and returns the status. A test that acts on
// a running program first waits, through WaitForOutput, for a diagnostic line that shows how far
// the start has come. WAIT_MS bounds each single wait in milliseconds, not a whole test.
constexpr int WAIT_MS = 20000;

class ProcessTest : public ::testing::Test {
protected:
    // Builds on the caller's environment and then overrides what would let the desktop or the
    // user's own settings leak in. The XDG folders point below `root`, so settings written by one
    // test are not met by the next.
    void SetUp() override {
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        // The program's own diagnostics say what it did.
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quorvel.app.debug=true"));
        // Values left in the caller's shell would otherwise reach the program through the copied
        // system environment.
        environment.remove(QStringLiteral("DEVBRIDGE_SIM_STATE"));
        environment.remove(QStringLiteral("DEVBRIDGE_SIM_FAULTS"));
    }

    // A failed ASSERT leaves the test body early, so programs may still be running here.
    // QProcess::kill sends SIGKILL, which also ends an instance that a test has stopped with
    // SIGSTOP. Waiting afterwards keeps it from overlapping with the next test.
    void TearDown() override {
        for (auto& process : running) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(WAIT_MS);
            }
        }
    }

    /// Starts the program; it keeps running until told otherwise.
    QProcess& Start(const QStringList& arguments) {
        // The vector holds pointers, so a reference returned earlier stays valid when a later
        // Start or Run makes the vector grow. Tests rely on this: they keep `first` across several
        // calls of Run.
        running.push_back(std::make_unique<QProcess>());
        QProcess& process = *running.back();
        // The process gets the environment as it stands now; a change made by the test afterwards
        // reaches later starts only.
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(QUORVEL_PROGRAM), arguments);
        EXPECT_TRUE(process.waitForStarted(WAIT_MS));
        return process;
    }

    /// Runs the program to its end; returns its exit status, -1 when it did not end.
    int Run(const QStringList& arguments, QByteArray* errors = nullptr) {
        // A program that does not end in time stays in `running`, and TearDown kills it. In that
        // case `errors` is left untouched; otherwise its old content is replaced, so one variable
        // can serve several runs.
        QProcess& process = Start(arguments);
        if (!process.waitForFinished(WAIT_MS)) {
            return -1;
        }
        if (errors != nullptr) {
            *errors = process.readAllStandardError();
        }
        // A program ended by a signal has no meaningful exit code, so it also counts as -1 and
        // cannot be mistaken for a status of 0, 1 or 2.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    /// Waits until the process has ended (also when it has already).
    static bool Finished(QProcess& process) {
        // The state is checked first because waitForFinished returns false for a process that is
        // no longer running.
        return process.state() == QProcess::NotRunning || process.waitForFinished(WAIT_MS);
    }

    /// The process has ended: gone, or only waiting to be reaped by its parent.
    static bool Ended(long pid) {
        // The test process is the parent, so an ended program can remain as a zombie until
        // QProcess reaps it. State Z therefore counts as ended, just like a missing stat file.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            return true;
        }
        const QByteArray text = stat.readAll();
        // The command name stands in parentheses and may itself contain spaces or a closing one,
        // so the last one is searched for. In "4711 (quorvel) Z 1" it is at index 13, and the
        // state letter follows at 15, which is close + 2.
        const qsizetype close = text.lastIndexOf(')');
        return close > 0 && close + 2 < text.size() && text.at(close + 2) == 'Z';
    }

    /// Waits until the program's diagnostics show `text`; `seen` keeps what was read so far.
    static bool WaitForOutput(QProcess& process, const char* text, QByteArray& seen) {
        // Reading drains the process's buffer, so the text is gathered in `seen`; this also joins
        // a line that arrives in two pieces. Text already in `seen` succeeds at once, so waiting
        // twice for the same words does not prove that they were written twice.
        QDeadlineTimer deadline(WAIT_MS);
        while (!seen.contains(text)) {
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning) {
                // Output written just before the end or the deadline may still be unread, so it is
                // fetched once more before the verdict.
                seen += process.readAllStandardError();
                return seen.contains(text);
            }
            // This wait watches the current read channel, which is standard output by default, so
            // text on standard error need not end it. The short slice limits how long such text
            // stays unread and lets the deadline and the state be checked again.
            process.waitForReadyRead(100);
            seen += process.readAllStandardError();
        }
        return true;
    }

    /// A program folder of its own: the program, the simulated keyboard, the language file and the
    /// skin without the picture `skipped`.
    static bool CopyProgramFolder(const QString& target, const QString& skipped) {
        // Tests that leave out a picture or add a companion work on a copy, so the build folder
        // stays unchanged. After the first failure the && chain skips the remaining copies, and
        // the result is false.
        const QDir build(QStringLiteral(QUORVEL_BUILD_DIR));
        bool copied = QFile::copy(QStringLiteral(QUORVEL_PROGRAM), target + QStringLiteral("/quorvel"));
        for (const char* name : {"libDevBridgeSim.so", "Lang0409.ini"}) {
            copied = copied &&
                     QFile::copy(build.filePath(QLatin1String(name)), target + QLatin1Char('/') + QLatin1String(name));
        }
        copied = copied && QDir(target).mkdir(QStringLiteral("Skins"));
        const QDir skins(build.filePath(QStringLiteral("Skins")));
        for (const QString& name : skins.entryList(QDir::Files)) {
            // An empty `skipped` matches no file name, so the whole skin is copied.
            if (name != skipped) {
                copied = copied && QFile::copy(skins.filePath(name), target + QStringLiteral("/Skins/") + name);
            }
        }
        return copied;
    }

    // Declared before `running`, so it is destroyed after the process objects whose programs use
    // this folder.
    quorvel::test::QtTempFolder root{"quorvel-process"};
    QProcessEnvironment environment;
    std::vector<std::unique_ptr<QProcess>> running;
};

TEST_F(ProcessTest, WithoutATrayHostTheStartSwitchStaysHiddenAndASecondStartOpensTheWindow) {
    // The offscreen platform has no tray host. "/Start" asks for no window, and gets none.
    QProcess& first = Start({QStringLiteral("--simulate"), QStringLiteral("/start")});
    QByteArray seen;
    ASSERT_TRUE(WaitForOutput(first, "keyboards: 1", seen)) << seen.toStdString();
    EXPECT_TRUE(seen.contains("no tray host")) << seen.toStdString();
    EXPECT_FALSE(seen.contains("window opened")) << seen.toStdString();
    // The named events exist while it runs.
    EXPECT_TRUE(EventExists(1));
    EXPECT_TRUE(EventExists(208));

    QByteArray errors;
    EXPECT_EQ(Run({QStringLiteral("--simulate")}, &errors), 0);
    EXPECT_TRUE(errors.contains("handed over to the running instance")) << errors.toStdString();
    // The words were checked to be absent from `seen` before the second start, so finding them now
    // shows that the first instance reacted to the hand-over.
    EXPECT_TRUE(WaitForOutput(first, "window opened", seen)) << seen.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    // "/Kill" returns once the first one has ended, not only its exit handling.
    const auto pid = static_cast<long>(first.processId());
    EXPECT_EQ(Run({QStringLiteral("/KILL")}, &errors), 0);
    EXPECT_TRUE(Ended(pid));
    EXPECT_TRUE(errors.contains("running instance has exited")) << errors.toStdString();
    EXPECT_FALSE(EventExists(1));
    EXPECT_FALSE(EventExists(208));
    ASSERT_TRUE(Finished(first));
    seen += first.readAllStandardError();
    EXPECT_TRUE(seen.contains("exit handling done")) << seen.toStdString();
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}

// Without a tray host and without a keyboard, the first start already says that none is connected.
TEST_F(ProcessTest, WithoutATrayHostOrAKeyboardTheFirstStartSaysSo) {
    // Set before Start, because the program receives a copy of the environment when it is started.
    environment.insert(QStringLiteral("DEVBRIDGE_SIM_ATTACHED"), QStringLiteral("0"));
    QProcess& first = Start({QStringLiteral("--simulate")});
    QByteArray seen;
    EXPECT_TRUE(WaitForOutput(first, "no keyboard: window not opened", seen)) << seen.toStdString();
    const auto pid = static_cast<long>(first.processId());
    EXPECT_EQ(Run({QStringLiteral("/Kill")}), 0);
    EXPECT_TRUE(Ended(pid));
}

// The end of the session by a signal runs the exit handling: nothing is left behind.
TEST_F(ProcessTest, ATerminationSignalEndsThroughTheExitHandling) {
    // Each signal gets an instance of its own. The second round also shows that the first one left
    // nothing that hinders a new start.
    for (const int signal : {SIGTERM, SIGINT}) {
        QProcess& first = Start({QStringLiteral("--simulate"), QStringLiteral("/Start")});
        QByteArray seen;
        ASSERT_TRUE(WaitForOutput(first, "keyboards: 1", seen)) << seen.toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(first.processId()), signal), 0);
        ASSERT_TRUE(Finished(first));
        seen += first.readAllStandardError();
        // A signal left to its default action would end the process as CrashExit. NormalExit with
        // code 0 shows that the program handled the signal and ended by itself.
        EXPECT_EQ(first.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(first.exitCode(), 0);
        EXPECT_TRUE(seen.contains("exit handling done")) << seen.toStdString();
        EXPECT_FALSE(EventExists(1));
    }
}

// Status 0 from "/Kill" tells only what the second process believes, so the first one is also
// checked for having ended, and with code 0.
TEST_F(ProcessTest, KillEndsTheProgramAlsoWhileItsNoKeyboardMessageIsOpen) {
    environment.insert(QStringLiteral("DEVBRIDGE_SIM_ATTACHED"), QStringLiteral("0"));
    QProcess& first = Start({QStringLiteral("--simulate")});
    QByteArray seen;
    ASSERT_TRUE(WaitForOutput(first, "window ready", seen)) << seen.toStdString();
    // A second start asks to open the window: without a keyboard the message comes up and stays.
    EXPECT_EQ(Run({QStringLiteral("--simulate")}), 0);
    ASSERT_TRUE(WaitForOutput(first, "no keyboard: window not opened", seen)) << seen.toStdString();
    const auto pid = static_cast<long>(first.processId());
    EXPECT_EQ(Run({QStringLiteral("/Kill")}), 0);
    EXPECT_TRUE(Ended(pid));
    ASSERT_TRUE(Finished(first)) << seen.toStdString();
    EXPECT_EQ(first.exitCode(), 0);
}

// Nothing to end counts as success: the status is 0, and only the diagnostics tell this case from
// a real "/Kill".
TEST_F(ProcessTest, KillWithNoneRunningEndsAtOnce) {
    QByteArray errors;
    EXPECT_EQ(Run({QStringLiteral("/kill")}, &errors), 0);
    EXPECT_TRUE(errors.contains("no running instance")) << errors.toStdString();
}

TEST_F(ProcessTest, KillAndASecondStartGiveUpOnAStoppedInstance) {
    QProcess& first = Start({QStringLiteral("--simulate"), QStringLiteral("/Start")});
    QByteArray seen;
    ASSERT_TRUE(WaitForOutput(first, "keyboards: 1", seen)) << seen.toStdString();
    const auto pid = static_cast<pid_t>(first.processId());
    // A stopped process still exists but runs no code, so it cannot answer.
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    for (const QString& argument : {QStringLiteral("/Kill"), QStringLiteral("--simulate")}) {
        QByteArray errors;
        // The program has to give up before WAIT_MS runs out; otherwise Run returns -1 instead of
        // the expected 1.
        EXPECT_EQ(Run({argument}, &errors), 1) << argument.toStdString();
        EXPECT_TRUE(errors.contains("did not answer")) << errors.toStdString();
    }
    // Woken again, it answers as before.
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    EXPECT_EQ(Run({QStringLiteral("/Kill")}), 0);
    ASSERT_TRUE(Finished(first));
    EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(ProcessTest, AStaleLockAfterACrashDoesNotBlockANewStart) {
    QProcess& crashed = Start({QStringLiteral("--simulate"), QStringLiteral("--start")});
    QByteArray seen;
    ASSERT_TRUE(WaitForOutput(crashed, "keyboards: 1", seen)) << seen.toStdString();
    ::kill(static_cast<pid_t>(crashed.processId()), SIGKILL);
    // SIGKILL cannot be caught, so no exit handling has run. The crashed process must be gone
    // before the next start, which would otherwise meet an instance that is still dying.
    ASSERT_TRUE(Finished(crashed));

    QProcess& next = Start({QStringLiteral("--simulate"), QStringLiteral("--start")});
    QByteArray nextSeen;
    EXPECT_TRUE(WaitForOutput(next, "keyboards: 1", nextSeen)) << nextSeen.toStdString();
    EXPECT_EQ(Run({QStringLiteral("--kill")}), 0);
    ASSERT_TRUE(Finished(next));
    EXPECT_EQ(next.exitCode(), 0);
}

TEST_F(ProcessTest, AMissingSkinPictureEndsTheStartWithTheReason) {
    for (const char* missing : {"main_over.jpg", "main_back.jpg"}) {
        const quorvel::test::QtTempFolder folder("quorvel-program");
        ASSERT_TRUE(CopyProgramFolder(folder.path(), QLatin1String(missing)));
        // Start cannot be used because it launches the program from QUORVEL_PROGRAM, not the copy.
        // This process is not in `running`; if the test returns early, the QProcess destructor
        // kills it, and does so before `folder` is destroyed.
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(folder.filePath(QStringLiteral("quorvel")), {QStringLiteral("--simulate")});
        ASSERT_TRUE(process.waitForFinished(WAIT_MS)) << missing;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1) << missing;
        const QByteArray errors = process.readAllStandardError();
        EXPECT_TRUE(errors.contains(missing)) << errors.toStdString();
        EXPECT_FALSE(EventExists(1));
    }
}

TEST_F(ProcessTest, TheCompanionProgramBesideItIsStarted) {
    const quorvel::test::QtTempFolder folder("quorvel-program");
    ASSERT_TRUE(CopyProgramFolder(folder.path(), {}));
    const QString marker = folder.filePath(QStringLiteral("companion-ran"));
    QFile companion(folder.filePath(QStringLiteral("Watchkey")));
    ASSERT_TRUE(companion.open(QIODevice::WriteOnly));
    companion.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    // Closing writes out the buffered script and must come before the start, since Linux can
    // refuse to execute a file that is still open for writing. The new file also lacks the execute
    // permission until it is set below.
    companion.close();
    companion.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Done by hand as the copied program is needed, but kept in `running` so that TearDown ends it
    // if the test fails.
    running.push_back(std::make_unique<QProcess>());
    QProcess& process = *running.back();
    process.setProcessEnvironment(environment);
    process.start(folder.filePath(QStringLiteral("quorvel")), {QStringLiteral("--simulate"), QStringLiteral("/Start")});
    QByteArray seen;
    ASSERT_TRUE(WaitForOutput(process, "keyboards: 1", seen)) << seen.toStdString();
    // The companion is a separate process and may run later than the "keyboards: 1" line, so its
    // marker file is polled for rather than checked once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, WAIT_MS));
    EXPECT_EQ(Run({QStringLiteral("/Kill")}), 0);
    EXPECT_TRUE(Finished(process));
}

TEST_F(ProcessTest, FatalStartProblemsSayWhyAndFail) {
    // Status 1 stands for a bridge that cannot be loaded, 2 for a command line that is not
    // accepted. `reason` is the part of the arguments that the error text must name.
    struct Case {
        QStringList arguments;
        int status;
        const char* reason;
    };
    const Case cases[] = {
        {{QStringLiteral("--bridge"), root.filePath(QStringLiteral("missing.so"))}, 1, "missing.so"},
        // A file that is no library at all.
        {{QStringLiteral("--bridge"), QStringLiteral(QUORVEL_BUILD_DIR "/Lang0409.ini")}, 1, "Lang0409.ini"},
        {{QStringLiteral("--no-such-option")}, 2, "--no-such-option"},
        {{QStringLiteral("--language"), QStringLiteral("klingon")}, 2, "klingon"},
    };
    for (const Case& c : cases) {
        QByteArray errors;
        EXPECT_EQ(Run(c.arguments, &errors), c.status) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(errors.contains(c.reason)) << errors.toStdString();
    }
    // A failed start leaves no events behind and does not block the next start.
    EXPECT_FALSE(EventExists(1));
    QProcess& next = Start({QStringLiteral("--simulate"), QStringLiteral("/Start")});
    QByteArray seen;
    EXPECT_TRUE(WaitForOutput(next, "keyboards: 1", seen)) << seen.toStdString();
    EXPECT_EQ(Run({QStringLiteral("/Kill")}), 0);
    EXPECT_TRUE(Finished(next));
}

// The program as started from the desktop: Qt reads the desktop's language from the environment, a
// language the user chose in the settings or on the command line wins over it, and the id that
// earlier versions stored at their first start is no choice.
TEST_F(ProcessTest, TheTextsFollowTheDesktopUnlessTheUserChoseALanguage) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> desktop;
        const char* settings; // the settings file, nullptr: none
        QStringList arguments;
        const char* texts;
    };
    // The desktop value differs from the expected winner wherever precedence matters. With
    // LANG=de_DE and LANGUAGE=eo:uk:de the result is Lang0422.ini, not Lang0407.ini: the list
    // beats LANG, and its first entry is passed over. The stored id 1033 is hexadecimal 0409, yet
    // Lang0407.ini is expected, so the desktop still decides.
    const Case cases[] = {
        {{{"LANG", "de_DE.UTF-8"}}, nullptr, {}, "Lang0407.ini"},
        {{{"LANG", "ja_JP.UTF-8"}}, nullptr, {}, "Lang0411.ini"},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "eo:uk:de"}}, nullptr, {}, "Lang0422.ini"},
        {{{"LANG", "xx_YY.UTF-8"}}, nullptr, {}, "Lang0409.ini"},
        {{{"LANG", "de_DE.UTF-8"}}, "[General]\ndwLanguageId=1033\n", {}, "Lang0407.ini"},
        {{{"LANG", "de_DE.UTF-8"}}, "[General]\ndwLanguageId=1033\nLanguage=ja\n", {}, "Lang0411.ini"},
        {{{"LANG", "de_DE.UTF-8"}},
         "[General]\nLanguage=ja\n",
         {QStringLiteral("--language"), QStringLiteral("fr")},
         "Lang040C.ini"},
    };
    for (const Case& c : cases) {
        // Some text files are expected by two cases, so the name adds what sets them apart, as in
        // "Lang0407.ini with settings".
        const std::string name = std::string(c.texts) + (c.settings != nullptr ? " with settings" : "") +
                                 (c.arguments.isEmpty() ? "" : " and --language");
        SCOPED_TRACE(name);
        // LANGUAGE, LC_ALL and LC_MESSAGES would outrank LANG, whether they come from the caller
        // or from an earlier case, as LANGUAGE does from the third one.
        for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            environment.remove(QString::fromLatin1(variable));
        }
        for (auto [variable, value] : c.desktop) {
            environment.insert(QString::fromLatin1(variable), QString::fromLatin1(value));
        }
        const QString config = root.filePath(QStringLiteral("config/Quorvel"));
        // Settings from the case before would decide the language of this one, so the folder is
        // emptied first and the file is written only afterwards.
        QDir(config).removeRecursively();
        if (c.settings != nullptr) {
            ASSERT_TRUE(QDir().mkpath(config));
            QFile file(config + QStringLiteral("/quorvel.ini"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The file object goes out of scope right after this, which flushes and closes it
            // before the program starts and reads it.
            file.write(c.settings);
        }
        QProcess& process = Start(QStringList{QStringLiteral("--simulate"), QStringLiteral("/Start")} + c.arguments);
        QByteArray seen;
        EXPECT_TRUE(WaitForOutput(process, "window ready", seen)) << seen.toStdString();
        // Checked without waiting, so the program has to report its text file before "window
        // ready".
        EXPECT_TRUE(seen.contains(QByteArray("texts from ") + c.texts)) << seen.toStdString();
        EXPECT_TRUE(WaitForOutput(process, "keyboards: 1", seen)) << seen.toStdString();
        EXPECT_EQ(Run({QStringLiteral("/Kill")}), 0);
        // The next case needs this instance gone; otherwise its start would be handed over here
        // and never load texts of its own.
        ASSERT_TRUE(Finished(process));
        EXPECT_EQ(process.exitCode(), 0);
    }
}

} // namespace
} // namespace quorvel::app::test
