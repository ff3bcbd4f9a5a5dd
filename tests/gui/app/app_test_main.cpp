// Test main of the program's tests: one QApplication for the whole run, on the offscreen platform
// unless another one is asked for.
#include <QApplication>

#include <gtest/gtest.h>

#include <unistd.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The named events belong to the user, machine-wide: the windows and programs of another test
    // run would be seen here, and their exits would remove this run's. Each test process (and the
    // programs it starts, which inherit this) uses a set of its own.
    qputenv("QUORVEL_EVENT_SCOPE", QByteArray::number(static_cast<qint64>(::getpid())));
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
