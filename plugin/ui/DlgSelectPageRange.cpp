/*
 * Fills the form from range_ when constructed and writes the choices back only on OK, so a
 * cancelled dialog leaves range_ as it was given. Page texts are kept as typed, and a text that
 * opens with digits also sets the numeric page index at once. The radio buttons drive
 * UpdateEnabling, which opens the two page fields only for a first-to-last range; otherwise OnOk
 * resets the range and ignores the fields.
 */
#include "plugin/ui/DlgSelectPageRange.h"

#include <QRadioButton>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <utility>

#include "plugin/ui/HyperLink.h"
#include "ui_DlgSelectPageRange.h"

namespace lintel {
namespace {

constexpr const char* kDefaultCaption = "Select Page Range";
constexpr const char* kKeywordsTopic = "PageKeywords.htm";
constexpr const char* kKeywordsTip = "Click on this link to open help on keywords...";

constexpr std::array kSubsets{
    std::pair{"All Pages", kAllPagesSubset},
    std::pair{"Odd Pages Only", kOddPagesOnly},
    std::pair{"Even Pages Only", kEvenPagesOnly},
};

// The number a page text begins with, when it begins with a digit; a number
// too large for a page index counts as the largest one.
std::optional<std::int64_t> LeadingNumber(const QString& text) {
    // QChar::isDigit also accepts the digits of other scripts, which the loop below cannot turn
    // into a value. Without the limit on the code such a text would count as the number 0 instead
    // of as no number.
    if (text.isEmpty() || !text.front().isDigit() || text.front().unicode() > 0x7F) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const QChar c : text) {
        if (c.unicode() < '0' || c.unicode() > '9') {
            break;
        }
        // Capping at each digit keeps the product far inside 64 bits however many digits follow.
        // "12-15" stops at the hyphen and gives 12; "99999999999" gives 2147483647.
        value = std::min<std::int64_t>(value * 10 + (c.unicode() - '0'),
                                       std::numeric_limits<std::int32_t>::max());
    }
    return value;
}

}  // namespace

CDlgSelectPageRange::CDlgSelectPageRange(const CPageRange& range, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::DlgSelectPageRange>()), range_(range) {
    ui_->setupUi(this);
    SetCaption(kDefaultCaption);
    FillControls();
    for (QRadioButton* radio : {ui_->allPagesRadio, ui_->currentPageRadio, ui_->pagesFromRadio}) {
        connect(radio, &QRadioButton::toggled, this, &CDlgSelectPageRange::UpdateEnabling);
    }
    connect(ui_->okButton, &QPushButton::clicked, this, &CDlgSelectPageRange::OnOk);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgSelectPageRange::~CDlgSelectPageRange() = default;

void CDlgSelectPageRange::SetCaption(const QString& caption) {
    setWindowTitle(caption);
}

void CDlgSelectPageRange::FillControls() {
    ui_->keywordsLink->SetLinkText(kKeywordsTopic);
    ui_->keywordsLink->SetToolTipText(kKeywordsTip);
    ui_->keywordsLink->SetHelpTopic(true);

    for (const auto& [text, subset] : kSubsets) {
        ui_->subsetCombo->addItem(text, subset);
    }
    // Listed in the order of their texts, as the list always showed them.
    ui_->subsetCombo->model()->sort(0);
    // Looked up only after the sort, which changes the indices. A subset that is not listed falls
    // back to index 0, which is "All Pages" once sorted.
    ui_->subsetCombo->setCurrentIndex(std::max(0, ui_->subsetCombo->findData(range_.PageSubset)));

    ui_->firstEdit->setText(QString::fromStdString(range_.FirstPageText()));
    ui_->lastEdit->setText(QString::fromStdString(range_.LastPageText()));
    (range_.PageSelection == kPagesFromFirstToLast ? ui_->pagesFromRadio : ui_->allPagesRadio)
        ->setChecked(true);
    ui_->pageCountLabel->clear();
    // The constructor connects the radio buttons only after this method has run, so the choice
    // made above reaches no slot and the fields must be set here.
    UpdateEnabling();
}

void CDlgSelectPageRange::UpdateEnabling() {
    const bool fromTo = ui_->pagesFromRadio->isChecked();
    ui_->firstEdit->setEnabled(fromTo);
    ui_->lastEdit->setEnabled(fromTo);
    ui_->currentPageRadio->setEnabled(false);
}

void CDlgSelectPageRange::OnOk() {
    const bool fromTo = ui_->pagesFromRadio->isChecked();
    const int subsetIndex = ui_->subsetCombo->currentIndex();
    const std::int32_t subset =
        subsetIndex < 0 ? kAllPagesSubset : ui_->subsetCombo->itemData(subsetIndex).toInt();
    const QString first = ui_->firstEdit->text().trimmed();
    const QString last = ui_->lastEdit->text().trimmed();
    if (fromTo) {
        range_.PageSelection = kPagesFromFirstToLast;
        range_.PageSubset = subset;
        range_.FirstPageExpression = first.toStdString();
        range_.LastPageExpression = last.toStdString();
        // Only the plain numbers are taken now; references wait for the
        // document they are resolved in.
        if (const std::optional<std::int64_t> number = LeadingNumber(first)) {
            // Users count pages from 1, the range from 0: "5" gives 4, and "0" is held at 0. A
            // text without a leading number leaves the earlier index in place.
            range_.FirstPage = static_cast<std::int32_t>(std::max<std::int64_t>(*number - 1, 0));
        }
        if (const std::optional<std::int64_t> number = LeadingNumber(last)) {
            // Unlike the first page, the last one may go down to -1: "0" gives -1, which stays
            // distinct from the 0 that "1" gives.
            range_.LastPage = static_cast<std::int32_t>(std::max<std::int64_t>(*number - 1, -1));
        }
    } else {
        range_.Reset();
    }
    accept();
}

}  // namespace lintel
