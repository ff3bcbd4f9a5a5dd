/*
 * devbridge.h - the C ABI between the Quorvel program and a device service library.
 *
 * The program loads a device library at run time (libDevBridge.so for a real keyboard,
 * libDevBridgeSim.so for the simulated one) and binds the twelve entry points below by name.
 * Both sides compile against this header; it is plain C so that any library can implement it.
 *
 * Every request carries a checksum (DevBridgeCallChecksum) that the library recomputes; a call
 * whose checksum does not match is refused with a result of 0 or less.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define DEVBRIDGE_EXPORT __attribute__((visibility("default")))
#else
#define DEVBRIDGE_EXPORT
#endif

/* ---- Units: the HID collection a call addresses --------------------------------------------- */

/* 16 bytes: u32 0x0000000F; u16 vendor id; u16 product id; u16 usage page; u16 usage; 4 zero bytes. */
typedef struct DeviceUnit {
    uint32_t selector;
    uint16_t vendorId;
    uint16_t productId;
    uint16_t usagePage;
    uint16_t usage;
    uint8_t reserved[4];
} DeviceUnit;

#define DEVBRIDGE_UNIT_SELECTOR 0x0000000Fu
#define DEVBRIDGE_VENDOR_ID 0x0C45u
#define DEVBRIDGE_PRODUCT_ID 0x7672u

/* The vendor command collection: 64-byte reports of report id 4. */
static const DeviceUnit UNIT_COMMAND = {DEVBRIDGE_UNIT_SELECTOR, DEVBRIDGE_VENDOR_ID, DEVBRIDGE_PRODUCT_ID,
                                        0xFF1Cu, 0x0092u, {0, 0, 0, 0}};
/* The consumer collection: events the keyboard raises itself. */
static const DeviceUnit UNIT_CONSUMER = {DEVBRIDGE_UNIT_SELECTOR, DEVBRIDGE_VENDOR_ID, DEVBRIDGE_PRODUCT_ID,
                                         0x000Cu, 0x0001u, {0, 0, 0, 0}};
/* The LED collection: takes the 2-byte LED status. */
static const DeviceUnit UNIT_LED = {DEVBRIDGE_UNIT_SELECTOR, DEVBRIDGE_VENDOR_ID, DEVBRIDGE_PRODUCT_ID,
                                    0x0008u, 0x0089u, {0, 0, 0, 0}};

#define DEVBRIDGE_UNIT_BYTES 16

/* The unit's 16 bytes in wire order (little-endian fields), independent of struct layout. */
static inline void DevBridgeUnitBytes(const DeviceUnit* unit, uint8_t out[DEVBRIDGE_UNIT_BYTES])
{
    out[0] = (uint8_t)(unit->selector);
    out[1] = (uint8_t)(unit->selector >> 8);
    out[2] = (uint8_t)(unit->selector >> 16);
    out[3] = (uint8_t)(unit->selector >> 24);
    out[4] = (uint8_t)(unit->vendorId);
    out[5] = (uint8_t)(unit->vendorId >> 8);
    out[6] = (uint8_t)(unit->productId);
    out[7] = (uint8_t)(unit->productId >> 8);
    out[8] = (uint8_t)(unit->usagePage);
    out[9] = (uint8_t)(unit->usagePage >> 8);
    out[10] = (uint8_t)(unit->usage);
    out[11] = (uint8_t)(unit->usage >> 8);
    out[12] = unit->reserved[0];
    out[13] = unit->reserved[1];
    out[14] = unit->reserved[2];
    out[15] = unit->reserved[3];
}

/* ---- Tags: four characters, the first in the highest byte ----------------------------------- */

#define DEVBRIDGE_TAG_CONS 0x434F4E53u /* 'CONS': events raised by the keyboard */
#define DEVBRIDGE_TAG_CTRL 0x4354524Cu /* 'CTRL': command answers and keyboard-count changes */
#define DEVBRIDGE_TAG_LED 0x004C4544u  /* 'LED':  LED status output */

/* ---- Notices delivered to the callback ------------------------------------------------------ */

#define DEVBRIDGE_NOTICE_COUNT 0u /* the number of keyboards changed */
#define DEVBRIDGE_NOTICE_DATA 1u  /* a report was received for a registration */

/*
 * The record a consumer-event notice points to. The received consumer report is reached through
 * `consumerReport`; its first two bytes are the little-endian event code.
 * (With 64-bit pointers the pointer sits at byte 32, the first aligned place after byte 28.)
 */
typedef struct DeviceReportRecord {
    uint32_t reserved[7];
    uint32_t padding;
    const uint8_t* consumerReport;
} DeviceReportRecord;

/* One registration's view of a notice. */
typedef struct DeviceRequestRecord {
    uint32_t tag;                     /* the tag given at registration */
    uint32_t count;                   /* kind 0: the new keyboard count; kind 1: bytes received */
    const uint8_t* data;              /* kind 1: the received bytes */
    uint32_t reserved;                /* not read */
    const DeviceReportRecord* report; /* kind 1 on the consumer unit: the consumer report record */
} DeviceRequestRecord;

typedef struct DeviceNotice {
    uint32_t kind;     /* DEVBRIDGE_NOTICE_COUNT or DEVBRIDGE_NOTICE_DATA */
    uint32_t reserved; /* not read */
    const DeviceRequestRecord* request;
} DeviceNotice;

/*
 * The program's callback. Called on a thread of the library, never on the thread that made the
 * request. The notice and everything it points to are valid only during the call. Returns 1.
 */
typedef int32_t (*DeviceCallbackFn)(const DeviceNotice* notice);

/* ---- Call checksum --------------------------------------------------------------------------- */

#define DEVBRIDGE_CHECKSUM_START 0x51D0B7E1u

static const uint32_t DEVBRIDGE_CHECKSUM_TABLE[256] = {
    0x1EBDA16Du, 0xC9844043u, 0x827B0DB7u, 0xC4417052u, 0xDA8BE7C0u, 0x2D2F36ACu,
    0x1ADC1CD1u, 0x881733E9u, 0x516D9C78u, 0x17D851DCu, 0x7F6553D4u, 0xCA6707CAu,
    0x577C0E79u, 0xE4C97D27u, 0x325159C7u, 0x93AB1CCDu, 0x9270ED8Du, 0x40950DFBu,
    0xE95AC18Du, 0xB4620ABDu, 0xD8CBABF8u, 0xB82E23E4u, 0x6C492F32u, 0x43731A4Au,
    0xE1F9C78Au, 0xABBF7108u, 0x5308E587u, 0x2CC096AEu, 0x48A499D0u, 0x124ED563u,
    0x0C4CF884u, 0x852B2555u, 0xEFFC683Du, 0x4B50E5F8u, 0x25D40D9Bu, 0xA8CC10B9u,
    0xED1D693Du, 0x0AE02242u, 0x5F29C08Bu, 0x789A2BA0u, 0x2571E1B1u, 0x3DE7E0B3u,
    0x9FFE1CF1u, 0x5C3C982Fu, 0xE346A73Eu, 0x9309EA57u, 0x7B18ADE5u, 0xFD467DE6u,
    0xB152C5B9u, 0x255B8C57u, 0x76C10FA8u, 0x00C5D540u, 0xDE59E02Cu, 0x95FA73BCu,
    0xE3DB38A4u, 0x5407B573u, 0x19D44082u, 0xB1637F40u, 0x9C6FB35Au, 0xF1C625F0u,
    0xAAC5BE41u, 0x8D9698A1u, 0x92DAD53Au, 0x54A52D9Au, 0xD174759Du, 0xDE2D7B31u,
    0xAA917203u, 0x1BE46ABBu, 0xF562BDF2u, 0x0B09E001u, 0xE34F7ED4u, 0xB782CA62u,
    0x502A3C57u, 0x670A2299u, 0x700A5CEAu, 0x40A380E1u, 0xD68B4BF5u, 0xB36D310Eu,
    0xE24E1ADAu, 0xF3368157u, 0x3076E823u, 0xED096EE1u, 0x233B136Du, 0x0E10073Bu,
    0xA132A0ABu, 0x30653010u, 0x8305EC88u, 0x2E2BEE1Au, 0xD08FC4C6u, 0x518FEB8Au,
    0xB8168758u, 0x8A5C0575u, 0x76177ED7u, 0x94C9A08Fu, 0x36BC0985u, 0xC441E621u,
    0xF77615C9u, 0xC5054571u, 0xDA4E188Cu, 0x5380EAC3u, 0x1AD00AC4u, 0xB537C2CFu,
    0x690D07A2u, 0xE06B44E0u, 0xFE2BECE6u, 0x096C6344u, 0x0B6A6C3Bu, 0x32D5535Du,
    0x94F819E2u, 0xF4BCBE1Cu, 0x5FF97B46u, 0xAA528FAEu, 0xFCAD9726u, 0x6906850Cu,
    0x64E9A5D9u, 0x84BD3C13u, 0x094EBE61u, 0x05773784u, 0x0009B9E2u, 0x87FA54EBu,
    0x7B372AE5u, 0xE0EE667Bu, 0x7E667BAAu, 0xF43B596Au, 0x5ECD43B3u, 0x1D2C38F6u,
    0xF471D58Du, 0xF3550AD8u, 0x27566C7Au, 0xFFC3740Du, 0xF7B53A6Au, 0x0A9B0725u,
    0x25D5203Eu, 0x1DF074D2u, 0xBB29A178u, 0x63E9B0D7u, 0x0D021366u, 0xF837DAC0u,
    0x270012DFu, 0x130CE65Eu, 0x4344BBC8u, 0x32C5AF7Du, 0x15182515u, 0xCC777A34u,
    0xD3C6FFA0u, 0x67BE626Du, 0x6AEEF327u, 0xD2458733u, 0xDF9B0419u, 0x603BDD8Cu,
    0x5A2BD937u, 0x2C904ECDu, 0x7FE228FFu, 0x512D98EEu, 0xA0BD7A2Fu, 0x921B805Au,
    0x1A1A196Cu, 0x890AE229u, 0x31791B2Fu, 0xB63D9238u, 0x37622042u, 0xCB4E6D07u,
    0x3E61DD30u, 0x012EA83Eu, 0xFFE5240Du, 0x66C02443u, 0x2D61E65Au, 0x079A72E1u,
    0x8B45909Bu, 0xE393D098u, 0x90AF4393u, 0x66835090u, 0x471E804Cu, 0xF64E5E19u,
    0xCBAD2ACCu, 0xF87B8E5Du, 0xC498CCECu, 0x349BDE17u, 0x9D6ABF3Cu, 0xA920B448u,
    0x4E0A9148u, 0xD8BB43FFu, 0x59ACB789u, 0x7C0310BAu, 0xB5A03EA8u, 0xB0F36020u,
    0x297B41B1u, 0xABB7BCD2u, 0xDE2F9CD4u, 0x27B21EAAu, 0x3C5A62F9u, 0x165288B4u,
    0x8EEF63EAu, 0x21975C86u, 0x62F8D713u, 0x7C35EED9u, 0x3370E915u, 0x3E320436u,
    0x1C7ABEFCu, 0x6617548Au, 0x3883F7C5u, 0xD8AB8998u, 0xAF57D212u, 0xD7726000u,
    0xC7392DD1u, 0xF524E45Cu, 0x76B93D76u, 0x42382A08u, 0xAEF56A66u, 0x1807453Eu,
    0x1D83B3DCu, 0x80CE7DC5u, 0x5F8E1C91u, 0xD401131Bu, 0x0FCD9FDAu, 0xEB711B6Cu,
    0xE4849190u, 0xABE6AB1Bu, 0xFC04F73Du, 0xEDC85C9Cu, 0xE23A13CFu, 0xB5684D8Cu,
    0xCC958795u, 0xD1EE7E3Eu, 0xA64DFD7Fu, 0x398184BBu, 0x131A01E7u, 0xC5A9DC53u,
    0x6BEA5FF1u, 0x5FCE457Fu, 0x6E35EF13u, 0x6EFA1A80u, 0x055101D0u, 0xC1A90E8Du,
    0x02DADF1Au, 0xB5163E19u, 0x2B45AA5Bu, 0x920EF9B9u, 0xB24022F7u, 0xB28A175Fu,
    0xC3ABAA6Au, 0xD76A4997u, 0x4558A57Bu, 0x15C6CD26u, 0x801B7D88u, 0x04167F86u,
    0x56D17212u, 0x84F1CFBCu, 0x45A0540Bu, 0x0AB93E96u, 0x54BC865Fu, 0xEA0DA247u,
    0xDE74EE02u, 0xDB7BC61Au, 0x82A8827Eu, 0xDC6F136Cu,
};

/* start + the sum of T[b] over the n bytes, in wrapping 32-bit arithmetic. */
static inline uint32_t UnitChecksum(uint32_t start, const uint8_t* bytes, size_t n)
{
    uint32_t sum = start;
    for (size_t i = 0; i < n; ++i) {
        sum += DEVBRIDGE_CHECKSUM_TABLE[bytes[i]];
    }
    return sum;
}

/*
 * A call's checksum: from DEVBRIDGE_CHECKSUM_START over the unit's 16 bytes, the callback pointer's
 * bytes in memory order, the tag's 4 bytes in memory order (both zero when absent), then the data
 * bytes when the call carries data (data may be NULL when length is 0).
 */
static inline uint32_t DevBridgeCallChecksum(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag,
                                             const uint8_t* data, uint32_t length)
{
    uint8_t unitBytes[DEVBRIDGE_UNIT_BYTES];
    uint8_t callbackBytes[sizeof(DeviceCallbackFn)];
    uint8_t tagBytes[sizeof(uint32_t)];
    uint32_t sum;

    DevBridgeUnitBytes(unit, unitBytes);
    memcpy(callbackBytes, &callback, sizeof callbackBytes);
    memcpy(tagBytes, &tag, sizeof tagBytes);
    sum = UnitChecksum(DEVBRIDGE_CHECKSUM_START, unitBytes, sizeof unitBytes);
    sum = UnitChecksum(sum, callbackBytes, sizeof callbackBytes);
    sum = UnitChecksum(sum, tagBytes, sizeof tagBytes);
    if (data != NULL && length > 0) {
        sum = UnitChecksum(sum, data, length);
    }
    return sum;
}

/* ---- The twelve entry points ----------------------------------------------------------------- */
/*
 * Results are signed 32-bit; a result above 0 is success. Calls other than Init fail (result 0 or
 * less) before Init has succeeded. `requestId`, where given, receives the id of a lasting
 * registration, to be passed to DeleteRequestFromUnitId.
 */

/* Sets the library's diagnostic level; returns the previous one. */
DEVBRIDGE_EXPORT int32_t Debug(int32_t level);

/* Starts the library. The argument is 0. Must succeed (> 0) before any other call. */
DEVBRIDGE_EXPORT int32_t Init(int32_t reserved);

/* Stops the library's threads and releases every registration. */
DEVBRIDGE_EXPORT int32_t End(void);

/* Keyboards present on the unit; 0 = none. Arguments: unit, NULL, 0, checksum, NULL. */
DEVBRIDGE_EXPORT int32_t RequestGetDeviceCount(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag,
                                               uint32_t checksum, uint32_t* requestId);

/* Cancels the registration with that id. An id of 0 or an unknown id is a no-op that returns 0. */
DEVBRIDGE_EXPORT int32_t DeleteRequestFromUnitId(uint32_t requestId);

/* Cancels every registration made with that callback. */
DEVBRIDGE_EXPORT int32_t DeleteRequestFromHandle(DeviceCallbackFn callback);

/* Sends an output report of any length on the unit (not used by the program). */
DEVBRIDGE_EXPORT int32_t RequestWrite(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag,
                                      const uint8_t* data, uint32_t length, uint32_t checksum, uint32_t* requestId);

/*
 * Sends one 64-byte report on the unit. Arguments: unit, NULL, 0, data, 64, checksum, NULL.
 * > 0 = accepted; the answer is delivered to the registered CTRL reader.
 */
DEVBRIDGE_EXPORT int32_t RequestWriteOne(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag,
                                         const uint8_t* data, uint32_t length, uint32_t checksum,
                                         uint32_t* requestId);

/* Sends a status (output) report, such as the 2-byte LED status on UNIT_LED. */
DEVBRIDGE_EXPORT int32_t RequestStatusWrite(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag,
                                            const uint8_t* data, uint32_t length, uint32_t checksum,
                                            uint32_t* requestId);

/* Reads the unit's last status report into data (not used by the program). */
DEVBRIDGE_EXPORT int32_t RequestStatusGet(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag,
                                          uint8_t* data, uint32_t length, uint32_t checksum, uint32_t* requestId);

/*
 * Registers a lasting reader on the unit: every report received there, and on UNIT_COMMAND every
 * change of the keyboard count, is delivered to callback with the tag.
 */
DEVBRIDGE_EXPORT int32_t RequestAsyncRead(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag,
                                          uint32_t checksum, uint32_t* requestId);

/* Sends a feature report (not used by the program). */
DEVBRIDGE_EXPORT int32_t RequestStatusSetFeature(const DeviceUnit* unit, DeviceCallbackFn callback, uint32_t tag,
                                                 const uint8_t* data, uint32_t length, uint32_t checksum,
                                                 uint32_t* requestId);

/* ---- Optional: one program at a time on the keyboard ------------------------------------------ */
/*
 * A library may export these two as well. They keep other processes away from the keyboard while
 * one process runs a whole exchange with it (reads, the writes that follow from them, their
 * read-back), which the twelve entry points cannot tell apart from single reports. The program
 * binds them by name when they are there and works as before without them.
 *
 * DevBridgeLockDevice waits at most timeoutMs for every other process to let go of the keyboard,
 * then holds it for this process. Results: 1 held, or nothing another process could reach (no
 * keyboard, a keyboard that lives in this process only); 2 held, and the keyboard may have been
 * changed by someone else since this process last let go of it (or since Init), or the library
 * cannot tell: what this process knows of the keyboard's memory may be stale; 0 another process
 * still holds it; < 0 the library cannot lock (before Init). The lock belongs to the process, not
 * to a thread: a call while it is held returns 1 at once, and one DevBridgeUnlockDevice lets it go.
 * End and the end of the process let it go too.
 *
 * DevBridgeUnlockDevice lets it go: 1, or 0 when it was not held.
 */
DEVBRIDGE_EXPORT int32_t DevBridgeLockDevice(uint32_t timeoutMs);
DEVBRIDGE_EXPORT int32_t DevBridgeUnlockDevice(void);

typedef int32_t (*DevBridgeLockDeviceFn)(uint32_t);
typedef int32_t (*DevBridgeUnlockDeviceFn)(void);

/* Pointer types for binding the entry points by name with dlsym. */
typedef int32_t (*DevBridgeDebugFn)(int32_t);
typedef int32_t (*DevBridgeInitFn)(int32_t);
typedef int32_t (*DevBridgeEndFn)(void);
typedef int32_t (*DevBridgeGetDeviceCountFn)(const DeviceUnit*, DeviceCallbackFn, uint32_t, uint32_t, uint32_t*);
typedef int32_t (*DevBridgeDeleteRequestFromUnitIdFn)(uint32_t);
typedef int32_t (*DevBridgeDeleteRequestFromHandleFn)(DeviceCallbackFn);
typedef int32_t (*DevBridgeWriteFn)(const DeviceUnit*, DeviceCallbackFn, uint32_t, const uint8_t*, uint32_t, uint32_t,
                                    uint32_t*);
typedef int32_t (*DevBridgeStatusGetFn)(const DeviceUnit*, DeviceCallbackFn, uint32_t, uint8_t*, uint32_t, uint32_t,
                                        uint32_t*);
typedef int32_t (*DevBridgeAsyncReadFn)(const DeviceUnit*, DeviceCallbackFn, uint32_t, uint32_t, uint32_t*);

#ifdef __cplusplus
}
#endif
