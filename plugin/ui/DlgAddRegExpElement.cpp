/*
 * Fills a tree with the catalogue's categories and items and hands back the pattern behind the
 * node the user picks. FillTree records each pattern in patterns_ under the text its node shows,
 * and TakeSelection looks it up by that same text. The OK button and a double click both go
 * through TakeSelection, so they share one check and one way of setting the result.
 */
#include "plugin/ui/DlgAddRegExpElement.h"

#include <QIcon>
#include <QPushButton>
#include <QTreeWidgetItem>

#include "plugin/host/HostServices.h"
#include "plugin/ui/Resources.h"
#include "plugin/ui/SearchItemCatalogue.h"
#include "ui_DlgAddRegExpElement.h"

namespace lintel {
namespace {

constexpr const char* kSelectAnItem = "Please select an item from the list.";

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CDlgAddRegExpElement::CDlgAddRegExpElement(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::DlgAddRegExpElement>()) {
    RegisterResources();
    ui_->setupUi(this);
    ui_->pictureLabel->setPixmap(QIcon(":/lintel/icons/search-item.svg").pixmap(40, 40));
    FillTree();
    connect(ui_->okButton, &QPushButton::clicked, this, [this] { TakeSelection(); });
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->itemTree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { OnItemDoubleClicked(item); });
}

CDlgAddRegExpElement::~CDlgAddRegExpElement() = default;

void CDlgAddRegExpElement::FillTree() {
    for (const CCatalogueCategory& category : SearchItemCatalogue()) {
        auto* node = new QTreeWidgetItem(ui_->itemTree, QStringList{ToQString(category.title)});
        // Categories and items share one table keyed by title, and a later insert replaces an
        // earlier one, so a title must be unique across the whole tree for its own pattern to be
        // found.
        patterns_.insert(node->text(0), ToQString(category.pattern));
        for (const CCatalogueItem& item : category.items) {
            const auto* leaf = new QTreeWidgetItem(node, QStringList{ToQString(item.title)});
            patterns_.insert(leaf->text(0), ToQString(item.pattern));
        }
    }
    ui_->itemTree->collapseAll();
    // Starts with nothing selected, so that OK without a choice leads to the note instead of
    // taking some first node.
    ui_->itemTree->setCurrentItem(nullptr);
    ui_->itemTree->clearSelection();
}

bool CDlgAddRegExpElement::TakeSelection() {
    const QList<QTreeWidgetItem*> selected = ui_->itemTree->selectedItems();
    // An empty pattern covers three cases alike: nothing selected, a title not in the table, and a
    // node whose catalogue pattern is empty.
    const QString pattern = selected.isEmpty() ? QString() : patterns_.value(selected.front()->text(0));
    if (pattern.isEmpty()) {
        HostAlertNote(kSelectAnItem);
        return false;
    }
    // Set before accept() so that Result() is filled by the time the caller sees the dialog end.
    result_ = pattern;
    accept();
    return true;
}

void CDlgAddRegExpElement::OnItemDoubleClicked(QTreeWidgetItem* item) {
    // A category that stands for no piece still opens and closes as a tree
    // node does; the others are taken at once.
    if (!TakeSelection() && item != nullptr && item->childCount() > 0) {
        item->setExpanded(!item->isExpanded());
    }
}

}  // namespace lintel
