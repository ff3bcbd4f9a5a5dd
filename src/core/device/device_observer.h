#pragma once

// What the device link makes happen in the rest of the program, implemented by the main window.

namespace quorvel {

/**
 * Receiver of what the keyboard's notices set off.
 *
 * The `Post...` methods are called on a thread of the device library, one notice at a time; they
 * must only hand the work to the user-interface thread (post an event) and return, never wait for
 * it. `DeviceChangeThread` runs on the link's own change worker instead and may block.
 *
 * The observer must outlive the link it is given to, or be taken back with `SetObserver(nullptr)`.
 */
class DeviceObserver {
public:
    virtual ~DeviceObserver() = default;

    /**
     * The handling of one change of the keyboard count (and of the count taken at start): one call
     * per change, in the order of the changes, never two at once. Runs on the link's change worker;
     * it must not wait for the thread that destroys the link.
     */
    virtual void DeviceChangeThread(int count) = 0;

    /// The bank key was pressed: `bank` is the new G-key bank (0 = A, 1 = B), already sent to the
    /// keyboard's LEDs. The window re-labels the G keys (WM_MAIN_LED).
    virtual void PostBankSwitched(int bank) = 0;

    /// The keyboard changed its lighting itself: reread it (TIMER_DEVICE_CHANGED with no delay).
    virtual void PostLightingReread() = 0;

    /// Show the alternate tray icon (true) or go back to the last normal one (false).
    virtual void PostAlternateIcon(bool alternate) = 0;
};

} // namespace quorvel
