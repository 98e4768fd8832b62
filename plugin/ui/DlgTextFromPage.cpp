/*
 * Keeps three forms of one area in step: the field texts, the shown numbers left_ to bottom_ in
 * the chosen unit, and area_ in fixed-point points. A new rectangle, set by the caller, drawn on
 * the preview or taken from a selection, goes through ShowArea and PushFields into the texts;
 * OnFieldChanged then reads them back into area_ and moves the preview's frame. Typing enters at
 * that last step. Set-up waits for the first show, when the caller's settings are in place, and
 * page reading is skipped while PreviewOff holds.
 */
#include "plugin/ui/DlgTextFromPage.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <vector>

#include "plugin/engine/AcrobatPage.h"
#include "plugin/engine/PageGeometry.h"
#include "plugin/host/HostServices.h"
#include "plugin/host/HostViewer.h"
#include "plugin/ui/PageViewControl.h"
#include "plugin/ui/Profile.h"
#include "ui_DlgTextFromPage.h"

namespace lintel {
namespace {

const QString kProfileSection = QStringLiteral("TextFromPage");
const QString kUnitsKey = QStringLiteral("Units");

constexpr double kLargestEdge = 100000;
// How far from a page the preview's frame may reach, in fixed point.
constexpr sdk::Fixed kReach = sdk::kFixedOne * 16384;
// The tool buttons' pictures fill this much of the buttons' height.
constexpr double kToolIconShare = 0.8;
// The zoom cursor's picture and the point of it that clicks: the middle of its lens.
constexpr int kZoomCursorSide = 32;
constexpr int kZoomCursorHotSpot = 11;

constexpr const char* kNoDocumentMessage =
    "No open PDF document is available.\n"
    "Please close this dialog, open a document in the viewer and try again.";
constexpr const char* kNoSelectionMessage =
    "No valid text selection is available. Close all dialogs and use \"Select Text\" tool to select text "
    "in the document view and then try again.";

constexpr const char* kNoPreviewInfo =
    "No sample page preview is available. Open a sample document before using this dialog.";
constexpr const char* kTextInfo = "The current sample page has searchable text elements.";
constexpr const char* kNoTextInfo =
    "The current sample page has no searchable text elements. It is not possible to extract any text "
    "from this page.";

double Points(sdk::Fixed value) {
    return HostFixedToDouble(value);
}

// The page of document, held while the caller uses it; none when the host
// has no such page.
std::optional<CAcrobatPage> AcquirePage(sdk::Document document, std::int32_t pageIndex) {
    return HostTry([&] { return CAcrobatPage(Host().model->DocAcquirePage(document, pageIndex)); });
}

// The bounds of the viewer's text selection on the page of its first quad,
// in view coordinates of that page; none without a text selection.
std::optional<sdk::FixedRect> SelectionArea(sdk::DocView view) {
    // The lambda returns an optional of its own, so a failed host call and a missing selection
    // arrive as two nested levels; value_or at the end folds them into one empty result.
    return HostTry([view]() -> std::optional<sdk::FixedRect> {
               if (!HostSelectionIsText(view)) {
                   return std::nullopt;
               }
               const std::vector<sdk::PageQuad> quads = HostSelectionQuads(view);
               if (quads.empty()) {
                   return std::nullopt;
               }
               const std::int32_t pageIndex = quads.front().page;
               sdk::FixedRect bounds = QuadBounds(quads.front().quad);
               for (const sdk::PageQuad& quad : quads) {
                   // View coordinates belong to a single page, so quads on further pages are left
                   // out: a selection running from page 3 to page 4 gives only the bounds of its
                   // part on page 3.
                   if (quad.page == pageIndex) {
                       bounds = RectUnion(bounds, QuadBounds(quad.quad));
                   }
               }
               const CAcrobatPage page(Host().model->DocAcquirePage(HostDocViewDocument(view), pageIndex));
               return page.UserToView(bounds);
           })
        .value_or(std::nullopt);
}

}  // namespace

CDlgTextFromPage::CDlgTextFromPage(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::DlgTextFromPage>()) {
    ui_->setupUi(this);
    for (QLineEdit* field : {ui_->leftEdit, ui_->rightEdit, ui_->topEdit, ui_->bottomEdit}) {
        connect(field, &QLineEdit::textChanged, this, &CDlgTextFromPage::OnFieldChanged);
    }
    // A new unit leaves the numbers in the fields alone and reads them again in that unit, so it
    // is the area that changes and not the texts.
    connect(ui_->unitsCombo, &QComboBox::currentIndexChanged, this, &CDlgTextFromPage::OnFieldChanged);
    connect(ui_->pageSpin, &QSpinBox::valueChanged, this, &CDlgTextFromPage::OnPageChanged);
    connect(ui_->setFromSelectionButton, &QPushButton::clicked, this, &CDlgTextFromPage::OnSetFromSelection);
    connect(ui_->areaToolButton, &QToolButton::clicked, this, &CDlgTextFromPage::OnAreaTool);
    connect(ui_->zoomToolButton, &QToolButton::clicked, this, &CDlgTextFromPage::OnZoomTool);
    connect(ui_->wholePageButton, &QToolButton::clicked, this, &CDlgTextFromPage::OnWholePage);
    connect(ui_->buttonBox, &QDialogButtonBox::accepted, this, &CDlgTextFromPage::accept);
    connect(ui_->buttonBox, &QDialogButtonBox::rejected, this, &CDlgTextFromPage::reject);
}

CDlgTextFromPage::~CDlgTextFromPage() = default;

void CDlgTextFromPage::showEvent(QShowEvent* event) {
    // The setters are called after the constructor, so the form can be filled only now. The flag
    // keeps a later show from filling it again and overwriting what the fields hold.
    if (!initialised_) {
        initialised_ = true;
        InitDialog();
    }
    QDialog::showEvent(event);
}

void CDlgTextFromPage::InitDialog() {
    // Must come before PushFields, which rewrites area_ from the rounded field texts; reject needs
    // the exact rectangle the caller set.
    givenArea_ = area_;
    const int side = static_cast<int>(std::lround(kToolIconShare * ui_->zoomToolButton->height()));
    ui_->zoomToolButton->setIcon(QIcon(QStringLiteral(":/lintel/icons/zoom-tool.svg")));
    ui_->wholePageButton->setIcon(QIcon(QStringLiteral(":/lintel/icons/whole-page.svg")));
    ui_->areaToolButton->setIcon(QIcon(QStringLiteral(":/lintel/icons/area-tool.svg")));
    for (QToolButton* button : {ui_->zoomToolButton, ui_->wholePageButton, ui_->areaToolButton}) {
        button->setIconSize(QSize(side, side));
    }
    ui_->areaToolButton->setChecked(true);
    if (!caption_.isEmpty()) {
        setWindowTitle(caption_);
    }
    ui_->messageLabel->setText(message_);
    // The units come before ShowArea, which converts the area into whichever unit the list has
    // selected.
    FillUnits();
    ShowArea(area_);

    CPageViewControl& preview = *ui_->preview;
    if (PreviewOff()) {
        for (QWidget* needsDocument : std::initializer_list<QWidget*>{
                 ui_->pageSpin, ui_->preview, ui_->setFromSelectionButton, ui_->areaToolButton,
                 ui_->zoomToolButton, ui_->wholePageButton}) {
            needsDocument->setEnabled(false);
        }
        preview.SetPageIndex(-1);
        // Makes the state permanent: PreviewOff stays true even if a document is set later, in
        // line with the controls disabled here.
        noPreview_ = true;
    } else {
        preview.SetShowArea(true);
        preview.SetInteractive(true);
        // samplePage_ counts from 1, as the spin box shows it, while the preview and the host
        // count pages from 0.
        preview.SetPageIndex(samplePage_ - 1);
        preview.SetDocument(document_);
        preview.SetAreaCallback(
            [this](const sdk::FixedRect& user, std::int32_t pageIndex) { OnAreaDrawn(user, pageIndex); });
        const std::int32_t pageCount =
            HostTry([this] { return Host().model->DocGetNumPages(document_); }).value_or(1);
        // Setting the range and the value could otherwise run OnPageChanged, which would refresh
        // the frame and the page information before the fields are filled.
        const QSignalBlocker quiet(ui_->pageSpin);
        ui_->pageSpin->setRange(1, std::max(pageCount, 1));
        ui_->pageSpin->setValue(samplePage_);
    }
    preview.SetZoomCursor(
        QCursor(QPixmap(QStringLiteral(":/lintel/cursors/zoom.svg"))
                    .scaled(kZoomCursorSide, kZoomCursorSide, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                kZoomCursorHotSpot, kZoomCursorHotSpot));
    // Runs after the preview has its document and page, because it ends in RefreshPreviewArea,
    // which places the first frame.
    PushFields();
    RefreshInfo();
}

void CDlgTextFromPage::FillUnits() {
    // Clearing and filling the list changes its index, which would run OnFieldChanged before the
    // caller's area has reached the fields.
    const QSignalBlocker quiet(ui_->unitsCombo);
    ui_->unitsCombo->clear();
    for (const DistanceUnitName& entry : kDistanceUnits) {
        ui_->unitsCombo->addItem(QString::fromLatin1(entry.name), static_cast<int>(entry.unit));
    }
    const int stored = CProfile().GetInt(kProfileSection, kUnitsKey, 0);
    // A stored number that matches no unit makes findData return -1, which leaves the list without
    // a selection; UnitInUse then falls back to points.
    ui_->unitsCombo->setCurrentIndex(ui_->unitsCombo->findData(stored));
}

std::optional<DistanceUnit> CDlgTextFromPage::SelectedUnit() const {
    if (ui_->unitsCombo->currentIndex() < 0) {
        return std::nullopt;
    }
    return static_cast<DistanceUnit>(ui_->unitsCombo->currentData().toInt());
}

DistanceUnit CDlgTextFromPage::UnitInUse() const {
    // Without a unit chosen the fields hold points, the unit the area is kept in.
    return SelectedUnit().value_or(DistanceUnit::Points);
}

// Numbers are stored one by one, so when the third field fails, left_ and right_ are already new
// while top_ and bottom_ are still old. Callers therefore build the area only after a result
// without a problem.
std::optional<CDlgTextFromPage::FieldProblem> CDlgTextFromPage::ReadFields() {
    const std::initializer_list<std::pair<QLineEdit*, double*>> fields{{ui_->leftEdit, &left_},
                                                                       {ui_->rightEdit, &right_},
                                                                       {ui_->topEdit, &top_},
                                                                       {ui_->bottomEdit, &bottom_}};
    for (const auto& [field, value] : fields) {
        bool isNumber = false;
        const double number = field->text().trimmed().toDouble(&isNumber);
        if (!isNumber) {
            return FieldProblem{field, QStringLiteral("Please enter a number.")};
        }
        if (!(number >= 0 && number <= kLargestEdge)) {
            return FieldProblem{field, QStringLiteral("Please enter a number between 0 and 100000.")};
        }
        *value = number;
    }
    return std::nullopt;
}

void CDlgTextFromPage::AreaFromFields() {
    const DistanceUnit unit = UnitInUse();
    const auto fixed = [unit](double shown) { return HostDoubleToFixed(ShownToPoints(unit, shown)); };
    // Only the area is put in order, the typed numbers stay where they are: left 300 and right 100
    // give an area from 100 to 300, while the fields still read 300 and 100. Swapping the texts
    // would disturb someone still typing.
    area_ = {.left = fixed(std::min(left_, right_)),
             .top = fixed(std::min(top_, bottom_)),
             .right = fixed(std::max(left_, right_)),
             .bottom = fixed(std::max(top_, bottom_))};
}

// Changes only the shown numbers. The field texts and area_ follow when PushFields is called, so
// the two calls belong together.
void CDlgTextFromPage::ShowArea(const sdk::FixedRect& area) {
    const DistanceUnit unit = UnitInUse();
    const double left = PointsToShown(unit, Points(area.left));
    const double right = PointsToShown(unit, Points(area.right));
    const double top = PointsToShown(unit, Points(area.top));
    const double bottom = PointsToShown(unit, Points(area.bottom));
    left_ = std::min(left, right);
    right_ = std::max(left, right);
    top_ = std::min(top, bottom);
    bottom_ = std::max(top, bottom);
}

void CDlgTextFromPage::PushFields() {
    const std::initializer_list<std::pair<QLineEdit*, double>> fields{
        {ui_->leftEdit, left_}, {ui_->rightEdit, right_}, {ui_->topEdit, top_}, {ui_->bottomEdit, bottom_}};
    for (const auto& [field, value] : fields) {
        // Without the blocker each setText would run OnFieldChanged on a mix of new and old texts
        // and build a passing area from it. The one call after the loop sees all four new texts.
        const QSignalBlocker quiet(field);
        field->setText(ShownText(value));
    }
    // As if the user had typed them: the area is what the fields say, so the
    // frame on the preview is what OK will give.
    OnFieldChanged();
}

void CDlgTextFromPage::RefreshPreviewArea() {
    if (PreviewOff()) {
        return;
    }
    // Edges typed far beyond any page saturate the fixed-point range; kept
    // within half of it they stay off the page without overflowing the sums
    // with the crop box's corners.
    const auto within = [](sdk::Fixed edge) { return std::clamp(edge, -kReach, kReach); };
    // Only this copy is limited. An edge at 20000 points is drawn as if at 16384, while area_
    // keeps 20000 for the caller.
    const sdk::FixedRect shown{within(area_.left), within(area_.top), within(area_.right),
                               within(area_.bottom)};
    // If the page cannot be acquired or the conversion gives nothing, the preview keeps its former
    // frame and is merely repainted.
    if (const std::optional<CAcrobatPage> page = AcquirePage(document_, samplePage_ - 1)) {
        if (const std::optional<sdk::FixedRect> user = page->ViewToUser(shown)) {
            ui_->preview->SetAreaRect(*user);
        }
    }
    ui_->preview->update();
}

void CDlgTextFromPage::RefreshInfo() {
    bool hasText = false;
    if (!PreviewOff()) {
        std::optional<CAcrobatPage> page = AcquirePage(document_, samplePage_ - 1);
        // A page that cannot be acquired or counted is treated like one without text, so it gets
        // the same message and the icon.
        const std::optional<ContentCounts> counts = page ? page->ContentStatistics() : std::nullopt;
        hasText = counts && (*counts)[kTextElementCounter] > 0;
    }
    ui_->infoTextLabel->setText(QString::fromLatin1(PreviewOff() ? kNoPreviewInfo
                                                    : hasText    ? kTextInfo
                                                                 : kNoTextInfo));
    // The icon accompanies the two messages that report a hindrance and is hidden only when the
    // page has text.
    ui_->infoIconLabel->setVisible(PreviewOff() || !hasText);
}

void CDlgTextFromPage::OnFieldChanged() {
    // A half-typed number is no reason to interrupt the typing; OK names it.
    if (ReadFields()) {
        return;
    }
    AreaFromFields();
    RefreshPreviewArea();
}

void CDlgTextFromPage::OnPageChanged(int pageNumber) {
    // Set first, because both refreshes below find their page through samplePage_.
    samplePage_ = pageNumber;
    if (PreviewOff()) {
        return;
    }
    ui_->preview->SetPageIndex(samplePage_ - 1);
    // The area is kept in view coordinates: on a page of another size or
    // rotation it covers another part of user space.
    RefreshPreviewArea();
    RefreshInfo();
}

void CDlgTextFromPage::OnAreaDrawn(const sdk::FixedRect& user, std::int32_t pageIndex) {
    // Converted with the page the rectangle was drawn on, since the same user-space rectangle has
    // other view coordinates on a page with another crop box or rotation.
    const std::optional<CAcrobatPage> page = AcquirePage(document_, pageIndex);
    const std::optional<sdk::FixedRect> view = page ? page->UserToView(user) : std::nullopt;
    if (!view) {
        return;
    }
    ShowArea(*view);
    PushFields();
}

void CDlgTextFromPage::OnSetFromSelection() {
    if (PreviewOff()) {
        return;
    }
    // Asks for the viewer's active document, which need not be the one in the preview. Just the
    // rectangle is taken over; the sample page stays as it is.
    const sdk::DocView view = HostTry([] { return HostActiveDocView(); }).value_or(nullptr);
    if (view == nullptr) {
        HostAlertNote(kNoDocumentMessage);
        return;
    }
    const std::optional<sdk::FixedRect> area = SelectionArea(view);
    if (!area) {
        HostAlertNote(kNoSelectionMessage);
        return;
    }
    ShowArea(*area);
    PushFields();
}

void CDlgTextFromPage::OnAreaTool() {
    // Both buttons are set explicitly, so a click on the tool already in use leaves it checked and
    // exactly one of the two shows as active.
    ui_->areaToolButton->setChecked(true);
    ui_->zoomToolButton->setChecked(false);
    ui_->preview->SetTool(CPageViewControl::Tool::Area);
}

void CDlgTextFromPage::OnZoomTool() {
    ui_->zoomToolButton->setChecked(true);
    ui_->areaToolButton->setChecked(false);
    ui_->preview->SetTool(CPageViewControl::Tool::Zoom);
}

void CDlgTextFromPage::OnWholePage() {
    ui_->preview->ShowWholePage();
}

void CDlgTextFromPage::accept() {
    // Read again here because OnFieldChanged passes over bad input in silence, leaving area_ at
    // the last state in which all four fields were good.
    if (const std::optional<FieldProblem> problem = ReadFields()) {
        HostAlertNote(problem->message.toStdString());
        problem->field->setFocus();
        problem->field->selectAll();
        return;
    }
    AreaFromFields();
    // The unit is remembered only on OK, and with none selected the stored value is left
    // untouched.
    if (const std::optional<DistanceUnit> unit = SelectedUnit()) {
        CProfile().WriteInt(kProfileSection, kUnitsKey, static_cast<int>(*unit));
    }
    QDialog::accept();
}

void CDlgTextFromPage::reject() {
    // Typing and drawing rewrite area_ while the dialog is open, so it has to be put back. Qt also
    // routes the Escape key and the window's close button through reject.
    area_ = givenArea_;
    QDialog::reject();
}

}  // namespace lintel
