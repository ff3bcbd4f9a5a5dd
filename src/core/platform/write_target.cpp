/*
 * Works out the real file behind a path by walking it one component at a time. Components still to
 * visit wait in a queue, while the part already walked is kept free of links. A link's target goes
 * to the front of the queue, so links inside targets pass the same checks as those in the given
 * path.
 */
#include "platform/write_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <system_error>

namespace quorvel {

namespace fs = std::filesystem;

namespace {

// As many links as the kernel follows in one path before it gives up (ELOOP).
constexpr int MAX_LINKS = 40;

bool MayFollow(const struct stat& link, const fs::path& folder) {
    if (link.st_uid == ::geteuid()) {
        return true;
    }
    struct stat holder {};
    if (::lstat(folder.c_str(), &holder) != 0) {
        return false;
    }
    // Both bits are needed: mode 1777 counts as shared, while 0777 or 1755 does not and its links
    // are followed whoever owns them.
    const bool shared = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & S_IWOTH) != 0;
    return !shared || holder.st_uid == link.st_uid;
}

void PushFront(std::deque<std::string>& pending, const fs::path& path) {
    std::deque<std::string> parts;
    for (const fs::path& part : path.relative_path()) {
        parts.push_back(part.string());
    }
    pending.insert(pending.begin(), parts.begin(), parts.end());
}

} // namespace

WriteTarget ResolveWriteTarget(const fs::path& path) {
    if (path.empty()) {
        return {};
    }
    std::error_code error;
    const fs::path absolute = path.is_absolute() ? path : fs::current_path(error) / path;
    if (error) {
        return {};
    }
    std::deque<std::string> pending;
    PushFront(pending, absolute);
    fs::path resolved = "/";
    int links = 0;
    while (!pending.empty()) {
        const std::string part = std::move(pending.front());
        pending.pop_front();
        if (part.empty() || part == ".") {
            continue;
        }
        // The walked part holds no links, so its parent is the real one; at the root it stays "/".
        if (part == "..") {
            resolved = resolved.parent_path();
            continue;
        }
        const fs::path candidate = resolved / part;
        struct stat info {};
        if (::lstat(candidate.c_str(), &info) != 0) {
            // Not there (yet): the rest of the path is what the save creates or fails on.
            resolved = candidate;
            for (const std::string& rest : pending) {
                resolved /= rest;
            }
            return {resolved.lexically_normal(), false};
        }
        if (!S_ISLNK(info.st_mode)) {
            resolved = candidate;
            continue;
        }
        // Counted over the whole path, so two links that point at each other end here with an
        // empty path.
        if (++links > MAX_LINKS) {
            return {};
        }
        if (!MayFollow(info, resolved)) {
            return {{}, true};
        }
        const fs::path target = fs::read_symlink(candidate, error);
        if (error) {
            return {};
        }
        // A relative target continues from the link's own folder. With /a/link/b and link -> ../c,
        // the queue becomes "..", "c", "b" and the result is /c/b.
        if (target.is_absolute()) {
            resolved = "/";
        }
        PushFront(pending, target);
    }
    return {resolved, false};
}

} // namespace quorvel
