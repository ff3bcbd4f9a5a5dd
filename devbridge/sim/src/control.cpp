// The control API of devbridge_sim.h.
#include "devbridge_sim.h"
#include "library.h"

using quorvel::sim::Library;

// The control functions here all pass their arguments straight to the single Library instance and
// return its result unchanged. Nothing is checked or locked at this level, so limits and refusals
// have to be enforced in Library.
int32_t DevBridgeSim_SetAttached(int32_t count) {
    return Library::Instance().SetAttached(count);
}

int32_t DevBridgeSim_RaiseConsumerEvent(uint16_t code) {
    return Library::Instance().RaiseConsumerEvent(code);
}

int32_t DevBridgeSim_SetFaults(const char* faults) {
    return Library::Instance().SetFaults(faults);
}

int32_t DevBridgeSim_SetLatencyUs(uint32_t microseconds) {
    return Library::Instance().SetLatencyUs(microseconds);
}

int32_t DevBridgeSim_SetAnswerLength(uint32_t length) {
    return Library::Instance().SetAnswerLength(length);
}

// The area arrives as a plain integer, and neither it nor offset and length are tested here, so
// Library sees them exactly as the caller gave them.
int32_t DevBridgeSim_ReadArea(int32_t area, uint32_t offset, uint8_t* out, uint32_t length) {
    return Library::Instance().ReadArea(area, offset, out, length);
}

int32_t DevBridgeSim_WriteArea(int32_t area, uint32_t offset, const uint8_t* data, uint32_t length) {
    return Library::Instance().WriteArea(area, offset, data, length);
}

int32_t DevBridgeSim_ResetFactory(void) {
    return Library::Instance().ResetFactory();
}

uint32_t DevBridgeSim_CommandReportCount(void) {
    return Library::Instance().CommandReportCount();
}

// The count is the return value, while lastStatus is handed on untested, even when null.
uint32_t DevBridgeSim_LedWriteCount(uint8_t* lastStatus) {
    return Library::Instance().LedWriteCount(lastStatus);
}

uint32_t DevBridgeSim_ReaderCount(uint32_t tag) {
    return Library::Instance().ReaderCount(tag);
}

int32_t DevBridgeSim_WriteBracketOpen(void) {
    return Library::Instance().WriteBracketOpen();
}
