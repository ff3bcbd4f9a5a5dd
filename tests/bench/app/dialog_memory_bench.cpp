// Resident memory while every dialog and menu of the window is opened and closed 200 times, on the
// simulated keyboard (offscreen, a fresh per-user folder): the memory after the first round and after
// the last, per dialog. A dialog that leaves something behind at each opening — a window never
// deleted, a cache without bound, pictures loaded anew — shows as growth after the first round,
// which should be none: the first round loads what a dialog keeps, every later one only reuses it.
//
// Resident memory is what the user sees; the heap in use (malloc's own count) tells a leak from
// memory the allocator keeps for later.
//
//   dialog_memory_bench [ROUNDS] [DIALOG...]    (only the dialogs whose names hold one of the words)
#include "device/device_link.h"
#include "gui/app/CKaltruneDlg.h"
#include "gui/app/CTrayIcon.h"
#include "gui/app/app_context.h"
#include "gui/app/main_ids.h"
#include "gui/app/memory_tuning.h"
#include "gui/keyview/key_button_table.h"
#include "gui/macros/composite_ids.h"
#include "gui/profiles/profile_ids.h"
#include "gui/ui/colour_prompt.h"
#include "gui/ui/file_prompts.h"
#include "temp_folder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace quorvel;
using namespace quorvel::app;

double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    return -1;
}

double HeapInUseMiB() {
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

/// Runs the event loop, with the deletions it queued, until `done` holds or `ms` pass.
bool Settle(
    const std::function<bool()>& done = [] { return false; }, int ms = 20) {
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done()) {
            return true;
        }
    } while (timer.elapsed() < ms);
    return done();
}

/// Closes the modal dialog that is about to run its own loop, once it is up.
void CloseModalWhenShown() {
    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        } else {
            CloseModalWhenShown();
        }
    });
}

void ClosePopup() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
}

/// A notification area that is there and shows the menu where a host would.
class PlainTrayShell : public TrayShell {
public:
    bool Add(const QIcon&, const QString&, QMenu*) override { return true; }
    void SetIcon(const QIcon&) override {}
    void SetTip(const QString&) override {}
    void Remove() override {}
    void PopupMenu(QMenu* menu) override { menu->popup(QPoint(100, 100)); }
    void SetMouseHandler(MouseHandler) override {}
};

struct Dialog {
    const char* name;
    std::function<void()> openAndClose;
};

} // namespace

int main(int argc, char** argv) {
    // As the program's main() does.
    ReturnLargeBlocksToTheSystem();
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QUORVEL_EVENT_SCOPE", QByteArray::number(static_cast<qint64>(::getpid())));
    const test::TempFolder root("quorvel-dialogs");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    Environment environment;
    environment.Set("HOME", (root / "home").string());
    environment.Set("XDG_CONFIG_HOME", (root / "config").string());
    environment.Set("XDG_DATA_HOME", (root / "data").string());
    environment.Set("XDG_RUNTIME_DIR", root.Path().string());
    environment.Set("LANG", "en_US.UTF-8");
    AppContext context(std::filesystem::path(QUORVEL_BUILD_DIR) / "quorvel", environment);
    // The keyboard lives as long as the process, as the program's does.
    static DeviceSession* const device = new DeviceSession();
    context.device = device;
    context.libraryPath = DEVBRIDGE_SIM_PATH;
    context.makeTrayShell = [] { return std::make_unique<PlainTrayShell>(); };
    context.openUrl = [](const QUrl&) { return true; };

    CKaltruneDlg window(context);
    if (window.OnInitDialog() <= 0) {
        std::fprintf(stderr, "the window did not start: %s\n", context.fatalError.toLocal8Bit().constData());
        return 1;
    }
    if (!Settle([&] { return device->LastHandledCount() == 1 && window.isVisible(); }, 20000)) {
        std::fprintf(stderr, "the window did not open on the simulated keyboard\n");
        return 1;
    }

    const int keyA = keyview::KeyButtonTable[30].id;
    std::vector<Dialog> dialogs = {
        {"key setting, single-key page",
         [&] {
             window.KeySetting().OpenForKey(keyA);
             Settle();
             window.KeySetting().CloseIfOpen();
         }},
        {"key setting, every page",
         [&] {
             window.KeySetting().OpenForKey(keyA);
             for (int page :
                  {macros::IDC_PAGE_MACRO, macros::IDC_PAGE_MEDIA, macros::IDC_PAGE_FUNCTION, macros::IDC_PAGE_KEY}) {
                 window.KeySetting().OnCommand(page);
                 Settle([] { return false; }, 1);
             }
             window.KeySetting().CloseIfOpen();
         }},
        {"macro editor",
         [&] {
             window.OnCommand(IDC_MACRO_EDITOR);
             Settle();
             window.KeySetting().CloseIfOpen();
         }},
        {"profile manager",
         [&] {
             window.OnCommand(profiles::IDC_PROFILE_NAME);
             Settle();
             window.Profiles().CloseManagerIfOpen();
         }},
        {"About",
         [&] {
             window.ShowAboutBox();
             Settle();
             if (window.AboutBox() != nullptr) {
                 window.AboutBox()->close();
             }
         }},
        {"colour dialog",
         [&] {
             CloseModalWhenShown();
             ui::AskColour(&window, QColor(255, 0, 0));
         }},
        {"message box",
         [&] {
             CloseModalWhenShown();
             context.prompts.Inform("A message");
             CloseModalWhenShown();
             context.prompts.AskYesNo("A question?");
         }},
        {"file dialog",
         [&] {
             CloseModalWhenShown();
             ui::FileRequest request;
             request.start = QString::fromStdString((root / "home").string());
             request.filter = QString::fromLatin1(profiles::PROFILE_FILTER);
             ui::AskFileName(&window, request);
         }},
        {"window menu",
         [&] {
             window.OnCommand(IDC_MENU);
             Settle();
             ClosePopup();
         }},
        {"profile menu",
         [&] {
             window.OnCommand(profiles::IDC_PROFILE_MENU);
             Settle();
             ClosePopup();
         }},
        {"tray menu",
         [&] {
             window.Tray()->HandleTrayMessage(TRAY_ICON_ID, WM_RBUTTONUP);
             Settle();
             ClosePopup();
         }},
    };

    std::printf("%-30s %12s %12s %10s %12s %12s %10s\n", "dialog (open and close)", "RSS 1 MiB",
                QString("RSS %1 MiB").arg(rounds).toLatin1().constData(), "growth", "heap 1 MiB",
                QString("heap %1 MiB").arg(rounds).toLatin1().constData(), "growth");
    const double startRss = ResidentMiB();
    for (const Dialog& dialog : dialogs) {
        bool wanted = argc <= 2;
        for (int i = 2; i < argc; ++i) {
            wanted = wanted || std::string(dialog.name).find(argv[i]) != std::string::npos;
        }
        if (!wanted) {
            continue;
        }
        double firstRss = 0;
        double firstHeap = 0;
        for (int round = 1; round <= rounds; ++round) {
            dialog.openAndClose();
            Settle([] { return false; }, 1);
            if (round == 1) {
                Settle();
                firstRss = ResidentMiB();
                firstHeap = HeapInUseMiB();
            }
        }
        Settle();
        const double lastRss = ResidentMiB();
        const double lastHeap = HeapInUseMiB();
        std::printf("%-30s %12.1f %12.1f %+10.2f %12.1f %12.1f %+10.2f\n", dialog.name, firstRss, lastRss,
                    lastRss - firstRss, firstHeap, lastHeap, lastHeap - firstHeap);
        std::fflush(stdout);
    }
    std::printf("%-30s %12.1f %12.1f %+10.2f\n", "whole run", startRss, ResidentMiB(), ResidentMiB() - startRss);
    window.KeySetting().CloseIfOpen();
    Settle([] { return device->HandlingsInProgress() == 0; }, 5000);
    return 0;
}
