#include "device/device_library_path.h"
#include "model/configuration_sets.h"

#include "gui/app/CKaltruneApp.h"

#include "gui/app/CKaltruneDlg.h"
#include "gui/app/app_context.h"
#include "gui/app/app_log.h"
#include "gui/app/command_line.h"
#include "gui/app/main_ids.h"
#include "gui/app/single_instance.h"
#include "gui/app/start_phase.h"
#include "gui/app/termination_signals.h"
#include "gui/ui/StateSurface.h"
#include "gui/ui/WindowMessage.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSessionManager>

#include <cstdio>
#include <system_error>

namespace quorvel::app {

int CKaltruneApp::Fail(int status, const QString& reason) {
    std::fprintf(stderr, "quorvel: %s\n", reason.toLocal8Bit().constData());
    return status;
}

int CKaltruneApp::InitInstance(int& argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const StartOptions options = ParseCommandLine(arguments);
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s", UsageText().toLocal8Bit().constData());
        return Fail(EXIT_BAD_ARGUMENTS, options.error);
    }
    if (options.help) {
        std::fputs(UsageText().toLocal8Bit().constData(), stdout);
        return EXIT_DONE;
    }
    const std::filesystem::path executable = CurrentExecutablePath();
    if (executable.empty()) {
        return Fail(EXIT_START_FAILED, QStringLiteral("cannot find the program's own file"));
    }
    // Paths, the settings store and the two locks exist before the window and outlive it.
    StartPhase contextPhase("context");
    AppContext context(executable, Environment::FromProcess(), nullptr, DesktopLanguageSources(options.language));
    contextPhase.End();

    // The lock records the program's name, and a lock whose process runs under another name counts
    // as left behind: the name is the executable's.
    QApplication::setApplicationName(QString::fromStdString(context.paths.exeFileName));
    SingleInstance instance(context.paths.runtimeFolder);
    const QString noAnswer = QStringLiteral("the running instance did not answer within %1 s (it may be stopped "
                                            "or hung); gave up")
                                 .arg(ANSWER_TIMEOUT_MS / 1000);
    if (options.kill) {
        // Waits until the running instance's process is gone; with none running there is nobody to
        // ask and nothing to wait for.
        const SingleInstance::Delivery asked = instance.SendAndWaitForEnd(WM_MAIN_KILL, TAG_KILL, 0);
        if (asked == SingleInstance::Delivery::NoAnswer) {
            return Fail(EXIT_START_FAILED, noAnswer);
        }
        qCDebug(lcQuorvelApp) << (asked == SingleInstance::Delivery::Done ? "running instance has exited"
                                                                          : "no running instance");
        return EXIT_DONE;
    }
    StartPhase lockPhase("single instance");
    const SingleInstance::Claim claim = instance.TryLock();
    lockPhase.End();
    switch (claim) {
    case SingleInstance::Claim::Running:
        if (instance.Send(WM_MAIN_OPEN, TAG_OPEN, true) == SingleInstance::Delivery::NoAnswer) {
            return Fail(EXIT_START_FAILED, noAnswer);
        }
        qCDebug(lcQuorvelApp) << "handed over to the running instance";
        return EXIT_DONE;
    case SingleInstance::Claim::Failed:
        return Fail(EXIT_START_FAILED,
                    QStringLiteral("cannot make sure only one instance runs: %1").arg(instance.Error()));
    case SingleInstance::Claim::Owner:
        break;
    }

    StartPhase applicationPhase("Qt application");
    QApplication application(argc, argv);
    applicationPhase.End();
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    // The window is hidden most of the time; closing it never ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
#ifndef QT_NO_SESSIONMANAGER
    // At the end of the desktop session nobody is asked anything: the exit that follows drops the
    // changes not applied and says so in the log. The autostart entry starts the program again at
    // the next login, so the session does not restart it too.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, [](QSessionManager& manager) {
        manager.setRestartHint(QSessionManager::RestartNever);
        qCDebug(lcQuorvelApp) << "the desktop session is ending";
    });
#endif
    TerminationSignals termination;
    if (instance.Listen() != SingleInstance::Claim::Owner) {
        return Fail(EXIT_START_FAILED,
                    QStringLiteral("cannot make sure only one instance runs: %1").arg(instance.Error()));
    }

    // The companion program of the keyboard software, when it is installed beside this one; it is
    // never talked to.
    std::error_code error;
    if (std::filesystem::exists(context.paths.companionProgram, error)) {
        QProcess::startDetached(ui::QtPath(context.paths.companionProgram), {});
    }

    // The keyboard lives as long as the process: the library's threads may call it until the end.
    static DeviceSession* const device = new DeviceSession();
    context.device = device;
    context.libraryPath =
        DeviceLibraryPath(context.paths.exeFolder, options.simulate, QFile::encodeName(options.bridge).toStdString());
    context.noAutoOpen = options.noAutoOpen;
    context.instance = &instance;

    int result = 0;
    {
        StartPhase partsPhase("window parts");
        CKaltruneDlg window(context);
        partsPhase.End();
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &window,
                         [&window](int signal) { window.EndWithoutAsking(TerminationSignals::Name(signal)); });
        instance.SetHandler([&window](std::uint32_t message, std::uint32_t tag) {
            if (message == WM_MAIN_OPEN) {
                ui::PostWindowMessage(&window, message, tag, 0);
            } else if (message == WM_MAIN_KILL) {
                ui::SendWindowMessage(&window, message, tag, 0);
            }
        });
        result = window.Run();
        instance.SetHandler({});
    }
    if (result < 0) {
        return Fail(EXIT_START_FAILED, context.fatalError);
    }
    return EXIT_DONE;
}

} // namespace quorvel::app
