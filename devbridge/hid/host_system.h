// What the library needs of the system beside hidapi's enumeration: word of hidraw nodes coming
// and going, the folder their device files appear in, opening a node, and the report descriptor of
// a node. libDevBridge.so implements it on libudev and the system calls; the tests replace it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::devbridge {

/// Announcements of hidraw nodes by the device manager.
class HotplugWatch {
public:
    virtual ~HotplugWatch() = default;

    /// A descriptor that becomes readable when announcements wait.
    virtual int Fd() const = 0;

    /// Takes every waiting announcement. Returns 1 when a hidraw node came, went or changed, 0 when
    /// none did, a negative value when the watch no longer works.
    virtual int Take() = 0;
};

/// The watch, or nullptr when the system offers none.
std::unique_ptr<HotplugWatch> OpenHotplugWatch();

/// Whether a device manager runs that feeds the watch. Without one, nodes still appear in the
/// device folder, but nothing announces them.
bool HotplugDaemonRunning();

/// The folder hidraw device files appear in ("/dev").
std::string DeviceFolder();

/// Opens a node for reading and writing whole reports: read-write, non-blocking, close-on-exec.
/// Returns the descriptor, or -errno.
int OpenNode(const std::string& devnode);

/// The report descriptor of a hidraw node such as "/dev/hidraw3"; empty when it cannot be read.
std::vector<std::uint8_t> ReadReportDescriptor(const std::string& devnode);

} // namespace quorvel::devbridge
