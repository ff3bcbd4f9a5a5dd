// The library's diagnostic level (the Debug entry point) and its messages on stderr.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvel::devbridge {

/// Sets the level and returns the one before. 0 (the default) keeps the library silent.
std::int32_t SetDebugLevel(std::int32_t level);

/// Writes "DevBridge: <message>" to stderr when the level is at least `level`.
void Log(std::int32_t level, std::string_view message);

/// Marks the calling thread as one of the library's own (I/O, hot-plug, notice threads) and gives
/// it `name` (at most 15 characters), so that it can be told apart in top, ps and /proc.
void MarkLibraryThread(const char* name);

/// True on a thread the library started, that is inside a callback or the library's own work.
bool OnLibraryThread();

} // namespace quorvel::devbridge
