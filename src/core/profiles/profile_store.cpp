#include "profiles/profile_store.h"

#include <mutex>
#include <system_error>
#include <utility>

#include "model/context.h"
#include "model/upload.h"
#include "platform/prompts.h"
#include "profiles/profile_file.h"
#include "profiles/profile_folder.h"

namespace quorvel {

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
    InstallWorkingSet(context, std::move(blank));
}

int LoadProfileFile(CoreContext& context, const std::filesystem::path& path) {
    WorkingSet fresh;
    if (ReadProfileFile(path, fresh) != 1) {
        return 0;
    }
    InstallWorkingSet(context, std::move(fresh));
    return 1;
}

int SaveProfileCache(CoreContext& context, bool lock) {
    const std::filesystem::path cache = ProfileCachePath(context.paths);
    std::error_code error;
    if (!std::filesystem::exists(cache, error)) {
        return 0;
    }
    std::unique_lock working(context.workingLock, std::defer_lock);
    if (lock) {
        working.lock();
    }
    return WriteProfileFile(cache, context.working) ? 1 : 0;
}

int RestoreProfile(CoreContext& context, const std::filesystem::path& path) {
    WorkingSet fresh;
    if (CheckProfileFile(path, context.texts, context.prompts) <= 0 || ReadProfileFile(path, fresh) != 1) {
        context.prompts.Inform(context.Text("MAIN_PROMPT_INPORT"));
        return RESTORE_FILE_REFUSED;
    }
    std::lock_guard working(context.workingLock);
    InstallWorkingSet(context, std::move(fresh));
    SaveProfileCache(context, false);
    return BuildAppliedSet(context, true) == 1 ? RESTORE_DONE : RESTORE_UPLOAD_FAILED;
}

} // namespace quorvel
