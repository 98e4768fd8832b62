// The documents a batch run works on: files as given, folders expanded into
// the PDF files below them.
#pragma once

#include <string>
#include <vector>

namespace host {

struct InputFiles {
    // Absolute, normalised paths of regular files.
    std::vector<std::string> files;
    // One line per input that cannot be searched (missing, not a regular
    // file, a folder that cannot be read): the path and the reason.
    std::vector<std::string> errors;
};

// Expands each input in order. A folder gives its PDF files (by extension,
// in any letter case) sorted by name, then the files of its subfolders, each
// subfolder in name order; names beginning with "." are left out, and a
// folder reached again through a symbolic link is not entered twice. A file
// is taken as it is. Only regular files are taken: a pipe or a device would
// block the run or feed it without end.
InputFiles ExpandInputs(const std::vector<std::string>& inputs);

}  // namespace host
