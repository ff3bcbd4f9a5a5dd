// A Wayland compositor for tests, running on a thread of the test process: enough of the core
// protocol, shared memory and xdg-shell for Qt's Wayland platform to show windows, the newest
// toplevel activated, and the keyboard-shortcuts inhibit manager, whose requests it records.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct wl_display;
struct wl_event_source;
struct wl_global;

namespace quorvel::test {

class TestCompositor {
public:
    struct InhibitRequest {
        bool create = false;           // false: the inhibitor was destroyed
        std::uint32_t surface = 0;     // the client's id of the surface
        bool knownSeat = false;        // the seat is one of this compositor's
        bool alreadyInhibited = false; // a second inhibitor for the same surface and seat
    };

    TestCompositor();
    ~TestCompositor();
    TestCompositor(const TestCompositor&) = delete;
    TestCompositor& operator=(const TestCompositor&) = delete;

    /// Listens in $XDG_RUNTIME_DIR; empty when it cannot.
    std::string Start();
    /// Offers or withdraws the inhibit manager; returns when it is done.
    void OfferInhibitManager(bool offer);
    std::vector<InhibitRequest> InhibitRequests();
    void ClearInhibitRequests();

private:
    friend struct CompositorAccess;
    static int Wake(int fd, std::uint32_t mask, void* data);
    void ApplyOffer();
    void Record(const InhibitRequest& request);

    wl_display* display = nullptr;
    wl_global* seat = nullptr;
    wl_global* inhibitManager = nullptr;
    int wakeFd = -1;
    wl_event_source* wakeSource = nullptr;
    std::thread loop;

    std::mutex mutex;
    std::condition_variable changed;
    bool offerWanted = true;
    bool offerApplied = false;
    std::vector<InhibitRequest> requests;
    std::vector<std::pair<std::uint32_t, void*>> liveInhibitors; // surface id, seat resource
};

} // namespace quorvel::test
