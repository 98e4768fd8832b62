// Page content statistics through the page-content table.
#include <gtest/gtest.h>

#include <map>

#include "ModelTableSupport.h"

namespace platform_test {
namespace {

using fixtures::PdfBuilder;

using Counts = std::map<sdk::ElementKind, int>;

// Elements by kind, containers and what they hold alike.
void CountKinds(sdk::PageContent content, Counts& counts) {
    // Walks the content depth first and adds to the caller's counts. A container counts as itself
    // and again through what it holds, so one text in a group gives one Container and one Text.
    const std::int32_t count = PageContent().ContentGetNumElements(content);
    for (std::int32_t i = 0; i < count; ++i) {
        const sdk::ElementKind kind = PageContent().ContentGetElementKind(content, i);
        const sdk::PageContent children = PageContent().ContentGetContainerContent(content, i);
        // Checks for each element that content inside and the kind Container go together, in both
        // directions.
        EXPECT_EQ(children != nullptr, kind == sdk::ElementKind::Container);
        ++counts[kind];
        if (children != nullptr) {
            CountKinds(children, counts);
        }
    }
}

TEST(PageContentTest, ListsTheKindsOfElementsOnAPage) {
    using enum sdk::ElementKind;
    // Each row fills one page through a function without captures, which a plain function pointer
    // can hold, and names the counts expected of it.
    const struct {
        const char* name;
        fixtures::PageOptions options;
        void (*fill)(fixtures::PageBuilder& page);
        Counts expected;
    } cases[] = {
        {"blank page", {}, [](fixtures::PageBuilder&) {}, {}},
        {"two lines of text",
         {},
         [](fixtures::PageBuilder& page) {
             page.AddText({.y = 700, .text = "one"}).AddText({.y = 680, .text = "two"});
         },
         {{Text, 2}}},
        {"a rectangle",
         {},
         [](fixtures::PageBuilder& page) { page.AddRawContent("10 10 100 50 re f"); },
         {{Path, 1}}},
        {"an inline image",
         {},
         [](fixtures::PageBuilder& page) {
             // The matrix draws the image 20 by 20 at 100, 100. Its data is one byte, as one pixel
             // of 8-bit grey needs, and the space after it also ends the hex escape, which would
             // otherwise take in the E.
             page.AddRawContent("q 20 0 0 20 100 100 cm BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI Q");
         },
         {{Image, 1}}},
        {"invisible text",
         {},
         [](fixtures::PageBuilder& page) { page.AddText({.text = "ocr", .invisible = true}); },
         {{Text, 1}}},
        {"a clip path is not an element",
         {},
         [](fixtures::PageBuilder& page) {
             // The rectangle is only a clip, because "W n" ends the path without painting it. The
             // stroked line after it is the one Path counted.
             page.AddRawContent("q 0 0 300 300 re W n 0 0 m 50 50 l S")
                 .AddText({.text = "clipped"})
                 .AddRawContent("Q");
         },
         {{Path, 1}, {Text, 1}}},
        {"a page drawn in a transparency group",
         {.transparencyGroup = true},
         [](fixtures::PageBuilder& page) { page.AddText({.text = "grouped"}); },
         {{Container, 1}, {Text, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder builder;
        // AddPage hands out the page inside the builder, so it has to be filled before the builder
        // is written to a file.
        c.fill(builder.AddPage(c.options));
        TempFolder folder;
        // Locals go in reverse order: the page is released before its document is closed, and the
        // folder outlives both.
        const DocumentHandle document = OpenDocument(folder.Write("content.pdf", builder));
        const PageHandle page = AcquirePage(document.get(), 0);
        const sdk::PageContent content = PageContent().PageAcquireContent(page.get());
        Counts counts;
        CountKinds(content, counts);
        // The content has no owning handle, so it is released by hand, while its page is still
        // held.
        PageContent().ContentRelease(content);
        // A kind gets a key only when it is counted, so the comparison also fails on a kind that
        // was not expected, and a blank page has to give an empty map.
        EXPECT_EQ(counts, c.expected);
    }
}

}  // namespace
}  // namespace platform_test
