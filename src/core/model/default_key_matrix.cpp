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
}

} // namespace quorvel
