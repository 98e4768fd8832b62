#include "plugin/ui/ResultsDialogSlot.h"

#include <QPointer>

#include <utility>

#include "plugin/ui/DialogHost.h"
#include "plugin/ui/DlgSearchResultsAction.h"

namespace lintel {
namespace {

struct CResultsSlot {
    // The host's window owns the dialog when there is one, and may destroy
    // it first as it closes: hence a guarded pointer, not an owning one.
    QPointer<CDlgSearchResultsAction> dialog;
    std::unique_ptr<CSearchSettings> heldSettings;
};

CResultsSlot& Slot() {
    static CResultsSlot slot;
    return slot;
}

void Open(CSearchSettings& settings, const std::string& reportPath, const std::string& csvPath,
          std::unique_ptr<CSearchSettings> held) {
    CloseResultsDialog();
    if (!DialogsCanBeShown()) {
        return;
    }
    CResultsSlot& slot = Slot();
    slot.heldSettings = std::move(held);
    auto* dialog = new CDlgSearchResultsAction(settings, reportPath, csvPath, DialogParent());
    // Whoever destroys the dialog, a block held for it goes with it.
    QObject::connect(dialog, &QObject::destroyed, [] { Slot().heldSettings.reset(); });
    slot.dialog = dialog;
    dialog->show();
}

}  // namespace

void OpenResultsDialog(CSearchSettings& settings, const std::string& reportPath, const std::string& csvPath) {
    Open(settings, reportPath, csvPath, nullptr);
}

void OpenResultsDialog(std::unique_ptr<CSearchSettings> settings, const std::string& reportPath,
                       const std::string& csvPath) {
    CSearchSettings& block = *settings;
    Open(block, reportPath, csvPath, std::move(settings));
}

void CloseResultsDialog() {
    CResultsSlot& slot = Slot();
    delete slot.dialog.data();
    slot.dialog.clear();
    slot.heldSettings.reset();
}

CDlgSearchResultsAction* CurrentResultsDialog() {
    return Slot().dialog.data();
}

}  // namespace lintel
