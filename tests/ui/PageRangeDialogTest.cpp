// "Select Page Range": how the range shows, what OK stores, and the link to
// the help on page keywords.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/ui/DlgSelectPageRange.h"
#include "plugin/ui/HyperLink.h"
#include "tests/ui/DialogFixture.h"
#include "tests/ui/UrlCatcher.h"
#include "tests/ui/WidgetDriving.h"

namespace ui_test {
namespace {

using lintel::CDlgSelectPageRange;
using lintel::CPageRange;

// Checks how the page range dialog shows a range, what it stores on OK and where its keywords link
// leads. Open builds the dialog on a given range and must run before the control helpers, which
// dereference dialog_. The tests then type, pick a subset by keyboard and click radio buttons, and
// compare Range() field by field with the range expected. Page texts are kept as typed apart from
// trimming, while the page numbers beside them are zero-based and change only when a text begins
// with digits.
class PageRangeDialogTest : public DialogTest {
protected:
    void Open(const CPageRange& range) {
        dialog_.emplace(range, nullptr);
        dialog_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&*dialog_));
    }

    template <typename Widget>
    Widget* Control(const char* name) {
        return &Child<Widget>(*dialog_, name);
    }
    QRadioButton* AllPages() { return Control<QRadioButton>("allPagesRadio"); }
    QRadioButton* CurrentPage() { return Control<QRadioButton>("currentPageRadio"); }
    QRadioButton* PagesFrom() { return Control<QRadioButton>("pagesFromRadio"); }
    QLineEdit* FirstEdit() { return Control<QLineEdit>("firstEdit"); }
    QLineEdit* LastEdit() { return Control<QLineEdit>("lastEdit"); }
    QComboBox* SubsetCombo() { return Control<QComboBox>("subsetCombo"); }

    static void Retype(QLineEdit* edit, const QString& text) { ui_test::Retype(*edit, text); }
    void ChooseSubset(const QString& text) {
        SubsetCombo()->setFocus();
        // The list is closed: Home and Down walk its items as the keyboard does.
        QTest::keyClick(SubsetCombo(), Qt::Key_Home);
        // The second condition ends the walk at the last item, so a text that is not listed fails
        // the check below instead of looping forever.
        while (SubsetCombo()->currentText() != text &&
               SubsetCombo()->currentIndex() < SubsetCombo()->count() - 1) {
            QTest::keyClick(SubsetCombo(), Qt::Key_Down);
        }
        ASSERT_EQ(SubsetCombo()->currentText(), text);
    }
    // On the button's circle: a radio button the layout made wide takes
    // clicks only on its circle and its text.
    static void ClickRadio(QRadioButton* radio) {
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    }
    void ClickOk() { QTest::mouseClick(Control<QPushButton>("okButton"), Qt::LeftButton); }

    std::optional<CDlgSelectPageRange> dialog_;
};

// Fills the selection, both texts and the subset; FirstPage and LastPage keep their defaults, so a
// caller that needs page numbers sets them afterwards.
CPageRange FromTo(std::string first, std::string last, std::int32_t subset) {
    CPageRange range;
    range.PageSelection = lintel::kPagesFromFirstToLast;
    range.FirstPageExpression = std::move(first);
    range.LastPageExpression = std::move(last);
    range.PageSubset = subset;
    return range;
}

TEST_F(PageRangeDialogTest, OpensOnARangeFromFirstToLastWithItsSubset) {
    // The first text is a reference rather than a number, and it has to appear in the field
    // exactly as it was stored.
    Open(FromTo("b:Index", "Last", lintel::kEvenPagesOnly));
    dialog_->SetCaption("Pages To Search");
    EXPECT_EQ(dialog_->windowTitle(), "Pages To Search");
    QStringList listed;
    for (int at = 0; at < SubsetCombo()->count(); ++at) {
        listed << SubsetCombo()->itemText(at);
    }
    EXPECT_EQ(listed, (QStringList{"All Pages", "Even Pages Only", "Odd Pages Only"}));
    EXPECT_EQ(SubsetCombo()->currentText(), "Even Pages Only");
    EXPECT_TRUE(PagesFrom()->isChecked());
    EXPECT_EQ(FirstEdit()->text(), "b:Index");
    EXPECT_EQ(LastEdit()->text(), "Last");
    EXPECT_TRUE(FirstEdit()->isEnabled());
    EXPECT_FALSE(CurrentPage()->isEnabled());
    EXPECT_EQ(Control<QLabel>("pageCountLabel")->text(), "");

    ClickRadio(AllPages());
    EXPECT_FALSE(FirstEdit()->isEnabled());
    EXPECT_FALSE(LastEdit()->isEnabled());
    EXPECT_FALSE(CurrentPage()->isEnabled());
    // A disabled radio button ignores the click, so the earlier choice stays checked.
    ClickRadio(CurrentPage());
    EXPECT_TRUE(AllPages()->isChecked()) << "the current page cannot be chosen";
}

TEST_F(PageRangeDialogTest, OpensOnAllPagesWithTheFirstSubsetForAnUnknownOne) {
    CPageRange range;
    // 9 belongs to none of the three subsets in the list, so the dialog falls back to the first
    // entry.
    range.PageSubset = 9;
    Open(range);
    EXPECT_EQ(dialog_->windowTitle(), "Select Page Range");
    EXPECT_TRUE(AllPages()->isChecked());
    EXPECT_FALSE(FirstEdit()->isEnabled());
    EXPECT_EQ(SubsetCombo()->currentText(), "All Pages");
}

// With pagesFrom false the loop switches to All Pages after the texts are typed. The other file's
// struct of the same name does not clash, as both sit in unnamed namespaces.
struct OkCase {
    const char* name;
    bool pagesFrom;
    QString first;
    QString last;
    QString subset;
    CPageRange expected;
};

TEST_F(PageRangeDialogTest, OkStoresTheTextsAndTheirLeadingNumbers) {
    // What the dialog starts on: a range whose stored pages show what OK keeps.
    CPageRange start = FromTo("5", "9", lintel::kAllPagesSubset);
    // These are the zero-based pages for the texts "5" and "9". When they turn up in a result, OK
    // has left the stored page alone.
    start.FirstPage = 4;
    start.LastPage = 8;

    const auto expect = [&](std::string first, std::string last, std::int32_t firstPage,
                            std::int32_t lastPage, std::int32_t subset) {
        CPageRange range = FromTo(std::move(first), std::move(last), subset);
        range.FirstPage = firstPage;
        range.LastPage = lastPage;
        return range;
    };
    // A number is stored less one: "3" becomes 2, and "12abc" is read as 12 and becomes 11. For
    // "0" the first page is held at 0 but the last becomes -1. Texts that do not start with a
    // digit, such as "Last" or "l:A-15", keep the starting 4 or 8. 99999999999 is capped at the
    // largest 32-bit value, 2147483647, and then reduced by one. Choosing all pages gives back a
    // default range.
    const std::vector<OkCase> cases = {
        {"a number and Last", true, "3", "Last", "All Pages", expect("3", "Last", 2, 8, 0)},
        {"zero and zero", true, "0", "0", "All Pages", expect("0", "0", 0, -1, 0)},
        {"texts are trimmed and read up to their first non-digit", true, "  12abc ", " 20 ", "Odd Pages Only",
         expect("12abc", "20", 11, 19, lintel::kOddPagesOnly)},
        {"references keep the pages as they were", true, "l:A-15", "d:PG200", "Even Pages Only",
         expect("l:A-15", "d:PG200", 4, 8, lintel::kEvenPagesOnly)},
        {"a number past any page", true, "99999999999", "1", "All Pages",
         expect("99999999999", "1", 2147483646, 0, 0)},
        {"all pages forget the subset and the texts", false, "3", "7", "Odd Pages Only", CPageRange{}},
    };
    for (const OkCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Each case begins again from the same stored range, so pages written by one case cannot
        // pass for kept ones in the next.
        Open(start);
        Retype(FirstEdit(), entry.first);
        Retype(LastEdit(), entry.last);
        ChooseSubset(entry.subset);
        // All Pages is clicked last because it disables both page fields, which could then no
        // longer be typed into.
        if (!entry.pagesFrom) {
            ClickRadio(AllPages());
        }
        ClickOk();
        EXPECT_EQ(dialog_->result(), QDialog::Accepted);
        const CPageRange& got = dialog_->Range();
        EXPECT_EQ(got.PageSelection, entry.expected.PageSelection);
        EXPECT_EQ(got.PageSubset, entry.expected.PageSubset);
        EXPECT_EQ(got.FirstPageExpression, entry.expected.FirstPageExpression);
        EXPECT_EQ(got.LastPageExpression, entry.expected.LastPageExpression);
        EXPECT_EQ(got.FirstPage, entry.expected.FirstPage);
        EXPECT_EQ(got.LastPage, entry.expected.LastPage);
        EXPECT_EQ(got.valid, entry.expected.valid);
    }
}

TEST_F(PageRangeDialogTest, TheKeywordsLinkOpensTheirHelpTopic) {
    Open(CPageRange{});
    auto* link = Control<lintel::CHyperLink>("keywordsLink");
    EXPECT_EQ(link->text(), "Keywords for indirect page referencing:");
    EXPECT_EQ(link->LinkText(), "PageKeywords.htm");
    EXPECT_EQ(link->toolTip(), "Click on this link to open help on keywords...");
    // The catcher has to exist before the click, so that the address the link opens is recorded in
    // it.
    const UrlCatcher catcher;
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    ASSERT_EQ(catcher.opened().size(), 1);
    EXPECT_EQ(catcher.opened().front().fileName(), "PageKeywords.htm");
    // Following the link neither accepts nor closes the dialog.
    EXPECT_TRUE(dialog_->isVisible());
}

TEST_F(PageRangeDialogTest, Screenshot) {
    // A range from first to last keeps both page fields enabled in the picture.
    Open(FromTo("3", "Last", lintel::kOddPagesOnly));
    Screenshot(*dialog_, "SelectPageRange");
}

}  // namespace
}  // namespace ui_test
