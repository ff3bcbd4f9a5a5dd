/*
 * Supplies the program's version as a string literal, valid throughout the run.
 */
#include "version.h"

namespace quorvel {

const char* VersionString()
{
    return "1.0.0";
}

} // namespace quorvel
