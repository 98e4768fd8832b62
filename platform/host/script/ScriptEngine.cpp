/*
 * Runs one script in a mujs interpreter whose heap is counted, with a PDF document as its `this`.
 * RunScriptJob opens the document, creates the interpreter on the budget, lets Prepare build the
 * objects the script sees, then compiles and calls the script. Calls from the script arrive in
 * small C functions that find the document and console through the state's context pointer, ask
 * the document, and push its answer or raise its error text as a script exception. Each failure
 * after the interpreter exists ends as a console message and the status Error.
 */
#include "platform/host/script/ScriptEngine.h"

#include <mujs.h>

#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "platform/host/script/ScriptDocument.h"

namespace host {
namespace {

// mujs's js_try, which hands setjmp a void pointer that C++ does not convert.
#define LINTEL_JS_TRY(J) setjmp(*static_cast<std::jmp_buf*>(js_savetry(J)))

// mujs unwinds with longjmp. The functions it calls below therefore keep no
// object with a destructor alive across a js_* call that may throw: they
// read their arguments, ask the document (which never throws), and push
// what it left in its own storage.

// The script's heap, counted; an allocation beyond the limit fails, which
// mujs turns into an "out of memory" error the script cannot catch past.
class HeapBudget {
public:
    explicit HeapBudget(std::uint64_t limit) : limit_(limit) {}

    // Matches mujs's allocator signature, where one function allocates, resizes and frees; budget
    // is the pointer given to js_newstate.
    static void* Allocate(void* budget, void* block, int size) {
        return static_cast<HeapBudget*>(budget)->Resize(block, size);
    }

private:
    // Sits in front of each block to remember its size, which mujs does not pass back. The
    // alignment keeps the memory after it aligned for any ordinary type.
    struct alignas(std::max_align_t) Header {
        std::size_t size;
    };

    // Works on the block including its header but hands out the address just past it. Only the
    // requested bytes count towards the limit, not the headers. With limit 100, used 80 and a
    // block growing from 30 to 60, 80 - 30 + 60 = 110 is refused, and the old block stays valid
    // and counted.
    void* Resize(void* block, int size) {
        Header* header = block != nullptr ? static_cast<Header*>(block) - 1 : nullptr;
        const std::size_t old = header != nullptr ? header->size : 0;
        // A size of zero is mujs's way to free. A null block passes through harmlessly, since old
        // is 0 and free accepts null.
        if (size <= 0) {
            used_ -= old;
            std::free(header);
            return nullptr;
        }
        const auto wanted = static_cast<std::size_t>(size);
        if (used_ - old + wanted > limit_) {
            return nullptr;
        }
        auto* grown = static_cast<Header*>(std::realloc(header, sizeof(Header) + wanted));
        // A failed realloc leaves the old block in place, so used_ must not change before this
        // point.
        if (grown == nullptr) {
            return nullptr;
        }
        grown->size = wanted;
        used_ = used_ - old + wanted;
        return grown + 1;
    }

    std::uint64_t limit_;
    std::uint64_t used_ = 0;
};

// Owns the interpreter. js_freestate returns its memory through the budget, so the budget must
// outlive this object.
class JsState {
public:
    explicit JsState(HeapBudget& budget) : state_(js_newstate(HeapBudget::Allocate, &budget, 0)) {
        if (state_ == nullptr) {
            throw std::bad_alloc();
        }
    }
    ~JsState() { js_freestate(state_); }
    JsState(const JsState&) = delete;
    JsState& operator=(const JsState&) = delete;

    js_State* get() const { return state_; }

private:
    js_State* state_;
};

struct ScriptContext {
    ScriptDocument& document;
    const ConsoleOutput& console;
};

// Valid only after js_setcontext has stored the ScriptContext, which lives in RunScriptJob's frame
// while the script runs.
ScriptContext& ContextOf(js_State* J) {
    return *static_cast<ScriptContext*>(js_getcontext(J));
}

void WriteConsole(js_State* J) {
    // Index 0 is `this`, so arguments start at 1. A missing or undefined one prints an empty text
    // instead of "undefined".
    const char* text = js_isdefined(J, 1) ? js_tostring(J, 1) : "";
    ContextOf(J).console(text);
    js_pushundefined(J);
}

void DoNothing(js_State* J) {
    js_pushundefined(J);
}

void GetPageNumWords(js_State* J) {
    const int page = js_tointeger(J, 1);
    ScriptDocument& document = ContextOf(J).document;
    const int count = document.PageWordCount(page);
    if (count < 0) {
        // js_rangeerror does not return: it jumps to the nearest enclosing try, so the push below
        // sees only a count of zero or more.
        js_rangeerror(J, "getPageNumWords: %s", document.error());
    }
    js_pushnumber(J, count);
}

void GetPageNthWord(js_State* J) {
    const int page = js_tointeger(J, 1);
    const int index = js_tointeger(J, 2);
    // Stripping is the default: only an argument that is given and converts to false turns it off.
    const bool strip = js_isdefined(J, 3) ? js_toboolean(J, 3) != 0 : true;
    ScriptDocument& document = ContextOf(J).document;
    const char* word = document.PageWord(page, index, strip);
    if (word == nullptr) {
        js_rangeerror(J, "getPageNthWord: %s", document.error());
    }
    js_pushstring(J, word);
}

void SaveAs(js_State* J) {
    const char* path = js_tostring(J, 1);
    ScriptDocument& document = ContextOf(J).document;
    if (!document.SaveAs(path)) {
        js_error(J, "saveAs: %s", document.error());
    }
    js_pushundefined(J);
}

void GetInfo(js_State* J) {
    // One C function serves every information key; the key was attached to the function object
    // when PushDocument made it.
    const char* key = static_cast<const char*>(js_currentfunctiondata(J));
    ScriptDocument& document = ContextOf(J).document;
    const char* value = document.InfoValue(key);
    if (value == nullptr) {
        js_error(J, "info.%s: %s", key, document.error());
    }
    js_pushstring(J, value);
}

void SetInfo(js_State* J) {
    const char* key = static_cast<const char*>(js_currentfunctiondata(J));
    const char* value = js_tostring(J, 1);
    ScriptDocument& document = ContextOf(J).document;
    if (!document.SetInfoValue(key, value)) {
        js_error(J, "info.%s: %s", key, document.error());
    }
    js_pushundefined(J);
}

// Expects the receiving object on top of the stack and leaves it there: the new function goes
// above it, hence -2, and js_defproperty pops it.
void DefineFunction(js_State* J, const char* name, js_CFunction function, int length) {
    js_newcfunction(J, function, name, length);
    js_defproperty(J, -2, name, JS_READONLY | JS_DONTENUM);
}

// Leaves the document object on the stack.
void PushDocument(js_State* J, const ScriptDocument& document) {
    js_newobject(J);
    js_pushnumber(J, document.pageCount());
    js_defproperty(J, -2, "numPages", JS_READONLY | JS_DONTCONF);
    js_pushstring(J, document.path().c_str());
    js_defproperty(J, -2, "path", JS_READONLY | JS_DONTCONF);
    js_pushstring(J, document.fileName().c_str());
    js_defproperty(J, -2, "documentFileName", JS_READONLY | JS_DONTCONF);
    DefineFunction(J, "getPageNumWords", GetPageNumWords, 1);
    DefineFunction(J, "getPageNthWord", GetPageNthWord, 3);
    DefineFunction(J, "saveAs", SaveAs, 1);
    // The info object now lies on top of the document object until the last line stores it there
    // and pops it.
    js_newobject(J);
    for (const char* key : ScriptDocument::InfoKeys()) {
        // The keys are static texts, so the functions may keep them.
        void* data = const_cast<char*>(key);
        js_newcfunctionx(J, GetInfo, key, 0, data, nullptr);
        js_newcfunctionx(J, SetInfo, key, 1, data, nullptr);
        // Getter and setter lie above the info object, which puts it at -3; js_defaccessor pops
        // both.
        js_defaccessor(J, -3, key, JS_DONTCONF);
    }
    js_defproperty(J, -2, "info", JS_READONLY | JS_DONTCONF);
}

void DefineGlobals(js_State* J) {
    js_newobject(J);
    DefineFunction(J, "alert", WriteConsole, 1);
    js_setglobal(J, "app");
    js_newobject(J);
    DefineFunction(J, "println", WriteConsole, 1);
    DefineFunction(J, "show", DoNothing, 0);
    DefineFunction(J, "clear", DoNothing, 0);
    js_setglobal(J, "console");
}

// Builds the script's world; false when its heap ran out meanwhile.
bool Prepare(js_State* J, const ScriptDocument& document) {
    // Returns 0 when the try is set up, and a second time with non-zero when something below
    // throws; the error value is then on the stack and is popped. The normal path must reach
    // js_endtry, or a later throw would jump into a frame that has gone.
    if (LINTEL_JS_TRY(J)) {
        js_pop(J, 1);
        return false;
    }
    DefineGlobals(J);
    PushDocument(J, document);
    js_setregistry(J, "document");
    js_endtry(J);
    return true;
}

// Runs the compiled script on top of the stack with the document as `this`;
// false with the error on top of the stack when it threw.
bool CallScript(js_State* J) {
    if (LINTEL_JS_TRY(J)) {
        return false;
    }
    // Pushed above the compiled function, as js_pcall expects function, `this`, then arguments.
    // The lookup needs the try around it because it can throw, while js_pcall catches errors
    // itself.
    js_getregistry(J, "document");
    js_endtry(J);
    return js_pcall(J, 0) == 0;
}

void ReportError(js_State* J, const ScriptContext& context, const char* what) {
    // js_trystring falls back to the given text if converting the error throws, so no jump skips
    // the string's destructor. The message is copied before the pop releases the value it came
    // from.
    const std::string text = std::string("JavaScript: ") + what + ": " + js_trystring(J, -1, "(no message)");
    js_pop(J, 1);
    context.console(text);
}

}  // namespace

sdk::CommandStatus RunScriptJob(const ScriptJob& job, const ConsoleOutput& console) {
    // The order of these objects matters, as they are destroyed in reverse: the interpreter goes
    // before its budget, and the document before the MuPDF context it uses.
    ChildMupdf mupdf;
    ScriptDocument document(mupdf.get(), job.documentPath);
    HeapBudget budget(job.heapLimit);
    JsState state(budget);
    js_State* J = state.get();
    ScriptContext context{document, console};
    js_setcontext(J, &context);
    if (!Prepare(J, document)) {
        console("JavaScript: out of memory before the script started");
        return sdk::CommandStatus::Error;
    }
    const char* name = job.name.empty() ? "script" : job.name.c_str();
    // Compiles without running; on success the function stays on the stack for CallScript, on
    // failure the error does for ReportError.
    if (js_ploadstring(J, name, job.code.c_str()) != 0) {
        ReportError(J, context, "the script does not compile");
        return sdk::CommandStatus::Error;
    }
    if (!CallScript(J)) {
        ReportError(J, context, "the script stopped with an error");
        return sdk::CommandStatus::Error;
    }
    return sdk::CommandStatus::Done;
}

}  // namespace host
