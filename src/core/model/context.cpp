/*
 * Stores the services handed in at construction and forwards text lookups to the language texts;
 * only the paths are held by value, the rest by reference or pointer.
 */
#include "model/context.h"

#include <utility>

#include "text/language_texts.h"

namespace quorvel {

CoreContext::CoreContext(AppPaths paths_, const LanguageTexts& texts_, Prompts& prompts_, DeviceCommands* device_)
    : paths(std::move(paths_))
    , texts(texts_)
    , prompts(prompts_)
    , device(device_) {}

std::string CoreContext::Text(std::string_view key) const {
    return texts.Text(key);
}

std::string CoreContext::CountedText(std::string_view key, std::int64_t count) const {
    return texts.CountedText(key, count);
}

} // namespace quorvel
