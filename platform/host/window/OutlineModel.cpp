/*
 * Turns MuPDF's linked outline into rows of a Qt tree model. LoadOutline loads the list, AddItems
 * walks siblings in a loop and children by recursion, and each finished item passes to its parent.
 * A HostError on the way empties the model, so a half-built tree does not stay.
 */
#include "platform/host/window/OutlineModel.h"

#include <cmath>

#include "platform/sdk/HostError.h"

namespace host::window {
namespace {

struct OutlineDeleter {
    void operator()(fz_outline* outline) const noexcept { fz_drop_outline(Mupdf(), outline); }
};

// A broken file may make an outline deeper than anyone reads.
constexpr int kMaxDepth = 64;

void AddItems(pdf_document* document, const fz_outline* outline, QStandardItem& parent, int depth) {
    for (const fz_outline* node = outline; node != nullptr; node = node->next) {
        auto item =
            std::make_unique<QStandardItem>(QString::fromUtf8(node->title != nullptr ? node->title : ""));
        item->setEditable(false);
        const fz_location location = node->page;
        // A negative page in the location means no target here and is stored as -1, without asking
        // MuPDF for a number.
        const int page = location.page >= 0 ? Guarded([&]() noexcept {
            return fz_page_number_from_location(Mupdf(), &document->super, location);
        })
                                            : -1;
        item->setData(page, kPageRole);
        item->setData(std::isfinite(node->y) ? double(node->y) : 0.0, kTopRole);
        if (node->down != nullptr && depth < kMaxDepth) {
            AddItems(document, node->down, *item, depth + 1);
        }
        // appendRow takes ownership, so release comes last: until then the unique_ptr frees the
        // item if a call above throws.
        parent.appendRow(item.release());
    }
}

}  // namespace

void LoadOutline(const PdfDocument& document, QStandardItemModel& model) {
    model.clear();
    try {
        const std::unique_ptr<fz_outline, OutlineDeleter> outline(
            Guarded([&]() noexcept { return fz_load_outline(Mupdf(), &document.get()->super); }));
        AddItems(document.get(), outline.get(), *model.invisibleRootItem(), 0);
    } catch (const sdk::HostError&) {
        model.clear();
    }
}

}  // namespace host::window
