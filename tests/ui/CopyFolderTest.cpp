// The copy folder as the rule editors store it: one spelling for one
// folder, and only folders that are there count as there.
#include "plugin/ui/CopyFolder.h"

#include <filesystem>
#include <fstream>

#include "tests/ui/DialogFixture.h"

namespace lintel {
namespace {

TEST(NormalizeCopyFolderTest, OneSpellingForOneFolder) {
    const QString home = "/home/ann";
    const QString longName = QString(300, u'n');
    const struct {
        QString typed;
        QString home;
        QString stored;
    } cases[] = {
        {"  /srv/reports  ", home, "/srv/reports/"},
        {"\t/srv/reports/\n", home, "/srv/reports/"},
        {"~", home, "/home/ann/"},
        {"~/in box", home, "/home/ann/in box/"},
        {"~/x", "/home/ann/", "/home/ann/x/"},
        {"~/x", "/", "/x/"},
        {"~", "", "~"},
        {"~/x", "", "~/x/"},
        // Another user's home is not guessed, and a tilde inside a path is a letter.
        {"~bob/x", home, "~bob/x/"},
        {"/srv/~/x", home, "/srv/~/x/"},
        // Characters another system forbids are names here.
        {R"(/srv/a?b*c|<d>"e)", home, R"(/srv/a?b*c|<d>"e/)"},
        {R"(C:\Reports)", home, R"(C:\Reports/)"},
        {QString("/srv/x") + QChar(u'\0') + "y", home, "/srv/xy/"},
        // No length limit.
        {"/srv/" + longName, home, "/srv/" + longName + "/"},
        // One character is left as it is; two get their separator.
        {"/", home, "/"},
        {"a", home, "a"},
        {"ab", home, "ab/"},
        {"", home, ""},
        {"   ", home, ""},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(NormalizeCopyFolder(test.typed, test.home), test.stored)
            << "typed [" << test.typed.toStdString() << "] home [" << test.home.toStdString() << "]";
    }
}

class ExistingFolderTest : public ui_test::DialogTest {};

TEST_F(ExistingFolderTest, OnlyAnAbsolutePathOfAFolderThatIsThere) {
    const std::filesystem::path root = folder_.path();
    std::filesystem::create_directory(root / "out");
    std::ofstream(root / "file.pdf") << "x";
    const QString base = QString::fromStdString(root.string());
    const struct {
        QString folder;
        bool exists;
    } cases[] = {
        {base + "/out", true},
        {base + "/out/", true},
        {base + "/file.pdf", false},
        {base + "/missing/", false},
        {"out", false},
        {"./", false},
        {"", false},
    };
    const std::filesystem::path workingFolder = std::filesystem::current_path();
    // Relative paths would name a real folder from here; they must still not count.
    std::filesystem::current_path(root);
    for (const auto& test : cases) {
        EXPECT_EQ(IsExistingFolder(test.folder), test.exists) << test.folder.toStdString();
    }
    std::filesystem::current_path(workingFolder);
}

}  // namespace
}  // namespace lintel
