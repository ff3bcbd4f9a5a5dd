#pragma once

// Whether this user may use the keyboard's hidraw nodes. The most common first-run problem on
// Linux is a keyboard whose nodes belong to root because the udev rule is not installed; this
// tells that case apart from a keyboard that is not there.

#include <filesystem>
#include <string>

#include "platform/environment.h"

namespace quorvel {

/// Where the kernel's device tree is seen. Tests point both into a temporary folder.
struct DeviceTreeRoots {
    std::filesystem::path sys = "/sys";
    std::filesystem::path dev = "/dev";

    /// The standard roots, or QUORVEL_SYS_ROOT and QUORVEL_DEV_ROOT where set.
    static DeviceTreeRoots FromEnvironment(const Environment& environment);
};

enum class KeyboardAccess {
    NotFound, ///< no device file of the keyboard's hidraw nodes exists
    Usable,   ///< this process may open one for reading and writing
    Refused,  ///< device files exist, but this process may open none of them
};

struct KeyboardAccessCheck {
    KeyboardAccess access = KeyboardAccess::NotFound;
    /// The device file the verdict is about (the first usable one, else the first refused one).
    std::filesystem::path node;
};

/**
 * Finds the hidraw nodes of USB 0c45:7672 in <sys>/class/hidraw (by the HID_ID of each node's
 * device) and asks the kernel whether this process may open their device files <dev>/<name> for
 * reading and writing. The kernel judges as it would judge the open itself: by the effective user
 * and groups, ACLs (which is how udev's "uaccess" grants the seat's user) and root's override.
 */
KeyboardAccessCheck CheckKeyboardAccess(const DeviceTreeRoots& roots);

/// The one shell command that installs the udev rule `ruleFile` and makes udev read it.
std::string UdevRuleInstallCommand(const std::filesystem::path& ruleFile);

} // namespace quorvel
