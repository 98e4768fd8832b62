#include "platform/host/pdf/MupdfContext.h"

#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

namespace host {
namespace {

// A plug-in host prints nothing on its own: broken files are reported to
// the caller through errors, not through MuPDF's console messages.
void Discard(void*, const char*) {}

void Silence(fz_context* ctx) {
    fz_set_warning_callback(ctx, Discard, nullptr);
    fz_set_error_callback(ctx, Discard, nullptr);
}

// MuPDF's locks let the contexts of one family, a context and its clones,
// share a store and caches between threads, and MuPDF takes the allocation
// lock for every reference it counts. Here every context is a family of its
// own, used by one thread, so what a family owns needs no lock. What the
// families share does: MuPDF hands OpenJPEG and HarfBuzz its context through
// globals, under the FreeType lock, so that lock is one for the process.
std::mutex freeTypeMutex;

void Lock(void*, int lock) {
    if (lock == FZ_LOCK_FREETYPE) {
        freeTypeMutex.lock();
    }
}

void Unlock(void*, int lock) {
    if (lock == FZ_LOCK_FREETYPE) {
        freeTypeMutex.unlock();
    }
}

constexpr fz_locks_context kLocks{nullptr, Lock, Unlock};

// A context with every document handler registered and MuPDF's console
// messages silenced.
fz_context* NewContext() {
    fz_context* ctx = fz_new_context(nullptr, &kLocks, FZ_STORE_DEFAULT);
    if (ctx == nullptr) {
        throw std::bad_alloc();
    }
    Silence(ctx);
    bool failed = false;
    fz_try(ctx) {
        fz_register_document_handlers(ctx);
    }
    fz_catch(ctx) {
        failed = true;
    }
    if (failed) {
        fz_drop_context(ctx);
        throw std::bad_alloc();
    }
    return ctx;
}

class Context {
public:
    Context() : ctx_(NewContext()) {}
    ~Context() { fz_drop_context(ctx_); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    fz_context* get() const { return ctx_; }

private:
    fz_context* ctx_;
};

fz_context* ProcessContext() {
    static const Context context;
    return context.get();
}

thread_local fz_context* boundContext = nullptr;

}  // namespace

fz_context* Mupdf() {
    return boundContext != nullptr ? boundContext : ProcessContext();
}

ThreadContext::ThreadContext() {
    if (boundContext != nullptr) {
        throw std::logic_error("the thread already has a MuPDF context");
    }
    ctx_ = NewContext();
    boundContext = ctx_;
}

ThreadContext::~ThreadContext() {
    boundContext = nullptr;
    fz_drop_context(ctx_);
}

void RaiseCaught(fz_context* ctx, int errorCode) {
    const int code = fz_caught(ctx) == FZ_ERROR_MEMORY ? sdk::kErrorOutOfMemory : errorCode;
    throw sdk::HostError(code, std::string(fz_caught_message(ctx)));
}

}  // namespace host
