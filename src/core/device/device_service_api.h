#pragma once

// The device service library, loaded at run time and bound by the names of its twelve entry points
// (and of the optional pair that locks the keyboard against other programs, where it has them).

#include <string>

#include "devbridge.h"

namespace quorvel {

/// Outcome of binding the library: `result` 1 when bound and started, 0 otherwise, with a reason
/// fit to show the user or print (the caller decides how).
struct BindResult {
    int result = 0;
    std::string explanation;
};

/**
 * The twelve entry points of one device service library.
 *
 * Once `Init` has been called the library stays loaded for the rest of the process even when this
 * object goes away: its threads keep calling the program's callback, and unloading it under them
 * would pull the code out from beneath them.
 */
class DeviceServiceApi {
public:
    DeviceServiceApi() = default;
    DeviceServiceApi(const DeviceServiceApi&) = delete;
    DeviceServiceApi& operator=(const DeviceServiceApi&) = delete;

    /**
     * Loads the library at `libraryPath`, binds every entry point by name and calls `Init(0)`.
     * Never ends the process: a missing library, a missing entry point (named in the explanation)
     * or an `Init` result of 0 or less gives result 0. A library that fails before `Init` is
     * unloaded again. Binding twice is refused.
     */
    BindResult Bind(const std::string& libraryPath);

    /// True after a successful Bind.
    bool IsBound() const { return bound; }
    const std::string& LibraryPath() const { return path; }

    DevBridgeDebugFn debug = nullptr;
    DevBridgeInitFn init = nullptr;
    DevBridgeEndFn end = nullptr;
    DevBridgeGetDeviceCountFn requestGetDeviceCount = nullptr;
    DevBridgeDeleteRequestFromUnitIdFn deleteRequestFromUnitId = nullptr;
    DevBridgeDeleteRequestFromHandleFn deleteRequestFromHandle = nullptr;
    DevBridgeWriteFn requestWrite = nullptr;
    DevBridgeWriteFn requestWriteOne = nullptr;
    DevBridgeWriteFn requestStatusWrite = nullptr;
    DevBridgeStatusGetFn requestStatusGet = nullptr;
    DevBridgeAsyncReadFn requestAsyncRead = nullptr;
    DevBridgeWriteFn requestStatusSetFeature = nullptr;
    /// Optional: both null when the library does not export `DevBridgeLockDevice` and
    /// `DevBridgeUnlockDevice` (then nothing keeps other programs out, as before there were any).
    DevBridgeLockDeviceFn lockDevice = nullptr;
    DevBridgeUnlockDeviceFn unlockDevice = nullptr;

private:
    void ClearEntryPoints();

    bool bound = false;
    std::string path;
};

} // namespace quorvel
