/*
 * Checks how the program's folders and files are worked out from the path of the executable and a
 * set of environment variables. Two parameterised suites feed tables of cases to AppPaths::Build:
 * one varies which skin files exist, the other the home and XDG variables. The remaining tests
 * cover creating the user folder, finding the running executable and keeping an Environment apart
 * from the process. Tests that touch the disk work below a TempFolder of their own, so they share
 * no state.
 */
#include "platform/app_paths.h"

#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using test::WriteFile;

struct ProgramFolderCase {
    const char* name;
    bool skinBesideExe;
    bool skinInShare;
    const char* expected; ///< relative to the temporary root
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. A failure then shows the case's name instead of the struct's raw bytes.
void PrintTo(const ProgramFolderCase& c, std::ostream* out) {
    *out << c.name;
}

class ProgramFolder : public ::testing::TestWithParam<ProgramFolderCase> {};

TEST_P(ProgramFolder, IsTheFolderHoldingTheMainSkin) {
    const ProgramFolderCase& c = GetParam();
    TempFolder root;
    if (c.skinBesideExe) {
        WriteFile(root / "bin/Skins/Main.ini", "[SCREEN]\n");
    }
    if (c.skinInShare) {
        WriteFile(root / "share/quorvel/Skins/Main.ini", "[SCREEN]\n");
    }
    // The empty Environment leaves the files written above as the only thing that differs between
    // cases. No executable is written at this path.
    AppPaths paths = AppPaths::Build(root / "bin/quorvel", Environment());
    // In the Installed case the program folder is root/share/quorvel while the executable's folder
    // stays root/bin. The skin and help paths below must follow the former.
    EXPECT_EQ(paths.programFolder, root / c.expected);
    EXPECT_EQ(paths.exeFolder, root / "bin");
    EXPECT_EQ(paths.exeFileName, "quorvel");
    EXPECT_EQ(paths.mainSkinFile, root / c.expected / "Skins/Main.ini");
    EXPECT_EQ(paths.skinFolder, root / c.expected / "Skins");
    EXPECT_EQ(paths.helpFolder, root / c.expected / "Help");
    EXPECT_EQ(paths.templateColourPrefix, root / c.expected / "Skins/UserDengColor_");
    EXPECT_EQ(paths.profileSkinFile, root / c.expected / "Skins/Profile.ini");
    EXPECT_EQ(paths.compositeSkinFolder, root / c.expected / "Skins");
    // The companion program sits beside the executable even when the data is installed elsewhere.
    EXPECT_EQ(paths.companionProgram, root / "bin/Watchkey");
}

INSTANTIATE_TEST_SUITE_P(Layouts, ProgramFolder,
                         ::testing::Values(ProgramFolderCase{"BuildTree", true, false, "bin"},
                                           ProgramFolderCase{"Installed", false, true, "share/quorvel"},
                                           ProgramFolderCase{"BothPreferExe", true, true, "bin"},
                                           ProgramFolderCase{"NeitherUsesExe", false, false, "bin"}),
                         [](const auto& info) { return std::string(info.param.name); });

// For the four inputs, a null pointer means the variable is not set and "" means it is set but
// empty. For the three results, "" stands for an empty path.
struct XdgCase {
    const char* name;
    const char* home;
    const char* dataHome;
    const char* configHome;
    const char* runtime;
    const char* userFolder;
    const char* configFolder;
    const char* runtimeFolder;
};

void PrintTo(const XdgCase& c, std::ostream* out) {
    *out << c.name;
}

class XdgFolders : public ::testing::TestWithParam<XdgCase> {};

TEST_P(XdgFolders, FollowTheBaseDirectoryRules) {
    const XdgCase& c = GetParam();
    Environment env;
    // std::pair deduces const char* for both members, which gives the elements the single type a
    // braced list needs.
    for (auto [name, value] : {std::pair{"HOME", c.home}, std::pair{"XDG_DATA_HOME", c.dataHome},
                               std::pair{"XDG_CONFIG_HOME", c.configHome}, std::pair{"XDG_RUNTIME_DIR", c.runtime}}) {
        // Skipping null keeps "not set" (Defaults) distinct from "set to nothing" (EmptyIgnored),
        // though both must end in the same folders.
        if (value != nullptr) {
            env.Set(name, value);
        }
    }
    AppPaths paths = AppPaths::Build("/opt/q/quorvel", env);
    EXPECT_EQ(paths.userFolder, fs::path(c.userFolder));
    EXPECT_EQ(paths.configFolder, fs::path(c.configFolder));
    EXPECT_EQ(paths.runtimeFolder, fs::path(c.runtimeFolder));
    // Joining a file name to an empty path would give the relative path "wskb.ini", which depends
    // on the working directory. Without a user folder the settings file must therefore be empty
    // too.
    if (*c.userFolder != '\0') {
        EXPECT_EQ(paths.userSettingsFile, fs::path(c.userFolder) / "wskb.ini");
        EXPECT_EQ(paths.userColourPrefix, fs::path(c.userFolder) / "UserDengColor_");
    } else {
        EXPECT_TRUE(paths.userSettingsFile.empty());
    }
    if (*c.configFolder != '\0') {
        EXPECT_EQ(paths.settingsFile, fs::path(c.configFolder) / "quorvel.ini");
    } else {
        EXPECT_TRUE(paths.settingsFile.empty());
    }
}

// Relative and empty values fall back to the defaults below HOME. The runtime folder has no such
// default and stays empty, even when HOME is known.
INSTANTIATE_TEST_SUITE_P(
    Environments, XdgFolders,
    ::testing::Values(XdgCase{"Defaults", "/home/u", nullptr, nullptr, nullptr, "/home/u/.local/share/Quorvel",
                              "/home/u/.config/Quorvel", ""},
                      XdgCase{"Set", "/home/u", "/d", "/c/", "/run/user/5", "/d/Quorvel", "/c/Quorvel", "/run/user/5"},
                      XdgCase{"RelativeIgnored", "/home/u", "rel/data", "rel/conf", "rel/run",
                              "/home/u/.local/share/Quorvel", "/home/u/.config/Quorvel", ""},
                      XdgCase{"EmptyIgnored", "/home/u", "", "", "", "/home/u/.local/share/Quorvel",
                              "/home/u/.config/Quorvel", ""},
                      XdgCase{"NoHomeButXdg", nullptr, "/d", "/c", nullptr, "/d/Quorvel", "/c/Quorvel", ""},
                      XdgCase{"NoHomeAtAll", nullptr, nullptr, nullptr, nullptr, "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppPaths, BuildingCreatesNoFolder) {
    TempFolder root;
    Environment env;
    env.Set("XDG_DATA_HOME", (root / "data").string());
    env.Set("XDG_CONFIG_HOME", (root / "config").string());
    AppPaths::Build(root / "bin/quorvel", env);
    EXPECT_FALSE(fs::exists(root / "data"));
    EXPECT_FALSE(fs::exists(root / "config"));
}

TEST(AppPaths, UserFolderIsCreatedOnceAndPrivately) {
    TempFolder root;
    Environment env;
    // Neither "deep" nor "data" exists yet, so creating the user folder must also make its
    // parents.
    env.Set("XDG_DATA_HOME", (root / "deep/data").string());
    AppPaths paths = AppPaths::Build(root / "bin/quorvel", env);

    bool created = false;
    ASSERT_EQ(CreateUserFolder(paths, &created), 1);
    EXPECT_TRUE(created);
    EXPECT_TRUE(fs::is_directory(paths.userFolder));
    struct stat info {};
    ASSERT_EQ(::stat(paths.userFolder.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: full access for the owner,
    // none for others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The second time the folder is there already: the caller must not redo its first-run work.
    EXPECT_EQ(CreateUserFolder(paths, &created), 1);
    // The first call left the flag true, so false here shows that the second call wrote it.
    EXPECT_FALSE(created);
}

TEST(AppPaths, UserFolderFailsWhenAFileIsInTheWay) {
    TempFolder root;
    // A plain file takes the place of the data folder, so no user folder can be made below it.
    WriteFile(root / "data", "not a folder");
    Environment env;
    env.Set("XDG_DATA_HOME", (root / "data").string());
    AppPaths paths = AppPaths::Build(root / "bin/quorvel", env);
    // Starts as true so that the check below proves a failed call resets it.
    bool created = true;
    EXPECT_EQ(CreateUserFolder(paths, &created), 0);
    EXPECT_FALSE(created);
    EXPECT_EQ(CreateFolder(fs::path()), 0);
    EXPECT_EQ(CreateFolder("relative/folder"), 0);
}

TEST(AppPaths, CurrentExecutableIsThisTest) {
    fs::path exe = CurrentExecutablePath();
    ASSERT_TRUE(exe.is_absolute());
    // Must match the name of the test binary; renaming that target means changing this too.
    EXPECT_EQ(exe.filename(), "platform_tests");
}

TEST(Environment, SnapshotIsIndependentOfTheProcess) {
    Environment env = Environment::FromProcess();
    // Needs HOME to be set where the tests run.
    EXPECT_FALSE(env.Get("HOME").empty());
    env.Set("QUORVEL_TEST_ONLY", "1");
    EXPECT_EQ(env.Get("QUORVEL_TEST_ONLY"), "1");
    EXPECT_EQ(std::getenv("QUORVEL_TEST_ONLY"), nullptr);
    // Setting an empty value counts as not having the variable.
    env.Set("EMPTY", "");
    EXPECT_FALSE(env.Has("EMPTY"));
    env.Unset("QUORVEL_TEST_ONLY");
    EXPECT_FALSE(env.Has("QUORVEL_TEST_ONLY"));
}

} // namespace
} // namespace quorvel
