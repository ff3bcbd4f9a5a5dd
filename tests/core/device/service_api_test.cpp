/*
 * Checks how the device library is found and bound. The failing cases bind a fresh api to a path
 * that cannot work and expect a reason and no entries left behind. The successful case uses the
 * process-wide simulated keyboard, which is already bound, and shows that a second binding is
 * refused without harm. The path test builds a small folder tree and adds library files one by one
 * to see which place wins.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "device/device_library_path.h"
#include "device/device_service_api.h"
#include "sim_keyboard.h"
#include "temp_folder.h"

namespace quorvel::test {
namespace {

// One library that cannot be bound: the reason is a part of the explanation that Bind must give,
// next to the path.
struct BrokenLibrary {
    const char* name;
    std::string path;
    std::string reason;
};

// Found by GoogleTest through the argument's namespace, so a failing case prints its name instead
// of raw bytes.
void PrintTo(const BrokenLibrary& c, std::ostream* out) {
    *out << c.name;
}

class BrokenLibraryTest : public ::testing::TestWithParam<BrokenLibrary> {};

TEST_P(BrokenLibraryTest, IsReportedWithItsReasonAndLeavesNothingBound) {
    const BrokenLibrary& broken = GetParam();
    DeviceServiceApi api;
    const BindResult result = api.Bind(broken.path);
    EXPECT_EQ(result.result, 0);
    EXPECT_NE(result.explanation.find(broken.path), std::string::npos) << result.explanation;
    EXPECT_NE(result.explanation.find(broken.reason), std::string::npos) << result.explanation;
    EXPECT_FALSE(api.IsBound());
    // Both entries are checked because the cases fail at different stages. When Init returns 0 it
    // had already been found and called, yet its pointer must be null again afterwards.
    EXPECT_EQ(api.requestWriteOne, nullptr);
    EXPECT_EQ(api.init, nullptr);
}

INSTANTIATE_TEST_SUITE_P(DeviceServiceApi, BrokenLibraryTest,
                         ::testing::Values(BrokenLibrary{"Missing", "/nonexistent/libDevBridge.so", "cannot load"},
                                           BrokenLibrary{"LacksRequestWriteOne", STUB_NO_WRITE_ONE_PATH,
                                                         "lacks the entry point RequestWriteOne"},
                                           BrokenLibrary{"InitRefuses", STUB_INIT_FAILS_PATH, "Init returned 0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceServiceApi, BindsEveryEntryPointOfTheSimulatedKeyboardOnce) {
    SimKeyboard& sim = SimKeyboard::Get();
    ASSERT_EQ(sim.bindResult.result, 1) << sim.bindResult.explanation;
    EXPECT_TRUE(sim.bindResult.explanation.empty());
    EXPECT_TRUE(sim.api.IsBound());
    EXPECT_EQ(sim.api.LibraryPath(), DEVBRIDGE_SIM_PATH);
    // The entries have different function types, so they are cast to one pointer type to be
    // checked in a loop.
    const void* entries[] = {
        reinterpret_cast<const void*>(sim.api.debug),
        reinterpret_cast<const void*>(sim.api.init),
        reinterpret_cast<const void*>(sim.api.end),
        reinterpret_cast<const void*>(sim.api.requestGetDeviceCount),
        reinterpret_cast<const void*>(sim.api.deleteRequestFromUnitId),
        reinterpret_cast<const void*>(sim.api.deleteRequestFromHandle),
        reinterpret_cast<const void*>(sim.api.requestWrite),
        reinterpret_cast<const void*>(sim.api.requestWriteOne),
        reinterpret_cast<const void*>(sim.api.requestStatusWrite),
        reinterpret_cast<const void*>(sim.api.requestStatusGet),
        reinterpret_cast<const void*>(sim.api.requestAsyncRead),
        reinterpret_cast<const void*>(sim.api.requestStatusSetFeature),
    };
    for (const void* entry : entries) {
        EXPECT_NE(entry, nullptr);
    }
    EXPECT_NE(sim.api.lockDevice, nullptr);
    EXPECT_NE(sim.api.unlockDevice, nullptr);
    // Kept from before the second Bind, so that a pointer replaced by it would show.
    const auto writeOne = sim.api.requestWriteOne;
    const BindResult again = sim.api.Bind(DEVBRIDGE_SIM_PATH);
    EXPECT_EQ(again.result, 0);
    EXPECT_FALSE(again.explanation.empty());
    EXPECT_EQ(sim.api.requestWriteOne, writeOne) << "a refused second binding must leave the first intact";
}

// The two lock entries are optional: binding succeeds without them, and their null pointers tell
// callers that the library offers no lock.
TEST(DeviceServiceApi, BindsALibraryWithoutTheLockExports) {
    DeviceServiceApi api;
    const BindResult bound = api.Bind(STUB_PLAIN_PATH);
    ASSERT_EQ(bound.result, 1) << bound.explanation;
    EXPECT_NE(api.requestWriteOne, nullptr);
    EXPECT_EQ(api.lockDevice, nullptr);
    EXPECT_EQ(api.unlockDevice, nullptr);
}

TEST(DeviceLibraryPath, LibraryBesideTheProgramThenInstalledThenNamedPath) {
    const TempFolder base("quorvel-libpath");
    const std::filesystem::path bin = base / "bin";
    // Paths compare by their text, so any dot-dot steps are folded here to match the path that
    // DeviceLibraryPath returns.
    const std::filesystem::path lib = (bin / QUORVEL_LIBDIR_FROM_BINDIR).lexically_normal();
    std::filesystem::create_directories(bin);
    // Needed before the files are written, since an ofstream does not create missing folders.
    std::filesystem::create_directories(lib);
    // Nothing anywhere: the path beside the program, so that binding names what is missing.
    EXPECT_EQ(DeviceLibraryPath(bin, false, {}), bin / DEVICE_LIBRARY_NAME);
    std::ofstream(lib / SIMULATED_LIBRARY_NAME) << "x";
    EXPECT_EQ(DeviceLibraryPath(bin, true, {}), lib / SIMULATED_LIBRARY_NAME);
    std::ofstream(bin / SIMULATED_LIBRARY_NAME) << "x";
    // Both folders now hold the library and the one beside the program wins; a moment ago, with
    // only the other file present, that one was returned.
    EXPECT_EQ(DeviceLibraryPath(bin, true, {}), bin / SIMULATED_LIBRARY_NAME);
    // A given path is made absolute, never searched for.
    const std::filesystem::path given = DeviceLibraryPath(bin, true, "some.so");
    EXPECT_TRUE(given.is_absolute());
    EXPECT_EQ(given.filename(), "some.so");
}

} // namespace
} // namespace quorvel::test
