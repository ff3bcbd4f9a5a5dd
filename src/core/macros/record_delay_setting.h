#pragma once

// The macro page's choice of recording the real pauses between keys, kept in the settings store under
// the value named by the current language's "MACRO_ACTION_RECORD_DELAY" text in section PROFILES.

namespace quorvel {

class LanguageTexts;
class SettingsStore;

/// Reads the choice (missing: off), writes it back as 0 or 1 (any other stored value becomes 0) and
/// returns it.
bool LoadRecordDelaySetting(SettingsStore& settings, const LanguageTexts& texts);

/// Stores the choice at once. Returns 1 when it was written, 0 when the store refused.
int StoreRecordDelaySetting(SettingsStore& settings, const LanguageTexts& texts, bool recordDelays);

} // namespace quorvel
