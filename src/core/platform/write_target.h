#pragma once

// Which file a save replaces when the path it was given runs through symbolic links.

#include <filesystem>

namespace quorvel {

struct WriteTarget {
    /// The path with every symbolic link on the way resolved; empty when it cannot be resolved.
    std::filesystem::path path;
    /// Set when the path runs through a link that a save may not follow (see ResolveWriteTarget()).
    bool refused = false;
};

/**
 * Resolves every symbolic link of `path` (relative paths from the working folder); components that do
 * not exist yet are taken as they stand. A link inside a sticky folder that others may write to (such
 * as /tmp) is followed only when it belongs to the user or to the folder's owner: the rule the
 * kernel's protected_symlinks applies when a file is opened through a link, so that another user
 * cannot plant a link there that makes a save replace a file of the user's elsewhere.
 */
WriteTarget ResolveWriteTarget(const std::filesystem::path& path);

} // namespace quorvel
