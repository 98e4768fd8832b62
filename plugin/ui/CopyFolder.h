// The folder a rule copies matching documents into, as the rule editors
// store it: a path that names the folder the same way however it was typed,
// and the test that the folder is there before a run relies on it.
#pragma once

#include <QString>

namespace lintel {

// The folder text made canonical, step by step:
//  1. white space at both ends removed;
//  2. "~" alone, or "~/" at the start, replaced by home (when home is not
//     empty), so that the folder is absolute as typed in a shell;
//  3. NUL characters removed: "/" separates names and NUL is the only other
//     character a name cannot hold, so nothing else is dropped;
//  4. a text of 2 characters or more that does not end in "/" gets one, so
//     that a file name can be put right after it.
// A relative path stays relative; IsExistingFolder then refuses it.
QString NormalizeCopyFolder(const QString& folder, const QString& home);
// The same with the user's $HOME.
QString NormalizeCopyFolder(const QString& folder);

// Whether folder is an absolute path that the host reports as an existing
// folder. A relative path would be taken from whatever the working folder
// of the run happens to be, so it never counts.
bool IsExistingFolder(const QString& folder);

}  // namespace lintel
