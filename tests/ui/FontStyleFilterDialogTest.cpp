// "Select Font Filter": what the user types becomes the filter on OK, and
// the name and size come from the text selected in the host's viewer.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/host/HostFiles.h"
#include "plugin/host/HostServices.h"
#include "plugin/host/HostViewer.h"
#include "plugin/ui/DlgFontStyleFilter.h"
#include "tests/fixtures/PdfBuilder.h"
#include "tests/ui/DialogFixture.h"
#include "tests/ui/WidgetDriving.h"

namespace ui_test {
namespace {

using lintel::CDlgFontStyleFilter;
using lintel::CFontStyleFilter;
using lintel::CSelectionRun;
using lintel::CSingleFontStyle;

// Drives the font filter dialog the way a user does and checks what it shows and what its filter
// holds after OK. A test opens the dialog on a filter with Open, finds its widgets by object name,
// clicks and types into them, then reads the widgets, the dialog's result or Filter(). Open has to
// come first, since the control helpers dereference dialog_, which is empty until then. Messages
// to the user are read from alerts_, which loops clear before each round. The derived fixture adds
// a document and a text selection in the host's viewer, while the tests of style lists and leading
// numbers call plain functions without a dialog.
class FontStyleFilterDialogTest : public DialogTest {
protected:
    // Calling this again destroys the previous dialog and builds a fresh one, which lets a table
    // of cases run within one test. A failed ASSERT here leaves only this helper, not the test
    // that called it.
    void Open(const CFontStyleFilter& filter) {
        dialog_.emplace(filter, nullptr);
        dialog_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&*dialog_));
    }

    // The pointer leads into the current dialog and dangles once Open replaces it, so the helpers
    // below look their widget up anew on each call.
    template <typename Widget>
    Widget* Control(const char* name) {
        return &Child<Widget>(*dialog_, name);
    }
    QCheckBox* NameCheck() { return Control<QCheckBox>("nameCheck"); }
    QCheckBox* SizeCheck() { return Control<QCheckBox>("sizeCheck"); }
    QLineEdit* NameEdit() { return Control<QLineEdit>("nameEdit"); }
    QComboBox* SizeCombo() { return Control<QComboBox>("sizeCombo"); }
    QLineEdit* ToleranceEdit() { return Control<QLineEdit>("toleranceEdit"); }

    // The qualified call is needed because this member hides the free function of the same name
    // inside the class.
    static void Retype(QLineEdit* edit, const QString& text) { ui_test::Retype(*edit, text); }
    void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void ClickOk() { Click(Control<QPushButton>("okButton")); }
    void ClickFromSelection() { Click(Control<QPushButton>("fromSelectionButton")); }

    std::optional<CDlgFontStyleFilter> dialog_;
};

TEST_F(FontStyleFilterDialogTest, OpensWithTheFiltersValuesAndTheSizesListedAsText) {
    CFontStyleFilter filter;
    filter.MatchFontName = true;
    filter.FontName = "Arial";
    filter.FontSize = 7.25;
    filter.FontSizeTolerance = 0.75;
    Open(filter);
    EXPECT_EQ(dialog_->windowTitle(), "Select Font Filter");
    QStringList listed;
    for (int at = 0; at < SizeCombo()->count(); ++at) {
        listed << SizeCombo()->itemText(at);
        // Each item carries its size as a whole number besides its text, so "10.0" goes with 10.
        EXPECT_EQ(SizeCombo()->itemData(at).toInt(), SizeCombo()->itemText(at).toDouble());
    }
    // The order is that of text, not of numbers: "8.0" and "9.0" come after "20.0" because '8'
    // sorts after '2'.
    EXPECT_EQ(listed, (QStringList{"10.0", "11.0", "12.0", "14.0", "16.0", "18.0", "20.0", "8.0", "9.0"}));
    // 7.25 has an exact binary value and lies halfway between 7.2 and 7.3; the tie is expected to
    // go to the even digit.
    EXPECT_EQ(SizeCombo()->currentText(), "7.2") << "written with one decimal";
    EXPECT_EQ(ToleranceEdit()->text(), "0.75");
    EXPECT_EQ(NameEdit()->text(), "Arial");
    EXPECT_TRUE(NameCheck()->isChecked());
    EXPECT_FALSE(SizeCheck()->isChecked());
    EXPECT_TRUE(NameEdit()->isEnabled());
    EXPECT_FALSE(SizeCombo()->isEnabled());
    EXPECT_FALSE(ToleranceEdit()->isEnabled());

    // One click on each box reverses both states, which shows that every field follows its own
    // checkbox in both directions.
    Click(NameCheck());
    Click(SizeCheck());
    EXPECT_FALSE(NameEdit()->isEnabled());
    EXPECT_TRUE(SizeCombo()->isEnabled());
    EXPECT_TRUE(ToleranceEdit()->isEnabled());
}

// One row of the OK test: the two flags are the checkbox states to reach before typing, the three
// texts go into the fields, and expected is the filter after OK. The name only labels a failure.
struct OkCase {
    const char* name;
    bool matchName;
    QString fontName;
    bool matchSize;
    QString size;
    QString tolerance;
    CFontStyleFilter expected;
};

CFontStyleFilter FilterOf(bool matchName, std::string name, bool matchSize, double size, double tolerance) {
    CFontStyleFilter filter;
    filter.MatchFontName = matchName;
    filter.FontName = std::move(name);
    filter.MatchFontSize = matchSize;
    filter.FontSize = size;
    filter.FontSizeTolerance = tolerance;
    return filter;
}

TEST_F(FontStyleFilterDialogTest, OkReadsTheLeadingSizeTheTrimmedNameAndTheTolerance) {
    // A size is read up to its first character that is no part of a number, so "12.5pt" gives 12.5
    // and "abc" gives 0. While size is matched, anything below 1 is raised to 1, as with "abc" and
    // "0.4"; without matching, the 0 stays. A name that is empty after trimming switches name
    // matching off even though its box is checked.
    const std::vector<OkCase> cases = {
        {"a size with a unit after it", false, "", true, "12.5pt", "0.5",
         FilterOf(false, "", true, 12.5, 0.5)},
        {"no number while matching size", false, "", true, "abc", "1", FilterOf(false, "", true, 1.0, 1.0)},
        {"no number without matching size", false, "", false, "abc", "1",
         FilterOf(false, "", false, 0.0, 1.0)},
        {"a size below one while matching", false, "", true, "0.4", "0.5",
         FilterOf(false, "", true, 1.0, 0.5)},
        {"a name of spaces turns name matching off", true, "   ", false, "10.0", "0.5",
         FilterOf(false, "", false, 10.0, 0.5)},
        {"a name is trimmed", true, "  Times Bold ", false, " 9", "2",
         FilterOf(true, "Times Bold", false, 9.0, 2)},
        {"a tolerance written with spaces", true, "Arial", true, "14.0", " 0.25 ",
         FilterOf(true, "Arial", true, 14.0, 0.25)},
    };
    for (const OkCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        alerts_.clear();
        Open(CFontStyleFilter{});
        // A click toggles, so the box is clicked only when its state differs from the one the case
        // wants.
        if (NameCheck()->isChecked() != entry.matchName) {
            Click(NameCheck());
        }
        if (SizeCheck()->isChecked() != entry.matchSize) {
            Click(SizeCheck());
        }
        // A disabled field takes no typing, so its text is set directly. The text still counts:
        // with size matching off, " 9" is stored as 9.0.
        NameCheck()->isChecked() ? Retype(NameEdit(), entry.fontName) : NameEdit()->setText(entry.fontName);
        if (SizeCheck()->isChecked()) {
            Retype(SizeCombo()->lineEdit(), entry.size);
            Retype(ToleranceEdit(), entry.tolerance);
        } else {
            SizeCombo()->setEditText(entry.size);
            ToleranceEdit()->setText(entry.tolerance);
        }
        ClickOk();
        EXPECT_TRUE(alerts_.empty());
        EXPECT_EQ(dialog_->result(), QDialog::Accepted);
        const CFontStyleFilter& got = dialog_->Filter();
        EXPECT_EQ(got.MatchFontName, entry.expected.MatchFontName);
        EXPECT_EQ(got.FontName, entry.expected.FontName);
        EXPECT_EQ(got.MatchFontSize, entry.expected.MatchFontSize);
        EXPECT_DOUBLE_EQ(got.FontSize, entry.expected.FontSize);
        EXPECT_DOUBLE_EQ(got.FontSizeTolerance, entry.expected.FontSizeTolerance);
    }
}

TEST_F(FontStyleFilterDialogTest, AToleranceThatIsNoNumberKeepsTheDialogOpenAndTheFilterAsItWas) {
    CFontStyleFilter filter;
    filter.MatchFontSize = true;
    Open(filter);
    // A word, an empty text and a decimal comma are each refused. One dialog serves all three,
    // because a refusal leaves it open for the next attempt.
    for (const QString& tolerance : {QString("half"), QString(""), QString("1,5")}) {
        SCOPED_TRACE(tolerance.toStdString());
        alerts_.clear();
        Retype(ToleranceEdit(), tolerance);
        ClickOk();
        EXPECT_EQ(alerts_, std::vector<std::string>{"Please enter a number."});
        EXPECT_TRUE(dialog_->isVisible());
        // The refused OK must store nothing at all, so the whole filter is compared with the one
        // the dialog was opened on.
        EXPECT_EQ(dialog_->Filter(), filter);
    }
    Retype(ToleranceEdit(), "1.5");
    ClickOk();
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog_->Filter().FontSizeTolerance, 1.5);
}

// A page whose first line begins in a subset of Helvetica-Bold at 9 points
// and goes on in another font.
fixtures::PdfBuilder TaggedFontPage() {
    // The two runs differ in both font and size, so a result of Helvetica-Bold at 9 can only come
    // from the first, not from Times Roman at 14.
    fixtures::PdfBuilder builder;
    builder.AddPage()
        .AddText({.x = 72,
                  .y = 700,
                  .font = fixtures::StandardFont::HelveticaBold,
                  .baseFont = "ABCDEF+Helvetica-Bold",
                  .size = 9,
                  .text = "Invoice total"})
        .AddText({.font = fixtures::StandardFont::TimesRoman,
                  .size = 14,
                  .text = " due",
                  .continuePrevious = true});
    return builder;
}

// Adds the host's side of the "from selection" button. The document is opened and its text
// selected before the dialog is shown; leaving out one or both of these steps gives the two cases
// that end in an alert.
class FontFromSelectionTest : public FontStyleFilterDialogTest {
protected:
    sdk::DocView OpenInViewer() {
        const std::string path = folder_.Write("tagged.pdf", TaggedFontPage()).string();
        return lintel::HostOpenFileInViewer(lintel::CHostPath::FromText(path));
    }

    // The parameters run left, bottom, right, top, but the rectangle is filled left, top, right,
    // bottom, so the middle and last values change places. The selection is made on page index 0,
    // the only page the test document has.
    static void Select(sdk::DocView view, double left, double bottom, double right, double top) {
        const sdk::FixedRect rect{lintel::HostDoubleToFixed(left), lintel::HostDoubleToFixed(top),
                                  lintel::HostDoubleToFixed(right), lintel::HostDoubleToFixed(bottom)};
        lintel::Host().viewer->DocViewSelectTextInRect(view, 0, &rect);
    }
};

TEST_F(FontFromSelectionTest, WithoutADocumentTheUserIsToldToOpenOne) {
    Open(CFontStyleFilter{});
    ClickFromSelection();
    EXPECT_EQ(alerts_, std::vector<std::string>{
                           "No active document available. Please open a document and try again."});
    EXPECT_EQ(NameEdit()->text(), "");
}

TEST_F(FontFromSelectionTest, WithoutATextSelectionTheUserIsToldToSelectText) {
    OpenInViewer();
    Open(CFontStyleFilter{});
    ClickFromSelection();
    EXPECT_EQ(alerts_, std::vector<std::string>{"No text selection is available. Use <Select Text> tool to "
                                                "select a text object and try again."});
    // The size still reads as it does for a default filter, so the failed request has not touched
    // the field.
    EXPECT_EQ(SizeCombo()->currentText(), "10.0");
}

TEST_F(FontFromSelectionTest, TheFirstRunsNameWithoutItsSubsetTagAndItsSizeFillTheFields) {
    const sdk::DocView view = OpenInViewer();
    // The rectangle begins left of and below the text's origin at 72, 700 and reaches well to its
    // right and above it.
    Select(view, 60, 690, 400, 720);
    CFontStyleFilter filter;
    // A tolerance set here and found again below shows that the button fills in name and size
    // only.
    filter.FontSizeTolerance = 0.3;
    Open(filter);
    ClickFromSelection();
    EXPECT_TRUE(alerts_.empty());
    EXPECT_EQ(NameEdit()->text(), "Helvetica-Bold");
    EXPECT_EQ(SizeCombo()->currentText(), "9.0");
    EXPECT_FALSE(NameCheck()->isChecked()) << "the checkboxes are the user's";
    EXPECT_FALSE(SizeCheck()->isChecked());
    EXPECT_EQ(ToleranceEdit()->text(), "0.3");

    // Both boxes are turned on before OK, so the filter read afterwards is one that matches by the
    // values the button filled in.
    Click(NameCheck());
    Click(SizeCheck());
    ClickOk();
    EXPECT_EQ(dialog_->Filter().FontName, "Helvetica-Bold");
    EXPECT_DOUBLE_EQ(dialog_->Filter().FontSize, 9.0);
}

TEST(DistinctFontStylesTest, KeepsEachStyleOnceWithoutItsSubsetTag) {
    // The plus stands at index 70, beyond the 63 characters that are kept, so the expected name is
    // 63 letters L with no tag removed.
    const std::string longName = std::string(70, 'L') + "+Tail";
    struct Case {
        const char* name;
        std::vector<CSelectionRun> runs;
        std::vector<CSingleFontStyle> expected;
    };
    // A run gives font name, size, colour and number of characters; a style is the first three.
    // The count therefore does not separate styles: Arial with 2 and again with 4 characters is
    // listed once, at its first place. A plus at index 1 stays, as in "A+B", while one at index 2
    // ends a tag, so "AB+C" becomes "C".
    const std::vector<Case> cases = {
        {"nothing selected", {}, {}},
        {"a subset tag goes, in the order met",
         {{"ABCDEF+Helvetica-Bold", 9, 0, 5}, {"Times-Roman", 14, 0, 3}},
         {{"Helvetica-Bold", 9, 0}, {"Times-Roman", 14, 0}}},
        {"a plus before position two is no tag",
         {{"A+B", 10, 0, 1}, {"AB+C", 10, 0, 1}},
         {{"A+B", 10, 0}, {"C", 10, 0}}},
        {"the same style again is kept once",
         {{"XYZABC+Arial", 10, 0, 2}, {"Courier", 10, 0, 2}, {"XYZABC+Arial", 10, 0, 4}},
         {{"Arial", 10, 0}, {"Courier", 10, 0}}},
        {"another colour is another style",
         {{"Arial", 10, 0x000000, 2}, {"Arial", 10, 0xFF0000, 2}},
         {{"Arial", 10, 0x000000}, {"Arial", 10, 0xFF0000}}},
        {"a run without characters is passed over",
         {{"Empty", 8, 0, 0}, {"Arial", 10, 0, 1}},
         {{"Arial", 10, 0}}},
        {"only the start of a long name is read, so its tag is never reached",
         {{longName, 10, 0, 1}},
         {{std::string(63, 'L'), 10, 0}}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(lintel::DistinctFontStyles(entry.runs), entry.expected);
    }
}

TEST(LeadingDecimalTest, ReadsTheNumberATextBeginsWith) {
    // Reading stops at the first character that does not fit, and exponents are not read, so "1e3"
    // gives 1. Text without a leading number gives 0, which a caller cannot tell from a typed 0.
    const std::vector<std::pair<QString, double>> cases = {
        {"12.5pt", 12.5}, {"abc", 0}, {"", 0},    {" 9", 9},  {"-3", -3},
        {".5", 0.5},      {"7.", 7},  {"1e3", 1}, {"+2x", 2},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_DOUBLE_EQ(lintel::LeadingDecimal(text), value) << text.toStdString();
    }
}

TEST_F(FontStyleFilterDialogTest, Screenshot) {
    CFontStyleFilter filter;
    filter.MatchFontName = true;
    filter.FontName = "Helvetica";
    // With both matches on, the name, size and tolerance fields are all enabled in the picture.
    filter.MatchFontSize = true;
    filter.FontSize = 12;
    Open(filter);
    Screenshot(*dialog_, "SelectFontFilter");
}

}  // namespace
}  // namespace ui_test
