#pragma once

#include <ostream>

#include <nlohmann/json.hpp>

namespace quorvel::cli {

/// Prints a JSON document on its own, indented; text that is not UTF-8 cannot make it fail.
inline void PrintJson(std::ostream& out, const nlohmann::json& document) {
    out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

} // namespace quorvel::cli
