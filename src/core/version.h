#pragma once

namespace quorvel {

/// The program's version, as shown by the About box and `quorvelctl --version`.
const char* VersionString();

} // namespace quorvel
