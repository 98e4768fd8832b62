// "Search Options" played by a user: the area, font filter and page range of
// a rule edited through their own dialogs, each summed up on one line.
#include "plugin/ui/DlgSearchOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

#include "plugin/host/HostServices.h"
#include "tests/ui/DialogFixture.h"
#include "tests/ui/WidgetDriving.h"

namespace lintel {
namespace {

using ui_test::Child;
using ui_test::ClickOpeningModal;
using ui_test::Ok;
using ui_test::Retype;

// Plays the search options dialog on a rule with a fixed area and checks that its one-line
// summaries follow what the sub-dialogs hand back. ClickOpeningModal presses a button whose dialog
// runs modally, so the edits for that dialog are passed in as a callback and the summary is read
// once the call has returned. The edited rule is taken from Rule(), and a separate test pins the
// text format that the four area labels share.
QString Label(QWidget& dialog, const char* name) {
    return Child<QLabel>(dialog, name).text();
}

class SearchOptionsDialogTest : public ui_test::DialogTest {
protected:
    // The edges are in points, 72 to the inch, converted to the host's fixed-point type; the top
    // edge is the smaller number here. A fresh rule is built on each call, so a test can compare a
    // dialog's rule with an untouched copy.
    static CTextSearchRule RuleWithArea() {
        CTextSearchRule rule;
        rule.UseArea = true;
        rule.Area = {.left = HostDoubleToFixed(72),
                     .top = HostDoubleToFixed(100),
                     .right = HostDoubleToFixed(540),
                     .bottom = HostDoubleToFixed(720)};
        return rule;
    }
};

TEST(PointsInThreeUnitsTest, PointsMillimetresAndInches) {
    // Points and millimetres lose their fraction while inches are rounded to two places: 100 pt is
    // 35.28 mm and 1.389 in, shown as 35 mm and 1.39 in, and 841.89 pt is shown as 841.
    const struct {
        double points;
        const char* shown;
    } cases[] = {
        {72, "72 pt / 25 mm / 1.00 in"},
        {100, "100 pt / 35 mm / 1.39 in"},
        {0, "0 pt / 0 mm / 0.00 in"},
        {841.89, "841 pt / 297 mm / 11.69 in"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(PointsInThreeUnits(test.points), test.shown) << test.points;
    }
}

TEST_F(SearchOptionsDialogTest, OpensOnTheRuleWithEditAreaEnabledOnlyWithTheArea) {
    CDlgSearchOptions dialog(RuleWithArea(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Search Options");
    EXPECT_TRUE(Child<QCheckBox>(dialog, "useAreaCheck").isChecked());
    EXPECT_EQ(Label(dialog, "leftLabel"), "72 pt / 25 mm / 1.00 in");
    EXPECT_EQ(Label(dialog, "rightLabel"), "540 pt / 190 mm / 7.50 in");
    EXPECT_EQ(Label(dialog, "topLabel"), "100 pt / 35 mm / 1.39 in");
    EXPECT_EQ(Label(dialog, "bottomLabel"), "720 pt / 254 mm / 10.00 in");
    EXPECT_EQ(Label(dialog, "fontSummaryLabel"), "Font filter is not specified");
    EXPECT_EQ(Label(dialog, "pageRangeSummaryLabel"), "Process All Pages");
    Screenshot(dialog, "SearchOptions");

    QPushButton& editArea = Child<QPushButton>(dialog, "editAreaButton");
    EXPECT_TRUE(editArea.isEnabled());
    // Toggled twice, so the button is seen to follow the box in both directions and not just to
    // start out right.
    ui_test::Click(dialog, "useAreaCheck");
    EXPECT_FALSE(editArea.isEnabled());
    ui_test::Click(dialog, "useAreaCheck");
    EXPECT_TRUE(editArea.isEnabled());
}

TEST_F(SearchOptionsDialogTest, OkTakesTheAreaFlagAndWhatTheSubDialogsGaveBack) {
    CDlgSearchOptions dialog(RuleWithArea(), nullptr);
    dialog.show();

    ClickOpeningModal(dialog, "editAreaButton", [](QWidget& area) {
        EXPECT_EQ(area.windowTitle(), "Text Search Area");
        // Inches, the unit of a new profile.
        for (const auto& [field, value] : {std::pair{"leftEdit", "1"}, std::pair{"rightEdit", "2"},
                                           std::pair{"topEdit", "0.5"}, std::pair{"bottomEdit", "1"}}) {
            Retype(area, field, value);
        }
        Ok(area);
    });
    // The typed inches come back as points: 0.5 in at the top gives 36 pt and 12.7 mm, which is
    // cut to 12.
    EXPECT_EQ(Label(dialog, "leftLabel"), "72 pt / 25 mm / 1.00 in");
    EXPECT_EQ(Label(dialog, "rightLabel"), "144 pt / 50 mm / 2.00 in");
    EXPECT_EQ(Label(dialog, "topLabel"), "36 pt / 12 mm / 0.50 in");
    EXPECT_EQ(Label(dialog, "bottomLabel"), "72 pt / 25 mm / 1.00 in");

    ClickOpeningModal(dialog, "fontFilterButton", [](QWidget& font) {
        ui_test::Click(font, "nameCheck");
        QTest::keyClicks(&Child<QLineEdit>(font, "nameEdit"), "Times");
        ui_test::Click(font, "okButton");
    });
    EXPECT_EQ(Label(dialog, "fontSummaryLabel"), "Font: Times");

    ClickOpeningModal(dialog, "pageRangeButton", [](QWidget& range) {
        EXPECT_EQ(range.windowTitle(), "Select Page Range");
        ui_test::Click(range, "pagesFromRadio");
        Retype(range, "firstEdit", "3");
        Retype(range, "lastEdit", "Last");
        ui_test::Click(range, "okButton");
    });
    const QString pageRange = Label(dialog, "pageRangeSummaryLabel");
    EXPECT_NE(pageRange, "Process All Pages");
    EXPECT_TRUE(pageRange.contains("3")) << pageRange.toStdString();

    // The flag is cleared after the area was edited, and the rule below still holds the new right
    // edge of 144 pt: switching the area off keeps its coordinates.
    ui_test::Click(dialog, "useAreaCheck");
    Ok(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const CTextSearchRule& rule = dialog.Rule();
    EXPECT_FALSE(rule.UseArea);
    EXPECT_DOUBLE_EQ(HostFixedToDouble(rule.Area.right), 144);
    EXPECT_EQ(rule.FontFilter.FontName, "Times");
    EXPECT_TRUE(rule.FontFilter.MatchFontName);
    // Page bounds are held as text, so the word Last stays in the rule as typed instead of
    // becoming a number.
    EXPECT_EQ(rule.PageRange.FirstPageExpression, "3");
    EXPECT_EQ(rule.PageRange.LastPageExpression, "Last");
}

TEST_F(SearchOptionsDialogTest, ACancelledSubDialogChangesNothing) {
    CDlgSearchOptions dialog(RuleWithArea(), nullptr);
    dialog.show();
    ClickOpeningModal(dialog, "editAreaButton", [](QWidget& area) {
        Retype(area, "leftEdit", "3");
        ui_test::Cancel(area);
    });
    EXPECT_EQ(Label(dialog, "leftLabel"), "72 pt / 25 mm / 1.00 in");
    // The fixed-point values are compared exactly, which catches a change too small to show in the
    // label, where fractions are dropped.
    EXPECT_EQ(dialog.Rule().Area.left, RuleWithArea().Area.left);
}

}  // namespace
}  // namespace lintel
