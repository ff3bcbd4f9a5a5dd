#include "gui/app/named_events.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace quorvel::app {

namespace {

// Where glibc keeps a named semaphore: "/dev/shm/sem." followed by the name without its slash.
std::string ObjectPath(const std::string& name) {
    return "/dev/shm/sem." + name.substr(1);
}

// Whether an existing event was made by this user and nobody else can reach it. /dev/shm is a
// sticky folder, so such an object cannot be replaced by anybody else before it is opened.
bool OwnAndPrivate(const std::string& name) {
    struct stat info {};
    return ::lstat(ObjectPath(name).c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

} // namespace

NamedEvents::~NamedEvents() {
    Close();
}

void NamedEvents::Finish() const {
    if (creating.joinable()) {
        creating.join();
    }
}

void NamedEvents::CreateInBackground(std::function<void(int open)> done) {
    Finish();
    creating = std::thread([this, done = std::move(done)] {
        const int open = Create();
        if (done) {
            done(open);
        }
    });
}

std::string NamedEvents::Name(int i, uid_t user) {
    char name[64];
    std::snprintf(name, sizeof(name), "/%sMain_%02d.%u", "Kaltrune_Event_", i, static_cast<unsigned>(user));
    return name + Scope();
}

std::string NamedEvents::Scope() {
    const char* scope = std::getenv(SCOPE_VARIABLE);
    if (scope == nullptr || *scope == '\0' || std::strlen(scope) > SCOPE_MAX) {
        return {};
    }
    for (const char* c = scope; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)) == 0 && *c != '-' && *c != '_') {
            return {};
        }
    }
    return std::string(".") + scope;
}

int NamedEvents::Create() {
    for (int i = 0; i < COUNT; ++i) {
        if (events[i] != nullptr) {
            continue;
        }
        const std::string name = Name(i + 1);
        sem_t* event = sem_open(name.c_str(), O_CREAT | O_EXCL, 0600, 0);
        if (event == SEM_FAILED && errno == EEXIST && OwnAndPrivate(name)) {
            event = sem_open(name.c_str(), 0);
        }
        events[i] = event == SEM_FAILED ? nullptr : event;
    }
    return CountOpen();
}

void NamedEvents::Close() {
    Finish();
    for (int i = 0; i < COUNT; ++i) {
        if (events[i] != nullptr) {
            sem_close(events[i]);
            sem_unlink(Name(i + 1).c_str());
            events[i] = nullptr;
        }
    }
}

int NamedEvents::OpenCount() const {
    Finish();
    return CountOpen();
}

int NamedEvents::CountOpen() const {
    int count = 0;
    for (const sem_t* event : events) {
        count += event != nullptr ? 1 : 0;
    }
    return count;
}

} // namespace quorvel::app
