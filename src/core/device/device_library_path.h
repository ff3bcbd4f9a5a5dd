#pragma once

// Which device library the programs bind.

#include <filesystem>

namespace quorvel {

inline constexpr const char* DEVICE_LIBRARY_NAME = "libDevBridge.so";
inline constexpr const char* SIMULATED_LIBRARY_NAME = "libDevBridgeSim.so";

/**
 * The device library to load: `bridge` when given (made absolute, so that a bare name is never
 * looked up in the system's library path); otherwise the real or the simulated keyboard's library
 * beside the executable, else in the installed library folder relative to it (lib/quorvel of an
 * installed tree). When neither exists the path beside the executable is returned, and binding it
 * explains what is missing.
 */
std::filesystem::path DeviceLibraryPath(const std::filesystem::path& exeFolder, bool simulate,
                                        const std::filesystem::path& bridge);

} // namespace quorvel
