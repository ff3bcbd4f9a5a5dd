/*
 * Stands in for one process-wide HID bus: tests change its nodes and options, and the library's
 * enumerate, open and watch calls are answered from that same state. One mutex guards the state,
 * and `changed` wakes tests that wait for writes or for a number of open ends. OpenNode gives each
 * end callbacks that lead back here, to OnRequest and to the open count, and they run on that
 * end's keyboard thread. Because they take the mutex, it must be free whenever an end is closed or
 * the responder runs.
 */
#include "fake_hid.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace quorvel::devbridge::test {

FakeHid& FakeHid::Instance() {
    static FakeHid instance;
    return instance;
}

std::list<std::unique_ptr<FakeNodeEnd>> FakeHid::TakeEndsLocked() {
    std::list<std::unique_ptr<FakeNodeEnd>> taken;
    taken.swap(ends);
    return taken;
}

// Ends are destroyed between two locked steps, because that joins their keyboard threads, whose
// closed handlers need the lock. Records are cleared afterwards, since a thread may add a write
// until it is joined. The open count is left to the closed handlers, and watches stay until
// ForgetWatch. Not for a keyboard thread, which would join itself.
void FakeHid::Reset() {
    std::list<std::unique_ptr<FakeNodeEnd>> closing;
    {
        std::lock_guard guard(lock);
        nodes.clear();
        closing = TakeEndsLocked();
    }
    closing.clear();
    std::lock_guard guard(lock);
    keyboardThreads.clear();
    libraryFds.clear();
    writes.clear();
    responder = nullptr;
    watchAvailable = true;
    daemonRunning = true;
    deviceFolder.clear();
    descriptorReadable = true;
    openError = 0;
    opens = 0;
    initCalls = 0;
    exitCalls = 0;
    changed.notify_all();
}

void FakeHid::AnnounceLocked() {
    const std::uint64_t one = 1;
    // An eventfd adds up what is written, so two announcements before a read give one wake-up with
    // a count of 2.
    for (int fd : watches) {
        [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof one);
    }
}

void FakeHid::Plug(const std::vector<FakeNode>& added, bool announce) {
    std::lock_guard guard(lock);
    nodes.insert(nodes.end(), added.begin(), added.end());
    if (announce) {
        AnnounceLocked();
    }
}

void FakeHid::Unplug(bool announce) {
    std::vector<FakeNodeEnd*> closing;
    {
        std::lock_guard guard(lock);
        // Cleared before any end closes, so a library that reopens at once on the hang-up gets
        // -ENOENT.
        nodes.clear();
        for (auto& end : ends) {
            closing.push_back(end.get());
        }
    }
    // Every end is closed before the announcement, as the kernel removes a node before udev hears
    // of it. The ends stay listed (closed) until Reset, so a keyboard thread may unplug too.
    for (FakeNodeEnd* end : closing) {
        end->Unplug();
    }
    if (announce) {
        std::lock_guard guard(lock);
        AnnounceLocked();
    }
}

void FakeHid::Announce() {
    std::lock_guard guard(lock);
    AnnounceLocked();
}

void FakeHid::Raise(const std::string& path, std::vector<std::uint8_t> report, std::chrono::microseconds delay) {
    std::lock_guard guard(lock);
    for (auto& end : ends) {
        // Unplugged ends stay listed and must be passed over. Send takes the end's own lock inside
        // this one; the order is sound because a keyboard thread holds no lock of its end while it
        // calls back here.
        if (end->Path() == path && end->Connected()) {
            end->Send(report, delay);
        }
    }
}

void FakeHid::SetResponder(FakeNodeEnd::RequestHandler newResponder) {
    std::lock_guard guard(lock);
    responder = std::move(newResponder);
}

void FakeHid::SetWatchAvailable(bool available) {
    std::lock_guard guard(lock);
    watchAvailable = available;
}

void FakeHid::SetDaemonRunning(bool running) {
    std::lock_guard guard(lock);
    daemonRunning = running;
}

void FakeHid::SetDeviceFolder(std::string folder) {
    std::lock_guard guard(lock);
    deviceFolder = std::move(folder);
}

void FakeHid::SetDescriptorReadable(bool readable) {
    std::lock_guard guard(lock);
    descriptorReadable = readable;
}

void FakeHid::SetOpenError(int error) {
    std::lock_guard guard(lock);
    openError = error;
}

std::vector<FakeWrite> FakeHid::Writes() const {
    std::lock_guard guard(lock);
    return writes;
}

bool FakeHid::WaitForWrites(std::size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, timeout, [&] { return writes.size() >= n; });
}

int FakeHid::OpenEnds() const {
    std::lock_guard guard(lock);
    return openEnds;
}

bool FakeHid::WaitForOpenEnds(int n, std::chrono::milliseconds timeout) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, timeout, [&] { return openEnds == n; });
}

int FakeHid::Opens() const {
    std::lock_guard guard(lock);
    return opens;
}

std::set<std::thread::id> FakeHid::KeyboardThreads() const {
    std::lock_guard guard(lock);
    return keyboardThreads;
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
    // Points at the link to fill next, so the first entry needs no special case and the list keeps
    // the plug order. A vendor or product id of 0 matches every node.
    hid_device_info** tail = &head;
    for (const FakeNode& node : nodes) {
        if ((vendorId != 0 && vendorId != node.vendorId) || (productId != 0 && productId != node.productId)) {
            continue;
        }
        // hidraw lists a node once per collection, all entries with the node's path.
        for (const FakeCollection& collection : node.collections) {
            // Zeroed, so `next` ends the list until another entry is linked. The path comes from
            // strdup and the entry from new, which FreeEnumeration must match with free and
            // delete.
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

bool FakeHid::WatchAvailable() const {
    std::lock_guard guard(lock);
    return watchAvailable;
}

bool FakeHid::DaemonRunning() const {
    std::lock_guard guard(lock);
    return daemonRunning;
}

std::string FakeHid::DeviceFolder() const {
    std::lock_guard guard(lock);
    return deviceFolder;
}

void FakeHid::OnRequest(FakeNodeEnd& end, const std::vector<std::uint8_t>& request) {
    // Copied under the lock and called without it, so a responder may itself call Raise or Unplug,
    // which take the lock. The write is recorded first: once an answer arrives, Writes already
    // shows its request.
    FakeNodeEnd::RequestHandler respond;
    {
        std::lock_guard guard(lock);
        writes.push_back(FakeWrite{end.Path(), request});
        respond = responder;
    }
    changed.notify_all();
    if (respond) {
        respond(end, request);
    }
}

int FakeHid::LibraryFd(const std::string& path) const {
    std::lock_guard guard(lock);
    const auto found = libraryFds.find(path);
    return found == libraryFds.end() ? -1 : found->second;
}

int FakeHid::OpenNode(const std::string& path) {
    std::lock_guard guard(lock);
    ++opens;
    if (openError != 0) {
        // Errors go back as negative errno values: with EACCES (13 on Linux) set, the caller gets
        // -13.
        return -openError;
    }
    const bool present =
        std::any_of(nodes.begin(), nodes.end(), [&path](const FakeNode& node) { return node.path == path; });
    if (!present) {
        return -ENOENT;
    }
    // The new thread may call back at once, but both callbacks wait for the lock held here. So the
    // open count is raised below before a closed handler can lower it.
    std::unique_ptr<FakeNodeEnd> end = FakeNodeEnd::Open(
        path, [this](FakeNodeEnd& from, const std::vector<std::uint8_t>& request) { OnRequest(from, request); },
        [this] {
            {
                std::lock_guard closedGuard(lock);
                --openEnds;
            }
            changed.notify_all();
        });
    if (!end) {
        return -EMFILE;
    }
    const int fd = end->TakeLibraryFd();
    libraryFds[path] = fd;
    keyboardThreads.insert(end->ThreadId());
    ends.push_back(std::move(end));
    ++openEnds;
    return fd;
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

int FakeHid::AddWatch() {
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd >= 0) {
        std::lock_guard guard(lock);
        watches.push_back(fd);
    }
    return fd;
}

void FakeHid::ForgetWatch(int fd) {
    std::lock_guard guard(lock);
    // Forgetting and closing under one lock keeps AnnounceLocked from writing to a number that is
    // closed or already reused.
    std::erase(watches, fd);
    close(fd);
}

} // namespace quorvel::devbridge::test
