// The documents open in the viewer, one view each.
#pragma once

#include <cstddef>
#include <list>
#include <string>

#include "platform/host/viewer/DocumentView.h"

namespace host {

class OpenDocuments {
public:
    // The view of the file, made when the file is not open yet, and made the
    // active one. A file is known by what its path leads to, so another path
    // to an open file brings up its view rather than a second copy. Raises
    // sdk::HostError for a file that is missing or cannot be read; no view
    // is made then.
    DocumentView& Open(const std::string& path);
    // The view of the file, or null when it is not open.
    DocumentView* Find(const std::string& path);
    // Whether view is one of the views open here.
    bool Contains(const DocumentView& view) const;
    // The view whose document MuPDF holds as document, or null.
    DocumentView* ViewShowing(const pdf_document* document);
    // The view brought up last, or null when nothing is open.
    DocumentView* active() const { return active_; }
    void Activate(DocumentView& view) { active_ = &view; }
    // Closes the view, dropping its unsaved changes; when it was the active
    // one, the view opened last of those left becomes active.
    void Close(DocumentView& view);

    std::size_t size() const { return views_.size(); }

private:
    struct Entry {
        std::string identity;
        DocumentView view;
    };

    // A list, so that views keep their addresses while others come and go.
    std::list<Entry> views_;
    DocumentView* active_ = nullptr;
};

// The documents open in the current session's viewer (Session::documents).
OpenDocuments& ViewerDocuments();

}  // namespace host
