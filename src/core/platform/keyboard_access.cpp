/*
 * Scans the hidraw class folder under the sys root, picks the nodes whose uevent carries the
 * expected HID ids, and probes the file of the same name under the dev root. Both roots must
 * therefore describe the same device tree. The probe opens no device, so a verdict holds only for
 * the moment of the call.
 */
#include "platform/keyboard_access.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <system_error>

namespace quorvel {

namespace {

constexpr std::uint32_t KEYBOARD_VENDOR = 0x0C45;
constexpr std::uint32_t KEYBOARD_PRODUCT = 0x7672;

// The end check rejects trailing characters, since from_chars stops quietly at the first non-hex
// one: "12G" returns false although `value` is already 0x12.
bool ParseHex(std::string_view text, std::uint32_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

/// Whether a node's device uevent names the keyboard: HID_ID=<bus>:<vendor>:<product>, in hex.
bool IsKeyboard(const std::filesystem::path& uevent) {
    std::ifstream in(uevent);
    std::string line;
    while (std::getline(in, line)) {
        constexpr std::string_view KEY = "HID_ID=";
        if (!line.starts_with(KEY)) {
            continue;
        }
        const std::string_view id = std::string_view(line).substr(KEY.size());
        const std::size_t first = id.find(':');
        // Passing npos on matters, because npos + 1 wraps to 0 and would restart the search at the
        // beginning.
        const std::size_t second = first == std::string_view::npos ? first : id.find(':', first + 1);
        if (second == std::string_view::npos) {
            return false;
        }
        std::uint32_t bus = 0;
        std::uint32_t vendor = 0;
        std::uint32_t product = 0;
        // For "0003:00000C45:00007672" the colons are at 4 and 13, so the vendor is the 8
        // characters from 5. The bus must parse, but its value is not compared.
        return ParseHex(id.substr(0, first), bus) && ParseHex(id.substr(first + 1, second - first - 1), vendor) &&
               ParseHex(id.substr(second + 1), product) && vendor == KEYBOARD_VENDOR && product == KEYBOARD_PRODUCT;
    }
    return false;
}

/// Single quotes for the shell: nothing inside them is special but the quote itself.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // A quote closes the string, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

} // namespace

DeviceTreeRoots DeviceTreeRoots::FromEnvironment(const Environment& environment) {
    DeviceTreeRoots roots;
    if (environment.Has("QUORVEL_SYS_ROOT")) {
        roots.sys = environment.Get("QUORVEL_SYS_ROOT");
    }
    if (environment.Has("QUORVEL_DEV_ROOT")) {
        roots.dev = environment.Get("QUORVEL_DEV_ROOT");
    }
    return roots;
}

KeyboardAccessCheck CheckKeyboardAccess(const DeviceTreeRoots& roots) {
    KeyboardAccessCheck check;
    std::error_code error;
    // With the error code, a missing hidraw folder gives an empty loop and the result stays
    // NotFound.
    for (const auto& entry : std::filesystem::directory_iterator(roots.sys / "class" / "hidraw", error)) {
        if (!IsKeyboard(entry.path() / "device" / "uevent")) {
            continue;
        }
        const std::filesystem::path node = roots.dev / entry.path().filename();
        // AT_EACCESS: the effective ids, the ones an open is judged by.
        if (faccessat(AT_FDCWD, node.c_str(), R_OK | W_OK, AT_EACCESS) == 0) {
            return {KeyboardAccess::Usable, node};
        }
        // A node listed in sys without a device file does not count as refused.
        if (errno == ENOENT || errno == ENOTDIR) {
            continue;
        }
        // Only the first refusal is kept, and the loop goes on because a later node may still be
        // usable.
        if (check.access == KeyboardAccess::NotFound) {
            check = {KeyboardAccess::Refused, node};
        }
    }
    return check;
}

std::string UdevRuleInstallCommand(const std::filesystem::path& ruleFile) {
    return "sudo install -m 644 " + ShellQuoted(ruleFile.string()) +
           " /etc/udev/rules.d/ && sudo udevadm control --reload";
}

} // namespace quorvel
