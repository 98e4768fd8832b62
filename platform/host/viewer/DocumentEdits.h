// Changes a view makes to its document in memory, on MuPDF: annotations and
// outline items. They stay unsaved changes until the document is saved.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/pdf/Documents.h"
#include "platform/host/pdf/WordList.h"

namespace host {

// A rectangle as a caller passes it, in user space, in any orientation.
struct UserRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

struct AnnotationSpec {
    // A PDF annotation subtype such as "Highlight", "Text" or "Line".
    std::string subtype{};
    // RGB, each 0 to 1.
    std::array<double, 3> colour{1, 1, 0};
    // UTF-8; each is written only when not empty.
    std::string title{};
    std::string subject{};
    std::string contents{};
    double borderWidth = 1;
    // Written as the annotation's /Rect exactly as given.
    UserRect rect{};
    // Eight numbers per quad, tl, tr, bl, br as h, v pairs; none for no
    // /QuadPoints.
    std::vector<double> quadPoints{};
    std::int32_t flags = 4;
};

// Adds the annotation at the end of the page's annotations, dated now.
// Raises sdk::HostError for an unknown subtype or a page that cannot be
// loaded; the document is then as before.
void AddAnnotation(PdfDocument& document, std::int32_t pageIndex, const AnnotationSpec& spec);

// Where an outline item leads: a page shown with its point (left, top) at
// the view's top-left corner, at a zoom factor (1 = 100 %).
struct OutlineDestination {
    std::int32_t pageIndex = 0;
    UserPoint topLeft;
    double zoom = 1;
};

// Appends a top-level outline item titled title (UTF-8), making the outline
// when the document has none. Raises sdk::HostError when the page does not
// exist or the outline cannot be written.
void AppendOutlineItem(PdfDocument& document, const std::string& title,
                       const OutlineDestination& destination);

// The bytes of a PDF text string in UTF-16BE with its byte-order mark.
std::string Utf16BeTextString(const std::string& utf8);

}  // namespace host
