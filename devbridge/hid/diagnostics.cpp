/*
 * Holds a process-wide level that filters messages to stderr, and a per-thread flag by which the
 * entry points recognise calls from the library's own threads.
 */
#include "diagnostics.h"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace quorvel::devbridge {

namespace {

std::atomic<std::int32_t> debugLevel{0};
std::mutex logLock;
thread_local bool libraryThread = false;

} // namespace

std::int32_t SetDebugLevel(std::int32_t level) {
    return debugLevel.exchange(level);
}

void Log(std::int32_t level, std::string_view message) {
    if (debugLevel.load() < level) {
        return;
    }
    std::lock_guard lock(logLock);
    // The length is passed because a string_view need not end in a null byte.
    std::fprintf(stderr, "DevBridge: %.*s\n", static_cast<int>(message.size()), message.data());
}

void MarkLibraryThread(const char* name) {
    libraryThread = true;
    pthread_setname_np(pthread_self(), name);
}

bool OnLibraryThread() {
    return libraryThread;
}

} // namespace quorvel::devbridge
