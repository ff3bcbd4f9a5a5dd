#pragma once

// The macros of a configuration in JSON, as ProfileJson() prints them.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "macros/macro_record.h"

namespace quorvel {
class KeyNames;
}

namespace quorvel::cli {

/**
 * Reads the array of macros (at most 100, ids unique) into `macros`: each with its `id`, and `name`,
 * `cycles` (default 1), `newSinceApply` (default 0) and `events` (at most 2000; each with `key` or
 * `code`, `direction` "down", "up" or a number, `delayMs` default 0).
 * @return empty, or "PATH: what was expected there" ("macros[2].events[0].direction: ...")
 */
std::string MacrosFromJson(const nlohmann::json& value, const KeyNames& names, std::vector<MacroRecord>& macros);

} // namespace quorvel::cli
