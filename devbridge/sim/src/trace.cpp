/*
 * Turns reports and events into lines of hex text and appends them to a log file. Bytes and Event
 * build their line without the lock, then hand it to WriteLine, which takes the mutex that guards
 * file_. Lines that arrive while no file is open are dropped.
 */
#include "trace.h"

#include <unistd.h>

namespace quorvel::sim {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

} // namespace

bool TraceLog::Open(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (file_ != nullptr) {
        std::fclose(file_);
    }
    // When this fails, file_ is null and the earlier file is already closed, so tracing stops.
    file_ = std::fopen(path.c_str(), "ae"); // close-on-exec: no child inherits it
    return file_ != nullptr;
}

void TraceLog::Close() {
    std::lock_guard lock(mutex_);
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void TraceLog::Bytes(char kind, std::span<const std::uint8_t> bytes) {
    std::string line;
    line.reserve(3 + 2 * bytes.size());
    line += kind;
    line += ' ';
    for (const std::uint8_t byte : bytes) {
        line += kHex[byte >> 4];
        line += kHex[byte & 0x0F];
    }
    WriteLine(line);
}

void TraceLog::Event(std::uint16_t code) {
    std::string line = "E ";
    // Goes from the highest four bits down and keeps leading zeros: 0x00E9 gives 0, 0, E, 9.
    for (int shift = 12; shift >= 0; shift -= 4) {
        line += kHex[(code >> shift) & 0x0F];
    }
    WriteLine(line);
}

void TraceLog::WriteLine(const std::string& line) {
    std::lock_guard lock(mutex_);
    if (file_ == nullptr) {
        return;
    }
    // One write per line: lines of processes that append to the same file never mix.
    std::string text = line;
    if (tagWithProcess_) {
        text += ' ' + std::to_string(::getpid());
    }
    text += '\n';
    std::fputs(text.c_str(), file_);
    std::fflush(file_);
}

} // namespace quorvel::sim
