// Test main of the dialog under Wayland: the test compositor listens in a runtime folder of the
// run's own, and Qt's Wayland platform connects to it. Without the compositor or Qt's platform
// plugin the run is offscreen and the tests say why they skip.
#include "wayland_test_env.h"

#include "qt_temp_folder.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace quorvel::test {
namespace {
#ifdef QUORVEL_TEST_COMPOSITOR
TestCompositor* compositor = nullptr;
#endif
QString skipReason;
} // namespace

#ifdef QUORVEL_TEST_COMPOSITOR
TestCompositor* Compositor() {
    return compositor;
}
#endif
QString WaylandSkipReason() {
    return skipReason;
}
} // namespace quorvel::test

#if defined(__SANITIZE_ADDRESS__)
// Built with the address sanitizer, this program unwinds the whole stack of every allocation: Qt's
// Wayland platform leaks client objects of its own, and only whole stacks tell those from the
// program's (scripts/sanitizer-leaks.supp names them).
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
#endif

int main(int argc, char** argv) {
    using namespace quorvel::test;
#ifdef QUORVEL_TEST_COMPOSITOR
    const QtTempFolder runtime("quorvel-runtime");
    auto own = std::make_unique<TestCompositor>();
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms/libqwayland-generic.so";
    if (!QFileInfo::exists(plugin)) {
        skipReason = "Qt's Wayland platform plugin is not installed (" + plugin + ")";
    } else {
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const std::string socket = own->Start();
        if (socket.empty()) {
            skipReason = "the test compositor could not listen in " + runtime.path();
        } else {
            qputenv("WAYLAND_DISPLAY", socket.c_str());
            qputenv("QT_QPA_PLATFORM", "wayland");
            qputenv("QT_WAYLAND_SHELL_INTEGRATION", "xdg-shell");
            qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
            compositor = own.get();
        }
    }
    if (compositor == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#else
    skipReason = "the program is built without the Wayland shortcut inhibition";
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    qputenv("QUORVEL_EVENT_SCOPE", QByteArray::number(static_cast<qint64>(::getpid())));
    int result = 0;
    {
        QApplication application(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    // The compositor stops only after Qt has disconnected.
#ifdef QUORVEL_TEST_COMPOSITOR
    own.reset();
#endif
    return result;
}
