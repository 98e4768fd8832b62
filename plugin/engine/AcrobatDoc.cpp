/*
 * Opens a PDF through the host, or borrows one that is already open, and answers for either
 * through the same handle. Which of the two members is set decides the ending: an opened document
 * is closed by the host, a borrowed one is merely forgotten.
 */
#include "plugin/engine/AcrobatDoc.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "plugin/host/HostServices.h"

namespace lintel {

CAcrobatDoc CAcrobatDoc::Attach(sdk::Document document) {
    CAcrobatDoc wrapper;
    wrapper.attached_.Reset(document);
    return wrapper;
}

bool CAcrobatDoc::Open(const std::string& path) {
    Close();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    sdk::Document opened = nullptr;
    if (!HostErrorFrame([&] { opened = Host().model->DocOpen(path.c_str(), true); })) {
        return false;
    }
    opened_.Reset(opened);
    // A null handle counts as failure even when the host raised nothing.
    return IsOpen();
}

void CAcrobatDoc::Close() noexcept {
    opened_.Reset();
    attached_.Reset();
}

// The frame keeps a host error from escaping this noexcept cleanup.
void CAcrobatDoc::CloseDocument(sdk::Document document) noexcept {
    HostErrorFrame([document] { Host().model->DocClose(document); });
}

std::string CAcrobatDoc::Path() const {
    return IsOpen() ? HostDocumentPath(Handle()) : std::string();
}

std::int32_t CAcrobatDoc::PageCount() const {
    return IsOpen() ? Host().model->DocGetNumPages(Handle()) : 0;
}

}  // namespace lintel
