// The host's one MuPDF context, and the bridge from MuPDF's setjmp-based
// errors to the host error that plug-ins catch.
#pragma once

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <memory>
#include <type_traits>

#include "platform/sdk/HostError.h"

namespace host {

// The process-wide context, created on first use with every document
// handler registered and MuPDF's console messages silenced. Plug-in calls
// arrive on one thread, so one context without locks serves them all.
fz_context* Mupdf();

// Throws the error MuPDF just caught as sdk::HostError; memory exhaustion
// keeps its own code, everything else gets errorCode.
[[noreturn]] void RaiseCaught(fz_context* ctx, int errorCode);

// Runs call inside a MuPDF error frame and raises a MuPDF error as
// sdk::HostError once the frame is gone. MuPDF unwinds with longjmp, which
// skips destructors, so call must not throw and must not own anything that
// needs destroying: it calls MuPDF and stores results in plain values or in
// holders declared outside of it.
template <typename Call>
auto Guarded(Call&& call, int errorCode = sdk::kErrorGeneral) {
    static_assert(std::is_nothrow_invocable_v<Call&>, "a guarded MuPDF call must be noexcept");
    using Result = std::invoke_result_t<Call&>;
    fz_context* ctx = Mupdf();
    bool failed = false;
    if constexpr (std::is_void_v<Result>) {
        fz_try(ctx) {
            call();
        }
        fz_catch(ctx) {
            failed = true;
        }
        if (failed) {
            RaiseCaught(ctx, errorCode);
        }
    } else {
        static_assert(std::is_trivially_copyable_v<Result>, "a guarded call returns a plain value");
        Result result{};
        fz_try(ctx) {
            result = call();
        }
        fz_catch(ctx) {
            failed = true;
        }
        if (failed) {
            RaiseCaught(ctx, errorCode);
        }
        return result;
    }
}

// Owners of MuPDF objects; each drops its object in the host's context.
struct MupdfDeleter {
    void operator()(fz_font* font) const noexcept { fz_drop_font(Mupdf(), font); }
    void operator()(fz_page* page) const noexcept { fz_drop_page(Mupdf(), page); }
    void operator()(pdf_page* page) const noexcept { fz_drop_page(Mupdf(), &page->super); }
    void operator()(pdf_document* document) const noexcept { pdf_drop_document(Mupdf(), document); }
    void operator()(fz_stream* stream) const noexcept { fz_drop_stream(Mupdf(), stream); }
    void operator()(fz_stext_page* text) const noexcept { fz_drop_stext_page(Mupdf(), text); }
    void operator()(fz_device* device) const noexcept { fz_drop_device(Mupdf(), device); }
    void operator()(pdf_font_desc* font) const noexcept { pdf_drop_font(Mupdf(), font); }
};

template <typename T>
using MupdfPtr = std::unique_ptr<T, MupdfDeleter>;

}  // namespace host
