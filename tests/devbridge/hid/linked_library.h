// The library's entry points, linked into a test, bound the way the program binds a loaded
// library, so that the program's transaction layer runs on the library's real code.
#pragma once

#include "devbridge.h"
#include "device/device_service_api.h"

namespace quorvel::devbridge::test {

inline void BindLinkedLibrary(DeviceServiceApi& api) {
    api.debug = Debug;
    api.init = Init;
    api.end = End;
    api.requestGetDeviceCount = RequestGetDeviceCount;
    api.deleteRequestFromUnitId = DeleteRequestFromUnitId;
    api.deleteRequestFromHandle = DeleteRequestFromHandle;
    api.requestWrite = RequestWrite;
    api.requestWriteOne = RequestWriteOne;
    api.requestStatusWrite = RequestStatusWrite;
    api.requestStatusGet = RequestStatusGet;
    api.requestAsyncRead = RequestAsyncRead;
    api.requestStatusSetFeature = RequestStatusSetFeature;
}

} // namespace quorvel::devbridge::test
