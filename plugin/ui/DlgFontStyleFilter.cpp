/*
 * Edits a font filter in the dialog's own copy, filter_, which changes only when OnOk has passed
 * its checks. FillControls puts the filter into the widgets, and OnFromSelection can overwrite the
 * name and size fields with the first style found in the host's selected text. Such values are
 * still only field contents: they go through OnOk like typed ones.
 */
#include "plugin/ui/DlgFontStyleFilter.h"

#include <QCheckBox>
#include <QIcon>
#include <QRegularExpression>
#include <QStandardItemModel>

#include <algorithm>
#include <array>
#include <cstdio>

#include "plugin/host/HostServices.h"
#include "plugin/ui/Resources.h"
#include "ui_DlgFontStyleFilter.h"

namespace lintel {
namespace {

// What the module reads of a font's name: a buffer of 64 bytes with its end mark.
constexpr std::size_t kFontNameBytes = 63;

constexpr std::array kSizes{8, 9, 10, 11, 12, 14, 16, 18, 20};

constexpr const char* kNoDocument = "No active document available. Please open a document and try again.";
constexpr const char* kNoTextSelection =
    "No text selection is available. Use <Select Text> tool to select a text object and try again.";
constexpr const char* kNotANumber = "Please enter a number.";

// The C library's rounding, which Qt's own formatting does not share:
// 7.25 is written 7.2.
QString SizeText(double size) {
    std::array<char, 64> text{};
    // One decimal is always written, so the list's 8 becomes "8.0", the same form a size from the
    // selection gets.
    std::snprintf(text.data(), text.size(), "%3.1f", size);
    return QString::fromLatin1(text.data());
}

// Cut where a whole UTF-8 character still fits.
std::string CutName(const std::string& name) {
    if (name.size() <= kFontNameBytes) {
        return name;
    }
    // name[length] is the first byte left out. While it is a UTF-8 continuation byte (top bits
    // 10), the cut lies inside a character and moves back. With a two-byte character at bytes 62
    // and 63, byte 63 is a continuation, so the length drops to 62 and the whole character goes.
    std::size_t length = kFontNameBytes;
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
        --length;
    }
    return name.substr(0, length);
}

}  // namespace

std::vector<CSingleFontStyle> DistinctFontStyles(const std::vector<CSelectionRun>& runs) {
    std::vector<CSingleFontStyle> styles;
    for (const CSelectionRun& run : runs) {
        if (run.charCount <= 0) {
            continue;
        }
        // The name is cut before its subset tag is removed, so the tag's bytes count toward the
        // 63. Colour takes part in the comparison: two runs differing only in colour give two
        // styles.
        const CSingleFontStyle style{WithoutSubsetTag(CutName(run.fontName)), run.size, run.colour};
        if (std::find(styles.begin(), styles.end(), style) == styles.end()) {
            styles.push_back(style);
        }
    }
    return styles;
}

double LeadingDecimal(const QString& text) {
    // Only an ASCII point is a decimal mark and exponents are not read: "12,5" gives 12, "1e3"
    // gives 1 and ".5" gives 0.5. The match includes leading blanks, hence the trimming before
    // conversion.
    static const QRegularExpression number(R"(^\s*[+-]?(\d+\.?\d*|\.\d+))");
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

CDlgFontStyleFilter::CDlgFontStyleFilter(const CFontStyleFilter& filter, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::DlgFontStyleFilter>()), filter_(filter) {
    RegisterResources();
    ui_->setupUi(this);
    const QIcon icon(":/lintel/icons/font-filter.svg");
    setWindowIcon(icon);
    ui_->iconLabel->setPixmap(icon.pixmap(32, 32));
    // Filled before the signals are connected; FillControls calls UpdateEnabling itself, so the
    // fields start out matching the check boxes.
    FillControls();
    connect(ui_->nameCheck, &QCheckBox::toggled, this, &CDlgFontStyleFilter::UpdateEnabling);
    connect(ui_->sizeCheck, &QCheckBox::toggled, this, &CDlgFontStyleFilter::UpdateEnabling);
    connect(ui_->fromSelectionButton, &QPushButton::clicked, this, &CDlgFontStyleFilter::OnFromSelection);
    connect(ui_->okButton, &QPushButton::clicked, this, &CDlgFontStyleFilter::OnOk);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgFontStyleFilter::~CDlgFontStyleFilter() = default;

void CDlgFontStyleFilter::FillControls() {
    for (const int size : kSizes) {
        ui_->sizeCombo->addItem(SizeText(size), size);
    }
    // The list keeps its items in the order of their texts, as people have
    // always seen it: "10.0" comes before "8.0".
    ui_->sizeCombo->model()->sort(0);
    // Set after the items are in, since adding the first item to an empty combo box makes it
    // current and puts its text in the edit field.
    ui_->sizeCombo->setEditText(SizeText(filter_.FontSize));
    ui_->toleranceEdit->setText(QString::number(filter_.FontSizeTolerance, 'g', 15));
    ui_->nameCheck->setChecked(filter_.MatchFontName);
    ui_->sizeCheck->setChecked(filter_.MatchFontSize);
    ui_->nameEdit->setText(QString::fromStdString(filter_.FontName));
    UpdateEnabling();
}

void CDlgFontStyleFilter::UpdateEnabling() {
    ui_->nameEdit->setEnabled(ui_->nameCheck->isChecked());
    ui_->sizeCombo->setEnabled(ui_->sizeCheck->isChecked());
    ui_->toleranceEdit->setEnabled(ui_->sizeCheck->isChecked());
}

void CDlgFontStyleFilter::OnOk() {
    bool isNumber = false;
    // The tolerance must be a number as a whole, so "0.5pt" is refused and the dialog stays open,
    // while the size below accepts "12.5pt" as 12.5.
    const double tolerance = ui_->toleranceEdit->text().trimmed().toDouble(&isNumber);
    if (!isNumber) {
        HostAlertNote(kNotANumber);
        ui_->toleranceEdit->setFocus();
        ui_->toleranceEdit->selectAll();
        return;
    }
    // Starts from the current filter so that any member not set here keeps its value.
    CFontStyleFilter edited = filter_;
    edited.MatchFontName = ui_->nameCheck->isChecked();
    edited.MatchFontSize = ui_->sizeCheck->isChecked();
    edited.FontSizeTolerance = tolerance;
    edited.FontName = ui_->nameEdit->text().trimmed().toStdString();
    edited.FontSize = LeadingDecimal(ui_->sizeCombo->currentText());
    // With the size test on, text without a leading number reads as 0 and is raised to 1, as is
    // "0.5". With the test off, the size is stored as read.
    if (edited.MatchFontSize && edited.FontSize < 1) {
        edited.FontSize = 1;
    }
    // An empty name cannot be tested for, so the name test is switched off even if its box is
    // checked.
    if (edited.FontName.empty()) {
        edited.MatchFontName = false;
    }
    filter_ = edited;
    accept();
}

void CDlgFontStyleFilter::OnFromSelection() {
    // A host call without a result counts as no open document; in the same way the calls below
    // fall back to "not text" and to no runs.
    const sdk::DocView view = HostTry([] { return HostActiveDocView(); }).value_or(nullptr);
    if (view == nullptr) {
        HostAlertNote(kNoDocument);
        return;
    }
    if (!HostTry([view] { return HostSelectionIsText(view); }).value_or(false)) {
        HostAlertNote(kNoTextSelection);
        return;
    }
    const std::vector<CSingleFontStyle> styles = DistinctFontStyles(
        HostTry([view] { return HostSelectionRuns(view); }).value_or(std::vector<CSelectionRun>{}));
    if (!styles.empty()) {
        ui_->nameEdit->setText(QString::fromStdString(styles.front().fontName));
    }
    // When no run holds text, the name field keeps its content but the size becomes "0.0", which
    // OnOk raises to 1 if the size test is on.
    ui_->sizeCombo->setEditText(SizeText(styles.empty() ? 0.0 : styles.front().size));
}

}  // namespace lintel
