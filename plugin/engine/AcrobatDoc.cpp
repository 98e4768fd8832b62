#include "plugin/engine/AcrobatDoc.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "plugin/host/HostServices.h"

namespace lintel {

CAcrobatDoc::~CAcrobatDoc() {
    Close();
}

CAcrobatDoc::CAcrobatDoc(CAcrobatDoc&& other) noexcept
    : document_(std::exchange(other.document_, nullptr)),
      openedHere_(std::exchange(other.openedHere_, false)),
      attached_(std::exchange(other.attached_, false)) {}

CAcrobatDoc& CAcrobatDoc::operator=(CAcrobatDoc&& other) noexcept {
    if (this != &other) {
        Close();
        document_ = std::exchange(other.document_, nullptr);
        openedHere_ = std::exchange(other.openedHere_, false);
        attached_ = std::exchange(other.attached_, false);
    }
    return *this;
}

CAcrobatDoc CAcrobatDoc::Attach(sdk::Document document) {
    CAcrobatDoc wrapper;
    wrapper.document_ = document;
    wrapper.attached_ = true;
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
    document_ = opened;
    openedHere_ = opened != nullptr;
    return IsOpen();
}

void CAcrobatDoc::Close() noexcept {
    const sdk::Document document = std::exchange(document_, nullptr);
    if (std::exchange(openedHere_, false) && document != nullptr) {
        HostErrorFrame([document] { Host().model->DocClose(document); });
    }
    attached_ = false;
}

std::string CAcrobatDoc::Path() const {
    return document_ != nullptr ? HostDocumentPath(document_) : std::string();
}

std::int32_t CAcrobatDoc::PageCount() const {
    return document_ != nullptr ? Host().model->DocGetNumPages(document_) : 0;
}

}  // namespace lintel
