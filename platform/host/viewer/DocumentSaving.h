// Writing an open document with its unsaved changes to a file.
#pragma once

#include <string>

#include "platform/host/pdf/Documents.h"

namespace host {

enum class SaveMethod {
    // The file as opened with the changes appended, so that what was there
    // stays byte for byte, signatures included.
    Incremental,
    // The whole document written anew.
    Full,
};

// Whether the document can still be written incrementally: it was read
// without repair, and the file it was opened from is still the one MuPDF
// read.
bool CanSaveIncrementally(const PdfDocument& document);

// Writes the document to a temporary file beside target and renames it
// over target, so that target is either the old file or the new one. Raises
// sdk::HostError with the reason when that fails; target is then untouched
// and the temporary file gone.
void SaveDocument(const PdfDocument& document, const std::string& target, SaveMethod method);

}  // namespace host
