// The host seam answered by the fake keyboard: its plugs and unplugs are the device manager's
// announcements, its nodes open as fake nodes, their descriptors are the ones read.
#include <unistd.h>

#include <cstdint>

#include "fake_hid.h"
#include "host_system.h"

namespace quorvel::devbridge {

namespace {

class FakeWatch final : public HotplugWatch {
public:
    explicit FakeWatch(int fd)
        : fd(fd) {}
    ~FakeWatch() override { test::FakeHid::Instance().ForgetWatch(fd); }

    int Fd() const override { return fd; }

    int Take() override {
        std::uint64_t count = 0;
        return read(fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count) && count > 0 ? 1 : 0;
    }

private:
    int fd;
};

} // namespace

std::unique_ptr<HotplugWatch> OpenHotplugWatch() {
    test::FakeHid& fake = test::FakeHid::Instance();
    if (!fake.WatchAvailable()) {
        return nullptr;
    }
    const int fd = fake.AddWatch();
    return fd < 0 ? nullptr : std::make_unique<FakeWatch>(fd);
}

bool HotplugDaemonRunning() {
    return test::FakeHid::Instance().DaemonRunning();
}

std::string DeviceFolder() {
    return test::FakeHid::Instance().DeviceFolder();
}

int OpenNode(const std::string& devnode) {
    return test::FakeHid::Instance().OpenNode(devnode);
}

std::vector<std::uint8_t> ReadReportDescriptor(const std::string& devnode) {
    return test::FakeHid::Instance().Descriptor(devnode);
}

} // namespace quorvel::devbridge
