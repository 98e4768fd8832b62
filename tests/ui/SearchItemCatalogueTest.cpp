// "Add Search Item": the catalogue tree, what OK and a double click give,
// and the patterns themselves in the engine's matcher.
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "plugin/base/RegularExpression.h"
#include "plugin/ui/DlgAddRegExpElement.h"
#include "tests/ui/DialogFixture.h"

namespace ui_test {
namespace {

using lintel::CDlgAddRegExpElement;

// Drives the search item picker with mouse events and checks the pattern it returns, the message
// it raises and whether it stays open. SetUp shows one dialog, but the loops over tables rebuild
// it per entry, so dialog_ and tree_ have to be replaced together. Find turns a title into a tree
// item, Click or DoubleClick sends events to the tree's viewport, and ClickOk ends the choice. The
// outcome is read from Result(), result() and alerts_, and one test goes on to compile the
// patterns and run them over sample text.
class SearchItemCatalogueTest : public DialogTest {
protected:
    // Clicking needs the item rectangles of a laid-out tree, so the dialog is shown and exposed
    // before a test body runs. A fatal failure here makes GoogleTest skip the body, so the tests
    // can use tree_ without a check.
    void SetUp() override {
        DialogTest::SetUp();
        dialog_.emplace(nullptr);
        dialog_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&*dialog_));
        tree_ = dialog_->findChild<QTreeWidget*>("itemTree");
        ASSERT_NE(tree_, nullptr);
    }

    // Searches the whole tree for the exact title and gives null both when it is missing and when
    // it occurs more than once, so a test can't act on the wrong one of two equal titles.
    QTreeWidgetItem* Find(const QString& title) {
        const QList<QTreeWidgetItem*> found = tree_->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
        return found.size() == 1 ? found.front() : nullptr;
    }

    // Opens the item's category as the user would and clicks the item.
    void Click(QTreeWidgetItem* item) {
        if (item->parent() != nullptr) {
            item->parent()->setExpanded(true);
        }
        // visualItemRect is in viewport coordinates and depends on the scroll position, so
        // scrolling comes first and the event goes to the viewport, not to the tree widget.
        tree_->scrollToItem(item);
        QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, tree_->visualItemRect(item).center());
    }

    void DoubleClick(QTreeWidgetItem* item) {
        Click(item);
        QTest::mouseDClick(tree_->viewport(), Qt::LeftButton, {}, tree_->visualItemRect(item).center());
    }

    void ClickOk() { QTest::mouseClick(dialog_->findChild<QPushButton*>("okButton"), Qt::LeftButton); }

    // Optional so that emplace can destroy the dialog and build a fresh one in place. That
    // destroys the tree as well, so tree_ dangles until it is looked up again.
    std::optional<CDlgAddRegExpElement> dialog_;
    QTreeWidget* tree_ = nullptr;
};

TEST_F(SearchItemCatalogueTest, OpensWithTheCategoriesCollapsedAndNothingSelected) {
    EXPECT_EQ(dialog_->windowTitle(), "Add Search Item");
    const QStringList expected = {"Numbers", "Letters", "Whitespace", "Punctuation", "Special Categories"};
    ASSERT_EQ(tree_->topLevelItemCount(), expected.size());
    for (int at = 0; at < expected.size(); ++at) {
        const QTreeWidgetItem* category = tree_->topLevelItem(at);
        EXPECT_EQ(category->text(0), expected[at]);
        EXPECT_FALSE(category->isExpanded()) << expected[at].toStdString();
        EXPECT_GT(category->childCount(), 0);
    }
    EXPECT_TRUE(tree_->selectedItems().isEmpty());
    EXPECT_TRUE(dialog_->Result().isEmpty());
}

struct ChoiceCase {
    const char* name;
    // Empty: nothing is chosen before OK.
    QString title;
    bool doubleClick;
    // Empty: the dialog answers with the message and stays open.
    QString result;
};

TEST_F(SearchItemCatalogueTest, OkAndDoubleClickTakeAPatternOrAskForAnItem) {
    // Each entry pairs a gesture with the pattern it must give. For "$ Character" that is "[$]", a
    // class that matches the sign literally, where a bare $ would be an anchor.
    const std::vector<ChoiceCase> cases = {
        {"OK with nothing chosen", "", false, ""},
        {"a category with its own pattern", "Numbers", false, R"(\d+)"},
        {"a category that stands for no piece", "Punctuation", false, ""},
        {"the other category without a piece", "Special Categories", false, ""},
        {"an item", "$ Character", false, "[$]"},
        {"an item taken at once by a double click", "US ZIP+4 Code: XXXXX-XXXX", true, R"(\d{5}\p{Pd}\d{4})"},
        {"a category double-clicked closes instead of only expanding", "Letters", true, R"(\w+)"},
        {"a category without a piece double-clicked", "Punctuation", true, ""},
    };
    for (const ChoiceCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        alerts_.clear();
        dialog_.emplace(nullptr);
        dialog_->show();
        tree_ = dialog_->findChild<QTreeWidget*>("itemTree");
        if (!entry.title.isEmpty()) {
            QTreeWidgetItem* item = Find(entry.title);
            ASSERT_NE(item, nullptr);
            entry.doubleClick ? DoubleClick(item) : Click(item);
        }
        if (!entry.doubleClick) {
            ClickOk();
        }
        if (entry.result.isEmpty()) {
            EXPECT_EQ(alerts_, std::vector<std::string>{"Please select an item from the list."});
            EXPECT_TRUE(dialog_->isVisible());
            EXPECT_NE(dialog_->result(), QDialog::Accepted);
            EXPECT_TRUE(dialog_->Result().isEmpty());
        } else {
            EXPECT_TRUE(alerts_.empty());
            EXPECT_FALSE(dialog_->isVisible());
            EXPECT_EQ(dialog_->result(), QDialog::Accepted);
            EXPECT_EQ(dialog_->Result(), entry.result);
        }
    }
}

// Click expands just an item's parent, and a category has none, so the expansion checked here
// comes from the clicks on the category itself.
TEST_F(SearchItemCatalogueTest, ADoubleClickedCategoryWithoutAPieceStillOpens) {
    QTreeWidgetItem* punctuation = Find("Punctuation");
    ASSERT_NE(punctuation, nullptr);
    DoubleClick(punctuation);
    EXPECT_TRUE(punctuation->isExpanded());
}

TEST_F(SearchItemCatalogueTest, CancelGivesNoPattern) {
    Click(Find("Numbers"));
    QTest::mouseClick(dialog_->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    EXPECT_EQ(dialog_->result(), QDialog::Rejected);
    EXPECT_TRUE(dialog_->Result().isEmpty());
}

// Every piece the catalogue returns compiles on its own in the engine's
// matcher, and the ones that stand for a shape of text find that shape.
TEST_F(SearchItemCatalogueTest, EveryReturnedPatternCompilesInTheEngine) {
    const std::map<QString, std::vector<std::u16string>> samples = {
        {"US ZIP+4 Code: XXXXX-XXXX", {u"12345-6789", u"12345\u20136789"}},
        {"US Phone Number With Area Code: (XXX)-XXX-XXXX", {u"(555)-123-4567"}},
        {"US SSN Number: XXX-XX-XXXX", {u"123\u201445-6789"}},
        {"Dollar Amount With Cents: XXXX.XX", {u"1999.95"}},
        {"$ Character", {u"$"}},
        {"Any Dash Character -", {u"\u2010"}},
        {"Right Curly Bracket - }", {u"}"}},
    };
    // The titles are copied out first: the loop below replaces the dialog, which would leave a
    // tree iterator or item pointer dangling.
    QStringList titles;
    for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
        titles << (*it)->text(0);
    }
    for (const QString& title : titles) {
        SCOPED_TRACE(title.toStdString());
        alerts_.clear();
        dialog_.emplace(nullptr);
        dialog_->show();
        tree_ = dialog_->findChild<QTreeWidget*>("itemTree");
        Click(Find(title));
        ClickOk();
        // A title that isn't accepted must be one of the two categories without a pattern; another
        // one fails the check here. In either case there is nothing to compile.
        if (dialog_->result() != QDialog::Accepted) {
            EXPECT_TRUE(title == "Punctuation" || title == "Special Categories");
            continue;
        }
        lintel::CRegularExpression expression;
        ASSERT_TRUE(expression.Compile(dialog_->Result().toStdU16String()))
            << dialog_->Result().toStdString();
        const auto sample = samples.find(title);
        if (sample != samples.end()) {
            for (const std::u16string& text : sample->second) {
                EXPECT_TRUE(expression.FindNext(text, 0).has_value())
                    << QString::fromStdU16String(text).toStdString();
            }
        }
    }
}

TEST_F(SearchItemCatalogueTest, Screenshot) {
    QTreeWidgetItem* zip = Find("US ZIP+4 Code: XXXXX-XXXX");
    ASSERT_NE(zip, nullptr);
    Click(zip);
    Screenshot(*dialog_, "AddSearchItem");
}

}  // namespace
}  // namespace ui_test
