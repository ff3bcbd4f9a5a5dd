// Whether this user may use the keyboard's hidraw nodes, on a device tree in a temporary folder:
// sysfs entries naming the keyboard or another device, device files present or not, open to this
// user or not. The kernel judges access, and it lets root open anything; as root the checks run in
// a child process that has become an ordinary user (nobody), so that modes bind it.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "platform/keyboard_access.h"
#include "temp_folder.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

constexpr uid_t NOBODY = 65534;
constexpr uid_t STRANGER_UID = 65533;

const char* const KEYBOARD_UEVENT = "DRIVER=hid-generic\nHID_ID=0003:00000C45:00007672\nHID_NAME=Keyboard\n";
const char* const MOUSE_UEVENT = "DRIVER=hid-generic\nHID_ID=0003:0000046D:0000C077\nHID_NAME=Mouse\n";

struct Node {
    const char* name;    // hidrawN
    const char* uevent;  // its device's uevent in sysfs
    int mode;            // of its device file; -1: no device file
    bool otherUsersFile; // owned by another user (and not open to the checking user)
};

struct AccessCase {
    const char* name;
    std::vector<Node> nodes;
    KeyboardAccess expected;
    const char* expectedNode; // "" for none
};

/// Runs the check as an ordinary user: in a child process that drops root first, when running
/// as root.
KeyboardAccessCheck CheckAsOrdinaryUser(const DeviceTreeRoots& roots) {
    if (geteuid() != 0) {
        return CheckKeyboardAccess(roots);
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return {KeyboardAccess::NotFound, "pipe failed"};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        if (setgroups(0, nullptr) != 0 || setresgid(NOBODY, NOBODY, NOBODY) != 0 ||
            setresuid(NOBODY, NOBODY, NOBODY) != 0) {
            _exit(2);
        }
        const KeyboardAccessCheck check = CheckKeyboardAccess(roots);
        const std::string text = std::to_string(static_cast<int>(check.access)) + " " + check.node.string();
        const bool written = write(pipeFds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        _exit(written ? 0 : 3);
    }
    close(pipeFds[1]);
    std::string text;
    std::array<char, 512> buffer{};
    for (ssize_t n; (n = read(pipeFds[0], buffer.data(), buffer.size())) > 0;) {
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.size() < 2) {
        return {KeyboardAccess::NotFound, "the child failed"};
    }
    return {static_cast<KeyboardAccess>(text[0] - '0'), text.substr(2)};
}

class KeyboardAccessTest : public ::testing::TestWithParam<AccessCase> {
protected:
    void SetUp() override {
        roots.sys = tree / "sys";
        roots.dev = tree / "dev";
        fs::create_directories(roots.sys / "class" / "hidraw");
        fs::create_directories(roots.dev);
    }

    void Add(const Node& node) {
        test::WriteFile(roots.sys / "class" / "hidraw" / node.name / "device" / "uevent", node.uevent);
        if (node.mode < 0) {
            return;
        }
        const fs::path file = roots.dev / node.name;
        test::WriteFile(file, "");
        int mode = node.mode;
        if (node.otherUsersFile) {
            if (geteuid() == 0) {
                ASSERT_EQ(chown(file.c_str(), STRANGER_UID, STRANGER_UID), 0);
            } else {
                mode = 0; // the only way an unprivileged test can shut itself out of its own file
            }
        }
        ASSERT_EQ(chmod(file.c_str(), static_cast<mode_t>(mode)), 0);
    }

    test::TempFolder tree;
    DeviceTreeRoots roots;
};

TEST_P(KeyboardAccessTest, KeyboardNodesAreFoundAndJudgedAsTheKernelWouldOpenThem) {
    const AccessCase& c = GetParam();
    for (const Node& node : c.nodes) {
        Add(node);
    }
    // Device files keep their modes; everything else becomes readable to the checking user.
    for (const auto& entry : fs::recursive_directory_iterator(tree.Path())) {
        if (entry.path().parent_path() != roots.dev) {
            fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
        }
    }
    fs::permissions(tree.Path(), fs::perms(0755));

    const KeyboardAccessCheck check = CheckAsOrdinaryUser(roots);
    EXPECT_EQ(check.access, c.expected);
    EXPECT_EQ(check.node, *c.expectedNode == '\0' ? fs::path() : roots.dev / c.expectedNode);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, KeyboardAccessTest,
    ::testing::Values(
        AccessCase{"no_hidraw_node_at_all", {}, KeyboardAccess::NotFound, ""},
        AccessCase{"another_devices_node_only", {{"hidraw0", MOUSE_UEVENT, 0600, true}}, KeyboardAccess::NotFound, ""},
        AccessCase{"keyboard_in_sysfs_without_a_device_file",
                   {{"hidraw2", KEYBOARD_UEVENT, -1, false}},
                   KeyboardAccess::NotFound,
                   ""},
        AccessCase{"keyboard_node_open_to_everyone",
                   {{"hidraw2", KEYBOARD_UEVENT, 0666, false}},
                   KeyboardAccess::Usable,
                   "hidraw2"},
        AccessCase{"keyboard_node_of_another_user_mode_0600",
                   {{"hidraw0", MOUSE_UEVENT, 0666, false}, {"hidraw3", KEYBOARD_UEVENT, 0600, true}},
                   KeyboardAccess::Refused,
                   "hidraw3"},
        AccessCase{"keyboard_node_others_may_only_read",
                   {{"hidraw3", KEYBOARD_UEVENT, 0644, true}},
                   KeyboardAccess::Refused,
                   "hidraw3"},
        AccessCase{"one_node_refused_the_other_usable",
                   {{"hidraw3", KEYBOARD_UEVENT, 0600, true}, {"hidraw4", KEYBOARD_UEVENT, 0666, false}},
                   KeyboardAccess::Usable,
                   "hidraw4"},
        AccessCase{"malformed_ids_are_not_the_keyboard",
                   {{"hidraw5", "HID_ID=0003:00000C45\n", 0600, true},
                    {"hidraw6", "HID_ID=0003:0C45x:00007672\n", 0600, true},
                    {"hidraw7", "HID_NAME=HID_ID=0003:00000C45:00007672\n", 0600, true}},
                   KeyboardAccess::NotFound,
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UdevRuleInstallCommand, InstallsTheRuleAndReloadsUdev_PathQuotedForTheShell) {
    const fs::path rule = "/opt/my rules/it's $HOME/70-quorvel.rules";
    const std::string command = UdevRuleInstallCommand(rule);
    EXPECT_EQ(command, "sudo install -m 644 '/opt/my rules/it'\\''s $HOME/70-quorvel.rules' /etc/udev/rules.d/ && "
                       "sudo udevadm control --reload");

    // The shell gets the path back unchanged.
    const std::string quoted = command.substr(std::string("sudo install -m 644 ").size(),
                                              command.find(" /etc/udev") - std::string("sudo install -m 644 ").size());
    FILE* shell = popen(("printf %s " + quoted).c_str(), "r");
    ASSERT_NE(shell, nullptr);
    std::array<char, 256> buffer{};
    const std::size_t n = fread(buffer.data(), 1, buffer.size(), shell);
    pclose(shell);
    EXPECT_EQ(std::string(buffer.data(), n), rule.string());
}

} // namespace
} // namespace quorvel
