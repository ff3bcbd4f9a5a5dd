/*
 * Keeps the lasting registrations in one vector, in the order they were made, under a mutex that
 * each method holds for its whole body. Add hands out the id that Remove and Contains look up
 * later, while RemoveAll matches on the callback instead. On returns copies, so a caller can walk
 * them without the lock, though an entry removed in the meantime is still in that copy.
 */
#include "registry.h"

#include <algorithm>

namespace quorvel::devbridge {

std::uint32_t Registry::Add(UnitKind unit, DeviceCallbackFn callback, std::uint32_t tag) {
    std::lock_guard guard(lock);
    const std::uint32_t id = nextId;
    // Ids are not reused while the library runs; 0 means "none" to callers and is skipped.
    nextId = nextId == UINT32_MAX ? 1 : nextId + 1;
    registrations.push_back({id, unit, callback, tag});
    return id;
}

bool Registry::Remove(std::uint32_t id) {
    std::lock_guard guard(lock);
    const auto it = std::find_if(registrations.begin(), registrations.end(),
                                 [id](const Registration& registration) { return registration.id == id; });
    if (it == registrations.end()) {
        return false;
    }
    registrations.erase(it);
    return true;
}

int Registry::RemoveAll(DeviceCallbackFn callback) {
    std::lock_guard guard(lock);
    const auto removed = std::erase_if(
        registrations, [callback](const Registration& registration) { return registration.callback == callback; });
    return static_cast<int>(removed);
}

void Registry::Clear() {
    std::lock_guard guard(lock);
    // nextId keeps counting, so short of a wrap an id from before the clear matches no
    // registration added later.
    registrations.clear();
}

bool Registry::Contains(std::uint32_t id) const {
    std::lock_guard guard(lock);
    return std::any_of(registrations.begin(), registrations.end(),
                       [id](const Registration& registration) { return registration.id == id; });
}

std::vector<Registration> Registry::On(UnitKind unit) const {
    std::lock_guard guard(lock);
    std::vector<Registration> found;
    for (const Registration& registration : registrations) {
        if (registration.unit == unit) {
            found.push_back(registration);
        }
    }
    return found;
}

} // namespace quorvel::devbridge
