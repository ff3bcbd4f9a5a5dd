// What the library needs of the system beside hidapi: word of hidraw nodes coming and going, and
// the report descriptor of a node. libDevBridge.so implements it on libudev; the tests replace it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::devbridge {

class HotplugWatch {
public:
    virtual ~HotplugWatch() = default;

    /// Waits at most `timeoutMs` for a hidraw node to come or go. Returns 1 when one did, 0 when
    /// nothing happened, a negative value when the watch no longer works.
    virtual int Wait(int timeoutMs) = 0;
};

/// The watch, or nullptr when the system announces nothing (the library then polls).
std::unique_ptr<HotplugWatch> OpenHotplugWatch();

/// The report descriptor of a hidraw node such as "/dev/hidraw3"; empty when it cannot be read.
std::vector<std::uint8_t> ReadReportDescriptor(const std::string& devnode);

} // namespace quorvel::devbridge
