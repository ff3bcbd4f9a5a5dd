#pragma once

// Bounds the memory this process may still take, for the life of the object: an allocation past the
// bound fails (std::bad_alloc) where it would otherwise succeed on a machine with memory to spare, so
// a test sees a reader that holds what it does not need. Header only, on Linux.

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace quorvel::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool ADDRESS_SANITIZER = true;
#else
inline constexpr bool ADDRESS_SANITIZER = false;
#endif
#else
inline constexpr bool ADDRESS_SANITIZER = false;
#endif

class AddressSpaceLimit {
public:
    /// Allows `headroom` bytes of address space beyond what the process uses now. Not set in a build
    /// with the address sanitizer, which reserves more than any such bound up front.
    explicit AddressSpaceLimit(std::size_t headroom) {
        const std::size_t used = AddressSpaceInUse();
        if (ADDRESS_SANITIZER || used == 0 || ::getrlimit(RLIMIT_AS, &previous) != 0) {
            return;
        }
        rlimit limited = previous;
        limited.rlim_cur = used + headroom;
        if (previous.rlim_max != RLIM_INFINITY && limited.rlim_cur > previous.rlim_max) {
            limited.rlim_cur = previous.rlim_max;
        }
        active = ::setrlimit(RLIMIT_AS, &limited) == 0;
    }
    ~AddressSpaceLimit() {
        if (active) {
            ::setrlimit(RLIMIT_AS, &previous);
        }
    }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    bool Active() const { return active; }

private:
    /// The process's address space now (VmSize), in bytes; 0 when it cannot be read.
    static std::size_t AddressSpaceInUse() {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmSize:", 0) == 0) {
                return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
            }
        }
        return 0;
    }

    rlimit previous{};
    bool active = false;
};

} // namespace quorvel::test
