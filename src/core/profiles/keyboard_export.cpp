#include "profiles/keyboard_export.h"

#include <mutex>

#include "model/context.h"
#include "profiles/active_slot.h"
#include "profiles/keyboard_read.h"
#include "profiles/profile_file.h"
#include "profiles/profile_folder.h"
#include "profiles/profile_store.h"

namespace quorvel {

TransferResult ExportKeyboardToFile(CoreContext& context, const std::filesystem::path& path) {
    WorkingSet exported;
    if (const TransferResult read = ReadKeyboardConfiguration(context, exported); !read.Ok()) {
        return read;
    }
    return WriteProfileFile(path, exported) ? TransferResult::Done() : TransferResult::Failed(TransferStep::FileWrite);
}

TransferResult LoadKeyboardConfiguration(CoreContext& context) {
    ProfileFolder(context.paths);
    const std::filesystem::path cache = ProfileCachePath(context.paths);
    TransferResult result = EnsureFactoryKeyTable(context, false);
    if (result.Ok()) {
        result = ExportKeyboardToFile(context, cache);
    }
    std::lock_guard working(context.workingLock);
    if (result.Ok() && LoadProfileFile(context, cache) != 1) {
        result = TransferResult::Failed(TransferStep::Cache);
    }
    if (result.Ok()) {
        context.workingIsPlaceholder = false;
    } else {
        InstallBlankImage(context);
    }
    return result;
}

} // namespace quorvel
