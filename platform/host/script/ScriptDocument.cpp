/*
 * Gives a script one PDF through MuPDF: the words of its pages, its information entries and saving
 * to a path. MuPDF raises errors by a long jump, so calls that may fail sit in fz_try and leave a
 * flag, which ordinary code then turns into a Failure in the constructor, or into Fail and a null,
 * -1 or false result in the methods. Those methods are noexcept, so C++ exceptions have to end
 * inside them as well. Words are extracted once for a page and kept, while PageWord and InfoValue
 * return text in one shared buffer that the next such call overwrites.
 */
#include "platform/host/script/ScriptDocument.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/ReplacingFile.h"

namespace host {
namespace {

// Replaces MuPDF's default of printing to stderr. The text of a caught error stays available
// through fz_caught_message.
void Discard(void*, const char*) {}

struct InfoName {
    const char* key;
    pdf_obj* name;
};

// PDF_NAME gives built-in name objects that belong to no document and need no dropping, so one
// static table can serve every context. InfoKeys lists the keys in this order.
const std::vector<InfoName>& InfoNames() {
    static const std::vector<InfoName> names{
        {"Title", PDF_NAME(Title)},       {"Author", PDF_NAME(Author)},   {"Subject", PDF_NAME(Subject)},
        {"Keywords", PDF_NAME(Keywords)}, {"Creator", PDF_NAME(Creator)}, {"Producer", PDF_NAME(Producer)},
    };
    return names;
}

pdf_obj* InfoNameOf(std::string_view key) {
    for (const InfoName& entry : InfoNames()) {
        if (key == entry.key) {
            return entry.name;
        }
    }
    return nullptr;
}

bool IsWordSpace(int c) {
    // The first test takes in the control characters too. U+200B, the zero width space, separates
    // words although it shows no gap.
    return c <= ' ' || c == 0xA0 || c == 0x2028 || c == 0x2029 || (c >= 0x2000 && c <= 0x200B) || c == 0x3000;
}

bool IsAsciiPunctuation(unsigned char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
}

// Words are the runs of characters between white space, a line's end ending one too.
std::vector<std::string> SplitWords(const fz_stext_page* text) {
    std::vector<std::string> words;
    std::string word;
    const auto finish = [&] {
        // Runs of white space add no empty words. A moved-from string has no specified content,
        // hence the clear.
        if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    };
    for (const fz_stext_block* block = text->first_block; block != nullptr; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT) {
            continue;
        }
        for (const fz_stext_line* line = block->u.t.first_line; line != nullptr; line = line->next) {
            for (const fz_stext_char* ch = line->first_char; ch != nullptr; ch = ch->next) {
                if (IsWordSpace(ch->c)) {
                    finish();
                    continue;
                }
                char bytes[FZ_UTFMAX];
                // The text is kept as UTF-8, and fz_runetochar returns the number of bytes it
                // wrote: U+00E9 adds two.
                word.append(bytes, static_cast<std::size_t>(fz_runetochar(bytes, ch->c)));
            }
            finish();
        }
    }
    return words;
}

}  // namespace

// No allocator and no locks are passed, so MuPDF uses its default allocator and the context must
// stay with one thread.
ChildMupdf::ChildMupdf() : ctx_(fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT)) {
    if (ctx_ == nullptr) {
        throw std::bad_alloc();
    }
    fz_set_warning_callback(ctx_, Discard, nullptr);
    fz_set_error_callback(ctx_, Discard, nullptr);
}

ChildMupdf::~ChildMupdf() {
    fz_drop_context(ctx_);
}

bool ScriptDocument::IsInfoKey(std::string_view key) {
    return InfoNameOf(key) != nullptr;
}

const std::vector<const char*>& ScriptDocument::InfoKeys() {
    // Built once on first use; the pointers refer to string literals and stay valid.
    static const std::vector<const char*> keys = [] {
        std::vector<const char*> result;
        for (const InfoName& entry : InfoNames()) {
            result.push_back(entry.key);
        }
        return result;
    }();
    return keys;
}

ScriptDocument::ScriptDocument(fz_context* ctx, std::string path)
    : ctx_(ctx), path_(std::move(path)), fileName_(std::filesystem::path(path_).filename().string()) {
    pdf_document* document = nullptr;
    // fz_try rests on setjmp, and a local changed inside it may hold a stale value after the jump
    // unless fz_var marks it. The cleanup below needs the real value of document.
    fz_var(document);
    int pages = 0;
    fz_var(pages);
    bool failed = false;
    fz_try(ctx_) {
        document = pdf_open_document(ctx_, path_.c_str());
        pages = pdf_count_pages(ctx_, document);
    }
    fz_catch(ctx_) {
        failed = true;
    }
    // A constructor that throws gets no destructor call, so a document that opened but whose pages
    // could not be counted is dropped here. The pointer is null if opening failed, which the drop
    // accepts.
    if (failed) {
        pdf_drop_document(ctx_, document);
        throw Failure("the document cannot be opened: " + std::string(fz_caught_message(ctx_)));
    }
    document_ = document;
    pageCount_ = pages;
}

ScriptDocument::~ScriptDocument() {
    pdf_drop_document(ctx_, document_);
}

// Copying the reason can itself run out of memory. The text is then empty, and the caller's return
// value still tells of the failure.
void ScriptDocument::Fail(const char* reason) noexcept {
    try {
        error_ = reason;
    } catch (...) {
        error_.clear();
    }
}

// Gives the words of a page, counted from 0, or null with the error set. The vector belongs to the
// cache, so callers must not free it.
const std::vector<std::string>* ScriptDocument::Words(int page) noexcept {
    if (page < 0 || page >= pageCount_) {
        Fail("no such page");
        return nullptr;
    }
    // A page without text is cached as an empty vector and is not extracted again. A failed
    // extraction is not stored, so the next call tries anew.
    if (const auto found = words_.find(page); found != words_.end()) {
        return &found->second;
    }
    fz_stext_page* text = nullptr;
    fz_var(text);
    bool failed = false;
    fz_try(ctx_) {
        const fz_stext_options options{};
        text = fz_new_stext_page_from_page_number(ctx_, &document_->super, page, &options);
    }
    fz_catch(ctx_) {
        failed = true;
    }
    if (failed) {
        Fail(fz_caught_message(ctx_));
        return nullptr;
    }
    const std::vector<std::string>* result = nullptr;
    // The exception is caught here so that the drop below runs on both paths and the text page is
    // not leaked.
    try {
        result = &words_.emplace(page, SplitWords(text)).first->second;
    } catch (const std::bad_alloc&) {
        Fail("out of memory");
    }
    fz_drop_stext_page(ctx_, text);
    return result;
}

int ScriptDocument::PageWordCount(int page) noexcept {
    const std::vector<std::string>* words = Words(page);
    // The -1 sets a failure apart from a page without words, which gives 0.
    return words != nullptr ? static_cast<int>(words->size()) : -1;
}

const char* ScriptDocument::PageWord(int page, int index, bool strip) noexcept {
    const std::vector<std::string>* words = Words(page);
    if (words == nullptr) {
        return nullptr;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= words->size()) {
        Fail("no such word");
        return nullptr;
    }
    // Stripping moves the ends of a view, so the cached word keeps its punctuation. "(end)."
    // becomes "end", "don't" keeps its inner mark, and "--" becomes an empty string, not null.
    // Bytes of multi-byte UTF-8 characters do not match the ASCII test, so no character is cut in
    // two.
    std::string_view word = (*words)[static_cast<std::size_t>(index)];
    while (strip && !word.empty() && IsAsciiPunctuation(static_cast<unsigned char>(word.front()))) {
        word.remove_prefix(1);
    }
    while (strip && !word.empty() && IsAsciiPunctuation(static_cast<unsigned char>(word.back()))) {
        word.remove_suffix(1);
    }
    try {
        scratch_.assign(word);
    } catch (const std::bad_alloc&) {
        Fail("out of memory");
        return nullptr;
    }
    return scratch_.c_str();
}

const char* ScriptDocument::InfoValue(const char* key) noexcept {
    pdf_obj* name = InfoNameOf(key);
    if (name == nullptr) {
        Fail("not a document information key");
        return nullptr;
    }
    const char* value = nullptr;
    bool failed = false;
    fz_try(ctx_) {
        // A missing Info dictionary or entry is no error: MuPDF's lookups pass null along and the
        // text comes out empty.
        pdf_obj* info = pdf_dict_get(ctx_, pdf_trailer(ctx_, document_), PDF_NAME(Info));
        value = pdf_to_text_string(ctx_, pdf_dict_get(ctx_, info, name));
    }
    fz_catch(ctx_) {
        failed = true;
    }
    if (failed) {
        Fail(fz_caught_message(ctx_));
        return nullptr;
    }
    try {
        // The text belongs to MuPDF's object, which a later SetInfoValue may replace, so it is
        // copied.
        scratch_.assign(value != nullptr ? value : "");
    } catch (const std::bad_alloc&) {
        Fail("out of memory");
        return nullptr;
    }
    return scratch_.c_str();
}

// Changes the document in memory; a file receives the new value through SaveAs.
bool ScriptDocument::SetInfoValue(const char* key, const char* value) noexcept {
    pdf_obj* name = InfoNameOf(key);
    if (name == nullptr) {
        Fail("not a document information key");
        return false;
    }
    bool failed = false;
    fz_try(ctx_) {
        pdf_obj* info = pdf_dict_get(ctx_, pdf_trailer(ctx_, document_), PDF_NAME(Info));
        // A document without an Info dictionary gets one here. The 8 is an initial capacity, not a
        // limit on entries. The put hands the reference over to the trailer, which keeps info
        // alive for the write below.
        if (!pdf_is_dict(ctx_, info)) {
            info = pdf_add_new_dict(ctx_, document_, 8);
            // Adding an object can start a new xref section with a trailer
            // of its own, so the trailer is looked up only now.
            pdf_dict_put_drop(ctx_, pdf_trailer(ctx_, document_), PDF_NAME(Info), info);
        }
        pdf_dict_put_text_string(ctx_, info, name, value);
    }
    fz_catch(ctx_) {
        failed = true;
    }
    if (failed) {
        Fail(fz_caught_message(ctx_));
    }
    return !failed;
}

namespace {

// Nothing there yet, or a regular file that begins as a PDF does.
bool MayBeReplacedByPdf(const std::string& path) {
    struct stat status {};
    // lstat does not follow links, so a symbolic link is refused even when it leads to a PDF. An
    // error other than a missing file refuses the path as well.
    if (::lstat(path.c_str(), &status) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISREG(status.st_mode)) {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    std::array<char, 1024> head{};
    file.read(head.data(), head.size());
    // The marker may stand anywhere in the first 1024 bytes. For a shorter file gcount gives what
    // was read; an empty or unreadable one yields nothing and is refused.
    return std::string_view(head.data(), static_cast<std::size_t>(file.gcount())).find("%PDF-") !=
           std::string_view::npos;
}

}  // namespace

bool ScriptDocument::SaveAs(const char* path) noexcept {
    std::string target;
    try {
        std::filesystem::path requested(path);
        if (requested.empty()) {
            Fail("no path to save to");
            return false;
        }
        // A relative path counts from the document's folder, not the working directory: "out.pdf"
        // for /docs/in.pdf becomes /docs/out.pdf.
        if (requested.is_relative()) {
            requested = std::filesystem::path(path_).parent_path() / requested;
        }
        target = requested.string();
    } catch (...) {
        Fail("the path cannot be used");
        return false;
    }
    // A script runs with the user's rights; it may write a PDF anywhere the
    // user may, but it never replaces a file that holds something else.
    if (!MayBeReplacedByPdf(target)) {
        Fail("saveAs replaces only PDF files, and this is not one");
        return false;
    }
    // MuPDF writes to a temporary path, and Commit is reached after that write has succeeded, so a
    // failed write does not touch the target.
    std::optional<lintel::common::ReplacingFile> replacement;
    try {
        replacement.emplace(lintel::common::ReplacingFile::Beside(target));
    } catch (const std::system_error& failure) {
        const std::string reason = "cannot create a file beside " + target + ": " + failure.code().message();
        Fail(reason.c_str());
        return false;
    } catch (...) {
        Fail("out of memory");
        return false;
    }
    bool failed = false;
    const char* temporary = replacement->TemporaryPath().c_str();
    fz_try(ctx_) {
        pdf_write_options options = pdf_default_write_options;
        pdf_save_document(ctx_, document_, temporary, &options);
    }
    fz_catch(ctx_) {
        failed = true;
    }
    if (failed) {
        Fail(fz_caught_message(ctx_));
        return false;
    }
    try {
        replacement->Commit();
    } catch (...) {
        Fail("the saved file cannot take its name");
        return false;
    }
    return true;
}

}  // namespace host
