/* A device library that is broken on purpose, to see how binding reports it. Built three times: once
 * without RequestWriteOne, once with an Init that refuses to start, and once whole (the twelve entry
 * points and nothing more). */
#include "devbridge.h"

#ifndef STUB_INIT_RESULT
/* The default of 1 is the answer of an Init that starts. A build can define the macro beforehand,
   for example as 0, and Init then refuses to start even when its argument is valid. */
#define STUB_INIT_RESULT 1
#endif

int32_t Debug(int32_t level) {
    return level;
}
/* Only a reserved value of 0 reaches the configured result. Any other value gives 0 whatever the
   build, so Init(5) fails even in the whole library. */
int32_t Init(int32_t reserved) {
    return reserved == 0 ? STUB_INIT_RESULT : 0;
}
int32_t End(void) {
    return 1;
}

int32_t RequestGetDeviceCount(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag, uint32_t checksum,
                              uint32_t* requestId) {
    (void)unit, (void)callback, (void)tag, (void)checksum, (void)requestId;
    /* The callback is never called and *requestId is left as the caller set it, so nothing may
       wait for an answer from this stub. */
    return 0;
}

int32_t DeleteRequestFromUnitId(uint32_t requestId) {
    (void)requestId;
    return 0;
}

int32_t DeleteRequestFromHandle(DeviceCallbackFn callback) {
    (void)callback;
    return 0;
}

/* Stamps out a complete function body for entry points that share one signature, so uses take no
   semicolon. The void casts keep the unused parameters from raising warnings. */
#define STUB_WRITE(name)                                                                                               \
    int32_t name(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag, const uint8_t* data,                 \
                 uint32_t length, uint32_t checksum, uint32_t* requestId) {                                            \
        (void)unit, (void)callback, (void)tag, (void)data, (void)length, (void)checksum, (void)requestId;              \
        return 0;                                                                                                      \
    }

STUB_WRITE(RequestWrite)
#ifndef STUB_OMIT_WRITE_ONE
STUB_WRITE(RequestWriteOne)
#endif
STUB_WRITE(RequestStatusWrite)
STUB_WRITE(RequestStatusSetFeature)

int32_t RequestStatusGet(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag, uint8_t* data,
                         uint32_t length, uint32_t checksum, uint32_t* requestId) {
    (void)unit, (void)callback, (void)tag, (void)data, (void)length, (void)checksum, (void)requestId;
    return 0;
}

int32_t RequestAsyncRead(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag, uint32_t checksum,
                         uint32_t* requestId) {
    (void)unit, (void)callback, (void)tag, (void)checksum, (void)requestId;
    return 0;
}
