#include "gui/app/named_events.h"

#include <cstdio>
#include <fcntl.h>

namespace quorvel::app {

NamedEvents::~NamedEvents() {
    Close();
}

std::string NamedEvents::Name(int i) {
    char name[48];
    std::snprintf(name, sizeof(name), "/%sMain_%02d", "Kaltrune_Event_", i);
    return name;
}

int NamedEvents::Create() {
    for (int i = 0; i < COUNT; ++i) {
        if (events[i] != nullptr) {
            continue;
        }
        sem_t* event = sem_open(Name(i + 1).c_str(), O_CREAT, 0600, 0);
        events[i] = event == SEM_FAILED ? nullptr : event;
    }
    return OpenCount();
}

void NamedEvents::Close() {
    for (int i = 0; i < COUNT; ++i) {
        if (events[i] != nullptr) {
            sem_close(events[i]);
            sem_unlink(Name(i + 1).c_str());
            events[i] = nullptr;
        }
    }
}

int NamedEvents::OpenCount() const {
    int count = 0;
    for (const sem_t* event : events) {
        count += event != nullptr ? 1 : 0;
    }
    return count;
}

} // namespace quorvel::app
