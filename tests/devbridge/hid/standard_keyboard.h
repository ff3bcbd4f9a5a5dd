// The keyboard the library tests and benchmarks play: its hidraw nodes as enumeration lists them,
// their report descriptors, and the reports it takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::devbridge::test {

struct FakeCollection {
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
};

/// One hidraw node: its enumeration entries (one per collection) and its report descriptor.
struct FakeNode {
    std::string path;
    std::uint16_t vendorId = 0x0C45;
    std::uint16_t productId = 0x7672;
    int interfaceNumber = 0;
    std::vector<FakeCollection> collections;
    std::vector<std::uint8_t> descriptor;
};

inline constexpr char BOOT_NODE[] = "/dev/hidraw-kbd0";
/// The interface that carries the key reports (id 1), consumer (3), command (4) and LED (5).
inline constexpr char SHARED_NODE[] = "/dev/hidraw-kbd1";

inline constexpr std::uint8_t KEYS_REPORT_ID = 1;
inline constexpr std::uint8_t CONSUMER_REPORT_ID = 3;
inline constexpr std::uint8_t LED_REPORT_ID = 5;

/// The keyboard's two nodes, descriptors included.
std::vector<FakeNode> StandardKeyboard(const std::string& suffix = "");

/// A 64-byte command report: report id 4, the command byte at 3, `fill` in the payload.
std::vector<std::uint8_t> CommandReport(std::uint8_t command, std::uint8_t fill = 0);

} // namespace quorvel::devbridge::test
