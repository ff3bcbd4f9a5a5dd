// quorvel: the keyboard's configuration program, living in the notification area.
#include "gui/app/CKaltruneApp.h"
#include "gui/app/memory_tuning.h"
#include "gui/app/start_phase.h"

int main(int argc, char** argv) {
    quorvel::app::ReturnLargeBlocksToTheSystem();
    // What came before — loading and linking the libraries — is the start's first phase.
    const long long entered = quorvel::app::MonotonicMicroseconds();
    quorvel::app::StartPhase::Tell("main", entered, entered);
    quorvel::app::CKaltruneApp app;
    return app.InitInstance(argc, argv);
}
