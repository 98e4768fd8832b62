// The support services: fixed-point numbers, paths, files and the user's folders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CoreTable.h"
#include "HostTypes.h"

namespace sdk {

struct SupportTable {
    static constexpr const char* kName = "AcroSupport";
    std::uint32_t version;
    double (*FixedToDouble)(Fixed value);
    Fixed (*DoubleToFixed)(double value);

    // Paths on the default file system; each is released with PathRelease.
    // From 8-bit text in the host encoding (UTF-8): the "Cstring" kind.
    Path (*PathFromText)(const char* text);
    // From a host text path, UTF-16: the "ASTextPath" kind.
    Path (*PathFromTextPath)(const char16_t* text, std::size_t length);
    void (*PathRelease)(Path path);
    // A missing item gives exists false; raises when the item cannot be examined.
    ItemProperties (*PathGetItemProperties)(Path path);
    // Creates the folder, and with createParents the folders above it that
    // are missing. A folder that is already there is no error.
    void (*CreateFolder)(Path path, bool createParents);

    // Read: the file must exist. Write: creates the file or replaces it. What
    // is written goes to a temporary file beside it, which takes the file's
    // place only when FileClose succeeds, so an earlier file is never left
    // half-written.
    File (*FileOpen)(Path path, FileMode mode);
    // Commits what was written; raises when that fails (or an earlier write
    // did), leaving an earlier file as it was. The handle is gone either way.
    void (*FileClose)(File file);
    // Closes without committing: for a writer that gives up.
    void (*FileDiscard)(File file);
    // A stream at the file's current position, closed with ExtraTable's
    // StreamClose. Reading or writing it after the file is closed raises.
    Stream (*FileStreamOpen)(File file);

    // The path of a user folder in the host encoding, created first when
    // create is set; same buffer contract as ModelTable::DocGetPathText.
    // Raises when the folder cannot be found or created.
    std::size_t (*GetUserFolder)(UserFolder folder, bool create, char* buffer, std::size_t size);
};

}  // namespace sdk
