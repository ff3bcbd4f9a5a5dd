// The host seam on libudev and the system calls. Nodes are announced from the "udev" source, that
// is after the rules (and with them the seat's access rights) have been applied, so a node
// announced here can be opened at once.
#include <fcntl.h>
#include <libudev.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host_system.h"

namespace quorvel::devbridge {

namespace {

// The kernel limits a report descriptor to this size (HID_MAX_DESCRIPTOR_SIZE).
constexpr std::size_t MAX_DESCRIPTOR_BYTES = 4096;

struct UdevDeleter {
    void operator()(udev* context) const { udev_unref(context); }
    void operator()(udev_monitor* monitor) const { udev_monitor_unref(monitor); }
    void operator()(udev_device* device) const { udev_device_unref(device); }
};

template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

class UdevHotplugWatch final : public HotplugWatch {
public:
    UdevHotplugWatch(UdevPtr<udev> context, UdevPtr<udev_monitor> monitor, int fd)
        : context(std::move(context))
        , monitor(std::move(monitor))
        , fd(fd) {}

    int Fd() const override { return fd; }

    int Take() override {
        int changed = 0;
        // The socket does not block: take every queued announcement, one rescan covers them all.
        // A change counts too: it is how new access rights reach a node that is already there.
        while (UdevPtr<udev_device> device{udev_monitor_receive_device(monitor.get())}) {
            const char* action = udev_device_get_action(device.get());
            if (action != nullptr && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0 ||
                                      std::strcmp(action, "change") == 0)) {
                changed = 1;
            }
        }
        return changed;
    }

private:
    UdevPtr<udev> context;
    UdevPtr<udev_monitor> monitor;
    int fd;
};

} // namespace

std::unique_ptr<HotplugWatch> OpenHotplugWatch() {
    UdevPtr<udev> context{udev_new()};
    if (!context) {
        return nullptr;
    }
    UdevPtr<udev_monitor> monitor{udev_monitor_new_from_netlink(context.get(), "udev")};
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor.get()) < 0) {
        return nullptr;
    }
    const int fd = udev_monitor_get_fd(monitor.get());
    if (fd < 0) {
        return nullptr;
    }
    return std::make_unique<UdevHotplugWatch>(std::move(context), std::move(monitor), fd);
}

bool HotplugDaemonRunning() {
    // udevd's control socket; libudev asks the same to tell whether the daemon is up.
    return access("/run/udev/control", F_OK) == 0;
}

std::string DeviceFolder() {
    return "/dev";
}

int OpenNode(const std::string& devnode) {
    const int fd = open(devnode.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    return fd >= 0 ? fd : -errno;
}

std::vector<std::uint8_t> ReadReportDescriptor(const std::string& devnode) {
    const std::size_t slash = devnode.rfind('/');
    const std::string sysname = slash == std::string::npos ? devnode : devnode.substr(slash + 1);
    if (sysname.empty()) {
        return {};
    }
    UdevPtr<udev> context{udev_new()};
    if (!context) {
        return {};
    }
    UdevPtr<udev_device> node{udev_device_new_from_subsystem_sysname(context.get(), "hidraw", sysname.c_str())};
    if (!node) {
        return {};
    }
    // The parent is owned by the node and must not be released on its own.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(node.get(), "hid", nullptr);
    const char* syspath = hid == nullptr ? nullptr : udev_device_get_syspath(hid);
    if (syspath == nullptr) {
        return {};
    }
    const std::string file = std::string(syspath) + "/report_descriptor";
    std::FILE* stream = std::fopen(file.c_str(), "rbe");
    if (stream == nullptr) {
        return {};
    }
    std::vector<std::uint8_t> descriptor(MAX_DESCRIPTOR_BYTES);
    const std::size_t n = std::fread(descriptor.data(), 1, descriptor.size(), stream);
    std::fclose(stream);
    descriptor.resize(n);
    return descriptor;
}

} // namespace quorvel::devbridge
