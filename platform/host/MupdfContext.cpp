#include "platform/host/MupdfContext.h"

#include <new>
#include <string>

namespace host {
namespace {

// A plug-in host prints nothing on its own: broken files are reported to
// the caller through errors, not through MuPDF's console messages.
void Discard(void*, const char*) {}

class Context {
public:
    Context() : ctx_(fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT)) {
        if (ctx_ == nullptr) {
            throw std::bad_alloc();
        }
        fz_set_warning_callback(ctx_, Discard, nullptr);
        fz_set_error_callback(ctx_, Discard, nullptr);
        bool failed = false;
        fz_try(ctx_) {
            fz_register_document_handlers(ctx_);
        }
        fz_catch(ctx_) {
            failed = true;
        }
        if (failed) {
            fz_drop_context(ctx_);
            throw std::bad_alloc();
        }
    }
    ~Context() { fz_drop_context(ctx_); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    fz_context* get() const { return ctx_; }

private:
    fz_context* ctx_;
};

}  // namespace

fz_context* Mupdf() {
    static const Context context;
    return context.get();
}

void RaiseCaught(fz_context* ctx, int errorCode) {
    const int code = fz_caught(ctx) == FZ_ERROR_MEMORY ? sdk::kErrorOutOfMemory : errorCode;
    throw sdk::HostError(code, std::string(fz_caught_message(ctx)));
}

}  // namespace host
