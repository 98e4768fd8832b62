/*
 * Gives a file's content key from a map by path while the file's status still matches, and
 * otherwise hashes the file. KeyOf takes the status before and after hashing, and keeps the key
 * only when the two agree and the file's times are old enough. The mutex guards the map alone, so
 * threads can hash at once, even the same file.
 */
#include "platform/host/pdf/FileKeys.h"

#include <sys/stat.h>

namespace host {
namespace {

std::int64_t Nanoseconds(const timespec& time) {
    return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

std::int64_t NowNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

}  // namespace

std::optional<FileIdentity> FileIdentity::Of(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity{status.st_dev, status.st_ino, status.st_size, Nanoseconds(status.st_mtim),
                        Nanoseconds(status.st_ctim)};
}

std::optional<ContentKey> FileKeys::KeyOf(const std::string& path, std::stop_token stop) {
    const std::int64_t hashing = NowNanoseconds();
    const std::optional<FileIdentity> before = FileIdentity::Of(path);
    if (before) {
        if (std::optional<ContentKey> key = Find(path, *before)) {
            return key;
        }
    }
    std::optional<ContentKey> key = KeyOfFile(path, stop);
    // With settled_ at 2 s and hashing begun at 100 s, a file changed at 99 s still gets its key,
    // but the key is not kept.
    const std::int64_t settledBy = hashing - settled_.count();
    if (key && before && before->modifiedNanoseconds <= settledBy &&
        before->changedNanoseconds <= settledBy && FileIdentity::Of(path) == before) {
        Keep(path, {*before, *key});
    }
    return key;
}

std::optional<ContentKey> FileKeys::Find(const std::string& path, const FileIdentity& identity) {
    const std::lock_guard lock(mutex_);
    const auto kept = kept_.find(path);
    if (kept == kept_.end() || kept->second.identity != identity) {
        return std::nullopt;
    }
    return kept->second.key;
}

void FileKeys::Keep(const std::string& path, const Kept& kept) {
    const std::lock_guard lock(mutex_);
    // A full map is emptied whole, even when path is already in it and would only be replaced.
    if (kept_.size() >= capacity_) {
        kept_.clear();
    }
    kept_.insert_or_assign(path, kept);
}

FileKeys& RunFileKeys() {
    static FileKeys keys;
    return keys;
}

}  // namespace host
