/*
 * Keeps at most one shortcut inhibitor alive on Qt's own Wayland connection. A grab drops the
 * previous inhibitor, fetches Qt's display, surface and seat, binds the compositor's manager on
 * first use and then asks it for a new inhibitor. The manager and private event queue are kept
 * between grabs and go only with the object. Where the platform gives no Wayland handles or the
 * compositor lacks the protocol, a grab simply has no inhibitor.
 */
#include "gui/macros/wayland_shortcut_inhibit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include "keyboard-shortcuts-inhibit-client.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace quorvel::macros {
namespace {

Q_LOGGING_CATEGORY(lcQuorvelGrab, "quorvel.grab", QtInfoMsg)

// Every dialog of the run asks the same compositor: one line in the log says it offers nothing.
std::atomic_bool missingReported = false;

class WaylandShortcutInhibit final : public ShortcutInhibit {
public:
    WaylandShortcutInhibit() = default;
    WaylandShortcutInhibit(const WaylandShortcutInhibit&) = delete;
    WaylandShortcutInhibit& operator=(const WaylandShortcutInhibit&) = delete;
    ~WaylandShortcutInhibit() override;

    void Inhibit(QWindow& window) override;
    void Release() override;

private:
    // Binds the manager on a queue of our own: Qt's queue never sees our objects, and the roundtrip
    // dispatches nothing of Qt's.
    void Bind(wl_display* connection);
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
    // Once Qt's connection is gone at exit, nothing of ours may be touched.
    static bool ConnectionGone() { return QCoreApplication::instance() == nullptr || QCoreApplication::closingDown(); }

    // Borrowed from Qt and never disconnected here. Non-null also means that Bind has run, so a
    // compositor without the manager is not asked again at each grab.
    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    zwp_keyboard_shortcuts_inhibit_manager_v1* manager = nullptr;
    zwp_keyboard_shortcuts_inhibitor_v1* inhibitor = nullptr;
};

WaylandShortcutInhibit::~WaylandShortcutInhibit() {
    if (ConnectionGone()) {
        return;
    }
    Release();
    if (manager != nullptr) {
        zwp_keyboard_shortcuts_inhibit_manager_v1_destroy(manager);
    }
    // Last, because the proxies attached to a queue must be destroyed before it.
    if (queue != nullptr) {
        wl_event_queue_destroy(queue);
    }
}

// Called during Bind's roundtrip for each global announced; `data` is the object passed to
// wl_registry_add_listener. The first match is kept, and the manager inherits the registry's
// private queue.
void WaylandShortcutInhibit::Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                                    std::uint32_t) {
    auto* self = static_cast<WaylandShortcutInhibit*>(data);
    if (self->manager == nullptr &&
        std::strcmp(interface, zwp_keyboard_shortcuts_inhibit_manager_v1_interface.name) == 0) {
        self->manager = static_cast<zwp_keyboard_shortcuts_inhibit_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_keyboard_shortcuts_inhibit_manager_v1_interface, 1));
    }
}

void WaylandShortcutInhibit::Bind(wl_display* connection) {
    display = connection;
    queue = wl_display_create_queue(display);
    // The registry takes its queue from the wrapper, so it is on ours from birth. Changing the
    // queue of the display itself would move Qt's events too.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    // Static because libwayland keeps the pointer to the listener, not a copy.
    static const wl_registry_listener listener = {&Global, &GlobalRemove};
    wl_registry_add_listener(registry, &listener, this);
    // Blocks until the compositor has answered; by then every global present has passed through
    // Global, so `manager` is settled.
    wl_display_roundtrip_queue(display, queue);
    wl_registry_destroy(registry);
    if (manager == nullptr && !missingReported.exchange(true)) {
        qCInfo(lcQuorvelGrab) << "the compositor offers no keyboard-shortcuts inhibition: while a key is captured"
                                 " or a macro recorded, the desktop's own shortcuts still go to the desktop";
    }
}

// Releases first: the protocol treats a second inhibitor for the same surface and seat as an
// error, which would end Qt's connection.
void WaylandShortcutInhibit::Inhibit(QWindow& window) {
    Release();
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (native == nullptr) {
        return;
    }
    auto* connection = static_cast<wl_display*>(native->nativeResourceForWindow("display", &window));
    auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", &window));
    auto* seat = static_cast<wl_seat*>(native->nativeResourceForIntegration("wl_seat"));
    if (connection == nullptr || surface == nullptr || seat == nullptr) {
        return;
    }
    if (display == nullptr) {
        Bind(connection);
    }
    // A manager belongs to the connection it was bound on and cannot take another connection's
    // surface.
    if (manager == nullptr || connection != display) {
        return;
    }
    inhibitor = zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(manager, surface, seat);
    // Requests wait in a client-side buffer; flushing sends this one now instead of at Qt's next
    // flush.
    wl_display_flush(display);
}

// Harmless to repeat: without an inhibitor it returns at once. The manager stays bound for the
// next grab.
void WaylandShortcutInhibit::Release() {
    if (inhibitor == nullptr || ConnectionGone()) {
        return;
    }
    zwp_keyboard_shortcuts_inhibitor_v1_destroy(inhibitor);
    inhibitor = nullptr;
    wl_display_flush(display);
    // The compositor's answers (active, inactive) are not needed: drop what has come.
    wl_display_dispatch_queue_pending(display, queue);
}

} // namespace

std::unique_ptr<ShortcutInhibit> MakeWaylandShortcutInhibit() {
    return std::make_unique<WaylandShortcutInhibit>();
}

} // namespace quorvel::macros
