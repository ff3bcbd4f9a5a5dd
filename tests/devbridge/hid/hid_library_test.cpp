// The built libDevBridge.so, loaded as the program loads it: the twelve entry points and the lock
// pair bind by name, nothing else of the library shows, and with no keyboard attached it starts,
// finds none, refuses to write and ends.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "devbridge.h"

namespace {

struct LibraryCloser {
    void operator()(void* handle) const { dlclose(handle); }
};

using Library = std::unique_ptr<void, LibraryCloser>;

Library Load() {
    return Library(dlopen(DEVBRIDGE_HID_LIBRARY, RTLD_NOW | RTLD_LOCAL));
}

template <typename Fn>
Fn Bind(void* library, const char* name) {
    return reinterpret_cast<Fn>(dlsym(library, name));
}

TEST(HidLibrary, ExportsTheTwelveEntryPointsAndTheLockAndNothingOfItsOwn) {
    Library library = Load();
    ASSERT_NE(library, nullptr) << dlerror();
    const char* names[] = {"Debug",
                           "Init",
                           "End",
                           "RequestGetDeviceCount",
                           "DeleteRequestFromUnitId",
                           "DeleteRequestFromHandle",
                           "RequestWrite",
                           "RequestWriteOne",
                           "RequestStatusWrite",
                           "RequestStatusGet",
                           "RequestAsyncRead",
                           "RequestStatusSetFeature",
                           "DevBridgeLockDevice",
                           "DevBridgeUnlockDevice"};
    for (const char* name : names) {
        EXPECT_NE(dlsym(library.get(), name), nullptr) << name;
    }
    // The checksum helper and the parser are inside; hidapi's own names are not re-exported.
    EXPECT_EQ(dlsym(library.get(), "_ZN7quorvel9devbridge21ParseReportDescriptorESt4spanIKhLm18446744073709551615EE"),
              nullptr);
    Dl_info info{};
    void* hidWrite = dlsym(library.get(), "hid_write");
    if (hidWrite != nullptr) {
        ASSERT_NE(dladdr(hidWrite, &info), 0);
        EXPECT_EQ(std::string(info.dli_fname).find("libDevBridge"), std::string::npos);
    }
}

TEST(HidLibrary, WithoutAKeyboardStartsFindsNoneRefusesAndEnds) {
    Library library = Load();
    ASSERT_NE(library, nullptr) << dlerror();
    auto init = Bind<DevBridgeInitFn>(library.get(), "Init");
    auto end = Bind<DevBridgeEndFn>(library.get(), "End");
    auto count = Bind<DevBridgeGetDeviceCountFn>(library.get(), "RequestGetDeviceCount");
    auto writeOne = Bind<DevBridgeWriteFn>(library.get(), "RequestWriteOne");
    ASSERT_TRUE(init && end && count && writeOne);

    ASSERT_GT(init(0), 0);
    EXPECT_EQ(count(&UNIT_COMMAND, nullptr, 0, DevBridgeCallChecksum(&UNIT_COMMAND, nullptr, 0, nullptr, 0), nullptr),
              0);
    std::array<std::uint8_t, 64> report{4, 0, 0, 1};
    EXPECT_LE(writeOne(&UNIT_COMMAND, nullptr, 0, report.data(), 64,
                       DevBridgeCallChecksum(&UNIT_COMMAND, nullptr, 0, report.data(), 64), nullptr),
              0);
    EXPECT_GT(end(), 0);
}

} // namespace
