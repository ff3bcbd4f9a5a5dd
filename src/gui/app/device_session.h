// The keyboard for the whole process: the bound device library, the link with its readers and the
// command set, and what the link's notices make happen in the main window.
//
// The library is never told to end and its threads may deliver a notice at any time, so this object
// lives until the process ends; a main window attaches itself while it runs. Every worker reaches
// the window only through the application object on the GUI thread, never through a pointer of its
// own, so a window may go away while a handling waits for it.
#pragma once

#include "device/device_commands.h"
#include "device/device_link.h"
#include "device/device_observer.h"
#include "device/device_service_api.h"
#include "profiles/keyboard_export.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace quorvel {
struct CoreContext;
}

namespace quorvel::app {

class DeviceSession : public DeviceObserver {
public:
    DeviceSession() = default;
    ~DeviceSession() override;
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    /// Binds the library and starts the link on it. Once bound, later calls return success at once.
    BindResult Bind(const std::filesystem::path& library);
    bool IsBound() const { return link != nullptr; }
    DeviceLink* Link() const { return link.get(); }
    DeviceCommands* Commands() const { return commands.get(); }

    /**
     * Makes `window` the receiver of the notices (GUI thread). The handling state starts afresh:
     * no keyboard handled yet, the window not ready, the auto-open flag as given.
     */
    void AttachWindow(QObject* window, CoreContext* core, bool noAutoOpen);
    /// Stops the notices reaching `window` (GUI thread); a handling in progress stops talking to it.
    void DetachWindow(QObject* window);

    /// The window is ready for the notices (or no longer): a handling waiting for it goes on at once.
    void SetWindowReady(bool ready);
    bool WindowReady() const { return windowReady.load(); }
    /// The keyboard count the last handling finished with (0 = none).
    int LastHandledCount() const { return lastHandledCount.load(); }
    bool NoAutoOpen() const { return noAutoOpen.load(); }
    void SetNoAutoOpen() { noAutoOpen.store(true); }
    /// The first keyboard found opens the window after all (there is no tray icon to open it from).
    void AllowAutoOpen() { noAutoOpen.store(false); }
    /// Handlings of a count change running now (tests wait for 0 before a window goes away).
    int HandlingsInProgress() const { return handlings.load(); }

    /// What the handling of the keyboards found at the start read of the keyboard's configuration (the
    /// first half of LoadKeyboardConfiguration(), while the window was not ready and built itself), for
    /// the window to install; once, and only for the window attached now.
    std::optional<LoadedConfiguration> TakeConfigurationReadAtStart();

    /// The handling of one change of the keyboard count, on the link's worker.
    void DeviceChangeThread(int count) override;
    void PostBankSwitched(int bank) override;
    void PostLightingReread() override;
    void PostAlternateIcon(bool alternate) override;

private:
    /// Delivers a message on the GUI thread to the window of attachment `target`, if it is still
    /// attached then, and waits for its answer.
    std::intptr_t SendToWindow(int target, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    /// Queues a message for the window attached now; never waits.
    void PostToWindow(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

    DeviceServiceApi api;
    std::unique_ptr<DeviceLink> link;
    std::unique_ptr<DeviceCommands> commands;

    QPointer<QObject> window; // read and written on the GUI thread only
    std::atomic<CoreContext*> core{nullptr};
    // Changes with every attachment, so a handling started for one window never talks to the next.
    std::atomic<int> attachment{0};
    int attachments = 0;
    std::atomic<bool> windowReady{false};
    // Wakes a handling that waits for the window to be ready, or for it to go.
    std::mutex readyLock;
    std::condition_variable readyChanged;
    // Guarded by readyLock: the configuration read at the start and the attachment it was read for.
    std::optional<LoadedConfiguration> readAtStart;
    int readAtStartFor = 0;
    std::atomic<bool> noAutoOpen{false};
    std::atomic<int> lastHandledCount{0};
    std::atomic<int> handlings{0};
};

} // namespace quorvel::app
