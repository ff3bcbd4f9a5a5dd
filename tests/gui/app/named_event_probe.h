// Whether a named event of the running program exists, seen from outside as another process would.
#pragma once

#include "gui/app/named_events.h"

#include <fcntl.h>
#include <semaphore.h>

namespace quorvel::app::test {

inline bool EventExists(int i) {
    sem_t* event = sem_open(NamedEvents::Name(i).c_str(), 0);
    if (event == SEM_FAILED) {
        return false;
    }
    sem_close(event);
    return true;
}

} // namespace quorvel::app::test
