#pragma once

// Reading an area of the keyboard so that a wrong answer is not taken for what the keyboard holds. A
// keyboard can answer a read "done" with data it does not hold (a piece of zeros, for one), and
// nothing in the answer shows it: only the content itself, or a second read, can.

#include <cstdint>
#include <functional>
#include <span>

#include "device/device_report.h"

namespace quorvel {

/// Results of a settled read besides those of the commands (device_report.h).
inline constexpr int RESULT_READ_IMPOSSIBLE = -301; // read again, the content still cannot be the area's
inline constexpr int RESULT_READ_UNSETTLED = -302;  // no two reads gave the same content

/// How much of a read is needed before its content is taken.
enum class ReadTrust {
    /// One read whose content passes the check: content that a write is compared with, or that is
    /// checked enough by its own form.
    Checked,
    /// Two reads whose contents pass the check and agree: content that is kept, shown or sent back.
    TwiceAlike,
};

/// Reads a whole area into the buffer given; a command result.
using AreaRead = std::function<int(std::span<std::uint8_t>)>;
/// Whether content read could be what the area holds.
using AreaCheck = std::function<bool(std::span<const std::uint8_t>)>;

/// Reads of one area at most, before a read that does not settle fails.
inline constexpr int SETTLED_READ_TRIES = 3;

/**
 * Reads `buffer.size()` bytes with `read` until the content can be taken. Content that fails
 * `possible` (no check when empty) is read again; when it fails twice the read fails with
 * RESULT_READ_IMPOSSIBLE. With ReadTrust::TwiceAlike the content is taken once two reads that pass the
 * check agree (any two of SETTLED_READ_TRIES reads), else the read fails with RESULT_READ_UNSETTLED.
 * A failing command ends the read at once with its result: its tries are the transaction layer's.
 * @return RESULT_DONE with the content in `buffer`; RESULT_READ_IMPOSSIBLE or RESULT_READ_UNSETTLED
 *         with the last content read in `buffer`; or the failed command's result (`buffer` then
 *         holds no meaning)
 */
int ReadSettled(std::span<std::uint8_t> buffer, const AreaRead& read, const AreaCheck& possible, ReadTrust trust);

} // namespace quorvel
