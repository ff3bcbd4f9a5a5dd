/*
 * Keeps an on/off choice as an integer in the settings store. The value's name is a translated
 * text, so languages with different texts keep separate choices.
 */
#include "macros/record_delay_setting.h"

#include <string>

#include "platform/settings_store.h"
#include "text/language_texts.h"

namespace quorvel {

namespace {

std::string ValueName(const LanguageTexts& texts) {
    return texts.Text("MACRO_ACTION_RECORD_DELAY");
}

} // namespace

bool LoadRecordDelaySetting(SettingsStore& settings, const LanguageTexts& texts) {
    const bool on = settings.ReadInt(SettingsStore::PROFILES_SECTION, ValueName(texts), 0) == 1;
    // The result is ignored: the choice is returned even if the store refuses the write.
    StoreRecordDelaySetting(settings, texts, on);
    return on;
}

int StoreRecordDelaySetting(SettingsStore& settings, const LanguageTexts& texts, bool recordDelays) {
    return settings.WriteInt(SettingsStore::PROFILES_SECTION, ValueName(texts), recordDelays ? 1 : 0);
}

} // namespace quorvel
