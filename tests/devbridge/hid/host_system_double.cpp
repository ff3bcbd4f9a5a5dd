// The host seam answered by the in-memory keyboard: its plugs and unplugs are the announcements,
// its nodes' descriptors the ones read.
#include "fake_hid.h"
#include "host_system.h"

namespace quorvel::devbridge {

namespace {

class FakeWatch final : public HotplugWatch {
public:
    explicit FakeWatch(std::uint64_t seen)
        : seen(seen) {}

    int Wait(int timeoutMs) override { return test::FakeHid::Instance().WaitForAnnouncement(timeoutMs, seen); }

private:
    std::uint64_t seen;
};

} // namespace

std::unique_ptr<HotplugWatch> OpenHotplugWatch() {
    test::FakeHid& fake = test::FakeHid::Instance();
    if (!fake.WatchAvailable()) {
        return nullptr;
    }
    return std::make_unique<FakeWatch>(fake.Announcements());
}

std::vector<std::uint8_t> ReadReportDescriptor(const std::string& devnode) {
    return test::FakeHid::Instance().Descriptor(devnode);
}

} // namespace quorvel::devbridge
