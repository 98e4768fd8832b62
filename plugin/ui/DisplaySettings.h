// How the results list shows a match in its document: the zoom and whether
// the bookmarks panel comes up with it. Kept in the module's profile;
// "Display Settings" edits them.
//
// Control ids of the original template and the widgets that play them:
//   2037 zoomCombo   2038 showBookmarksCheck   1/2 buttonBox
#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <span>

#include "platform/sdk/HostTypes.h"

namespace Ui {
class DlgDisplaySettings;
}

namespace lintel {

// Zoom values: the two fitting ones, otherwise a percentage.
inline constexpr int kZoomFitWidth = 0;
inline constexpr int kZoomFitPage = 1;
inline constexpr int kZoomActualSize = 100;

struct CZoomChoice {
    const char* text;
    int value;
};
// The zooms the dialog offers, in the order it lists them.
std::span<const CZoomChoice> ZoomChoices();

struct CDisplayOptions {
    int zoom = kZoomActualSize;
    bool showBookmarks = false;

    bool operator==(const CDisplayOptions&) const = default;
};

// The options kept in the profile. A zoom no view could show (negative or
// above 1000 %) is read as 100 %.
CDisplayOptions ReadDisplayOptions();
// False when the profile cannot be written.
bool WriteDisplayOptions(const CDisplayOptions& options);

// What the viewer is asked for to show a match with the options.
struct CShowParameters {
    sdk::Fixed magnification = sdk::kFixedOne;
    std::int32_t zoomType = 0;
    std::int32_t pageMode = 0;
};
CShowParameters ShowParametersFor(const CDisplayOptions& options);

class CDisplaySettings : public QDialog {
    Q_OBJECT

public:
    CDisplaySettings(const CDisplayOptions& options, QWidget* parent);
    ~CDisplaySettings() override;

    // The options as the user left them; after OK, what to keep.
    const CDisplayOptions& Options() const { return options_; }

    void accept() override;

private:
    std::unique_ptr<Ui::DlgDisplaySettings> ui_;
    CDisplayOptions options_;
};

}  // namespace lintel
