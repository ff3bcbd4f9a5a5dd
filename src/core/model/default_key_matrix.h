#pragma once

// The keyboard's factory key matrix as the program holds it: replaced whole at each arrival of the
// keyboard while uploads may be reading it on another thread.

#include <mutex>

#include "model/key_matrix.h"

namespace quorvel {

class DefaultKeyMatrix {
public:
    /// Starts as the built-in matrix.
    DefaultKeyMatrix();

    /// A copy taken at once, so a reader never sees half of an old and half of a new matrix.
    KeyMatrix Get() const;
    /// Replaces all 378 bytes at once.
    void Replace(const KeyMatrix& matrix);

private:
    mutable std::mutex lock;
    KeyMatrix matrix;
};

} // namespace quorvel
