// The report trace: one line per report, appended to a file and flushed at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <span>
#include <string>

namespace quorvel::sim {

// Lines, hex digits in upper case:
//   W <128 hex>  a report the program wrote on the command collection
//   R <128 hex>  the keyboard's answer, when it is delivered
//   L <hex>      an LED status write, its bytes in order
//   E <4 hex>    a consumer event raised, the event code as a number (0x02FF gives "E 02FF")
// Tagged with the process, each line ends with a blank and the id of the process that wrote it, so
// that a trace several processes append to tells whose report each line is.
class TraceLog {
public:
    TraceLog() = default;
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;
    ~TraceLog() { Close(); }

    // Appends to the file; false when it cannot be opened.
    bool Open(const std::string& path);
    void Close();
    void TagWithProcess(bool tag) { tagWithProcess_ = tag; }

    void Bytes(char kind, std::span<const std::uint8_t> bytes);
    void Event(std::uint16_t code);

private:
    void WriteLine(const std::string& line);

    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::atomic<bool> tagWithProcess_ = false;
};

} // namespace quorvel::sim
