#pragma once

// The exit statuses of quorvelctl, which scripts rely on.

namespace quorvel::cli {

inline constexpr int STATUS_DONE = 0;
/// The keyboard is missing, its library could not be bound, or a transfer or file write failed.
inline constexpr int STATUS_FAILED = 1;
/// Bad arguments, or a file that fails the profile check. Nothing has been sent to the keyboard.
inline constexpr int STATUS_BAD_INPUT = 2;

} // namespace quorvel::cli
