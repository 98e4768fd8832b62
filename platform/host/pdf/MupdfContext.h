// The host's one MuPDF context, and the bridge from MuPDF's setjmp-based
// errors to the host error that plug-ins catch.
#pragma once

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <memory>
#include <type_traits>

#include "platform/sdk/HostError.h"

namespace host {

// The context of the calling thread. Plug-in calls arrive on one thread and
// use the process-wide context, created on first use with every document
// handler registered and MuPDF's console messages silenced. A worker thread
// of the host's binds a ThreadContext first and gets that one.
fz_context* Mupdf();

// A context of its own for a worker thread, bound to the thread that creates
// it until it goes. It shares no store or cache with other contexts, so that
// threads do not contend for MuPDF's locks: MuPDF objects made in it must be
// dropped before it goes, on the same thread, and never reach another thread.
class ThreadContext {
public:
    // Throws std::bad_alloc when MuPDF cannot make the context, and
    // std::logic_error when the thread has one bound already.
    ThreadContext();
    ~ThreadContext();
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;

private:
    fz_context* ctx_;
};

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
    void operator()(pdf_processor* processor) const noexcept { pdf_drop_processor(Mupdf(), processor); }
};

template <typename T>
using MupdfPtr = std::unique_ptr<T, MupdfDeleter>;

}  // namespace host
