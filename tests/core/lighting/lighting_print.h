#pragma once

// How the lighting tests print a byte write when an expectation fails.

#include <ostream>

#include "lighting/lighting_writes.h"

namespace quorvel {

inline void PrintTo(const LightingWrite& write, std::ostream* out) {
    *out << "@" << int(write.offset) << "{";
    for (const auto b : write.bytes) {
        *out << " " << int(b);
    }
    *out << " }";
}

} // namespace quorvel
