// The 208 named events other processes of the keyboard software open by name: POSIX named
// semaphores /Kaltrune_Event_Main_01 .. /Kaltrune_Event_Main_208, mode 0600. The program itself
// neither waits on nor signals them.
#pragma once

#include <array>
#include <semaphore.h>
#include <string>

namespace quorvel::app {

class NamedEvents {
public:
    static constexpr int COUNT = 208;

    NamedEvents() = default;
    ~NamedEvents();
    NamedEvents(const NamedEvents&) = delete;
    NamedEvents& operator=(const NamedEvents&) = delete;

    /// The name of event i (1..208): "/Kaltrune_Event_Main_01" .. "/Kaltrune_Event_Main_208".
    static std::string Name(int i);

    /// Creates (or opens) every event, not signalled. Failures are not reported; returns how many
    /// exist afterwards.
    int Create();

    /// Closes every event and removes its name. Safe to call twice.
    void Close();

    int OpenCount() const;

private:
    std::array<sem_t*, COUNT> events{};
};

} // namespace quorvel::app
