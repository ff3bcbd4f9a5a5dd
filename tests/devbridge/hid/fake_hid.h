// A keyboard played in memory behind the hidapi functions and the host seam the library calls.
// Tests plug it in, script its answers, raise its events and pull it out; it records what the
// library did to it (writes, read slices, threads per handle) so the tests can check the library.
#pragma once

#include <hidapi.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "standard_keyboard.h"

namespace quorvel::devbridge::test {

struct FakeWrite {
    std::string path;
    std::vector<std::uint8_t> bytes;
    bool feature = false;
};

class FakeHid {
public:
    using Clock = std::chrono::steady_clock;
    /// Called (outside the double's lock) for every report the library writes; it may Raise().
    using Responder = std::function<void(const FakeWrite& write)>;

    static FakeHid& Instance();

    FakeHid(const FakeHid&) = delete;
    FakeHid& operator=(const FakeHid&) = delete;

    /// No nodes, empty records, every option back to its default.
    void Reset();

    /// Adds nodes; `announce` makes the hot-plug watch report it (a silent plug is only found by
    /// enumerating again).
    void Plug(const std::vector<FakeNode>& nodes, bool announce = true);
    /// Removes every node; open handles fail from now on.
    void Unplug(bool announce = true);

    /// Queues an input report on every open handle of the node, readable after `delay`.
    void Raise(const std::string& path, std::vector<std::uint8_t> report,
               std::chrono::milliseconds delay = std::chrono::milliseconds(0));

    void SetResponder(Responder responder);
    void SetWatchAvailable(bool available);
    void SetDescriptorReadable(bool readable);
    void SetOpenFails(bool fails);

    /// While the gate is closed, a read with a timeout above 0 waits at the gate and then finds
    /// nothing: it plays a read slice that ended just before a report came in.
    void CloseReadGate();
    void OpenReadGate();
    /// Waits until a read waits at the closed gate.
    bool WaitForReaderAtGate(std::chrono::milliseconds timeout);

    std::vector<FakeWrite> Writes() const;
    std::vector<int> ReadTimeouts() const;
    int OpenHandles() const;
    int Opens() const;
    std::uint64_t HandleCalls() const;
    /// The most threads that ever called hidapi on one handle.
    std::size_t MostThreadsOnOneHandle() const;
    /// Two calls on one handle ran at the same time.
    bool CallsOverlapped() const;
    int InitCalls() const;
    int ExitCalls() const;

    // The hidapi side.
    int Init();
    int Exit();
    hid_device_info* Enumerate(unsigned short vendorId, unsigned short productId);
    void FreeEnumeration(hid_device_info* list);
    hid_device* Open(const char* path);
    int Write(hid_device* device, const unsigned char* data, size_t length, bool feature);
    int Read(hid_device* device, unsigned char* data, size_t length, int milliseconds);
    void Close(hid_device* device);

    // The host side.
    bool WatchAvailable() const;
    /// Waits for a plug or unplug announced after `seen`; returns 1 and updates `seen` when one
    /// came, else 0.
    int WaitForAnnouncement(int timeoutMs, std::uint64_t& seen);
    std::uint64_t Announcements() const;
    std::vector<std::uint8_t> Descriptor(const std::string& path) const;

private:
    FakeHid() = default;
    ~FakeHid();

    /// Notes a call on the handle; false when the handle is unknown.
    bool Enter(hid_device* device);
    void Leave(hid_device* device);

    mutable std::mutex lock;
    std::condition_variable changed;
    std::vector<FakeNode> nodes;
    // hid_device_ is the double's handle, defined in fake_hid.cpp.
    std::map<hid_device*, std::unique_ptr<hid_device>> handles;
    std::vector<FakeWrite> writes;
    std::vector<int> readTimeouts;
    Responder responder;
    bool watchAvailable = true;
    bool descriptorReadable = true;
    bool openFails = false;
    bool gateClosed = false;
    int readersAtGate = 0;
    std::uint64_t announcements = 0;
    std::uint64_t handleCalls = 0;
    std::size_t mostThreads = 0;
    bool overlapped = false;
    int opens = 0;
    int initCalls = 0;
    int exitCalls = 0;
};

} // namespace quorvel::devbridge::test
