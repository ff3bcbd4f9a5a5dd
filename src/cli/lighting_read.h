#pragma once

// Reading the keyboard's lighting for a command, with one message for each step that can fail.

#include "lighting/lighting_device.h"

namespace quorvel::cli {

class Session;

/**
 * Reads the information block and the lighting records (LoadLightingFromDevice()) and says what
 * failed: the information block, the CMD_BEGIN before the reads, the record of `slot` (of every
 * slot when `slot` is -1), or the CMD_END after them. A record of another slot that could not be
 * read does not count.
 * @return STATUS_DONE, or STATUS_FAILED after the message
 */
int ReadLighting(Session& session, LightingRecords& records, int slot);

} // namespace quorvel::cli
