/*
 * Binds the device library and turns the link's notices into messages for the attached main
 * window. DeviceChangeThread runs on a worker, while messages are delivered on the GUI thread; the
 * attachment number tells a delivery whether its window is still the one meant. readyLock and
 * readyChanged join the two sides: a handling waits on them until the window is ready or gone.
 */
#include "gui/app/device_session.h"

#include "gui/app/app_log.h"
#include "gui/app/main_ids.h"
#include "gui/app/start_phase.h"
#include "gui/ui/WindowMessage.h"
#include "profiles/active_slot.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace quorvel::app {

DeviceSession::~DeviceSession() {
    // The link must stop calling this object before the members behind its notices are destroyed.
    if (link) {
        link->SetObserver(nullptr);
    }
}

BindResult DeviceSession::Bind(const std::filesystem::path& library) {
    if (link) {
        return {1, {}};
    }
    BindResult result = api.Bind(library.string());
    if (result.result != 1) {
        return result;
    }
    // The link is built on the api and the commands on the link. The observer is set last, so no
    // notice comes in before both exist. A failed bind has returned above with link still null, so
    // Bind can be tried again.
    link = std::make_unique<DeviceLink>(api);
    commands = std::make_unique<DeviceCommands>(*link);
    link->SetObserver(this);
    return result;
}

void DeviceSession::AttachWindow(QObject* window_, CoreContext* core_, bool noAutoOpen_) {
    window = window_;
    core.store(core_);
    noAutoOpen.store(noAutoOpen_);
    lastHandledCount.store(0);
    {
        // The wait in DeviceChangeThread tests these values under readyLock. Changed outside it,
        // they could slip in between that test and the sleep, and the wake-up would be lost.
        std::lock_guard lock(readyLock);
        windowReady.store(false);
        attachment.store(++attachments);
        readAtStart.reset();
    }
    readyChanged.notify_all();
}

void DeviceSession::DetachWindow(QObject* window_) {
    // A late detach of an earlier window must not cut off the one attached since.
    if (window == window_) {
        window = nullptr;
        core.store(nullptr);
        {
            std::lock_guard lock(readyLock);
            attachment.store(0);
            windowReady.store(false);
        }
        readyChanged.notify_all();
    }
}

std::optional<LoadedConfiguration> DeviceSession::TakeConfigurationReadAtStart() {
    std::lock_guard lock(readyLock);
    std::optional<LoadedConfiguration> taken;
    // A configuration read for another attachment is dropped instead of handed out.
    if (readAtStartFor == attachment.load()) {
        taken.swap(readAtStart);
    }
    readAtStart.reset();
    return taken;
}

void DeviceSession::SetWindowReady(bool ready) {
    {
        std::lock_guard lock(readyLock);
        windowReady.store(ready);
    }
    readyChanged.notify_all();
}

std::intptr_t DeviceSession::SendToWindow(int target, std::uint32_t message, std::uintptr_t wParam,
                                          std::intptr_t lParam) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return 0;
    }
    std::intptr_t result = 0;
    const auto deliver = [&] {
        // The number tells one window from the next, and the QPointer is null once the window
        // object is destroyed. If either test fails, the answer stays 0.
        if (attachment.load() == target && !window.isNull()) {
            result = ui::SendWindowMessage(window.data(), message, wParam, lParam);
        }
    };
    // A blocking queued call from the GUI thread to itself would deadlock, so there the message is
    // delivered directly. Other threads sleep until deliver has run, which is why it may capture
    // locals by reference.
    if (QThread::currentThread() == application->thread()) {
        deliver();
    } else {
        QMetaObject::invokeMethod(application, deliver, Qt::BlockingQueuedConnection);
    }
    return result;
}

void DeviceSession::PostToWindow(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return;
    }
    // Taken when posting: a message queued under attachment 1 is dropped if 2 is current when it
    // runs. The lambda captures by value because the caller does not wait.
    const int target = attachment.load();
    QMetaObject::invokeMethod(
        application,
        [this, target, message, wParam, lParam] {
            if (attachment.load() == target && !window.isNull()) {
                ui::SendWindowMessage(window.data(), message, wParam, lParam);
            }
        },
        Qt::QueuedConnection);
}

void DeviceSession::DeviceChangeThread(int count) {
    const int target = attachment.load();
    if (target == 0 || count == lastHandledCount.load()) {
        return;
    }
    ++handlings;
    const auto stillAttached = [&] { return attachment.load() == target; };
    CoreContext* context = core.load();
    if (count != 0) {
        if (context != nullptr) {
            StartPhase readPhase("keyboard read");
            ReadKeyboardOnArrival(*context);
            // The keyboards found at the start: the window is still building itself and cannot be
            // used, so its configuration is read here meanwhile instead of after, on the GUI thread.
            if (!windowReady.load()) {
                LoadedConfiguration loaded = ReadKeyboardIntoCache(*context);
                // The lock covers only the storing and is released before the send below. The GUI
                // thread takes readyLock too, so a blocking send under it could deadlock.
                std::lock_guard lock(readyLock);
                if (stillAttached()) {
                    readAtStart = std::move(loaded);
                    readAtStartFor = target;
                }
            }
        }
        if (stillAttached()) {
            SendToWindow(target, WM_MAIN_PROFILE, TAG_PROF, 0);
        }
    } else if (lastHandledCount.load() != 0) {
        if (context != nullptr) {
            ForgetKeyboard(*context);
        }
        if (stillAttached()) {
            SendToWindow(target, WM_MAIN_DEVICE_GONE, 0, 0);
            SendToWindow(target, WM_APP_HIDE_WINDOW, 0, 0);
        }
    }
    StartPhase waitPhase("waiting for the window");
    {
        std::unique_lock lock(readyLock);
        // A detach or a new attachment ends the wait as well; the test after it then skips the
        // tray icon and the count.
        readyChanged.wait(lock, [&] { return !stillAttached() || windowReady.load(); });
    }
    waitPhase.End();
    if (stillAttached()) {
        SendToWindow(target, WM_APP_TRAY_ICON, 0, count != 0 ? ICON_CONNECTED : ICON_APP);
        lastHandledCount.store(count);
        qCDebug(lcQuorvelApp) << "keyboards:" << count;
        if (!noAutoOpen.load() && count != 0) {
            // Posted, so the worker does not wait for the window to open. Setting the flag
            // afterwards keeps a keyboard that is unplugged and plugged in again from opening the
            // window a second time, unless AllowAutoOpen clears it.
            PostToWindow(WM_MAIN_OPEN, TAG_OPEN, 0);
            noAutoOpen.store(true);
        }
    }
    --handlings;
}

void DeviceSession::PostBankSwitched(int bank) {
    PostToWindow(WM_APP_BANK_SWITCHED, static_cast<std::uintptr_t>(bank), 0);
}

void DeviceSession::PostLightingReread() {
    PostToWindow(WM_APP_LIGHTING_REREAD, 0, 0);
}

void DeviceSession::PostAlternateIcon(bool alternate) {
    // The handling of a count change sends this same message with wParam 0 and an icon in lParam;
    // here wParam carries the choice and lParam is 0.
    PostToWindow(WM_APP_TRAY_ICON, alternate ? 1 : 0, 0);
}

} // namespace quorvel::app
