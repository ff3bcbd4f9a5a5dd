/*
 * devbridge_sim.h - the control API of the simulated keyboard (libDevBridgeSim.so).
 *
 * Tests and demos use it beside the twelve entry points of devbridge.h: plug and unplug the
 * keyboard, raise the events the keyboard raises itself, inject transport faults and look into the
 * keyboard's memory. Only the simulated library exports these functions; the program never calls
 * them, so it cannot mistake the simulated keyboard for a real one.
 *
 * All functions may be called before Init (they then act on the state Init will start from) and
 * from any thread. Results above 0 mean success unless stated otherwise.
 */
#pragma once

#include <stdint.h>

#include "devbridge.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The keyboard's memory areas, as kept in the state file. */
typedef enum DevBridgeSimArea {
    SIM_AREA_INFO = 0,           /* information block, 44 bytes */
    SIM_AREA_LIGHTING = 1,       /* 3 x 42 bytes */
    SIM_AREA_KEYMAPS = 2,        /* 3 x 378 bytes */
    SIM_AREA_FACTORY_KEYMAP = 3, /* 378 bytes */
    SIM_AREA_KEY_COLOURS = 4,    /* 3 x 512 bytes */
    SIM_AREA_MACROS = 5          /* 32640 bytes (the usable part is byte 11 of the information block x 128) */
} DevBridgeSimArea;

/* Plugs in (1) or unplugs (0) the keyboard; a change is announced as a kind-0 notice. */
DEVBRIDGE_EXPORT int32_t DevBridgeSim_SetAttached(int32_t count);

/* Raises a consumer event (0x02FF bank key, 0x0401 reread, 0x1801..0x1804, 0x1810, 0x1811, ...). */
DEVBRIDGE_EXPORT int32_t DevBridgeSim_RaiseConsumerEvent(uint16_t code);

/*
 * Replaces the pending faults and counts requests afresh from the next one (request 1); same syntax
 * as DEVBRIDGE_SIM_FAULTS: "drop:2,fe:1" (in turn), "fe:3@12" (requests 12..14), "unplug@5"; ""
 * clears. Returns 0 and keeps the faults set for a text that does not parse.
 */
DEVBRIDGE_EXPORT int32_t DevBridgeSim_SetFaults(const char* faults);

/* Delay before each answer is delivered, in microseconds. */
DEVBRIDGE_EXPORT int32_t DevBridgeSim_SetLatencyUs(uint32_t microseconds);

/*
 * Length of the answers delivered on the command unit (default 64). A longer answer carries the
 * 64-byte report followed by zero bytes; it lets tests see that the program cuts it.
 */
DEVBRIDGE_EXPORT int32_t DevBridgeSim_SetAnswerLength(uint32_t length);

/* Reads or writes any memory area directly, without a report and outside any write bracket.
 * Fails (0) when offset + length exceeds the area. */
DEVBRIDGE_EXPORT int32_t DevBridgeSim_ReadArea(int32_t area, uint32_t offset, uint8_t* out, uint32_t length);
DEVBRIDGE_EXPORT int32_t DevBridgeSim_WriteArea(int32_t area, uint32_t offset, const uint8_t* data, uint32_t length);

/* Puts every memory area back to the factory state (and rewrites the state file when one is set). */
DEVBRIDGE_EXPORT int32_t DevBridgeSim_ResetFactory(void);

/* Reports written by the program on the command unit since Init (accepted or refused). */
DEVBRIDGE_EXPORT uint32_t DevBridgeSim_CommandReportCount(void);

/* LED status writes since Init; the last status written is copied to lastStatus (2 bytes) when given. */
DEVBRIDGE_EXPORT uint32_t DevBridgeSim_LedWriteCount(uint8_t* lastStatus);

typedef int32_t (*DevBridgeSimSetAttachedFn)(int32_t);
typedef int32_t (*DevBridgeSimRaiseConsumerEventFn)(uint16_t);
typedef int32_t (*DevBridgeSimSetFaultsFn)(const char*);
typedef int32_t (*DevBridgeSimSetU32Fn)(uint32_t);
typedef int32_t (*DevBridgeSimReadAreaFn)(int32_t, uint32_t, uint8_t*, uint32_t);
typedef int32_t (*DevBridgeSimWriteAreaFn)(int32_t, uint32_t, const uint8_t*, uint32_t);
typedef int32_t (*DevBridgeSimResetFactoryFn)(void);
typedef uint32_t (*DevBridgeSimCommandReportCountFn)(void);
typedef uint32_t (*DevBridgeSimLedWriteCountFn)(uint8_t*);

/* Registrations now held with that tag, on any unit (readers, and the LED status writes that were
 * given a callback and a requestId). Lets a test see that registrations are replaced, not piled up. */
DEVBRIDGE_EXPORT uint32_t DevBridgeSim_ReaderCount(uint32_t tag);

/* 1 while a CMD_BEGIN has not yet been closed by CMD_END (an unplug or End closes it too), else 0. */
DEVBRIDGE_EXPORT int32_t DevBridgeSim_WriteBracketOpen(void);

/*
 * How the simulated keyboard behaves where a real one leaves room:
 * - Entry points: a malformed call (null pointer, wrong length, unknown unit, checksum mismatch)
 *   returns -1; a call that cannot be taken now (before Init, no keyboard, the `reject` fault)
 *   returns 0. RequestGetDeviceCount returns 0 for every failure. RequestStatusGet's checksum covers
 *   no data (its buffer is for the answer).
 * - Answers go to every registration on UNIT_COMMAND, consumer events to every registration on
 *   UNIT_CONSUMER, count notices to every registration on UNIT_COMMAND, all on the library's
 *   delivery thread. An answer is due DEVBRIDGE_SIM_LATENCY_US after its request was accepted.
 *   A consumer notice's data and consumerReport point to 2 bytes: the event code, little-endian.
 * - Commands are obeyed when the report is accepted. A successful answer has status 0x00 and
 *   echoes bytes 3..6 of the request; a refusal has status 0xFE. Reads need no bracket and answer
 *   dataLength bytes (the rest of the payload 0); a lighting read may run past the last record (the
 *   bytes beyond read as 0). CMD_WRITE_DEVICE_INFO takes only byte 10 (the active slot, 0..2).
 *   CMD_END is answered even without an open bracket.
 * - Faults act on the requests that reach the keyboard on UNIT_COMMAND (attached, well-formed
 *   calls of RequestWriteOne; a rejected or unplugging one counts too), numbered from 1 since the
 *   faults were set (SetFaults or Init). `KIND:N` items apply in the order given, each to the next
 *   N requests ("drop:2,fe:1": two lost, the third refused); `KIND:N@M` applies to requests M to
 *   M+N-1 ("fe:3@12": the 12th, 13th and 14th are refused), whatever stands before it. Where two
 *   items cover a request, the first in the list applies. A faulted report is not obeyed; `echo`
 *   answers with byte 3 XOR 0x80; `ignore` answers as if the command were done (status 0x00, the
 *   request's bytes 3..6 echoed, no data), so a write is lost without a word ("ignore:1@40" loses
 *   the 40th request) and a read answers zeros.
 * - `unplug` (the next request in turn) or `unplug@M` unplugs the keyboard as that request
 *   arrives: the request is not taken (0), the count notice says 0, and the keyboard stays away
 *   until SetAttached(1).
 * - Trace lines use upper-case hex: "W <128 hex>", "R <128 hex>" (the first 64 bytes of an answer,
 *   written when it is delivered), "L <4 hex>" (the LED status bytes in order), "E <4 hex>" (the
 *   event code as a number: 0x02FF is "E 02FF").
 * - Debug(level) above 0 reports each refused command on stderr, with the reason.
 * - Environment values that do not parse are reported on stderr and ignored. A state file that
 *   cannot be read or is not 36736 bytes is reported and left untouched; the keyboard then keeps its
 *   memory only in the process.
 * - Processes that name the same state file share one keyboard. DevBridgeLockDevice takes an flock
 *   on the lock file beside it (the state file's name + ".lock", made when missing) and loads the
 *   state file, so the holder starts from what the last holder left; DevBridgeUnlockDevice saves
 *   the memory when it changed and lets go. A missing state file is made by whichever process comes
 *   first, never overwritten by the second. End saves nothing it does not hold: a whole image written
 *   then would undo other processes' changes. Without a state file there is nothing to share and
 *   the lock is granted at once.
 * - DevBridgeLockDevice answers 2 (held, changed meanwhile) when the state file holds something other
 *   than this process last loaded or saved, or when WriteArea or ResetFactory changed the keyboard
 *   since this process last held it, with or without a state file; else 1.
 * - ReadArea, WriteArea and ResetFactory act on the shared keyboard: outside a lock of this process
 *   they take it for the call (waiting up to 10 s, else 0), load the state file first and save a
 *   change at once.
 */

typedef uint32_t (*DevBridgeSimReaderCountFn)(uint32_t);
typedef int32_t (*DevBridgeSimWriteBracketOpenFn)(void);

#ifdef __cplusplus
}
#endif
