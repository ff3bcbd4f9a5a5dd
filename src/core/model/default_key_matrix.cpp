/*
 * Guards the factory matrix and its origin flag with one mutex, so a replacement changes both
 * together; a failed read clears only the flag and keeps the last matrix.
 */
#include "model/default_key_matrix.h"

namespace quorvel {

DefaultKeyMatrix::DefaultKeyMatrix()
    : matrix(BuiltInDefaultKeyMatrix()) {}

KeyMatrix DefaultKeyMatrix::Get() const {
    std::lock_guard guard(lock);
    return matrix;
}

void DefaultKeyMatrix::Replace(const KeyMatrix& replacement) {
    std::lock_guard guard(lock);
    matrix = replacement;
    fromKeyboard = true;
}

void DefaultKeyMatrix::MarkReadFailed() {
    std::lock_guard guard(lock);
    fromKeyboard = false;
}

bool DefaultKeyMatrix::FromKeyboard() const {
    std::lock_guard guard(lock);
    return fromKeyboard;
}

} // namespace quorvel
