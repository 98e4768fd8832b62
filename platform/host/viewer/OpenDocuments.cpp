/*
 * Keeps one view per file by comparing resolved paths instead of the spelling a caller used.
 * Opening looks for an entry with the same identity first and builds a view only when there is
 * none. The active pointer points into the list, so closing a view has to move it when its entry
 * goes.
 */
#include "platform/host/viewer/OpenDocuments.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/host/base/Files.h"

namespace host {
namespace {

// The path with its links resolved; the absolute path when that fails, so
// that a file that is gone still has a name to be looked up by.
std::string IdentityOf(const std::string& path) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    return error ? AbsolutePath(path) : resolved.string();
}

}  // namespace

DocumentView& OpenDocuments::Open(const std::string& path) {
    if (DocumentView* open = Find(path)) {
        active_ = open;
        return *open;
    }
    // The view is built before the list grows, so a constructor that throws leaves the list and
    // the active view as they were.
    Entry& entry = views_.emplace_back(Entry{IdentityOf(path), DocumentView(path)});
    active_ = &entry.view;
    return entry.view;
}

DocumentView* OpenDocuments::Find(const std::string& path) {
    const std::string identity = IdentityOf(path);
    for (Entry& entry : views_) {
        if (entry.identity == identity) {
            return &entry.view;
        }
    }
    return nullptr;
}

bool OpenDocuments::Contains(const DocumentView& view) const {
    return std::any_of(views_.begin(), views_.end(),
                       [&](const Entry& entry) { return &entry.view == &view; });
}

DocumentView* OpenDocuments::ViewShowing(const pdf_document* document) {
    for (Entry& entry : views_) {
        if (entry.view.document().get() == document) {
            return &entry.view;
        }
    }
    return nullptr;
}

void OpenDocuments::Close(DocumentView& view) {
    views_.remove_if([&](const Entry& entry) { return &entry.view == &view; });
    // The removal has destroyed the view, so only its address may be used from here on.
    if (active_ == &view) {
        active_ = views_.empty() ? nullptr : &views_.back().view;
    }
}

}  // namespace host
