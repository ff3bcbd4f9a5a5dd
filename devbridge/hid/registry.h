// The lasting registrations: which callback hears which unit, under which tag.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "devbridge.h"
#include "units.h"

namespace quorvel::devbridge {

struct Registration {
    std::uint32_t id = 0;
    UnitKind unit = UnitKind::Command;
    DeviceCallbackFn callback = nullptr;
    std::uint32_t tag = 0;
};

class Registry {
public:
    /// Returns the new registration's id, never 0.
    std::uint32_t Add(UnitKind unit, DeviceCallbackFn callback, std::uint32_t tag);

    /// True when a registration with that id existed.
    bool Remove(std::uint32_t id);

    /// Removes every registration of `callback`; returns how many there were.
    int RemoveAll(DeviceCallbackFn callback);

    void Clear();

    bool Contains(std::uint32_t id) const;

    /// A copy of the unit's registrations, in the order they were made.
    std::vector<Registration> On(UnitKind unit) const;

private:
    mutable std::mutex lock;
    std::vector<Registration> registrations;
    std::uint32_t nextId = 1;
};

} // namespace quorvel::devbridge
