/*
 * Brings the keyboard's configuration, completed from the per-user cache, either into a profile
 * file or into the WorkingSet. Both paths share one merged read. Loading runs in two halves: the
 * first touches the keyboard and the cache file, the second swaps the result in under
 * `workingLock`.
 */
#include "profiles/keyboard_export.h"

#include <mutex>

#include "device/device_lock.h"
#include "model/context.h"
#include "profiles/active_slot.h"
#include "profiles/cache_merge.h"
#include "profiles/keyboard_read.h"
#include "profiles/profile_file.h"
#include "profiles/profile_folder.h"
#include "profiles/profile_store.h"

namespace quorvel {

TransferResult ReadKeyboardWithCache(CoreContext& context, WorkingSet& into) {
    // The cache is compared with what was read: another program's write of both must not fall between.
    const DeviceLock keyboard(context.device);
    // ReadKeyboardIntoCache() already holds this lock when it calls here, and
    // ReadKeyboardConfiguration() takes it once more, so DeviceLock must nest within a thread.
    if (!keyboard) {
        return TransferResult::Busy();
    }
    WorkingSet read;
    KeyboardTables tables;
    if (const TransferResult result = ReadKeyboardConfiguration(context, read, &tables); !result.Ok()) {
        return result;
    }
    // A cache that is missing or cannot be read has nothing to add.
    if (const std::filesystem::path cache = ProfileCachePath(context.paths); !cache.empty()) {
        WorkingSet cached;
        if (ReadProfileFile(cache, cached) == 1) {
            MergeCachedFields(read, tables, context.defaultKeyMatrix.Get(), cached);
        }
    }
    into = std::move(read);
    return TransferResult::Done();
}

TransferResult ExportKeyboardToFile(CoreContext& context, const std::filesystem::path& path) {
    WorkingSet exported;
    if (const TransferResult read = ReadKeyboardWithCache(context, exported); !read.Ok()) {
        return read;
    }
    return WriteProfileFile(path, exported) ? TransferResult::Done() : TransferResult::Failed(TransferStep::FileWrite);
}

TransferResult LoadKeyboardConfiguration(CoreContext& context) {
    // The first half has returned, its keyboard lock released, before `workingLock` is taken.
    return InstallLoadedConfiguration(context, ReadKeyboardIntoCache(context));
}

LoadedConfiguration ReadKeyboardIntoCache(CoreContext& context) {
    // Held until the cache mirrors what was read.
    const DeviceLock keyboard(context.device);
    ProfileFolder(context.paths);
    const std::filesystem::path cache = ProfileCachePath(context.paths);
    // A busy keyboard enters as a failed result, which skips both the read and the write below.
    LoadedConfiguration loaded{keyboard ? EnsureFactoryKeyTable(context, false) : TransferResult::Busy(), {}};
    if (loaded.result.Ok()) {
        loaded.result = ReadKeyboardWithCache(context, loaded.read);
    }
    // Writing also refreshes the header and text offsets inside `loaded.read`, so it comes before
    // the set is installed.
    if (loaded.result.Ok() && !WriteProfileFile(cache, loaded.read)) {
        loaded.result = TransferResult::Failed(TransferStep::FileWrite);
    }
    return loaded;
}

TransferResult InstallLoadedConfiguration(CoreContext& context, LoadedConfiguration loaded) {
    std::lock_guard working(context.workingLock);
    if (loaded.result.Ok()) {
        InstallWorkingSet(context, std::move(loaded.read));
        // Cleared under the same lock as the install, so no holder of `workingLock` finds the new
        // set still marked as a placeholder.
        context.workingIsPlaceholder = false;
    } else {
        InstallBlankImage(context);
    }
    return loaded.result;
}

} // namespace quorvel
