/*
 * Reads and writes the display options, lets the user edit them and turns them into what the
 * viewer is asked for. One number carries the zoom in two senses, 0 and 1 for the fitting modes
 * and a percentage otherwise, so the fitting values are tested first. The dialog changes only its
 * own copy; the caller takes Options after OK and stores it with WriteDisplayOptions.
 */
#include "plugin/ui/DisplaySettings.h"

#include <QComboBox>

#include <algorithm>
#include <array>

#include "platform/sdk/ViewerTable.h"
#include "plugin/ui/Profile.h"
#include "ui_DlgDisplaySettings.h"

namespace lintel {
namespace {

// Stored settings are looked up by these names, so renaming one loses what users have kept under
// it.
constexpr const char* kSection = "DlgSearchResultAction";
constexpr const char* kZoomKey = "Zoom";
constexpr const char* kShowBookmarksKey = "ShowBookmarks";
// Beyond this the viewer would draw a page larger than any screen.
constexpr int kLargestZoom = 1000;
// Zooms up to this one are too small to be percentages and show at 100 %.
constexpr int kSmallestPercentage = 6;

constexpr std::array<CZoomChoice, 11> kZoomChoices{{
    {"Fit Width", kZoomFitWidth},
    {"Fit Page", kZoomFitPage},
    {"25%", 25},
    {"50%", 50},
    {"75%", 75},
    {"100%", 100},
    {"125%", 125},
    {"150%", 150},
    {"200%", 200},
    {"400%", 400},
    {"800%", 800},
}};

}  // namespace

std::span<const CZoomChoice> ZoomChoices() {
    return kZoomChoices;
}

CDisplayOptions ReadDisplayOptions() {
    const CProfile profile;
    CDisplayOptions options;
    // A profile without a zoom gives Fit Width, whereas one with a value out of range gives 100 %.
    options.zoom = profile.GetInt(kSection, kZoomKey, kZoomFitWidth);
    if (options.zoom < 0 || options.zoom > kLargestZoom) {
        options.zoom = kZoomActualSize;
    }
    options.showBookmarks = profile.GetInt(kSection, kShowBookmarksKey, 0) != 0;
    return options;
}

bool WriteDisplayOptions(const CDisplayOptions& options) {
    CProfile profile;
    const bool zoomWritten = profile.WriteInt(kSection, kZoomKey, options.zoom);
    // The second write stands before the && so that it is tried even when the zoom could not be
    // written.
    return profile.WriteInt(kSection, kShowBookmarksKey, options.showBookmarks ? 1 : 0) && zoomWritten;
}

CShowParameters ShowParametersFor(const CDisplayOptions& options) {
    CShowParameters parameters;
    parameters.pageMode = options.showBookmarks ? sdk::kPageModeWithBookmarks : sdk::kPageModeDocumentOnly;
    if (options.zoom == kZoomFitWidth) {
        parameters.zoomType = sdk::kZoomFitWidth;
    } else if (options.zoom == kZoomFitPage) {
        parameters.zoomType = sdk::kZoomFitPage;
    } else {
        parameters.zoomType = sdk::kZoomKeep;
        // Values from 2 to 5 leave the magnification at its default of kFixedOne.
        if (options.zoom >= kSmallestPercentage) {
            // Multiplied before dividing, as 125 / 100 alone would be cut to 1; this way 125 gives
            // one and a quarter times kFixedOne. The 64-bit product leaves room for large zooms.
            parameters.magnification =
                static_cast<sdk::Fixed>(static_cast<std::int64_t>(options.zoom) * sdk::kFixedOne / 100);
        }
    }
    return parameters;
}

CDisplaySettings::CDisplaySettings(const CDisplayOptions& options, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::DlgDisplaySettings>()), options_(options) {
    ui_->setupUi(this);
    for (const CZoomChoice& choice : kZoomChoices) {
        ui_->zoomCombo->addItem(choice.text, choice.value);
    }
    // A zoom the list lacks (one kept by another version, say) starts at the first item.
    ui_->zoomCombo->setCurrentIndex(std::max(0, ui_->zoomCombo->findData(options_.zoom)));
    ui_->showBookmarksCheck->setChecked(options_.showBookmarks);
}

// Defined here because unique_ptr needs the complete Ui::DlgDisplaySettings to delete it, and the
// header only declares that type.
CDisplaySettings::~CDisplaySettings() = default;

// Takes over the widgets' values before the base class closes the dialog. Cancel does not come
// through here, so options_ then stays as it was passed in.
void CDisplaySettings::accept() {
    const QVariant chosen = ui_->zoomCombo->currentData();
    // currentData is invalid when no item is selected.
    options_.zoom = chosen.isValid() ? chosen.toInt() : kZoomActualSize;
    options_.showBookmarks = ui_->showBookmarksCheck->isChecked();
    QDialog::accept();
}

}  // namespace lintel
