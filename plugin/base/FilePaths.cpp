/*
 * Splits and rebuilds paths as plain text, looking only for the last "/" and the last point; the
 * disk is consulted only to see whether a name is taken. The search for a free name builds
 * numbered candidates and probes them one by one.
 */
#include "plugin/base/FilePaths.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace lintel {
namespace {

// The position of the point that starts the extension, or npos.
std::size_t ExtensionPoint(std::string_view path) {
    const std::size_t point = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A point before the last slash belongs to a folder: in "/run.1/terms" the point is at 4 and
    // the slash at 6, so there is no extension.
    if (point == std::string_view::npos || (slash != std::string_view::npos && point < slash)) {
        return std::string_view::npos;
    }
    return point;
}

}  // namespace

std::string FileName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FolderPrefix(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string BaseName(std::string_view path) {
    const std::string name = FileName(path);
    // The folders are already gone, so no slash test is needed; "a.tar.gz" gives "a.tar".
    const std::size_t point = name.rfind('.');
    return point == std::string::npos ? name : name.substr(0, point);
}

std::string Extension(std::string_view path) {
    const std::size_t point = ExtensionPoint(path);
    return point == std::string_view::npos ? std::string() : std::string(path.substr(point + 1));
}

std::string WithExtension(std::string_view path, std::string_view extension) {
    const std::size_t point = ExtensionPoint(path);
    const std::string_view stem = point == std::string_view::npos ? path : path.substr(0, point);
    return std::string(stem) + "." + std::string(extension);
}

bool PathExists(const std::string& path) {
    std::error_code error;
    // With the error code nothing is thrown, and a path that cannot be examined counts as absent.
    return std::filesystem::exists(path, error);
}

std::string NumberedPath(const std::string& path, std::uint32_t number) {
    const std::size_t point = ExtensionPoint(path);
    const std::string stem = point == std::string::npos ? path : path.substr(0, point);
    // Extension leaves out the point, so it is put back here: "/d/terms.csv" with 2 gives
    // "/d/terms (2).csv".
    return stem + " (" + std::to_string(number) + ")." + Extension(path);
}

std::string MakeUniquePath(const std::string& path) {
    // A name the file system cannot hold has no free variant either.
    if (path.find('\0') != std::string::npos || !PathExists(path)) {
        return path;
    }
    for (std::uint32_t number = 1;; ++number) {
        // Numbering starts from the original path each time, so "a (1).csv" is followed by "a
        // (2).csv" and suffixes never pile up.
        const std::string candidate = NumberedPath(path, number);
        if (!PathExists(candidate)) {
            return candidate;
        }
    }
}

}  // namespace lintel
