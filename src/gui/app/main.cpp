// quorvel: the keyboard's configuration program, living in the notification area.
#include "CKaltruneApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvel"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    // The window is hidden most of the time; closing it never ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    quorvel::app::CKaltruneApp app;
    return app.InitInstance(arguments);
}
