// How the process's allocator treats the large blocks the skin's pictures take.
#pragma once

namespace quorvel::app {

/// Large blocks (decoded pictures, surfaces) are mapped and unmapped one by one, so that a picture
/// freed when a dialog closes gives its memory back to the system. By default the allocator learns
/// from each large block freed to keep the next ones on its heap, where the memory of a dialog's
/// pictures, decoded at each opening and freed at each closing, stays resident after it is closed.
/// Called once, first thing in main().
void ReturnLargeBlocksToTheSystem();

} // namespace quorvel::app
