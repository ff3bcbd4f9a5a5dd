/*
 * Chooses the device library by precedence, testing the disk through error codes, so that a path
 * that cannot be examined counts as missing instead of throwing.
 */
#include "device/device_library_path.h"

#include <system_error>

namespace quorvel {

std::filesystem::path DeviceLibraryPath(const std::filesystem::path& exeFolder, bool simulate,
                                        const std::filesystem::path& bridge) {
    std::error_code error;
    if (!bridge.empty()) {
        const std::filesystem::path absolute = std::filesystem::absolute(bridge, error);
        // If no absolute path can be formed, the path is used as given.
        return error ? bridge : absolute;
    }
    const char* name = simulate ? SIMULATED_LIBRARY_NAME : DEVICE_LIBRARY_NAME;
    const std::filesystem::path beside = exeFolder / name;
    if (std::filesystem::exists(beside, error)) {
        return beside;
    }
    // Folds any ".." in the joined path as text, without following symbolic links.
    const std::filesystem::path installed = (exeFolder / QUORVEL_LIBDIR_FROM_BINDIR / name).lexically_normal();
    if (std::filesystem::exists(installed, error)) {
        return installed;
    }
    return beside;
}

} // namespace quorvel
