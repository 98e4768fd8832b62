/*
 * Reads one entry of a PDF's information dictionary through a MuPDF context made for the call, and
 * turns MuPDF's errors into C++ exceptions.
 */
#include "tests/processing/ScriptTestSupport.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <memory>
#include <stdexcept>

namespace lintel::testing {
namespace {

struct ContextDeleter {
    void operator()(fz_context* ctx) const { fz_drop_context(ctx); }
};

}  // namespace

std::string ReadDocumentInfo(const std::filesystem::path& file, const char* key) {
    const std::unique_ptr<fz_context, ContextDeleter> owner(
        fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT));
    fz_context* ctx = owner.get();
    if (ctx == nullptr) {
        throw std::runtime_error("no MuPDF context");
    }
    const std::string path = file.string();
    const std::string infoKey = std::string("info:") + key;
    pdf_document* document = nullptr;
    // The pointer is set inside fz_try and read after a possible long jump. Without fz_var its new
    // value could be lost and the document not dropped.
    fz_var(document);
    char value[1024] = "";
    bool failed = false;
    fz_try(ctx) {
        document = pdf_open_document(ctx, path.c_str());
        if (fz_lookup_metadata(ctx, &document->super, infoKey.c_str(), value, sizeof value) < 0) {
            value[0] = '\0';
        }
    }
    fz_always(ctx) {
        pdf_drop_document(ctx, document);
    }
    fz_catch(ctx) {
        // Only noted here; the exception is thrown once MuPDF's blocks are done.
        failed = true;
    }
    if (failed) {
        throw std::runtime_error("cannot read " + path);
    }
    return value;
}

}  // namespace lintel::testing
