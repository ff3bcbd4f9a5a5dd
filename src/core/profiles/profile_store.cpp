/*
 * Replaces the WorkingSet from a profile file, the cache or a blank image, and keeps the cache in
 * step with the keyboard. New data is read into a separate set and swapped in under workingLock,
 * so a failed read leaves the old set in place. A restore takes the device lock first and
 * workingLock second, then installs, uploads and mirrors to the cache in that order.
 */
#include "profiles/profile_store.h"

#include <mutex>
#include <system_error>
#include <utility>

#include "device/device_lock.h"
#include "model/context.h"
#include "model/upload.h"
#include "platform/prompts.h"
#include "profiles/active_slot.h"
#include "profiles/keyboard_export.h"
#include "profiles/profile_file.h"
#include "profiles/profile_folder.h"
#include "text/safe_format.h"

namespace quorvel {

// Callers such as InstallBlankImage() already hold workingLock when they come here, so it has to
// be a mutex that one thread can lock repeatedly. The old contents are freed before the move,
// while context.working still refers to them.
void InstallWorkingSet(CoreContext& context, WorkingSet&& fresh) {
    std::lock_guard working(context.workingLock);
    FreeKeyTexts(context.working);
    FreeMacros(context.working);
    FreeWorkingImage(context.working);
    context.working = std::move(fresh);
}

void InstallBlankImage(CoreContext& context) {
    WorkingSet blank;
    blank.image = MakeBlankImage();
    // Held across the install and the flag, so that no other holder of the lock finds the blank
    // image while workingIsPlaceholder is still false.
    std::lock_guard working(context.workingLock);
    InstallWorkingSet(context, std::move(blank));
    context.workingIsPlaceholder = true;
}

int LoadProfileFile(CoreContext& context, const std::filesystem::path& path) {
    WorkingSet fresh;
    if (ReadProfileFile(path, fresh) != 1) {
        return 0;
    }
    InstallWorkingSet(context, std::move(fresh));
    return 1;
}

TransferResult ForgetUnappliedChanges(CoreContext& context) {
    {
        // The block ends before LoadKeyboardConfiguration(), so this function does not hold
        // workingLock while the keyboard is asked.
        std::lock_guard working(context.workingLock);
        if (context.workingIsPlaceholder) {
            InstallBlankImage(context);
            return TransferResult::Done();
        }
        if (LoadProfileFile(context, ProfileCachePath(context.paths)) == 1) {
            return TransferResult::Done();
        }
    }
    // No copy of what the keyboard holds (it was deleted, or the keyboard's configuration came from
    // a restored file): the keyboard itself is asked again.
    return LoadKeyboardConfiguration(context);
}

int SaveProfileCache(CoreContext& context, bool lock) {
    const std::filesystem::path cache = ProfileCachePath(context.paths);
    std::error_code error;
    // With an error code, exists() does not throw but answers false, so a cache that cannot be
    // looked up counts as absent, as does the empty path of a missing user folder.
    if (!std::filesystem::exists(cache, error)) {
        return 0;
    }
    // With `lock` false nothing is locked here, and the caller must hold workingLock until the
    // file is written.
    std::unique_lock working(context.workingLock, std::defer_lock);
    if (lock) {
        working.lock();
    }
    return WriteProfileFile(cache, context.working) ? 1 : 0;
}

bool MirrorToProfileCache(CoreContext& context, bool lock) {
    std::error_code error;
    // SaveProfileCache() returns 0 both for a missing cache and for a failed write; this test
    // tells them apart, since a missing one is no failure.
    if (!std::filesystem::exists(ProfileCachePath(context.paths), error)) {
        return true;
    }
    return SaveProfileCache(context, lock) == 1;
}

void TellCacheNotSaved(CoreContext& context) {
    context.prompts.Inform(FillString(context.Text("MAIN_CACHE_FAILED"), ProfileCachePath(context.paths).string()));
}

TransferResult RestoreProfile(CoreContext& context, const std::filesystem::path& path, bool verify) {
    WorkingSet fresh;
    const bool checked = CheckProfileFile(path, context.texts, context.prompts) > 0;
    // A file that failed the check is not read at all; it counts as Failed, so the message about
    // too long texts can only follow a passed check.
    const ProfileRead read = checked ? ReadProfile(path, fresh) : ProfileRead::Failed;
    if (read != ProfileRead::Read) {
        if (read == ProfileRead::TextTooLong) {
            context.prompts.Inform(FillString(context.Text("PROFILE_TEXT_TOO_LONG"), path.string()));
        }
        context.prompts.Inform(context.Text("MAIN_PROMPT_INPORT"));
        return TransferResult::Failed(TransferStep::ProfileFile);
    }
    return RestoreReadProfile(context, std::move(fresh), verify);
}

TransferResult RestoreReadProfile(CoreContext& context, WorkingSet&& fresh, bool verify) {
    // Until the cache mirrors what the keyboard took.
    const DeviceLock keyboard(context.device);
    if (!keyboard) {
        return TransferResult::Busy();
    }
    // This is the last exit that leaves the old WorkingSet in place. When the upload further down
    // fails, the new set is already installed, though the cache is still the old one.
    if (const TransferResult factory = EnsureFactoryKeyTable(context); !factory.Ok()) {
        return factory;
    }
    std::lock_guard working(context.workingLock);
    InstallWorkingSet(context, std::move(fresh));
    // The file is a whole configuration the user chose: from now on it is what Apply sends.
    context.workingIsPlaceholder = false;
    if (const TransferResult uploaded = BuildAppliedSet(context, UploadRequest{{0, 1, 2}, verify}); !uploaded.Ok()) {
        return uploaded;
    }
    // workingLock is held already, hence `false`. A failure here means that the keyboard has taken
    // the configuration and only the cache is behind.
    if (!MirrorToProfileCache(context, false)) {
        return TransferResult::Failed(TransferStep::Cache);
    }
    return TransferResult::Done();
}

} // namespace quorvel
