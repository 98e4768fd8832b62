// The parts of a path the system names files by: file name (after the last
// "/"), base name (file name up to its last point) and extension (after the
// last point, when it lies in the file name).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lintel {

std::string FileName(std::string_view path);
// The path up to and with its last "/"; empty when it has none.
std::string FolderPrefix(std::string_view path);
std::string BaseName(std::string_view path);
// Empty when the file name has no point.
std::string Extension(std::string_view path);

// The path with its extension replaced, or added when it has none.
std::string WithExtension(std::string_view path, std::string_view extension);

// "stem (number).extension" for path "stem.extension".
std::string NumberedPath(const std::string& path, std::uint32_t number);

// When a file exists at path, the first free name "stem (n).extension" for
// n = 1, 2, 3, …; otherwise path unchanged.
std::string MakeUniquePath(const std::string& path);

// Whether something exists at path (a broken symbolic link counts as nothing).
bool PathExists(const std::string& path);

}  // namespace lintel
