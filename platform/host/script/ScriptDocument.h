// The document a script runs on, inside the child process that runs it: a
// MuPDF context of the child's own and the PDF re-opened from its path. It
// shares nothing with the host's contexts, whose locks other threads of the
// parent may have held when the child was forked.
#pragma once

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/base/Failure.h"

namespace host {

// A fresh MuPDF context without locks: the child has one thread.
class ChildMupdf {
public:
    // Throws std::bad_alloc when MuPDF cannot make the context.
    ChildMupdf();
    ~ChildMupdf();
    ChildMupdf(const ChildMupdf&) = delete;
    ChildMupdf& operator=(const ChildMupdf&) = delete;

    fz_context* get() const { return ctx_; }

private:
    fz_context* ctx_;
};

// What a script may read and change of its document. The script engine
// calls these from code that unwinds with longjmp, so none of them throws:
// a failure gives false or null and leaves its reason in error().
class ScriptDocument {
public:
    // The document information keys a script may read and write.
    static bool IsInfoKey(std::string_view key);
    static const std::vector<const char*>& InfoKeys();

    // Raises Failure when the file cannot be opened as a PDF.
    ScriptDocument(fz_context* ctx, std::string path);
    ~ScriptDocument();
    ScriptDocument(const ScriptDocument&) = delete;
    ScriptDocument& operator=(const ScriptDocument&) = delete;

    const std::string& path() const { return path_; }
    const std::string& fileName() const { return fileName_; }
    int pageCount() const { return pageCount_; }

    // The number of words on a page; -1 when the page is not in the document.
    int PageWordCount(int page) noexcept;
    // The nth word of a page; with strip, without punctuation at its ends.
    // Valid until the next call.
    const char* PageWord(int page, int index, bool strip) noexcept;
    // The value under an information key, empty when unset. Valid until the next call.
    const char* InfoValue(const char* key) noexcept;
    bool SetInfoValue(const char* key, const char* value) noexcept;
    // Writes the document with its changes to path (relative to the
    // document's folder when not absolute), through a temporary file beside
    // it so that a failed write leaves any earlier file as it was.
    bool SaveAs(const char* path) noexcept;

    const char* error() const noexcept { return error_.c_str(); }

private:
    const std::vector<std::string>* Words(int page) noexcept;
    void Fail(const char* reason) noexcept;

    fz_context* ctx_;
    pdf_document* document_ = nullptr;
    std::string path_;
    std::string fileName_;
    int pageCount_ = 0;
    std::map<int, std::vector<std::string>> words_;
    std::string scratch_;
    std::string error_;
};

}  // namespace host
