#include "gui/app/memory_tuning.h"

#include <malloc.h>

namespace quorvel::app {

namespace {

// glibc's own starting threshold; setting it at all stops the allocator from raising it.
constexpr int LARGE_BLOCK_BYTES = 128 * 1024;

} // namespace

void ReturnLargeBlocksToTheSystem() {
    mallopt(M_MMAP_THRESHOLD, LARGE_BLOCK_BYTES);
}

} // namespace quorvel::app
