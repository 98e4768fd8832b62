// "Select Font Filter": edits a copy of a rule's font filter, a test on the
// font name and one on the font size within a tolerance; the name and size
// can be taken from the text selected in the host's active document.
//
// Control ids of the original template and the widgets that play them:
//   1016  nameCheck          3112  nameEdit
//   1018  sizeCheck          1019  sizeCombo
//   1159  toleranceEdit      1055  fromSelectionButton
//   1     okButton           2     cancelButton
#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "plugin/host/HostViewer.h"
#include "plugin/model/FontStyleFilter.h"

namespace Ui {
class DlgFontStyleFilter;
}

namespace lintel {

// One style met in selected text: the font's name without its subset tag,
// its size and colour.
struct CSingleFontStyle {
    std::string fontName;
    double size = 0;
    std::uint32_t colour = 0;
    friend bool operator==(const CSingleFontStyle&, const CSingleFontStyle&) = default;
};

// The distinct styles of the runs that hold text, in order of first
// appearance; font names are cut to what the module reads of them.
std::vector<CSingleFontStyle> DistinctFontStyles(const std::vector<CSelectionRun>& runs);

// The decimal number a text begins with ("12.5pt" gives 12.5), 0 when it
// begins with none.
double LeadingDecimal(const QString& text);

class CDlgFontStyleFilter : public QDialog {
    Q_OBJECT

public:
    CDlgFontStyleFilter(const CFontStyleFilter& filter, QWidget* parent);
    ~CDlgFontStyleFilter() override;

    // The filter as edited; the caller takes it after the dialog was accepted.
    const CFontStyleFilter& Filter() const { return filter_; }

private:
    void FillControls();
    void UpdateEnabling();
    void OnOk();
    void OnFromSelection();

    std::unique_ptr<Ui::DlgFontStyleFilter> ui_;
    CFontStyleFilter filter_;
};

}  // namespace lintel
