// The state file: the keyboard's memory image, kept across runs of the library.
#pragma once

#include <string>

#include "memory_layout.h"

namespace quorvel::sim {

enum class StateLoad {
    Loaded,
    Missing,  // no file yet
    Unusable, // unreadable or not 36736 bytes: left alone, never overwritten
};

StateLoad LoadStateFile(const std::string& path, StateImage& image);

// Writes a temporary file beside the state file, syncs it and renames it over the state file, so
// a reader sees the old or the new state, never a part of one. False on any failure (the old file
// then stays as it was).
bool SaveStateFile(const std::string& path, const StateImage& image);

enum class StateCreate {
    Created,
    Exists, // another process made it first: that one stands
    Failed,
};

// Makes the state file from `image` only where none exists yet, in one step (a reader never sees a
// part of it): two processes that start on a missing file never overwrite each other.
StateCreate CreateStateFile(const std::string& path, const StateImage& image);

} // namespace quorvel::sim
