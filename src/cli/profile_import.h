#pragma once

// A configuration read back from the JSON that quorvelctl dump --json prints, or that a user wrote in
// the same form: the reverse of ProfileJson().

#include <string>

#include <nlohmann/json.hpp>

#include "model/configuration_sets.h"

namespace quorvel {
class KeyNames;
}

namespace quorvel::cli {

struct ImportedProfile {
    /// The configuration; holds an image only when `error` is empty.
    WorkingSet set;
    /// "PATH: what was expected there" ("slots[1].records[0].kind: 9 is not a kind ..."), or empty.
    std::string error;
};

/**
 * Builds a configuration from a JSON document in the form ProfileJson() prints. It starts from a blank
 * configuration (BlankRecord()) and sets each record listed, so that a file dumped and imported is
 * written again byte for byte (see the README for what JSON cannot carry). A record names its key by
 * `index` or by `key` (and `bank` for G1..G9), its kind by name or number, and what it does by `code`
 * or by `target`; where both of a pair are given they must agree. `header` is read over: a file's
 * header follows from its content. Nothing is guessed: an unknown member, a value out of its range or
 * a name that means nothing fails with the member's path.
 */
ImportedProfile ProfileFromJson(const nlohmann::json& document, const KeyNames& names);

} // namespace quorvel::cli
