/*
 * Repeats the read of one area until its content passes the check and, where asked, matches an
 * earlier read; a failing command ends the loop at once.
 */
#include "device/settled_read.h"

#include <algorithm>
#include <vector>

namespace quorvel {

int ReadSettled(std::span<std::uint8_t> buffer, const AreaRead& read, const AreaCheck& possible, ReadTrust trust) {
    std::vector<std::vector<std::uint8_t>> seen; // contents that passed the check, one per read
    std::vector<std::uint8_t> content(buffer.size());
    int impossible = 0;
    for (int attempt = 0; attempt < SETTLED_READ_TRIES; ++attempt) {
        if (const int result = read(content); result != RESULT_DONE) {
            return result;
        }
        std::ranges::copy(content, buffer.begin());
        if (possible && !possible(content)) {
            // Counts over all tries, not just consecutive ones: bad, good, bad also ends here.
            if (++impossible == 2) {
                return RESULT_READ_IMPOSSIBLE;
            }
            continue;
        }
        // Compared with every earlier passing read, not only the last: A, B, A settles on the
        // third try.
        if (trust == ReadTrust::Checked || std::ranges::find(seen, content) != seen.end()) {
            return RESULT_DONE;
        }
        seen.push_back(content);
    }
    return RESULT_READ_UNSETTLED;
}

} // namespace quorvel
