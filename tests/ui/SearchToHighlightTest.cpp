// "Search PDF Files..." as a user meets it in the host's window: terms
// typed, a document chosen, the matches listed, one clicked to see it in
// the viewer, highlighted in yellow, the document saved and the highlight
// found in the file.
#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QtTest/QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/pdf/Documents.h"
#include "platform/host/pdf/MupdfContext.h"
#include "platform/host/plugins/Menus.h"
#include "platform/host/viewer/OpenDocuments.h"
#include "platform/host/window/DocumentPane.h"
#include "platform/host/window/MainWindow.h"
#include "plugin/processing/LintelApp.h"
#include "plugin/ui/DlgSearchResultsAction.h"
#include "plugin/ui/ModuleDialogs.h"
#include "plugin/ui/ResultsDialogSlot.h"
#include "tests/fixtures/PdfBuilder.h"
#include "tests/fixtures/PlugInSession.h"
#include "tests/ui/DialogFixture.h"
#include "tests/ui/InputFilesStep.h"
#include "tests/ui/ModalPlayer.h"
#include "tests/ui/WidgetDriving.h"

namespace lintel {
namespace {

namespace fs = std::filesystem;
using ui_test::Click;
using ui_test::ModalPlayer;

// The annotations of a page of a PDF file as MuPDF reads them from disk.
struct SavedAnnotation {
    std::string subtype;
    // The components of the C entry in file order; three of them mean RGB, and an annotation
    // without the entry leaves this empty.
    std::vector<float> colour;
};

// Opens the file afresh, so it sees what was written to disk and not what a viewer holds in
// memory. pageIndex counts from 0. The page is declared after its document and so is released
// before it; the annotations are borrowed from the page, which is why their data is copied into
// the result.
std::vector<SavedAnnotation> AnnotationsOnPage(const std::string& path, std::int32_t pageIndex) {
    fz_context* ctx = host::Mupdf();
    const host::MupdfPtr<pdf_document> document = host::OpenPdf(path);
    const host::MupdfPtr<pdf_page> page = host::LoadPage(document.get(), pageIndex);
    std::vector<SavedAnnotation> found;
    for (pdf_annot* annot = pdf_first_annot(ctx, page.get()); annot != nullptr;
         annot = pdf_next_annot(ctx, annot)) {
        SavedAnnotation saved;
        pdf_obj* object = pdf_annot_obj(ctx, annot);
        saved.subtype = pdf_to_name(ctx, pdf_dict_get(ctx, object, PDF_NAME(Subtype)));
        pdf_obj* colour = pdf_dict_get(ctx, object, PDF_NAME(C));
        // MuPDF gives length 0 for a missing or non-array object, so the loop needs no null check.
        for (int at = 0; at < pdf_array_len(ctx, colour); ++at) {
            saved.colour.push_back(pdf_to_real(ctx, pdf_array_get(ctx, colour, at)));
        }
        found.push_back(saved);
    }
    return found;
}

// Chooses File > Save in the window's menu bar.
void SaveFromTheFileMenu(const QMainWindow& window) {
    for (QAction* action : window.findChildren<QAction*>()) {
        // The ampersand marks the keyboard mnemonic and is part of the action's text, so the
        // comparison has to include it. The exact match keeps out longer entries that also begin
        // with Save.
        if (action->text() == "&Save") {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no Save in the window's menus";
}

class SearchToHighlightTest : public ui_test::DialogTest {
protected:
    // The introduction is turned off because the steps played in the test begin with the terms
    // dialog. The match is on the second page, which leaves the first as a page that must stay
    // without annotations.
    void SetUp() override {
        DialogTest::SetUp();
        InstallDialogs();
        plugIn_ = std::make_unique<fixtures::PlugInSession>();
        ASSERT_TRUE(plugIn_->loaded());
        TheApp().SimpleSettings().ShowIntroduction = false;
        fixtures::PdfBuilder invoices;
        invoices.AddPage().AddText({.x = 72, .y = 700, .text = "nothing to see here"});
        invoices.AddPage().AddText({.x = 72, .y = 650, .text = "the invoice 42 is due"});
        document_ = folder_.Write("invoices.pdf", invoices).string();
    }

    // Undone in reverse order of setting up: the results dialog, then the plug-in session, then
    // the base fixture.
    void TearDown() override {
        CloseResultsDialog();
        plugIn_.reset();
        DialogTest::TearDown();
    }

    // Returns a step that runs later, when its dialog is open, so the terms are captured by value
    // and outlive this call.
    ModalPlayer::Step TypeTerms(const QString& terms) {
        return [terms](QWidget& dialog) {
            ui_test::Child<QPlainTextEdit>(dialog, "termsEdit").setPlainText(terms);
            Click(dialog, "nextButton");
        };
    }

    std::unique_ptr<fixtures::PlugInSession> plugIn_;
    std::string document_;
};

TEST_F(SearchToHighlightTest, AMatchListedShownInTheViewerHighlightedAndSavedWithTheDocument) {
    host::window::MainWindow window(session_.documents);
    window.show();
    {
        // The steps answer the modal dialogs while Execute is still running, so the player has to
        // exist before the call. The block ends it once both are done; the results dialog stays
        // open after Execute has returned and is driven directly.
        const ModalPlayer player({TypeTerms("invoice \\d+"), ui_test::AddTheDocument(document_)});
        ASSERT_TRUE(host::Menubar().Execute("ZOLT:LintelSearchOnly"));
        EXPECT_EQ(player.titles(), (std::vector<std::string>{"Search PDF Files", "Select Input Files"}));
    }
    CDlgSearchResultsAction* results = CurrentResultsDialog();
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->isVisible());
    EXPECT_EQ(ui_test::Child<QLabel>(*results, "totalLabel").text(), "Total number of matches found: 1");

    auto& list = ui_test::Child<QAbstractItemView>(*results, "resultsList");
    const QAbstractItemModel& rows = *list.model();
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.index(0, 0).data().toString(), "invoice 42");
    EXPECT_EQ(rows.index(0, 1).data().toString(), "2");
    EXPECT_EQ(rows.index(0, 2).data().toString(), "invoices.pdf");

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(rows.index(0, 0)).center());
    host::window::DocumentPane* pane = window.ActivePane();
    ASSERT_NE(pane, nullptr) << "the match's document has a tab in the window";
    EXPECT_EQ(fs::path(pane->view().path()), fs::path(document_));
    // The results list shows this page as 2, counted from 1; the viewer counts from 0, so the same
    // page is 1 here.
    EXPECT_EQ(pane->view().currentPage(), 1);
    EXPECT_EQ(pane->view().selection().text, "invoice 42") << "the match is selected";

    Click(*results, "yellowButton");
    EXPECT_TRUE(pane->view().dirty());
    SaveFromTheFileMenu(window);
    EXPECT_FALSE(pane->view().dirty()) << "saved";
    // front() is evaluated just when the check fails, so it isn't called on an empty list.
    EXPECT_TRUE(alerts_.empty()) << alerts_.front();

    // Read after the save and by page index: 1 is the page with the match, and page 0 is checked
    // to have gained nothing.
    const std::vector<SavedAnnotation> saved = AnnotationsOnPage(document_, 1);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].subtype, "Highlight");
    EXPECT_EQ(saved[0].colour, (std::vector<float>{1, 1, 0})) << "yellow";
    EXPECT_TRUE(AnnotationsOnPage(document_, 0).empty());
}

}  // namespace
}  // namespace lintel
