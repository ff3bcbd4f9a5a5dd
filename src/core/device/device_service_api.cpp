/*
 * Loads the device library, looks up its entry points by name and starts it. Bind works in stages:
 * the load, the required names, the optional lock pair, then Init. A failure before Init unloads
 * the library through LibraryHandle, while from Init on the handle is given up and the library
 * stays. A failed start or a missing required name also clears the pointers and leaves bound
 * false, so Bind may be tried again.
 */
#include "device/device_service_api.h"

#include <dlfcn.h>

#include <memory>

namespace quorvel {

namespace {

struct LibraryCloser {
    void operator()(void* handle) const { dlclose(handle); }
};
using LibraryHandle = std::unique_ptr<void, LibraryCloser>;

template <typename Fn>
bool BindEntry(void* handle, const char* name, Fn& entry, std::string& missing) {
    // dlsym hands back an object pointer; POSIX guarantees it converts to a function pointer.
    entry = reinterpret_cast<Fn>(dlsym(handle, name));
    // Keeps the first missing name only: with both Init and End absent, the explanation names
    // Init.
    if (entry == nullptr && missing.empty()) {
        missing = name;
    }
    return entry != nullptr;
}

} // namespace

void DeviceServiceApi::ClearEntryPoints() {
    debug = nullptr;
    init = nullptr;
    end = nullptr;
    requestGetDeviceCount = nullptr;
    deleteRequestFromUnitId = nullptr;
    deleteRequestFromHandle = nullptr;
    requestWrite = nullptr;
    requestWriteOne = nullptr;
    requestStatusWrite = nullptr;
    requestStatusGet = nullptr;
    requestAsyncRead = nullptr;
    requestStatusSetFeature = nullptr;
    lockDevice = nullptr;
    unlockDevice = nullptr;
}

BindResult DeviceServiceApi::Bind(const std::string& libraryPath) {
    if (bound) {
        return {0, "the device library " + path + " is already bound"};
    }
    // Clears an older error, so that the text read after a failed dlopen belongs to that call.
    dlerror();
    LibraryHandle handle(dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!handle) {
        const char* reason = dlerror();
        return {0, "cannot load the device library " + libraryPath + ": " + (reason ? reason : "unknown error")};
    }

    std::string missing;
    void* h = handle.get();
    BindEntry(h, "Debug", debug, missing);
    BindEntry(h, "Init", init, missing);
    BindEntry(h, "End", end, missing);
    BindEntry(h, "RequestGetDeviceCount", requestGetDeviceCount, missing);
    BindEntry(h, "DeleteRequestFromUnitId", deleteRequestFromUnitId, missing);
    BindEntry(h, "DeleteRequestFromHandle", deleteRequestFromHandle, missing);
    BindEntry(h, "RequestWrite", requestWrite, missing);
    BindEntry(h, "RequestWriteOne", requestWriteOne, missing);
    BindEntry(h, "RequestStatusWrite", requestStatusWrite, missing);
    BindEntry(h, "RequestStatusGet", requestStatusGet, missing);
    BindEntry(h, "RequestAsyncRead", requestAsyncRead, missing);
    BindEntry(h, "RequestStatusSetFeature", requestStatusSetFeature, missing);
    if (!missing.empty()) {
        // The handle closes the library on return, and the pointers found so far would then lead
        // into unloaded code.
        ClearEntryPoints();
        return {0, "the device library " + libraryPath + " lacks the entry point " + missing};
    }

    // The lock is used as a pair or not at all.
    std::string absent;
    // A separate string, absent, keeps a missing lock from counting as a missing required name. If
    // only one of the two is found, both become null, so KeyboardLock, which tests lockDevice,
    // cannot take a lock it has no way to give back.
    if (!BindEntry(h, "DevBridgeLockDevice", lockDevice, absent) ||
        !BindEntry(h, "DevBridgeUnlockDevice", unlockDevice, absent)) {
        lockDevice = nullptr;
        unlockDevice = nullptr;
    }

    // From here on the library may have started threads that call back into the program, so it
    // stays loaded whatever Init answers.
    handle.release();
    const int32_t started = init(0);
    if (started <= 0) {
        ClearEntryPoints();
        return {0,
                "the device library " + libraryPath + " did not start (Init returned " + std::to_string(started) + ")"};
    }
    bound = true;
    path = libraryPath;
    return {1, {}};
}

} // namespace quorvel
