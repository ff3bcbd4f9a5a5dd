// hidapi and the host seam on fake nodes, for the worker that reads in slices. Each call does what
// hidapi's hidraw backend does on a real node: hid_read_timeout polls the descriptor for the
// timeout and reads one report, hid_write writes one; the hot-plug watch polls its socket.
#include <hidapi.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <list>
#include <mutex>

#include "fake_keyboard_plug.h"
#include "host_system.h"
#include "standard_keyboard.h"

// Completes the type hidapi's header leaves opaque. Each instance comes from hid_open_path and
// owns its descriptor until hid_close closes it and deletes the struct.
struct hid_device_ {
    int fd = -1;
};

namespace quorvel::devbridge::test {

namespace {

// State shared by the plug function and the hidapi calls below, which may run on different
// threads, so every access holds `lock`. An end moved into `ends` stays there after hid_close,
// which closes only the library's descriptor.
struct Plugged {
    std::mutex lock;
    FakeNodeEnd::RequestHandler handler;
    std::vector<FakeNode> nodes;
    std::list<std::unique_ptr<FakeNodeEnd>> ends;
};

Plugged& State() {
    // Allocated once and never deleted, so a thread still running while the process exits finds it
    // intact.
    static Plugged* const state = new Plugged();
    return *state;
}

// A watch that reports no hot-plug event: its eventfd starts at 0 and nothing writes to it, so it
// does not become readable. Wait(50) therefore sleeps for 50 ms and returns 0, and a negative
// timeout would block.
class PollingWatch final : public HotplugWatch {
public:
    PollingWatch()
        : fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~PollingWatch() override { close(fd); }

    int Wait(int timeoutMs) override {
        pollfd entry{fd, POLLIN, 0};
        return poll(&entry, 1, timeoutMs) > 0 ? 1 : 0;
    }

private:
    int fd;
};

} // namespace

void PlugFakeKeyboard(FakeNodeEnd::RequestHandler handler) {
    Plugged& state = State();
    std::lock_guard guard(state.lock);
    state.handler = std::move(handler);
    state.nodes = StandardKeyboard();
}

} // namespace quorvel::devbridge::test

namespace quorvel::devbridge {

std::unique_ptr<HotplugWatch> OpenHotplugWatch() {
    return std::make_unique<test::PollingWatch>();
}

std::vector<std::uint8_t> ReadReportDescriptor(const std::string& devnode) {
    test::Plugged& state = test::State();
    std::lock_guard guard(state.lock);
    for (const test::FakeNode& node : state.nodes) {
        if (node.path == devnode) {
            return node.descriptor;
        }
    }
    // A path that matches no plugged node gives an empty descriptor.
    return {};
}

} // namespace quorvel::devbridge

using quorvel::devbridge::test::FakeNode;
using quorvel::devbridge::test::FakeNodeEnd;
using quorvel::devbridge::test::State;

extern "C" {

int hid_init(void) {
    return 0;
}

int hid_exit(void) {
    return 0;
}

// Ignores the two id filters and lists each collection of each node as its own entry, so a node
// with two collections appears twice under the same path. Returns null when nothing is plugged.
hid_device_info* hid_enumerate(unsigned short, unsigned short) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    hid_device_info* head = nullptr;
    hid_device_info** tail = &head;
    for (const FakeNode& node : state.nodes) {
        for (const auto& collection : node.collections) {
            // The braces zero the struct, so the last entry's `next` is null and ends the list.
            auto* info = new hid_device_info{};
            info->path = strdup(node.path.c_str());
            info->vendor_id = node.vendorId;
            info->product_id = node.productId;
            info->usage_page = collection.usagePage;
            info->usage = collection.usage;
            info->interface_number = node.interfaceNumber;
            *tail = info;
            tail = &info->next;
        }
    }
    return head;
}

void hid_free_enumeration(hid_device_info* list) {
    while (list != nullptr) {
        hid_device_info* next = list->next;
        std::free(list->path);
        delete list;
        list = next;
    }
}

hid_device* hid_open_path(const char* path) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    std::unique_ptr<FakeNodeEnd> end = FakeNodeEnd::Open(path, state.handler);
    if (!end) {
        return nullptr;
    }
    // The descriptor has to be taken before the next line moves `end` away.
    auto* device = new hid_device_{end->TakeLibraryFd()};
    state.ends.push_back(std::move(end));
    return device;
}

int hid_write(hid_device* device, const unsigned char* data, size_t length) {
    // With MSG_NOSIGNAL a closed peer gives -1 here instead of a SIGPIPE that would end the
    // process.
    return static_cast<int>(send(device->fd, data, length, MSG_NOSIGNAL));
}

int hid_send_feature_report(hid_device*, const unsigned char*, size_t) {
    return -1;
}

// Returns the report's length, 0 when the timeout passes without a report, or -1 on failure.
int hid_read_timeout(hid_device* device, unsigned char* data, size_t length, int milliseconds) {
    pollfd entry{device->fd, POLLIN, 0};
    const int ready = poll(&entry, 1, milliseconds);
    if (ready < 0) {
        return -1;
    }
    if (ready == 0) {
        return 0;
    }
    // Tested before reading, so a hang-up counts as failure even if a report is still waiting.
    if ((entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        return -1;
    }
    const ssize_t n = read(device->fd, data, length);
    // End of stream reads as 0 bytes, which callers would take for a timeout, so it becomes -1.
    return n > 0 ? static_cast<int>(n) : -1;
}

void hid_close(hid_device* device) {
    close(device->fd);
    delete device;
}

} // extern "C"
