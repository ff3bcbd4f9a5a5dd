#pragma once

// Runs the built quorvelctl in a temporary folder of its own: its own configuration and data
// folders, the simulated keyboard's state file and trace there, stdout and stderr captured.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core_harness.h"

namespace quorvel::test {

struct ToolResult {
    /// The exit status; 128 + the signal when the tool was killed.
    int status = -1;
    std::string out;
    std::string err;
};

/// State file offsets of the simulated keyboard's areas.
inline constexpr std::size_t STATE_INFO = 0x0000;
inline constexpr std::size_t STATE_LIGHTING = 0x0040;
inline constexpr std::size_t STATE_KEYMAPS = 0x0100;
inline constexpr std::size_t STATE_FACTORY_KEYMAP = 0x0600;
inline constexpr std::size_t STATE_MACROS = 0x1000;
inline constexpr std::size_t STATE_BYTES = 36736;

/// A tool started and not yet waited for.
struct StartedTool {
    int pid = -1;
    std::filesystem::path outFile;
    std::filesystem::path errFile;
    std::string startError;
};

class ToolFolder {
public:
    ToolFolder();

    const std::filesystem::path& Root() const { return scratch.Path(); }
    std::filesystem::path File(const std::string& name) const { return Root() / name; }
    std::filesystem::path StateFile() const { return File("keyboard.state"); }
    std::filesystem::path TraceFile() const { return File("keyboard.trace"); }
    /// The per-user folder and its cache file, as the tool sees them.
    std::filesystem::path UserFolder() const { return Root() / "data" / "Quorvel"; }

    /**
     * Runs `tool` (the built quorvelctl unless given) with `arguments`. The environment is the test's
     * with the folders above, English, and no simulated keyboard variables but those in `extra`.
     */
    ToolResult Run(const std::vector<std::string>& arguments,
                   const std::vector<std::pair<std::string, std::string>>& extra = {},
                   const std::filesystem::path& tool = QUORVELCTL_PATH) const;

    /**
     * Starts the tool as Run() does without waiting for it, so that several run at once; `name` tells
     * apart the files their output goes to.
     */
    StartedTool Start(const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& extra = {},
                      const std::string& name = "tool") const;
    /// Waits for a started tool (killed after a minute) and collects its output.
    ToolResult Wait(const StartedTool& started) const;

    std::vector<std::uint8_t> State() const { return ReadBytes(StateFile()); }
    void SetState(const std::vector<std::uint8_t>& bytes) const { WriteBytes(StateFile(), bytes); }

    /// The reports the tool wrote to the keyboard (the trace's "W" lines), as bytes.
    std::vector<std::vector<std::uint8_t>> TraceWrites() const;
    /// Forgets the trace so far.
    void ClearTrace() const;

    /**
     * Limits the address space of the tool in later runs (0: no limit); running out of it makes an
     * allocation fail. A build with the address sanitizer reserves more than any such limit, so
     * there the limit is not set.
     */
    void LimitAddressSpace(std::size_t bytes);

private:
    StartedTool Launch(const std::vector<std::string>& arguments,
                       const std::vector<std::pair<std::string, std::string>>& extra, const std::filesystem::path& tool,
                       const std::string& name) const;

    TempFolder scratch{"quorvel-tool"};
    std::size_t addressSpaceLimit = 0;
};

/// The command byte of every report.
std::vector<std::uint8_t> CommandsOf(const std::vector<std::vector<std::uint8_t>>& reports);

/// A report's 16-bit address field.
unsigned AddressOf(const std::vector<std::uint8_t>& report);

/// The text of a language key as the tool prints it (the English language file).
std::string Text(std::string_view key);

} // namespace quorvel::test
