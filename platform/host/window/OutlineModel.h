// The document's outline as a tree model for the bookmarks panel; each item
// keeps the page it leads to (-1 for none) in kPageRole and the place on it
// in kTopRole.
#pragma once

#include <QStandardItemModel>

#include "platform/host/pdf/Documents.h"

namespace host::window {

inline constexpr int kPageRole = Qt::UserRole + 1;
// How far below the top of its page the item leads, in points (0: the top).
inline constexpr int kTopRole = Qt::UserRole + 2;

// Fills model with the outline as MuPDF reads it. A document whose outline
// cannot be read gets an empty tree: the pages can still be shown.
void LoadOutline(const PdfDocument& document, QStandardItemModel& model);

}  // namespace host::window
