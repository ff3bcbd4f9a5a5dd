#pragma once

// What the keyboard cannot hold — colour marks, the spare field, play counts, program and text
// records with their texts, macro ids, names the block had no room for, the fourth block — lives
// only in the per-user cache. A read of the keyboard takes it back from there wherever the cache
// still agrees with what the keyboard holds, so that a user's marks and texts outlive the next read.

#include <array>
#include <cstdint>
#include <span>

#include "model/configuration_sets.h"
#include "model/key_matrix.h"
#include "model/known_keyboard.h"

namespace quorvel {

/**
 * Completes `read`, a set decoded from the keyboard's `tables` against `defaults`, with what only
 * `cache` holds:
 * - a macro of the cache whose packed entry is byte for byte the keyboard's entry at its position
 *   is taken whole (id, name, delays below the keyboard's steps, ...); the keyboard's other macros
 *   get ids no taken macro uses, and the key records that play them follow;
 * - a key record of slots 0..2 is taken whole from the cache (with its text) when it sends at every
 *   position of its key what the keyboard's table holds there, or when its key has no position in
 *   the table; otherwise the keyboard's record stays, with the cache's colour mark and spare field;
 * - the fourth block, which no keyboard holds, is the cache's.
 * A record or macro taken from the cache sends exactly what the keyboard holds, so nothing the
 * keyboard holds is replaced by something else.
 * `read` needs an image; a `cache` without one changes nothing.
 */
void MergeCachedFields(WorkingSet& read, const KeyboardTables& tables, const KeyMatrix& defaults,
                       const WorkingSet& cache);

} // namespace quorvel
