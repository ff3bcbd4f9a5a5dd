#pragma once

// The keyboard's factory key matrix as the program holds it: replaced whole at each arrival of the
// keyboard while uploads may be reading it on another thread.

#include <mutex>

#include "model/key_matrix.h"

namespace quorvel {

class DefaultKeyMatrix {
public:
    /// Starts as the built-in matrix, not read from any keyboard.
    DefaultKeyMatrix();

    /// A copy taken at once, so a reader never sees half of an old and half of a new matrix.
    KeyMatrix Get() const;
    /// Replaces all 378 bytes at once with a matrix read from the keyboard.
    void Replace(const KeyMatrix& matrix);
    /// The latest read failed; the matrix stays as it was.
    void MarkReadFailed();
    /// True when the latest read of the keyboard's factory matrix succeeded. Until then the matrix
    /// may not be the keyboard's (the built-in one lacks most of its keys), so nothing may be
    /// encoded or decoded against it.
    bool FromKeyboard() const;

private:
    mutable std::mutex lock;
    KeyMatrix matrix;
    bool fromKeyboard = false;
};

} // namespace quorvel
