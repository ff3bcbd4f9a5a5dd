// A keyboard played behind hidapi's enumeration and the host seam the library calls. Tests plug it
// in, script its answers, raise its events and pull it out. Every node the library opens is a
// fake node (a socket pair with a keyboard thread on the far end), so the library's real I/O code
// runs; the double records what reached the keyboard.
#pragma once

#include <hidapi.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "fake_node.h"
#include "standard_keyboard.h"

namespace quorvel::devbridge::test {

struct FakeWrite {
    std::string path;
    std::vector<std::uint8_t> bytes;
};

class FakeHid {
public:
    static FakeHid& Instance();

    FakeHid(const FakeHid&) = delete;
    FakeHid& operator=(const FakeHid&) = delete;

    /// No nodes, empty records, every option back to its default.
    void Reset();

    /// Adds nodes; `announce` makes the device manager announce them (a silent plug is only found
    /// by enumerating again).
    void Plug(const std::vector<FakeNode>& nodes, bool announce = true);
    /// Removes every node and closes every open one; returns once they are closed (on a keyboard
    /// thread, its own node closes right after).
    void Unplug(bool announce = true);
    /// The device manager announces a change without any node coming or going.
    void Announce();

    /// Queues an input report on every open end of the node, sent after `delay`.
    void Raise(const std::string& path, std::vector<std::uint8_t> report,
               std::chrono::microseconds delay = std::chrono::microseconds(0));

    /// Answers what the library writes, on the keyboard thread of the node written to.
    void SetResponder(FakeNodeEnd::RequestHandler responder);
    /// Whether the system offers a device manager's announcements at all.
    void SetWatchAvailable(bool available);
    /// Whether a device manager runs that feeds them.
    void SetDaemonRunning(bool running);
    /// The folder watched for hidraw files; empty (the default) leaves it unwatched.
    void SetDeviceFolder(std::string folder);
    void SetDescriptorReadable(bool readable);
    /// The error opening a node fails with (EACCES, say); 0 lets it open.
    void SetOpenError(int error);

    std::vector<FakeWrite> Writes() const;
    /// Waits until at least `n` writes reached the keyboard.
    bool WaitForWrites(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(3));
    /// Nodes the library holds open now.
    int OpenEnds() const;
    bool WaitForOpenEnds(int n, std::chrono::milliseconds timeout = std::chrono::seconds(3));
    /// Opens the library asked for, successful or not.
    int Opens() const;
    /// The descriptor the library got when it last opened `path`; -1 when it never did.
    int LibraryFd(const std::string& path) const;
    /// The keyboard threads of the nodes opened so far.
    std::set<std::thread::id> KeyboardThreads() const;
    int InitCalls() const;
    int ExitCalls() const;

    // The hidapi side.
    int Init();
    int Exit();
    hid_device_info* Enumerate(unsigned short vendorId, unsigned short productId);
    void FreeEnumeration(hid_device_info* list);

    // The host side.
    bool WatchAvailable() const;
    bool DaemonRunning() const;
    std::string DeviceFolder() const;
    int OpenNode(const std::string& path);
    std::vector<std::uint8_t> Descriptor(const std::string& path) const;
    /// A new watch's descriptor, readable after each announcement; closed by ForgetWatch.
    int AddWatch();
    void ForgetWatch(int fd);

private:
    FakeHid() = default;
    ~FakeHid() = default;

    void AnnounceLocked();
    /// Takes the open ends out, to be closed without the lock held (their threads take it).
    std::list<std::unique_ptr<FakeNodeEnd>> TakeEndsLocked();
    void OnRequest(FakeNodeEnd& end, const std::vector<std::uint8_t>& request);

    mutable std::mutex lock;
    std::condition_variable changed;
    std::vector<FakeNode> nodes;
    std::list<std::unique_ptr<FakeNodeEnd>> ends;
    std::set<std::thread::id> keyboardThreads;
    std::vector<int> watches;
    std::map<std::string, int> libraryFds;
    std::vector<FakeWrite> writes;
    FakeNodeEnd::RequestHandler responder;
    bool watchAvailable = true;
    bool daemonRunning = true;
    std::string deviceFolder;
    bool descriptorReadable = true;
    int openError = 0;
    int openEnds = 0;
    int opens = 0;
    int initCalls = 0;
    int exitCalls = 0;
};

} // namespace quorvel::devbridge::test
