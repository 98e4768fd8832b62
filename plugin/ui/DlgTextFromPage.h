// "Select Area": edits the page area a rule searches, a view rectangle in
// points (from the top-left corner of the displayed crop box, y down), in
// one of four distance units, on a preview of a sample page where the user
// can also draw it, or takes it from the text selected in the viewer.
//
// The caller sets the area, caption, message and document, shows the dialog
// modally and reads the area after OK; Cancel leaves it alone.
//
// Control ids of the dialog's template and the widgets that stand for them:
//   1116 leftEdit    1117 rightEdit    1118 topEdit    1036 bottomEdit
//   1114 unitsCombo  1205 setFromSelectionButton  1207 infoIconLabel
//   1208 infoTextLabel  1128 messageLabel  1275 samplePageGroup
//   1164/1204 pageSpin  1274 areaToolButton  1272 zoomToolButton
//   1273 wholePageButton  1203 preview  1/2 buttonBox (OK, Cancel)
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/sdk/HostTypes.h"
#include "plugin/ui/DistanceUnits.h"

class QLineEdit;

namespace Ui {
class DlgTextFromPage;
}

namespace lintel {

class CPageViewControl;

class CDlgTextFromPage : public QDialog {
    Q_OBJECT

public:
    explicit CDlgTextFromPage(QWidget* parent);
    ~CDlgTextFromPage() override;

    // In view coordinates, 16.16 fixed point.
    void SetArea(const sdk::FixedRect& area) { area_ = area; }
    const sdk::FixedRect& Area() const { return area_; }
    // Replaces the window title when not empty.
    void SetCaption(const QString& caption) { caption_ = caption; }
    void SetMessage(const QString& message) { message_ = message; }
    // The document whose pages the preview shows; none disables the preview.
    void SetDocument(sdk::Document document) { document_ = document; }
    void SetNoPreview(bool noPreview) { noPreview_ = noPreview; }

    // Reads the fields; the dialog closes only when every one holds a number
    // from 0 to 100000.
    void accept() override;
    // Gives the area back as it was set.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A field the user must put right, and what to tell them.
    struct FieldProblem {
        QLineEdit* field;
        QString message;
    };

    void InitDialog();
    void FillUnits();
    // The unit the fields are read and shown in.
    DistanceUnit UnitInUse() const;
    std::optional<DistanceUnit> SelectedUnit() const;
    // Reads the four fields into the shown numbers; the first field that is
    // not a number from 0 to 100000 stops the reading.
    std::optional<FieldProblem> ReadFields();
    // The area from the shown numbers, each pair smaller first.
    void AreaFromFields();
    // The shown numbers from the area, each pair smaller first.
    void ShowArea(const sdk::FixedRect& area);
    void PushFields();
    void RefreshPreviewArea();
    void RefreshInfo();
    bool PreviewOff() const { return noPreview_ || document_ == nullptr; }

    void OnFieldChanged();
    void OnPageChanged(int pageNumber);
    void OnAreaDrawn(const sdk::FixedRect& user, std::int32_t pageIndex);
    void OnSetFromSelection();
    void OnAreaTool();
    void OnZoomTool();
    void OnWholePage();

    std::unique_ptr<Ui::DlgTextFromPage> ui_;
    sdk::FixedRect area_{};
    // The area as the caller set it, which the fields rewrite on their own.
    sdk::FixedRect givenArea_{};
    QString caption_;
    QString message_;
    sdk::Document document_ = nullptr;
    bool noPreview_ = false;
    double left_ = 0;
    double right_ = 0;
    double top_ = 0;
    double bottom_ = 0;
    int samplePage_ = 1;
    bool initialised_ = false;
};

}  // namespace lintel
