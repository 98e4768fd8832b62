// The host's menu model and the progress line it draws on a terminal.

#include "platform/host/plugins/Menus.h"

#include <cstdio>
#include <string>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/batch/TerminalProgress.h"

namespace host {
namespace {

// Title and name are the same text, so a test can look an item up and find it in a description by
// one word.
std::shared_ptr<MenuItemNode> Item(const std::string& name) {
    auto item = std::make_shared<MenuItemNode>();
    item->title = name;
    item->name = name;
    return item;
}

// The order of the items as one string, with a space after each name, the last one too; an empty
// menu gives an empty string.
std::string Names(const MenuNode& menu) {
    std::string names;
    for (const auto& item : menu.items) {
        names += item->name + " ";
    }
    return names;
}

TEST(MenuTest, ItemsGoWherePositionSaysAndBelongToOneMenu) {
    MenuNode first;
    MenuNode second;
    const auto a = Item("a");
    const auto b = Item("b");
    const auto c = Item("c");
    // A position past the end and a negative one both append, while 0 puts the item in front: the
    // menu reads "a", then "a b", then "c a b".
    first.Insert(a, 9999);
    first.Insert(b, -1);
    first.Insert(c, 0);
    EXPECT_EQ(Names(first), "c a b ");
    // Inserting an item that already sits in another menu moves it: it leaves the first menu and
    // its parent becomes the second.
    second.Insert(a, 0);
    EXPECT_EQ(Names(first), "c b ");
    EXPECT_EQ(Names(second), "a ");
    EXPECT_EQ(a->parent, &second);
}

TEST(MenuTest, FindsMenusAndItemsInSubmenusAndSurvivesACycle) {
    MenuBar menubar;
    const auto extensions = menubar.FindMenu("Extensions");
    ASSERT_NE(extensions, nullptr);
    ASSERT_NE(menubar.FindMenu("AboutExtensions"), nullptr);
    EXPECT_EQ(menubar.FindMenu("Nowhere"), nullptr);

    int chosen = 0;
    auto item = Item("Mine");
    // The callback gets the item's data pointer back, here the address of chosen, which therefore
    // has to outlive the call to Execute.
    item->execute = [](void* data) { ++*static_cast<int*>(data); };
    item->data = &chosen;
    auto loop = Item("Loop");
    // The item opens the very menu it is inserted into, which makes the cycle. Looking for
    // "Absent" has to visit everything and still come to an end.
    loop->submenu = extensions;
    extensions->Insert(item, 9999);
    extensions->Insert(loop, 9999);
    EXPECT_TRUE(menubar.Execute("Mine"));
    EXPECT_EQ(chosen, 1);
    EXPECT_FALSE(menubar.Execute("Loop")) << "an item that opens a submenu runs nothing";
    EXPECT_EQ(menubar.FindItem("Absent"), nullptr);
    // Loop is listed once and Help follows directly, so the description does not go down into a
    // submenu it is already inside.
    EXPECT_NE(menubar.Describe().find("\n  Mine  [Mine]\n  Loop  [Loop]\nHelp"), std::string::npos)
        << menubar.Describe();
    // Takes the looping item out of the menu it points back to, so the cycle does not last beyond
    // the checks.
    extensions->items.clear();
}

TEST(ProgressLineTest, FitsTheWidthItIsGiven) {
    // The bar has 24 cells, filled by (done + partDone) / total: 1.5 of 4 fills 9. The number
    // beside it is done + 1, held to total, so 9 of 4 reads 4/4, and a total of 0 gives an empty
    // bar. When space is short the name loses its front: at width 50 the fixed parts and detail
    // leave 9 characters, "...me.pdf". At width 20 name and detail go, but bar and count stay
    // whole at 30 characters.
    const struct {
        std::int64_t done, total;
        const char* name;
        const char* detail;
        std::size_t width;
        double partDone;
        const char* line;
    } cases[] = {
        {0, 4, "a.pdf", "", 80, 0, "[------------------------] 1/4  a.pdf"},
        {2, 4, "a.pdf", "7 matches", 80, 0, "[############------------] 3/4  a.pdf  7 matches"},
        {1, 4, "b.pdf", "", 80, 0.5, "[#########---------------] 2/4  b.pdf"},
        {4, 4, "", "", 80, 0.5, "[########################] 4/4"},
        {9, 4, "a.pdf", "", 80, 0, "[########################] 4/4  a.pdf"},
        {1, 0, "a.pdf", "", 80, 0, "[------------------------] 0/0  a.pdf"},
        {1, 3, "a-very-long-file-name.pdf", "1 match", 50, 0,
         "[########----------------] 2/3  ...me.pdf  1 match"},
        {1, 3, "name.pdf", "1 match", 20, 0, "[########----------------] 2/3"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.line);
        EXPECT_EQ(
            RenderProgressLine(test.done, test.total, test.name, test.detail, test.width, test.partDone),
            test.line);
    }
}

TEST(ProgressLineTest, TheMonitorDrawsAndErasesItsLine) {
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    {
        // The inner block destroys the progress before the stream is read and closed, so whatever
        // it writes at its end is in the file too.
        TerminalProgress progress(stream, 60);
        const sdk::ProgressMonitor& monitor = progress.Monitor();
        monitor.BeginOperation(monitor.data);
        monitor.SetDuration(monitor.data, 3);
        monitor.SetText(monitor.data, "b.pdf");
        // One of three fills 8 of the 24 cells and reads 2/3, since the count names the item in
        // work.
        monitor.SetCurrentValue(monitor.data, 1);
        progress.PrintLine("an error");
        monitor.EndOperation(monitor.data);
    }
    std::rewind(stream);
    std::string written;
    // The character is kept in an int so that EOF stays distinct from every byte value.
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
        written += static_cast<char>(c);
    }
    std::fclose(stream);
    EXPECT_NE(written.find("\r[########----------------] 2/3  b.pdf\x1b[K"), std::string::npos) << written;
    // The bar is erased before the message is printed; otherwise the rest of a longer bar would
    // stay behind the text.
    EXPECT_NE(written.find("\r\x1b[Kan error\n"), std::string::npos);
    EXPECT_TRUE(written.ends_with("\r\x1b[K")) << "nothing is left drawn";
}

// Every line drawn, in order, from what the progress wrote to its stream.
std::vector<std::string> DrawnBars(std::FILE* stream) {
    std::rewind(stream);
    std::string written;
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
        written += static_cast<char>(c);
    }
    std::vector<std::string> bars;
    // A bar starts with a carriage return directly followed by a bracket. An erasure has the
    // escape character between the two, so it is not taken for a bar. The piece cut out runs from
    // "[" to "]", both included.
    for (std::size_t at = written.find("\r["); at != std::string::npos; at = written.find("\r[", at + 1)) {
        bars.push_back(written.substr(at + 1, written.find(']', at) - at));
    }
    return bars;
}

TEST(ProgressLineTest, TheBarNeverShrinksWithinARun) {
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    {
        TerminalProgress progress(stream, 80);
        const sdk::ProgressMonitor& monitor = progress.Monitor();
        progress.Show(0, 2, "a.pdf");
        // The pages of the first document, half of them done, then the end
        // of that document before the next one is shown.
        monitor.BeginOperation(monitor.data);
        monitor.SetDuration(monitor.data, 4);
        // Two of four pages is half a document, and half of one out of two documents is a quarter
        // of the bar, 6 cells.
        monitor.SetCurrentValue(monitor.data, 2);
        monitor.EndOperation(monitor.data);
        // A folder found later makes the run longer.
        progress.Show(1, 8, "b.pdf");
        progress.Show(2, 8, "c.pdf");
    }
    const std::vector<std::string> bars = DrawnBars(stream);
    std::fclose(stream);
    // Stops the test before bars[1] is read from a list that is too short.
    ASSERT_GE(bars.size(), 4u);
    std::size_t filled = 0;
    for (const std::string& bar : bars) {
        const auto cells = static_cast<std::size_t>(std::count(bar.begin(), bar.end(), '#'));
        EXPECT_GE(cells, filled) << bar;
        filled = std::max(filled, cells);
    }
    EXPECT_EQ(bars[1], "[######------------------]") << "half of the first of two documents";
}

}  // namespace
}  // namespace host
