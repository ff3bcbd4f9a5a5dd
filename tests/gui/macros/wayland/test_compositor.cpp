/*
 * Serves a Wayland client from tables of handlers, one table per protocol interface, where
 * requests that need no effect go to an empty handler. Start() builds the display, its globals and
 * the wake-up descriptor on the caller's thread and then hands the display to a loop thread, on
 * which the handlers run. Windows are kept in a list whose last entry is the active one, and a new
 * or vanished window leads to fresh configure events. Inhibitor requests are written down under
 * the compositor's mutex, which is what the test's thread reads them through. The inhibit manager
 * is offered or withdrawn by setting a flag, waking the loop and waiting until the loop thread has
 * acted on it.
 */
#include "test_compositor.h"

#include "keyboard-shortcuts-inhibit-server.h"
#include "xdg-shell-server.h"

#include <wayland-server.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <list>

namespace quorvel::test {

// Lets the handlers below, which are free functions, reach the private members. It stays outside
// the unnamed namespace because the class befriends quorvel::test::CompositorAccess. Record()
// takes the mutex itself, so it must not be called with Mutex() held; Live() returns a bare
// reference, so its caller must hold Mutex().
struct CompositorAccess {
    static void Record(TestCompositor& c, const TestCompositor::InhibitRequest& r) { c.Record(r); }
    static std::mutex& Mutex(TestCompositor& c) { return c.mutex; }
    static auto& Live(TestCompositor& c) { return c.liveInhibitors; }
    static wl_global* Seat(TestCompositor& c) { return c.seat; }
};

namespace {

// Requests the tests' clients may send but whose effect nothing here needs.
void DestroyResource(wl_client*, wl_resource* resource) {
    // Runs the destroy callback the resource was given, if it has one: a toplevel leaves the list
    // through ToplevelGone here, just as it does when its client disconnects.
    wl_resource_destroy(resource);
}
// Args are the request's own arguments after the client and the resource, so each instance has
// exactly the type of the table slot it fills. The slots cannot be left null, since libwayland
// aborts on a request without a handler. The tables are positional: their entries must keep the
// order of the requests in the protocol.
template <typename... Args>
void Ignore(wl_client*, wl_resource*, Args...) {}

// --- wl_region, wl_surface, wl_compositor -------------------------------------------------------

const struct wl_region_interface regionImpl = {&DestroyResource, &Ignore<int32_t, int32_t, int32_t, int32_t>,
                                               &Ignore<int32_t, int32_t, int32_t, int32_t>};

void SurfaceAttach(wl_client*, wl_resource*, wl_resource* buffer, int32_t, int32_t) {
    // Nothing is drawn: the client may reuse the buffer at once.
    if (buffer != nullptr) {
        // A null buffer only detaches the surface's content, so there is nothing to give back
        // then.
        wl_buffer_send_release(buffer);
    }
}

// Tells the client at once that the frame is done, so a client that waits for this before drawing
// again never stalls. The callback is destroyed here because done is its one and last event.
void SurfaceFrame(wl_client* client, wl_resource*, uint32_t id) {
    wl_resource* callback = wl_resource_create(client, &wl_callback_interface, 1, id);
    wl_callback_send_done(callback, 0);
    wl_resource_destroy(callback);
}

const struct wl_surface_interface surfaceImpl = {&DestroyResource,
                                                 &SurfaceAttach,
                                                 &Ignore<int32_t, int32_t, int32_t, int32_t>,
                                                 &SurfaceFrame,
                                                 &Ignore<wl_resource*>,
                                                 &Ignore<wl_resource*>,
                                                 &Ignore<>,
                                                 &Ignore<int32_t>,
                                                 &Ignore<int32_t>,
                                                 &Ignore<int32_t, int32_t, int32_t, int32_t>,
                                                 &Ignore<int32_t, int32_t>};

void CreateSurface(wl_client* client, wl_resource* compositor, uint32_t id) {
    // The surface takes the version the client bound wl_compositor at, which is at most the 4
    // offered in Start().
    wl_resource* surface = wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(compositor), id);
    wl_resource_set_implementation(surface, &surfaceImpl, nullptr, nullptr);
}

void CreateRegion(wl_client* client, wl_resource*, uint32_t id) {
    wl_resource* region = wl_resource_create(client, &wl_region_interface, 1, id);
    wl_resource_set_implementation(region, &regionImpl, nullptr, nullptr);
}

const struct wl_compositor_interface compositorImpl = {&CreateSurface, &CreateRegion};

void BindCompositor(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &compositorImpl, nullptr, nullptr);
}

// --- wl_seat: no input devices; the seat is what inhibitors are asked for ------------------------

const struct wl_seat_interface seatImpl = {&Ignore<uint32_t>, &Ignore<uint32_t>, &Ignore<uint32_t>, &DestroyResource};

// Announces a seat without pointer, keyboard or touch: the capabilities are 0. The name event may
// go only to clients that bound a version that knows it; the seat is offered at 5, but a client
// may bind it at 1 and then gets capabilities alone.
void BindSeat(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &seatImpl, nullptr, nullptr);
    wl_seat_send_capabilities(resource, 0);
    if (version >= WL_SEAT_NAME_SINCE_VERSION) {
        wl_seat_send_name(resource, "seat0");
    }
}

// --- xdg-shell: every new toplevel is activated, the others deactivated ---------------------------

struct Toplevel {
    // Both resources are kept because one configure takes an event on each of them.
    wl_resource* toplevel;
    wl_resource* xdgSurface;
};
// Oldest first: the back is the active window, and ToplevelGone relies on that order.
std::list<Toplevel> toplevels; // used on the compositor's thread only

// Sends one complete configure. The toplevel event carries the state and must come first, as the
// xdg_surface event with its serial closes the sequence and makes the client apply it. An empty
// state array means not activated, and the size 0 by 0 leaves the size to the client.
void Configure(const Toplevel& t, bool activated) {
    wl_array states;
    wl_array_init(&states);
    if (activated) {
        *static_cast<uint32_t*>(wl_array_add(&states, sizeof(uint32_t))) = XDG_TOPLEVEL_STATE_ACTIVATED;
    }
    xdg_toplevel_send_configure(t.toplevel, 0, 0, &states);
    wl_array_release(&states);
    xdg_surface_send_configure(t.xdgSurface,
                               wl_display_next_serial(wl_client_get_display(wl_resource_get_client(t.toplevel))));
}

// Configures the whole list, not just the newest, so that the window active until now learns it no
// longer is. With three windows the calls pass false, false, true; with none nothing is sent.
void ActivateNewest() {
    for (auto it = toplevels.begin(); it != toplevels.end(); ++it) {
        Configure(*it, std::next(it) == toplevels.end());
    }
}

void ToplevelGone(wl_resource* resource) {
    // Has to be read before the removal, while the window can still be the back of the list. If an
    // older window goes, the active one stays as it is and no events are sent.
    const bool wasActive = !toplevels.empty() && toplevels.back().toplevel == resource;
    toplevels.remove_if([resource](const Toplevel& t) { return t.toplevel == resource; });
    if (wasActive) {
        ActivateNewest();
    }
}

const struct xdg_toplevel_interface toplevelImpl = {&DestroyResource,
                                                    &Ignore<wl_resource*>,
                                                    &Ignore<const char*>,
                                                    &Ignore<const char*>,
                                                    &Ignore<wl_resource*, uint32_t, int32_t, int32_t>,
                                                    &Ignore<wl_resource*, uint32_t>,
                                                    &Ignore<wl_resource*, uint32_t, uint32_t>,
                                                    &Ignore<int32_t, int32_t>,
                                                    &Ignore<int32_t, int32_t>,
                                                    &Ignore<>,
                                                    &Ignore<>,
                                                    &Ignore<wl_resource*>,
                                                    &Ignore<>,
                                                    &Ignore<>};

const struct xdg_popup_interface popupImpl = {&DestroyResource, &Ignore<wl_resource*, uint32_t>,
                                              &Ignore<wl_resource*, uint32_t>};

// Puts the new window at the back, which takes the activation from the one before. The first
// configure has to come from here, because the surface's commit is ignored and would not trigger
// it.
void GetToplevel(wl_client* client, wl_resource* xdgSurface, uint32_t id) {
    wl_resource* toplevel =
        wl_resource_create(client, &xdg_toplevel_interface, wl_resource_get_version(xdgSurface), id);
    wl_resource_set_implementation(toplevel, &toplevelImpl, nullptr, &ToplevelGone);
    toplevels.push_back({toplevel, xdgSurface});
    ActivateNewest();
}

// Places each popup at 0, 0 with 100 by 100, whatever the positioner asked, as the positioner's
// requests are ignored. Popups do not enter the toplevel list, so opening one leaves the active
// window active.
void GetPopup(wl_client* client, wl_resource* xdgSurface, uint32_t id, wl_resource*, wl_resource*) {
    wl_resource* popup = wl_resource_create(client, &xdg_popup_interface, wl_resource_get_version(xdgSurface), id);
    wl_resource_set_implementation(popup, &popupImpl, nullptr, nullptr);
    xdg_popup_send_configure(popup, 0, 0, 100, 100);
    xdg_surface_send_configure(xdgSurface, wl_display_next_serial(wl_client_get_display(client)));
}

const struct xdg_surface_interface xdgSurfaceImpl = {&DestroyResource, &GetToplevel, &GetPopup,
                                                     &Ignore<int32_t, int32_t, int32_t, int32_t>, &Ignore<uint32_t>};

const struct xdg_positioner_interface positionerImpl = {&DestroyResource,
                                                        &Ignore<int32_t, int32_t>,
                                                        &Ignore<int32_t, int32_t, int32_t, int32_t>,
                                                        &Ignore<uint32_t>,
                                                        &Ignore<uint32_t>,
                                                        &Ignore<uint32_t>,
                                                        &Ignore<int32_t, int32_t>,
                                                        &Ignore<>,
                                                        &Ignore<int32_t, int32_t>,
                                                        &Ignore<uint32_t>};

void CreatePositioner(wl_client* client, wl_resource* base, uint32_t id) {
    wl_resource* positioner = wl_resource_create(client, &xdg_positioner_interface, wl_resource_get_version(base), id);
    wl_resource_set_implementation(positioner, &positionerImpl, nullptr, nullptr);
}

void GetXdgSurface(wl_client* client, wl_resource* base, uint32_t id, wl_resource*) {
    wl_resource* xdgSurface = wl_resource_create(client, &xdg_surface_interface, wl_resource_get_version(base), id);
    wl_resource_set_implementation(xdgSurface, &xdgSurfaceImpl, nullptr, nullptr);
}

const struct xdg_wm_base_interface wmBaseImpl = {&DestroyResource, &CreatePositioner, &GetXdgSurface,
                                                 &Ignore<uint32_t>};

void BindWmBase(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &xdg_wm_base_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &wmBaseImpl, nullptr, nullptr);
}

// --- the keyboard-shortcuts inhibit manager ----------------------------------------------------

struct Inhibitor {
    TestCompositor* compositor;
    // Surface id and seat together are the key of this inhibitor's entry in liveInhibitors; the
    // seat serves there only as an address to compare.
    std::uint32_t surface;
    wl_resource* seat;
};

// Handles the client's own destroy request, the one path that records an end; a disconnect reaches
// InhibitorGone alone and leaves no record. Recording comes first because wl_resource_destroy runs
// InhibitorGone, which frees the inhibitor.
void DestroyInhibitor(wl_client*, wl_resource* resource) {
    auto* inhibitor = static_cast<Inhibitor*>(wl_resource_get_user_data(resource));
    CompositorAccess::Record(*inhibitor->compositor, {false, inhibitor->surface, false, false});
    wl_resource_destroy(resource);
}

void InhibitorGone(wl_resource* resource) {
    auto* inhibitor = static_cast<Inhibitor*>(wl_resource_get_user_data(resource));
    {
        std::lock_guard lock(CompositorAccess::Mutex(*inhibitor->compositor));
        auto& live = CompositorAccess::Live(*inhibitor->compositor);
        // InhibitShortcuts added one entry per inhibitor, so there is one to find. If the same
        // surface and seat were inhibited twice, only one of the two equal entries goes and the
        // surface still counts as inhibited.
        live.erase(
            std::find(live.begin(), live.end(), std::pair<std::uint32_t, void*>{inhibitor->surface, inhibitor->seat}));
    }
    delete inhibitor;
}

const struct zwp_keyboard_shortcuts_inhibitor_v1_interface inhibitorImpl = {&DestroyInhibitor};

// Records the request and grants it at once. A second inhibitor for a surface and seat that
// already have one is created like the first and merely marked, so a test sees the duplicate in
// the record instead of losing its connection to a protocol error.
void InhibitShortcuts(wl_client* client, wl_resource* manager, uint32_t id, wl_resource* surface, wl_resource* seat) {
    auto& compositor = *static_cast<TestCompositor*>(wl_resource_get_user_data(manager));
    const std::uint32_t surfaceId = wl_resource_get_id(surface);
    bool twice = false;
    {
        std::lock_guard lock(CompositorAccess::Mutex(compositor));
        auto& live = CompositorAccess::Live(compositor);
        // Looked up before the new entry is added, or each request would find itself. The first
        // request for a pair gives false, another one while the first inhibitor lives gives true,
        // and one after its destruction false again.
        twice = std::find(live.begin(), live.end(), std::pair<std::uint32_t, void*>{surfaceId, seat}) != live.end();
        live.emplace_back(surfaceId, seat);
    }
    // Compares the resource's implementation pointer with seatImpl, which BindSeat gives to every
    // seat resource it makes.
    const bool knownSeat = wl_resource_instance_of(seat, &wl_seat_interface, &seatImpl) != 0;
    // Comes after the block above because Record() locks the same mutex, which is not recursive.
    CompositorAccess::Record(compositor, {true, surfaceId, knownSeat, twice});
    wl_resource* resource = wl_resource_create(client, &zwp_keyboard_shortcuts_inhibitor_v1_interface, 1, id);
    // The resource owns the Inhibitor from here on; InhibitorGone deletes it however the resource
    // ends.
    wl_resource_set_implementation(resource, &inhibitorImpl, new Inhibitor{&compositor, surfaceId, seat},
                                   &InhibitorGone);
    zwp_keyboard_shortcuts_inhibitor_v1_send_active(resource);
}

const struct zwp_keyboard_shortcuts_inhibit_manager_v1_interface managerImpl = {&DestroyResource, &InhibitShortcuts};

void BindInhibitManager(wl_client* client, void* data, uint32_t version, uint32_t id) {
    wl_resource* resource =
        wl_resource_create(client, &zwp_keyboard_shortcuts_inhibit_manager_v1_interface, static_cast<int>(version), id);
    // Hands on the TestCompositor that ApplyOffer registered with the global; InhibitShortcuts
    // takes it back out of the manager's user data.
    wl_resource_set_implementation(resource, &managerImpl, data, nullptr);
}

} // namespace

TestCompositor::TestCompositor() = default;

TestCompositor::~TestCompositor() {
    // The loop has to end before anything is destroyed, since its handlers use the display. If
    // Start() failed or was not called there is no thread to join.
    if (loop.joinable()) {
        wl_display_terminate(display);
        loop.join();
    }
    if (display != nullptr) {
        // The display frees its loop but not the sources still on it.
        if (wakeSource != nullptr) {
            wl_event_source_remove(wakeSource);
        }
        // Destroying the clients runs InhibitorGone for inhibitors still alive, which needs the
        // mutex and liveInhibitors; both last until this body has ended.
        wl_display_destroy_clients(display);
        wl_display_destroy(display);
    }
    if (wakeFd >= 0) {
        ::close(wakeFd);
    }
}

// On failure the display is left for the destructor, and no thread is started. On success the
// socket's name is copied into the returned string.
std::string TestCompositor::Start() {
    display = wl_display_create();
    const char* socket = wl_display_add_socket_auto(display);
    if (socket == nullptr || wl_display_init_shm(display) != 0) {
        return {};
    }
    wl_global_create(display, &wl_compositor_interface, 4, nullptr, &BindCompositor);
    seat = wl_global_create(display, &wl_seat_interface, 5, nullptr, &BindSeat);
    wl_global_create(display, &xdg_wm_base_interface, 1, nullptr, &BindWmBase);
    wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    wakeSource = wl_event_loop_add_fd(wl_display_get_event_loop(display), wakeFd, WL_EVENT_READABLE, &Wake, this);
    // Called directly, as no loop runs yet; offerWanted starts as true, so the manager is there
    // from the beginning unless it is withdrawn.
    ApplyOffer();
    // Started last: from here on the display belongs to the loop thread, and other threads go
    // through OfferInhibitManager() to change its globals.
    loop = std::thread([this] { wl_display_run(display); });
    return socket;
}

int TestCompositor::Wake(int fd, std::uint32_t, void* data) {
    std::uint64_t count = 0;
    // Reading resets the eventfd's counter to 0; otherwise the descriptor would stay readable and
    // the loop would call this again and again. Several writes may merge into one wake-up, which
    // does no harm because offerWanted holds the latest wish.
    [[maybe_unused]] const auto read = ::read(fd, &count, sizeof count);
    static_cast<TestCompositor*>(data)->ApplyOffer();
    return 0;
}

// Brings the global in line with offerWanted. Asking for the state it already has changes nothing,
// but still reports the offer as applied, or the caller would wait forever.
void TestCompositor::ApplyOffer() {
    std::lock_guard lock(mutex);
    if (offerWanted && inhibitManager == nullptr) {
        inhibitManager = wl_global_create(display, &zwp_keyboard_shortcuts_inhibit_manager_v1_interface, 1, this,
                                          &BindInhibitManager);
    } else if (!offerWanted && inhibitManager != nullptr) {
        wl_global_destroy(inhibitManager);
        inhibitManager = nullptr;
    }
    offerApplied = true;
    changed.notify_all();
}

// Needs a successful Start(), because only the loop thread ends the wait, and must not be called
// on that thread.
void TestCompositor::OfferInhibitManager(bool offer) {
    std::unique_lock lock(mutex);
    offerWanted = offer;
    // Cleared before the wake-up and under the mutex, so a true left from an earlier offer cannot
    // end the wait early. ApplyOffer cannot get the mutex until the wait below releases it, so its
    // notification is not missed.
    offerApplied = false;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
    changed.wait(lock, [this] { return offerApplied; });
}

void TestCompositor::Record(const InhibitRequest& request) {
    std::lock_guard lock(mutex);
    requests.push_back(request);
}

// Returns a copy made under the lock, so the test can walk it while the loop thread records more.
std::vector<TestCompositor::InhibitRequest> TestCompositor::InhibitRequests() {
    std::lock_guard lock(mutex);
    return requests;
}

// Forgets the history only: liveInhibitors stays, so an inhibitor made before the call still marks
// a second one as already inhibited.
void TestCompositor::ClearInhibitRequests() {
    std::lock_guard lock(mutex);
    requests.clear();
}

} // namespace quorvel::test
