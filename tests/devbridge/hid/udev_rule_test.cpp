// The udev rule shipped for the keyboard: it hands the keyboard's hidraw nodes, and nothing else,
// to the user at the seat, and runs before the seat rules that act on its tag.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> RuleLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(UdevRule, TagsOnlyTheKeyboardsHidrawNodesForTheSeat_BeforeTheSeatRules) {
    const std::filesystem::path file = QUORVEL_UDEV_RULE;
    const std::string name = file.filename().string();
    ASSERT_GE(name.size(), 3u);
    EXPECT_LT(std::stoi(name.substr(0, 2)), 73) << "73-seat-late.rules must see the tag";

    const std::vector<std::string> lines = RuleLines(file);
    ASSERT_EQ(lines.size(), 1u);
    const std::string& rule = lines[0];
    for (const char* match : {"SUBSYSTEM==\"hidraw\"", "ATTRS{idVendor}==\"0c45\"", "ATTRS{idProduct}==\"7672\"",
                              "TAG+=\"uaccess\""}) {
        EXPECT_NE(rule.find(match), std::string::npos) << match;
    }
    // Access goes to the seat's user through the tag; nothing opens the node to everyone.
    for (const char* assignment : {"MODE", "GROUP", "OWNER", "RUN"}) {
        EXPECT_EQ(rule.find(assignment), std::string::npos) << assignment;
    }
}

} // namespace
