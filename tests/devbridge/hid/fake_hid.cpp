#include "fake_hid.h"

#include <algorithm>
#include <cstring>

// The double's handle: one open of a node, with its own queue of input reports as hidraw keeps
// one per open file.
struct hid_device_ {
    struct Pending {
        quorvel::devbridge::test::FakeHid::Clock::time_point due;
        std::vector<std::uint8_t> bytes;
    };
    std::string path;
    bool alive = true;
    int inside = 0;
    std::set<std::thread::id> threads;
    std::vector<Pending> pending; // ordered by due time
};

namespace quorvel::devbridge::test {

FakeHid& FakeHid::Instance() {
    static FakeHid instance;
    return instance;
}

FakeHid::~FakeHid() = default;

void FakeHid::Reset() {
    std::lock_guard guard(lock);
    nodes.clear();
    for (auto& [pointer, handle] : handles) {
        handle->alive = false;
    }
    writes.clear();
    readTimeouts.clear();
    responder = nullptr;
    watchAvailable = true;
    descriptorReadable = true;
    openFails = false;
    gateClosed = false;
    handleCalls = 0;
    mostThreads = 0;
    overlapped = false;
    opens = 0;
    initCalls = 0;
    exitCalls = 0;
    changed.notify_all();
}

void FakeHid::Plug(const std::vector<FakeNode>& added, bool announce) {
    std::lock_guard guard(lock);
    nodes.insert(nodes.end(), added.begin(), added.end());
    if (announce) {
        ++announcements;
    }
    changed.notify_all();
}

void FakeHid::Unplug(bool announce) {
    std::lock_guard guard(lock);
    nodes.clear();
    for (auto& [pointer, handle] : handles) {
        handle->alive = false;
    }
    if (announce) {
        ++announcements;
    }
    changed.notify_all();
}

void FakeHid::Raise(const std::string& path, std::vector<std::uint8_t> report, std::chrono::milliseconds delay) {
    std::lock_guard guard(lock);
    const Clock::time_point due = Clock::now() + delay;
    for (auto& [pointer, handle] : handles) {
        if (handle->path != path || !handle->alive) {
            continue;
        }
        auto& pending = handle->pending;
        const auto at = std::upper_bound(pending.begin(), pending.end(), due,
                                         [](Clock::time_point t, const hid_device_::Pending& p) { return t < p.due; });
        pending.insert(at, hid_device_::Pending{due, report});
    }
    changed.notify_all();
}

void FakeHid::SetResponder(Responder newResponder) {
    std::lock_guard guard(lock);
    responder = std::move(newResponder);
}

void FakeHid::SetWatchAvailable(bool available) {
    std::lock_guard guard(lock);
    watchAvailable = available;
}

void FakeHid::SetDescriptorReadable(bool readable) {
    std::lock_guard guard(lock);
    descriptorReadable = readable;
}

void FakeHid::SetOpenFails(bool fails) {
    std::lock_guard guard(lock);
    openFails = fails;
}

void FakeHid::CloseReadGate() {
    std::lock_guard guard(lock);
    gateClosed = true;
}

void FakeHid::OpenReadGate() {
    std::lock_guard guard(lock);
    gateClosed = false;
    changed.notify_all();
}

bool FakeHid::WaitForReaderAtGate(std::chrono::milliseconds timeout) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, timeout, [this] { return readersAtGate > 0; });
}

std::vector<FakeWrite> FakeHid::Writes() const {
    std::lock_guard guard(lock);
    return writes;
}

std::vector<int> FakeHid::ReadTimeouts() const {
    std::lock_guard guard(lock);
    return readTimeouts;
}

int FakeHid::OpenHandles() const {
    std::lock_guard guard(lock);
    return static_cast<int>(handles.size());
}

int FakeHid::Opens() const {
    std::lock_guard guard(lock);
    return opens;
}

std::uint64_t FakeHid::HandleCalls() const {
    std::lock_guard guard(lock);
    return handleCalls;
}

std::size_t FakeHid::MostThreadsOnOneHandle() const {
    std::lock_guard guard(lock);
    return mostThreads;
}

bool FakeHid::CallsOverlapped() const {
    std::lock_guard guard(lock);
    return overlapped;
}

int FakeHid::InitCalls() const {
    std::lock_guard guard(lock);
    return initCalls;
}

int FakeHid::ExitCalls() const {
    std::lock_guard guard(lock);
    return exitCalls;
}

int FakeHid::Init() {
    std::lock_guard guard(lock);
    ++initCalls;
    return 0;
}

int FakeHid::Exit() {
    std::lock_guard guard(lock);
    ++exitCalls;
    return 0;
}

hid_device_info* FakeHid::Enumerate(unsigned short vendorId, unsigned short productId) {
    std::lock_guard guard(lock);
    hid_device_info* head = nullptr;
    hid_device_info** tail = &head;
    for (const FakeNode& node : nodes) {
        if ((vendorId != 0 && vendorId != node.vendorId) || (productId != 0 && productId != node.productId)) {
            continue;
        }
        // hidraw lists a node once per collection, all entries with the node's path.
        for (const FakeCollection& collection : node.collections) {
            auto* info = new hid_device_info{};
            info->path = strdup(node.path.c_str());
            info->vendor_id = node.vendorId;
            info->product_id = node.productId;
            info->usage_page = collection.usagePage;
            info->usage = collection.usage;
            info->interface_number = node.interfaceNumber;
            info->bus_type = HID_API_BUS_USB;
            *tail = info;
            tail = &info->next;
        }
    }
    return head;
}

void FakeHid::FreeEnumeration(hid_device_info* list) {
    while (list != nullptr) {
        hid_device_info* next = list->next;
        std::free(list->path);
        delete list;
        list = next;
    }
}

hid_device* FakeHid::Open(const char* path) {
    std::lock_guard guard(lock);
    ++opens;
    if (openFails || path == nullptr) {
        return nullptr;
    }
    const bool present =
        std::any_of(nodes.begin(), nodes.end(), [path](const FakeNode& node) { return node.path == path; });
    if (!present) {
        return nullptr;
    }
    auto handle = std::make_unique<hid_device_>();
    handle->path = path;
    hid_device* pointer = handle.get();
    handles.emplace(pointer, std::move(handle));
    return pointer;
}

bool FakeHid::Enter(hid_device* device) {
    std::lock_guard guard(lock);
    const auto it = handles.find(device);
    if (it == handles.end()) {
        return false;
    }
    hid_device_& handle = *it->second;
    ++handleCalls;
    if (++handle.inside > 1) {
        overlapped = true;
    }
    handle.threads.insert(std::this_thread::get_id());
    mostThreads = std::max(mostThreads, handle.threads.size());
    return true;
}

void FakeHid::Leave(hid_device* device) {
    std::lock_guard guard(lock);
    const auto it = handles.find(device);
    if (it != handles.end()) {
        --it->second->inside;
    }
}

int FakeHid::Write(hid_device* device, const unsigned char* data, size_t length, bool feature) {
    if (!Enter(device)) {
        return -1;
    }
    FakeWrite write;
    Responder respond;
    {
        std::lock_guard guard(lock);
        if (!device->alive) {
            --device->inside;
            return -1;
        }
        write = FakeWrite{device->path, std::vector<std::uint8_t>(data, data + length), feature};
        writes.push_back(write);
        respond = responder;
    }
    if (respond) {
        respond(write);
    }
    Leave(device);
    return static_cast<int>(length);
}

int FakeHid::Read(hid_device* device, unsigned char* data, size_t length, int milliseconds) {
    if (!Enter(device)) {
        return -1;
    }
    int result = 0;
    {
        std::unique_lock guard(lock);
        readTimeouts.push_back(milliseconds);
        if (gateClosed && milliseconds > 0) {
            ++readersAtGate;
            changed.notify_all();
            changed.wait(guard, [this] { return !gateClosed; });
            --readersAtGate;
        } else {
            const auto deadline =
                Clock::now() + (milliseconds < 0 ? std::chrono::hours(1) : std::chrono::milliseconds(milliseconds));
            for (;;) {
                if (!device->alive) {
                    result = -1;
                    break;
                }
                auto& pending = device->pending;
                const Clock::time_point now = Clock::now();
                if (!pending.empty() && pending.front().due <= now) {
                    const std::size_t n = std::min(length, pending.front().bytes.size());
                    std::memcpy(data, pending.front().bytes.data(), n);
                    pending.erase(pending.begin());
                    result = static_cast<int>(n);
                    break;
                }
                if (now >= deadline) {
                    break;
                }
                changed.wait_until(guard, pending.empty() ? deadline : std::min(deadline, pending.front().due));
            }
        }
    }
    Leave(device);
    return result;
}

void FakeHid::Close(hid_device* device) {
    if (!Enter(device)) {
        return;
    }
    std::lock_guard guard(lock);
    if (--device->inside == 0) {
        handles.erase(device);
    }
}

bool FakeHid::WatchAvailable() const {
    std::lock_guard guard(lock);
    return watchAvailable;
}

int FakeHid::WaitForAnnouncement(int timeoutMs, std::uint64_t& seen) {
    std::unique_lock guard(lock);
    if (!changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return announcements != seen; })) {
        return 0;
    }
    seen = announcements;
    return 1;
}

std::uint64_t FakeHid::Announcements() const {
    std::lock_guard guard(lock);
    return announcements;
}

std::vector<std::uint8_t> FakeHid::Descriptor(const std::string& path) const {
    std::lock_guard guard(lock);
    if (!descriptorReadable) {
        return {};
    }
    for (const FakeNode& node : nodes) {
        if (node.path == path) {
            return node.descriptor;
        }
    }
    return {};
}

} // namespace quorvel::devbridge::test
