// The 208 named events other processes of the keyboard software open by name: POSIX named
// semaphores, one set per user, mode 0600. The program itself neither waits on nor signals them.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <semaphore.h>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace quorvel::app {

class NamedEvents {
public:
    static constexpr int COUNT = 208;

    NamedEvents() = default;
    ~NamedEvents();
    NamedEvents(const NamedEvents&) = delete;
    NamedEvents& operator=(const NamedEvents&) = delete;

    /// The variable naming a set of events of its own: programs run side by side (tests) each see
    /// only their own set. Letters, digits, '-' and '_', at most SCOPE_MAX; anything else is ignored.
    static constexpr const char* SCOPE_VARIABLE = "QUORVEL_EVENT_SCOPE";
    static constexpr std::size_t SCOPE_MAX = 32;

    /// The name of event i (1..208) of a user: "/Kaltrune_Event_Main_01.UID" ..
    /// "/Kaltrune_Event_Main_208.UID", followed by ".SCOPE" when QUORVEL_EVENT_SCOPE names one. Each
    /// user has a set of their own.
    static std::string Name(int i, uid_t user = ::geteuid());

    /**
     * Creates every event, not signalled. An event of that name that exists already is used only
     * when it is the user's own and closed to everybody else (left by an earlier run that did not
     * end well); one that anybody else made is left alone and counts as not created. Returns how
     * many events are open afterwards.
     */
    int Create();

    /// Create() on a thread of its own, so that the start does not wait for 208 files to be made;
    /// `done` gets what Create() returned, on that thread. Close(), OpenCount() and the end of the
    /// object wait for it.
    void CreateInBackground(std::function<void(int open)> done);

    /// Closes every event and removes its name. Safe to call twice.
    void Close();

    int OpenCount() const;

private:
    /// Waits for a CreateInBackground() that is still at work.
    void Finish() const;
    int CountOpen() const;

    /// ".SCOPE" from QUORVEL_EVENT_SCOPE, or empty.
    static std::string Scope();

    std::array<sem_t*, COUNT> events{};
    mutable std::thread creating;
};

} // namespace quorvel::app
