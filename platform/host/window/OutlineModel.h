// The document's outline as a tree model for the bookmarks panel; each item
// keeps the page it leads to (-1 for none) in kPageRole.
#pragma once

#include <QStandardItemModel>

#include "platform/host/pdf/Documents.h"

namespace host::window {

inline constexpr int kPageRole = Qt::UserRole + 1;

// Fills model with the outline as MuPDF reads it. A document whose outline
// cannot be read gets an empty tree: the pages can still be shown.
void LoadOutline(const PdfDocument& document, QStandardItemModel& model);

}  // namespace host::window
