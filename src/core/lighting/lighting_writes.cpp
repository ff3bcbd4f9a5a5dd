/*
 * Turns control changes into lists of byte writes without sending anything or keeping state.
 * FieldWrite() builds the one-byte writes that the other functions put together, and the order of
 * a list is the order in which its items are sent.
 */
#include "lighting/lighting_writes.h"

namespace quorvel {

LightingWrite FieldWrite(std::size_t offset, std::uint8_t value) {
    return {static_cast<std::uint8_t>(offset), {value}};
}

std::vector<LightingWrite> ModeSelectionWrites(int mode, bool multicolour) {
    std::vector<LightingWrite> writes;
    if (!KnownLightingMode(mode)) {
        return writes;
    }
    writes.push_back(FieldWrite(LIGHT_MODE_OFFSET, LightingByte(mode)));
    if (ModeSendsMulticolour(mode)) {
        writes.push_back(FieldWrite(LIGHT_MULTICOLOUR_OFFSET, multicolour ? 1 : 0));
    }
    return writes;
}

std::vector<LightingWrite> EffectColourWrites(std::uint32_t colour) {
    // The colour must stay the last item, because WritesForChange() takes it with back().
    return {FieldWrite(LIGHT_MULTICOLOUR_OFFSET, 0),
            {static_cast<std::uint8_t>(LIGHT_COLOUR_OFFSET), {RedOf(colour), GreenOf(colour), BlueOf(colour)}}};
}

std::vector<LightingWrite> WritesForChange(const LightingChange& change, const LightingSettings& current) {
    std::vector<LightingWrite> writes;
    // An unknown mode is dropped, but the other fields of the change are still written.
    const bool modeSent = change.mode && KnownLightingMode(*change.mode);
    if (modeSent) {
        writes.push_back(FieldWrite(LIGHT_MODE_OFFSET, LightingByte(*change.mode)));
    }
    if (change.brightness) {
        writes.push_back(FieldWrite(LIGHT_BRIGHTNESS_OFFSET, LightingByte(*change.brightness)));
    }
    if (change.speed) {
        writes.push_back(FieldWrite(LIGHT_SPEED_OFFSET, LightingByte(*change.speed)));
    }
    if (change.direction) {
        writes.push_back(FieldWrite(LIGHT_DIRECTION_OFFSET, LightingByte(*change.direction)));
    }
    // Selecting such a mode alone resends the current flag; adding a colour makes it 0, unless the
    // change also gives the flag, which then wins.
    if (change.multicolour || change.colour || (modeSent && ModeSendsMulticolour(*change.mode))) {
        bool multicolour = current.multicolour;
        if (change.multicolour) {
            multicolour = *change.multicolour;
        } else if (change.colour) {
            multicolour = false;
        }
        writes.push_back(FieldWrite(LIGHT_MULTICOLOUR_OFFSET, multicolour ? 1 : 0));
    }
    if (change.colour) {
        // Only the colour bytes are taken: the list's own flag write would follow the one above
        // and override a given flag of 1 with 0.
        writes.push_back(EffectColourWrites(*change.colour).back());
    }
    if (change.reportRate) {
        writes.push_back(FieldWrite(LIGHT_REPORT_RATE_OFFSET, LightingByte(*change.reportRate)));
    }
    if (change.choiceColour) {
        writes.push_back(FieldWrite(LIGHT_CHOICE_COLOUR_OFFSET, LightingByte(*change.choiceColour)));
    }
    return writes;
}

} // namespace quorvel
