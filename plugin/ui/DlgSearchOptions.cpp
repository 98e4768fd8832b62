/*
 * Edits the area, font filter and page range of a copied rule, each through a dialog of its own.
 * An accepted sub-dialog writes its result into the copy at once and refreshes the matching
 * labels, whereas the area check box is read only on OK. The copy can therefore hold edits after a
 * cancel too, which is why the caller must take Rule() only from an accepted dialog.
 */
#include "plugin/ui/DlgSearchOptions.h"

#include <QPushButton>

#include <cstdio>

#include "plugin/host/HostServices.h"
#include "plugin/host/HostViewer.h"
#include "plugin/ui/DistanceUnits.h"
#include "plugin/ui/DlgFontStyleFilter.h"
#include "plugin/ui/DlgSelectPageRange.h"
#include "plugin/ui/DlgTextFromPage.h"
#include "ui_DlgSearchOptions.h"

namespace lintel {
namespace {

constexpr double kMillimetresPerPoint = 0.352777778;
constexpr double kPointsPerInch = 72;

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The document of the viewer's active view, if there is one.
sdk::Document ActiveDocument() {
    // No active view and a host call that yields no value both end as a null document.
    return HostTry([] {
               const sdk::DocView view = HostActiveDocView();
               return view != nullptr ? HostDocViewDocument(view) : nullptr;
           })
        .value_or(nullptr);
}

}  // namespace

// Points and millimetres are rounded to tenths and then cut to whole numbers, so 595.96 becomes
// 596.0 and shows 596, but 595.9 shows 595. Inches keep two decimals. For 72 points the
// millimetres come to 25.4, and the text is "72 pt / 25 mm / 1.00 in".
QString PointsInThreeUnits(double points) {
    const int wholePoints = static_cast<int>(RoundHalfAway(points * 10) / 10);
    const int millimetres = static_cast<int>(RoundHalfAway(points * kMillimetresPerPoint * 10) / 10);
    const double inches = RoundHalfAway(points / kPointsPerInch * 100) / 100;
    char text[96];
    std::snprintf(text, sizeof text, "%d pt / %d mm / %4.2f in", wholePoints, millimetres, inches);
    return QString::fromLatin1(text);
}

CDlgSearchOptions::CDlgSearchOptions(const CTextSearchRule& rule, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::DlgSearchOptions>()), rule_(rule) {
    ui_->setupUi(this);
    ui_->useAreaCheck->setChecked(rule_.UseArea);
    // Set by hand because the toggled signal is connected only below, and it fires only when the
    // state changes.
    ui_->editAreaButton->setEnabled(rule_.UseArea);
    connect(ui_->useAreaCheck, &QCheckBox::toggled, ui_->editAreaButton, &QWidget::setEnabled);
    connect(ui_->editAreaButton, &QPushButton::clicked, this, &CDlgSearchOptions::OnEditArea);
    connect(ui_->fontFilterButton, &QPushButton::clicked, this, &CDlgSearchOptions::OnFontFilter);
    connect(ui_->pageRangeButton, &QPushButton::clicked, this, &CDlgSearchOptions::OnPageRange);
    ShowArea();
    ShowSummaries();
}

CDlgSearchOptions::~CDlgSearchOptions() = default;

void CDlgSearchOptions::accept() {
    // Only the flag is stored; the area itself stays in the rule when the box is cleared, so
    // ticking it again later brings the same area back.
    rule_.UseArea = ui_->useAreaCheck->isChecked();
    QDialog::accept();
}

void CDlgSearchOptions::ShowArea() {
    const sdk::FixedRect& area = rule_.Area;
    ui_->leftLabel->setText(PointsInThreeUnits(HostFixedToDouble(area.left)));
    ui_->rightLabel->setText(PointsInThreeUnits(HostFixedToDouble(area.right)));
    ui_->topLabel->setText(PointsInThreeUnits(HostFixedToDouble(area.top)));
    ui_->bottomLabel->setText(PointsInThreeUnits(HostFixedToDouble(area.bottom)));
}

void CDlgSearchOptions::ShowSummaries() {
    // An inactive filter has no description; the line then says so.
    const std::string font = rule_.FontFilter.Description();
    ui_->fontSummaryLabel->setText(font.empty() ? QString("Font filter is not specified") : FromUtf8(font));
    ui_->pageRangeSummaryLabel->setText(FromUtf8(rule_.PageRange.Summary()));
}

// The dialog starts from the rule's present area, and the rule changes only when it is accepted.
// The active document is looked up at each click, so it is the one in front at that moment.
void CDlgSearchOptions::OnEditArea() {
    CDlgTextFromPage dialog(this);
    dialog.SetArea(rule_.Area);
    dialog.SetDocument(ActiveDocument());
    dialog.SetCaption("Text Search Area");
    dialog.SetMessage(
        "This dialog provides a way to define location of the text that will be searched for matching text "
        "patterns.");
    dialog.SetNoPreview(false);
    if (dialog.exec() == QDialog::Accepted) {
        rule_.Area = dialog.Area();
        ShowArea();
    }
}

void CDlgSearchOptions::OnFontFilter() {
    CDlgFontStyleFilter dialog(rule_.FontFilter, this);
    if (dialog.exec() == QDialog::Accepted) {
        rule_.FontFilter = dialog.Filter();
        // Refreshes both summary lines, though only the font filter has changed here.
        ShowSummaries();
    }
}

void CDlgSearchOptions::OnPageRange() {
    CDlgSelectPageRange dialog(rule_.PageRange, this);
    dialog.SetCaption("Select Page Range");
    if (dialog.exec() == QDialog::Accepted) {
        rule_.PageRange = dialog.Range();
        ShowSummaries();
    }
}

}  // namespace lintel
