/*
 * Writes a document to a temporary file and puts it in the target's place once complete. For an
 * incremental save the original bytes are copied there first and MuPDF appends its changes; a full
 * save lets MuPDF write everything. Callers ask CanSaveIncrementally before choosing the first
 * way.
 */
#include "platform/host/viewer/DocumentSaving.h"

#include <fcntl.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/host/base/Files.h"

namespace host {
namespace {

// Copies the file the document was opened from; the increment MuPDF writes
// after it counts its offsets from the length MuPDF read.
void CopyOriginal(const PdfDocument& document, Replacement& out) {
    const FileDescriptor in(::open(document.path().c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.is_open()) {
        throw sdk::HostError(sdk::kErrorFileOpen,
                             "cannot read " + document.path() + ": " + std::strerror(errno));
    }
    std::array<char, 1 << 16> buffer{};
    std::int64_t copied = 0;
    for (;;) {
        const std::size_t count = in.Read(buffer);
        if (count == 0) {
            break;
        }
        out.Write(std::string_view(buffer.data(), count));
        copied += static_cast<std::int64_t>(count);
    }
    // A different length would shift the offsets in the increment, so the save stops before MuPDF
    // writes.
    if (copied != document.get()->file_size) {
        throw sdk::HostError(sdk::kErrorFileOpen, "the file changed since it was opened: " + document.path());
    }
}

}  // namespace

bool CanSaveIncrementally(const PdfDocument& document) {
    pdf_document* doc = document.get();
    const bool writable =
        Guarded([&]() noexcept { return pdf_can_be_saved_incrementally(Mupdf(), doc) != 0; });
    // A repaired document's object positions were rebuilt in memory and do not match the file's
    // own table, so appending is ruled out.
    if (!writable || doc->repair_attempted != 0) {
        return false;
    }
    const sdk::ItemProperties properties = ItemPropertiesOf(document.path());
    return properties.exists && properties.size == static_cast<std::uint64_t>(doc->file_size);
}

void SaveDocument(const PdfDocument& document, const std::string& target, SaveMethod method) {
    Replacement replacement(target);
    pdf_write_options options = pdf_default_write_options;
    if (method == SaveMethod::Incremental) {
        CopyOriginal(document, replacement);
        // Makes MuPDF append to the file at the given path, which is why the copy must already be
        // there.
        options.do_incremental = 1;
    }
    const std::string& temporary = replacement.temporaryPath();
    pdf_document* doc = document.get();
    Guarded([&]() noexcept { pdf_save_document(Mupdf(), doc, temporary.c_str(), &options); },
            sdk::kErrorGeneral);
    // Reached only when writing raised nothing.
    replacement.Commit();
}

}  // namespace host
