// quorvel: the keyboard's configuration program, living in the notification area.
#include "gui/app/CKaltruneApp.h"

int main(int argc, char** argv) {
    quorvel::app::CKaltruneApp app;
    return app.InitInstance(argc, argv);
}
