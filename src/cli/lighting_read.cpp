/*
 * Loads the lighting records and turns the first failure that matters into one message and
 * STATUS_FAILED.
 */
#include "lighting_read.h"

#include <string>

#include "exit_status.h"
#include "session.h"

namespace quorvel::cli {

int ReadLighting(Session& session, LightingRecords& records, int slot) {
    const int loaded = LoadLightingFromDevice(session.Context().device, records);
    // The load's own result comes first: the results inside the records are looked at only when
    // neither of these two failures was returned.
    if (loaded == LIGHTING_LOAD_BUSY) {
        session.Tell("MAIN_KEYBOARD_BUSY");
        return STATUS_FAILED;
    }
    if (loaded == -1) {
        session.Error("the keyboard's information block could not be read");
        return STATUS_FAILED;
    }
    if (records.beginResult != RESULT_DONE) {
        session.Error("the keyboard did not open the lighting read (CMD_BEGIN, result " +
                      std::to_string(records.beginResult) + ")");
        return STATUS_FAILED;
    }
    for (int s = 0; s < PROFILE_SLOT_COUNT; ++s) {
        const int result = records.readResults[static_cast<std::size_t>(s)];
        // A negative slot makes every record count. With slot 2, a failed read of slot 0 is passed
        // over, and only the result of slot 2 can end the command.
        if ((slot < 0 || s == slot) && result != RESULT_DONE) {
            session.Error("the lighting of slot " + std::to_string(s) + " could not be read (result " +
                          std::to_string(result) + ")");
            return STATUS_FAILED;
        }
    }
    // A failed close counts even when the wanted record was read.
    if (records.endResult != RESULT_DONE) {
        session.Error("the keyboard did not close the lighting read (CMD_END, result " +
                      std::to_string(records.endResult) + ")");
        return STATUS_FAILED;
    }
    return STATUS_DONE;
}

} // namespace quorvel::cli
