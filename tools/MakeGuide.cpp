// Makes the user guide, one PDF, from the HTML help topics: their bodies in
// reading order, each topic starting a page, laid out by MuPDF's HTML engine
// with the topics' own style sheet.
//
//   lintel-make-guide HELP-FOLDER OUTPUT.pdf
#include <mupdf/fitz.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// The topics in the order a reader meets them; links between topics point
// at the topic's part of the one document.
constexpr std::string_view kTopics[] = {
    "index.htm",
    "SearchFiles.htm",
    "SearchResults.htm",
    "SearchAndCopy.htm",
    "TextSearchRule.htm",
    "NoMatchRule.htm",
    "RegularExpressions.htm",
    "PageKeywords.htm",
    "SearchActionScript.htm",
};

// A4 in points, and the size of the text.
constexpr float kPageWidth = 595;
constexpr float kPageHeight = 842;
constexpr float kEm = 10;

// Paged output needs no centred column or hover colours.
constexpr std::string_view kPrintStyle =
    "@page { margin: 2cm 2.2cm; }\n"
    "body { max-width: none; margin: 0; padding: 0; font-size: 10pt; }\n"
    ".topic { page-break-before: always; }\n"
    ".nav { display: none; }\n"
    // The HTML engine draws cell borders through the text; rows read well without them.
    "th, td { border: none; padding: 1pt 8pt 1pt 0; }\n";

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error(path + ": cannot be read");
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// What lies between <body ...> and </body>.
std::string BodyOf(const std::string& page, const std::string& name) {
    const std::size_t open = page.find("<body");
    const std::size_t start = open == std::string::npos ? open : page.find('>', open);
    const std::size_t end = page.rfind("</body>");
    if (start == std::string::npos || end == std::string::npos || end < start) {
        throw std::runtime_error(name + ": has no body");
    }
    return page.substr(start + 1, end - start - 1);
}

// href="Topic.htm" becomes href="#Topic.htm", the topic's anchor here.
std::string LinksWithin(std::string body) {
    for (const std::string_view topic : kTopics) {
        const std::string from = "href=\"" + std::string(topic);
        const std::string to = "href=\"#" + std::string(topic);
        for (std::size_t at = body.find(from); at != std::string::npos;
             at = body.find(from, at + to.size())) {
            body.replace(at, from.size(), to);
        }
    }
    return body;
}

std::string GuideHtml(const std::string& folder) {
    std::string html =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Lintel user guide</title><style>\n";
    html += ReadFile(folder + "/help.css");
    html += kPrintStyle;
    html += "</style></head><body>\n";
    bool first = true;
    for (const std::string_view topic : kTopics) {
        const std::string name(topic);
        html += first ? "<div id=\"" : "<div class=\"topic\" id=\"";
        html += name + "\">\n" + LinksWithin(BodyOf(ReadFile(folder + "/" + name), name)) + "\n</div>\n";
        first = false;
    }
    html += "</body></html>\n";
    return html;
}

struct ContextDrop {
    void operator()(fz_context* context) const { fz_drop_context(context); }
};

// Lays the HTML out in pages and writes them as a PDF at output.
void WritePdf(fz_context* ctx, const std::string& html, const std::string& output) {
    fz_buffer* buffer = nullptr;
    fz_stream* stream = nullptr;
    fz_document* document = nullptr;
    fz_document_writer* writer = nullptr;
    fz_page* page = nullptr;
    fz_var(buffer);
    fz_var(stream);
    fz_var(document);
    fz_var(writer);
    fz_var(page);
    fz_try(ctx) {
        buffer = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(html.data()),
                                                html.size());
        stream = fz_open_buffer(ctx, buffer);
        document = fz_open_document_with_stream(ctx, "text/html", stream);
        fz_layout_document(ctx, document, kPageWidth, kPageHeight, kEm);
        writer = fz_new_document_writer(ctx, output.c_str(), "pdf", "compress");
        const int pages = fz_count_pages(ctx, document);
        for (int number = 0; number < pages; ++number) {
            page = fz_load_page(ctx, document, number);
            fz_device* device = fz_begin_page(ctx, writer, fz_bound_page(ctx, page));
            fz_run_page(ctx, page, device, fz_identity, nullptr);
            fz_end_page(ctx, writer);
            fz_drop_page(ctx, page);
            page = nullptr;
        }
        fz_close_document_writer(ctx, writer);
    }
    fz_always(ctx) {
        fz_drop_page(ctx, page);
        fz_drop_document_writer(ctx, writer);
        fz_drop_document(ctx, document);
        fz_drop_stream(ctx, stream);
        fz_drop_buffer(ctx, buffer);
    }
    fz_catch(ctx) {
        throw std::runtime_error(output + ": " + fz_caught_message(ctx));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lintel-make-guide HELP-FOLDER OUTPUT.pdf\n");
        return 2;
    }
    const std::unique_ptr<fz_context, ContextDrop> context(
        fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT));
    if (!context) {
        std::fprintf(stderr, "lintel-make-guide: no memory for MuPDF\n");
        return 1;
    }
    try {
        fz_register_document_handlers(context.get());
        WritePdf(context.get(), GuideHtml(argv[1]), argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lintel-make-guide: %s\n", error.what());
        return 1;
    }
    return 0;
}
