// Documents and pages through the model table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>

#include "ModelTableSupport.h"
#include "platform/sdk/HostError.h"

namespace platform_test {
namespace {

using fixtures::Box;
using fixtures::PdfBuilder;

// Checks which paths OpenDocument refuses and with which code, then what an open document reports
// about its path, page count, rotations and boxes, and that a page can be used after the document
// handle is gone. Tests write their own files into a TempFolder and read them back through the
// model and page content tables. The rotation and box tests give each case one page of a single
// document, so a case's place in its table is also its page index. Where handles are kept, the
// folder is declared before them and therefore outlives them.
fixtures::PdfBuilder OnePage() {
    PdfBuilder builder;
    builder.AddPage().AddText({.text = "Hello"});
    return builder;
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when the caller opens it. With no bytes to write, the file is still created, empty.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One path that must not open. make runs once per case with a fresh folder; it is a plain function
// pointer, so the lambdas in the table can't capture anything.
struct OpenFailure {
    const char* name;
    int expectedCode;
    // Writes the file to open into folder and returns its path.
    std::filesystem::path (*make)(const TempFolder& folder);
};

// The codes fall into two groups: kErrorFileOpen for a path that is missing or not a regular file,
// and kErrorBadDocument for a regular file whose contents can't be used.
const OpenFailure kOpenFailures[] = {
    {"missing file", sdk::kErrorFileOpen,
     [](const TempFolder& folder) { return folder.path() / "absent.pdf"; }},
    // Only regular files are opened: a pipe would block, a device never end.
    {"a folder", sdk::kErrorFileOpen, [](const TempFolder& folder) { return folder.path(); }},
    {"a named pipe", sdk::kErrorFileOpen,
     [](const TempFolder& folder) {
         const std::filesystem::path pipe = folder.path() / "pipe.pdf";
         // The owner may read and write the pipe, so its permissions are no reason for the
         // refusal. Nothing ever writes to it, so a plain open for reading would hang the test.
         EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
         return pipe;
     }},
    {"a device", sdk::kErrorFileOpen, [](const TempFolder&) { return std::filesystem::path("/dev/zero"); }},
    {"empty file", sdk::kErrorBadDocument,
     [](const TempFolder& folder) {
         WriteBytes(folder.path() / "empty.pdf", "");
         return folder.path() / "empty.pdf";
     }},
    {"plain text", sdk::kErrorBadDocument,
     [](const TempFolder& folder) {
         WriteBytes(folder.path() / "notes.pdf", "These are notes, not a PDF.\n");
         return folder.path() / "notes.pdf";
     }},
    {"truncated PDF", sdk::kErrorBadDocument,
     [](const TempFolder& folder) {
         const std::string whole = ReadBytes(folder.Write("whole.pdf", OnePage()));
         // The first third keeps the PDF header but loses the end of the file, where a reader
         // finds the position of the cross-reference data.
         WriteBytes(folder.path() / "cut.pdf", whole.substr(0, whole.size() / 3));
         return folder.path() / "cut.pdf";
     }},
    {"encrypted with a user password", sdk::kErrorBadDocument,
     [](const TempFolder& folder) {
         PdfBuilder builder = OnePage();
         // OpenDocument is given only a path, so there is no way to supply the password that this
         // file needs.
         builder.Encrypt({.userPassword = "secret", .ownerPassword = "owner"});
         return folder.Write("locked.pdf", builder);
     }},
};

TEST(DocumentTest, OpenRaisesForFilesThatAreNotReadablePdfs) {
    for (const OpenFailure& failure : kOpenFailures) {
        SCOPED_TRACE(failure.name);
        TempFolder folder;
        const std::filesystem::path path = failure.make(folder);
        // Reaching ADD_FAILURE means that nothing was thrown. An exception of another type isn't
        // caught here, and GoogleTest reports it as a failure.
        try {
            OpenDocument(path);
            ADD_FAILURE() << "opened";
        } catch (const sdk::HostError& error) {
            EXPECT_EQ(error.code(), failure.expectedCode);
        }
    }
}

TEST(DocumentTest, OpensAFileEncryptedWithOnlyAnOwnerPassword) {
    TempFolder folder;
    PdfBuilder builder = OnePage();
    builder.Encrypt({.userPassword = "", .ownerPassword = "owner"});
    const DocumentHandle document = OpenDocument(folder.Write("owner-only.pdf", builder));
    EXPECT_EQ(Model().DocGetNumPages(document.get()), 1);
}

TEST(DocumentTest, CountsPagesAndNumbersThemFromZero) {
    TempFolder folder;
    PdfBuilder builder;
    for (int i = 0; i < 3; ++i) {
        builder.AddPage();
    }
    const DocumentHandle document = OpenDocument(folder.Write("three.pdf", builder));
    ASSERT_EQ(Model().DocGetNumPages(document.get()), 3);
    for (std::int32_t index = 0; index < 3; ++index) {
        // The page handle is a temporary that lives until the end of the full expression, long
        // enough for the call that uses its raw pointer.
        EXPECT_EQ(Model().PageGetNumber(AcquirePage(document.get(), index).get()), index);
    }
    // The nearest indexes on either side of the valid range 0 to 2.
    for (const std::int32_t outside : {-1, 3}) {
        EXPECT_THROW(AcquirePage(document.get(), outside), sdk::HostError) << outside;
    }
}

TEST(DocumentTest, PathTextFollowsTheBufferContract) {
    TempFolder folder;
    const std::string path = folder.Write("named.pdf", OnePage()).string();
    const DocumentHandle document = OpenDocument(path);
    EXPECT_EQ(Model().DocGetPathText(document.get(), nullptr, 0), path.size());
    // Room for the terminator alone, for part of the path, for exactly all of it, and for more
    // than it needs.
    for (const std::size_t size : {std::size_t{1}, std::size_t{6}, path.size() + 1, path.size() + 10}) {
        // The filler differs from the terminator, so a zero found later must have been written by
        // the call.
        std::string buffer(size, '#');
        EXPECT_EQ(Model().DocGetPathText(document.get(), buffer.data(), size), path.size());
        // One byte is kept for the terminator: a size of 6 gives five characters and a zero at
        // index 5. With room to spare, the zero comes right after the path. The returned length is
        // the same in each case.
        const std::size_t copied = std::min(size - 1, path.size());
        EXPECT_EQ(buffer.substr(0, copied), path.substr(0, copied)) << size;
        EXPECT_EQ(buffer[copied], '\0') << size;
    }
}

TEST(DocumentTest, RotationIsAQuarterTurnFromZeroTo270) {
    // Whole turns are dropped and negatives brought into range: 450 - 360 = 90, -90 + 360 = 270
    // and -540 + 720 = 180. In C++ -90 % 360 is still -90, so a remainder alone would not do.
    const struct {
        int stored;
        std::int32_t reported;
    } cases[] = {{0, 0}, {90, 90}, {180, 180}, {270, 270}, {-90, 270}, {450, 90}, {-540, 180}, {720, 0}};
    TempFolder folder;
    PdfBuilder builder;
    for (const auto& c : cases) {
        builder.AddPage({.rotation = c.stored});
    }
    const DocumentHandle document = OpenDocument(folder.Write("rotations.pdf", builder));
    for (std::int32_t index = 0; index < std::ssize(cases); ++index) {
        const auto& c = cases[index];
        EXPECT_EQ(Model().PageGetRotation(AcquirePage(document.get(), index).get()), c.reported) << c.stored;
    }
}

// Arguments come in the order of a PDF box: left, bottom, right, top. The result is in FixedRect's
// order, with top before right and bottom last, so the two must not be mixed up.
sdk::FixedRect FixedBox(double left, double bottom, double right, double top) {
    // Scaled as a double before the cast, so the half in 576.5 isn't cut off.
    auto fixed = [](double value) { return static_cast<sdk::Fixed>(value * sdk::kFixedOne); };
    return {fixed(left), fixed(top), fixed(right), fixed(bottom)};
}

TEST(DocumentTest, CropAndMediaBoxesAreInUserSpace) {
    // Corners given in the wrong order are sorted: 350, 250, 50, 20 becomes 50, 20, 350, 250. A
    // box that reaches outside is cut to the media box: -50 becomes 0 and 900 becomes 300.
    // Rotation doesn't swap width and height, since boxes are reported as the page has them before
    // it is turned.
    const struct {
        const char* name;
        fixtures::PageOptions options;
        sdk::FixedRect media;
        sdk::FixedRect crop;
    } cases[] = {
        {"no crop box", {.width = 612, .height = 792}, FixedBox(0, 0, 612, 792), FixedBox(0, 0, 612, 792)},
        {"crop box inside",
         {.width = 612, .height = 792, .cropBox = Box{36, 72, 576.5, 720}},
         FixedBox(0, 0, 612, 792),
         FixedBox(36, 72, 576.5, 720)},
        {"crop box given upside down",
         {.width = 400, .height = 300, .cropBox = Box{350, 250, 50, 20}},
         FixedBox(0, 0, 400, 300),
         FixedBox(50, 20, 350, 250)},
        {"crop box clipped to the media box",
         {.width = 400, .height = 300, .cropBox = Box{-50, 100, 300, 900}},
         FixedBox(0, 0, 400, 300),
         FixedBox(0, 100, 300, 300)},
        {"rotated page keeps its boxes",
         {.width = 842, .height = 595, .rotation = 90, .cropBox = Box{10, 20, 800, 500}},
         FixedBox(0, 0, 842, 595),
         FixedBox(10, 20, 800, 500)},
    };
    TempFolder folder;
    PdfBuilder builder;
    for (const auto& c : cases) {
        // Pages are added in table order, which is what lets the loop below use one index for
        // both.
        builder.AddPage(c.options);
    }
    const DocumentHandle document = OpenDocument(folder.Write("boxes.pdf", builder));
    for (std::int32_t index = 0; index < std::ssize(cases); ++index) {
        SCOPED_TRACE(cases[index].name);
        const PageHandle page = AcquirePage(document.get(), index);
        EXPECT_EQ(Model().PageGetMediaBox(page.get()), cases[index].media);
        EXPECT_EQ(Model().PageGetCropBox(page.get()), cases[index].crop);
    }
}

TEST(DocumentTest, APageOutlivesItsDocumentHandle) {
    TempFolder folder;
    DocumentHandle document = OpenDocument(folder.Write("one.pdf", OnePage()));
    const PageHandle page = AcquirePage(document.get(), 0);
    // The handle is dropped before the content is asked for, so the page itself has to keep alive
    // what it needs from the document.
    document.reset();
    const sdk::PageContent content = PageContent().PageAcquireContent(page.get());
    EXPECT_GT(PageContent().ContentGetNumElements(content), 0);
    // The content is a raw handle with no owner to release it, so the acquire above needs this
    // matching call.
    PageContent().ContentRelease(content);
}

}  // namespace
}  // namespace platform_test
