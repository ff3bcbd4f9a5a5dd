// quorvelctl on the library of a real keyboard, with none attached to this machine, and a device
// tree in a temporary folder: "no keyboard", unless a node of the keyboard exists that the user may
// not open; then the tool says the keyboard was found but may not be used, and gives the command
// that installs the udev rule. The kernel lets root open anything, so as root the tool runs as the
// user nobody (setpriv), on a node that belongs to yet another user.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/keyboard_access.h"
#include "tool_run.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t STRANGER_UID = 65533;

struct TreeCase {
    const char* name;
    int mode;       // of the keyboard's device file; -1: there is none
    bool otherUser; // the device file belongs to another user
    bool simulate;  // the simulated keyboard's library, with no keyboard attached
    bool refused;   // the expected message is the one about access
    bool installed; // the tool runs from an installed tree rather than the build tree
};

class CliAccess : public ::testing::TestWithParam<TreeCase> {
protected:
    /// bin/quorvelctl with the real keyboard's library, the texts and the udev rule where an
    /// installation puts them. Returns the tool.
    fs::path Install() const {
        const fs::path bin = folder.File("prefix") / "bin";
        const fs::path lib = (bin / QUORVEL_LIBDIR_FROM_BINDIR).lexically_normal();
        const fs::path data = (bin / QUORVEL_DATADIR_FROM_BINDIR).lexically_normal();
        const fs::path rules = (bin / QUORVEL_UDEVRULESDIR_FROM_BINDIR).lexically_normal();
        for (const fs::path& dir : {bin, lib, data, rules}) {
            fs::create_directories(dir);
        }
        fs::copy_file(QUORVELCTL_PATH, bin / "quorvelctl");
        fs::copy_file(DEVBRIDGE_HID_PATH, lib / "libDevBridge.so");
        fs::copy_file(QUORVEL_LANGUAGE_FILE, data / "Lang0409.ini");
        fs::copy_file(QUORVEL_UDEV_RULE, rules / "70-quorvel.rules");
        return bin / "quorvelctl";
    }

    ToolResult RunInfo(const fs::path& tool, bool simulate) const {
        std::vector<std::string> arguments = {"info"};
        if (simulate) {
            arguments.push_back("--simulate");
        }
        const std::vector<std::pair<std::string, std::string>> environment = {
            {"QUORVEL_SYS_ROOT", (folder.Root() / "sys").string()},
            {"QUORVEL_DEV_ROOT", (folder.Root() / "dev").string()},
            {"DEVBRIDGE_SIM_ATTACHED", "0"},
        };
        if (geteuid() != 0) {
            return folder.Run(arguments, environment, tool);
        }
        arguments.insert(arguments.begin(),
                         {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", tool.string()});
        return folder.Run(arguments, environment, "/usr/bin/setpriv");
    }

    ToolFolder folder;
};

TEST_P(CliAccess, InfoTellsAKeyboardThisUserMayNotUseFromNoKeyboard) {
    const TreeCase& c = GetParam();
    const fs::path device = folder.Root() / "sys/class/hidraw/hidraw3/device";
    fs::create_directories(device);
    std::ofstream(device / "uevent") << "DRIVER=hid-generic\nHID_ID=0003:00000C45:00007672\n";
    fs::create_directories(folder.Root() / "dev");
    const fs::path node = folder.Root() / "dev" / "hidraw3";
    if (c.mode >= 0) {
        WriteBytes(node, {});
        int mode = c.mode;
        if (c.otherUser && geteuid() == 0) {
            ASSERT_EQ(chown(node.c_str(), STRANGER_UID, STRANGER_UID), 0);
        } else if (c.otherUser) {
            mode = 0; // an unprivileged test can only shut itself out of its own file
        }
        ASSERT_EQ(chmod(node.c_str(), static_cast<mode_t>(mode)), 0);
    }
    const fs::path tool = c.installed ? Install() : fs::path(QUORVELCTL_PATH);
    // The tool's own folders are open to the user it runs as.
    for (const auto& entry : fs::recursive_directory_iterator(folder.Root())) {
        if (entry.is_directory()) {
            fs::permissions(entry.path(), fs::perms::all);
        }
    }
    fs::permissions(folder.Root(), fs::perms::all);

    const ToolResult r = RunInfo(tool, c.simulate);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    if (!c.refused) {
        EXPECT_EQ(r.err, Text("MAIN_NO_DEVICE_PROMPT") + "\n");
        return;
    }
    // The rule that came with the tool: beside it in the build tree, in lib/udev/rules.d installed.
    const fs::path rule =
        c.installed ? (tool.parent_path() / QUORVEL_UDEVRULESDIR_FROM_BINDIR / "70-quorvel.rules").lexically_normal()
                    : tool.parent_path() / "70-quorvel.rules";
    EXPECT_EQ(r.err, Text("MAIN_NO_ACCESS_PROMPT") + "\n\n" + UdevRuleInstallCommand(rule) + "\n");
    EXPECT_TRUE(fs::exists(rule)) << "the command names a rule file that is not there";
}

INSTANTIATE_TEST_SUITE_P(
    Trees, CliAccess,
    ::testing::Values(TreeCase{"no_device_file", -1, false, false, false, false},
                      TreeCase{"device_file_0600_of_another_user", 0600, true, false, true, false},
                      TreeCase{"installed_tool_device_file_0600_of_another_user", 0600, true, false, true, true},
                      TreeCase{"device_file_open_to_everyone", 0666, false, false, false, false},
                      TreeCase{"simulated_keyboard_with_a_refused_node", 0600, true, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel::test
