/*
 * Adds annotations and outline items to an open PDF by editing its objects through MuPDF. Both
 * entry points work in two phases: C++ code first checks the input and prepares strings and
 * numbers, then a Guarded block makes the MuPDF calls. MuPDF reports errors with longjmp, which
 * skips destructors, so the second phase uses only what was prepared outside it. References made
 * there are released in fz_always blocks, and errors are passed on to Guarded with fz_rethrow.
 */
#include "platform/host/viewer/DocumentEdits.h"

#include <cmath>
#include <ctime>
#include <string_view>

#include "platform/host/base/TextEncoding.h"

namespace host {
namespace {

// Compares exactly, including case.
bool IsOneOf(std::string_view subtype, std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names) {
        if (subtype == name) {
            return true;
        }
    }
    return false;
}

// What a subtype adds to the common entries, worked out before MuPDF's error
// frame so that nothing inside it owns memory.
struct AnnotationExtras {
    bool iconAndRotation = false;
    bool borderStyle = false;
    bool lineEnds = false;
    std::int64_t borderWidth = 0;
};

// The border width is rounded to a whole number, halves upwards: 1.5 gives 2 and 0.4 gives 0.
AnnotationExtras ExtrasFor(const AnnotationSpec& spec) {
    AnnotationExtras extras;
    extras.iconAndRotation = IsOneOf(spec.subtype, {"Text", "FreeText"});
    extras.borderStyle = IsOneOf(spec.subtype, {"Square", "Circle", "Ink", "Line"});
    extras.lineEnds = spec.subtype == "Line";
    extras.borderWidth = static_cast<std::int64_t>(std::floor(spec.borderWidth + 0.5));
    return extras;
}

// An empty text leaves the key untouched. The _drop form hands the new string's reference to the
// dictionary, so nothing is left to release here.
void PutTextString(fz_context* ctx, pdf_obj* dict, const char* key, const std::string& bytes) {
    if (!bytes.empty()) {
        pdf_dict_puts_drop(ctx, dict, key, pdf_new_string(ctx, bytes.data(), bytes.size()));
    }
}

// The caller owns the returned array. If a push fails, the array is dropped before the error goes
// on, since the caller has not received it yet.
pdf_obj* NewRealArray(fz_context* ctx, pdf_document* doc, const double* values, std::size_t count) {
    pdf_obj* array = pdf_new_array(ctx, doc, static_cast<int>(count));
    fz_try(ctx) {
        for (std::size_t index = 0; index < count; ++index) {
            pdf_array_push_real(ctx, array, values[index]);
        }
    }
    fz_catch(ctx) {
        pdf_drop_obj(ctx, array);
        fz_rethrow(ctx);
    }
    return array;
}

// The texts of an annotation as PDF string bytes.
struct AnnotationTexts {
    std::string title;
    std::string subject;
    std::string contents;
};

// Must run inside an fz_try, because any of its calls may throw; AddAnnotation removes the partly
// written annotation in that case.
void WriteAnnotation(fz_context* ctx, pdf_page* page, pdf_annot* annot, const AnnotationSpec& spec,
                     const AnnotationTexts& texts, const AnnotationExtras& extras, std::int32_t rotation) {
    pdf_document* doc = page->doc;
    // Borrowed from the annotation, so it is not dropped here.
    pdf_obj* obj = pdf_annot_obj(ctx, annot);
    const float colour[3] = {static_cast<float>(spec.colour[0]), static_cast<float>(spec.colour[1]),
                             static_cast<float>(spec.colour[2])};
    pdf_set_annot_color(ctx, annot, 3, colour);
    PutTextString(ctx, obj, "T", texts.title);
    pdf_set_annot_flags(ctx, annot, spec.flags);
    PutTextString(ctx, obj, "Subj", texts.subject);
    PutTextString(ctx, obj, "Contents", texts.contents);
    if (!spec.quadPoints.empty()) {
        pdf_dict_put_drop(ctx, obj, PDF_NAME(QuadPoints),
                          NewRealArray(ctx, doc, spec.quadPoints.data(), spec.quadPoints.size()));
    }
    if (extras.iconAndRotation) {
        pdf_dict_put_name(ctx, obj, PDF_NAME(Name), "Comment");
        pdf_dict_put_int(ctx, obj, PDF_NAME(Rotate), rotation);
    }
    if (extras.borderStyle) {
        // The dictionary already belongs to the annotation when it is returned, so the two entries
        // below go straight into it. The style name S stands for a solid line.
        pdf_obj* border = pdf_dict_put_dict(ctx, obj, PDF_NAME(BS), 2);
        pdf_dict_put_int(ctx, border, PDF_NAME(W), extras.borderWidth);
        pdf_dict_put(ctx, border, PDF_NAME(S), PDF_NAME(S));
    }
    const UserRect& rect = spec.rect;
    if (extras.lineEnds) {
        // A line runs from the left-bottom to the right-top point of the rectangle: left 10, top
        // 50, right 90, bottom 20 gives [10 20 90 50].
        const double ends[4] = {rect.left, rect.bottom, rect.right, rect.top};
        pdf_dict_put_drop(ctx, obj, PDF_NAME(L), NewRealArray(ctx, doc, ends, 4));
    }
    pdf_set_annot_modification_date(ctx, annot, static_cast<int64_t>(std::time(nullptr)));
    // The appearance is made from the entries above; the rectangle the
    // caller gave is kept as given, after MuPDF has fitted one to it.
    pdf_update_annot(ctx, annot);
    const double corners[4] = {rect.left, rect.bottom, rect.right, rect.top};
    pdf_dict_put_drop(ctx, obj, PDF_NAME(Rect), NewRealArray(ctx, doc, corners, 4));
}

}  // namespace

// Each UTF-16 unit is written high byte first after the mark FE FF, so "A" becomes FE FF 00 41. A
// character outside the basic plane takes two units, four bytes. An empty input still yields the
// two bytes of the mark.
std::string Utf16BeTextString(const std::string& utf8) {
    std::string bytes{'\xFE', '\xFF'};
    for (const char16_t unit : Utf8ToUtf16(utf8)) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

void AddAnnotation(PdfDocument& document, std::int32_t pageIndex, const AnnotationSpec& spec) {
    fz_context* ctx = Mupdf();
    const enum pdf_annot_type type =
        Guarded([&]() noexcept { return pdf_annot_type_from_string(ctx, spec.subtype.c_str()); });
    if (type == PDF_ANNOT_UNKNOWN) {
        throw sdk::HostError(sdk::kErrorGeneral, "unknown annotation subtype: " + spec.subtype);
    }
    // Each quad has four points of two numbers. An empty list passes, as do 8 or 16 numbers; 12
    // are refused before the page is loaded.
    if (spec.quadPoints.size() % 8 != 0) {
        throw sdk::HostError(sdk::kErrorGeneral, "quad points come in eights");
    }
    const PdfPage page(document, pageIndex);
    // Empty texts skip the conversion, whose byte-order mark would make them non-empty and have
    // PutTextString write them.
    const AnnotationTexts texts{spec.title.empty() ? std::string() : Utf16BeTextString(spec.title),
                                spec.subject.empty() ? std::string() : Utf16BeTextString(spec.subject),
                                spec.contents.empty() ? std::string() : Utf16BeTextString(spec.contents)};
    const AnnotationExtras extras = ExtrasFor(spec);
    const std::int32_t rotation = page.rotation();
    pdf_page* pdfPage = page.get();
    Guarded([&]() noexcept {
        // Stands outside the fz_try: if creation itself fails, there is no annotation to drop or
        // delete.
        pdf_annot* annot = pdf_create_annot(ctx, pdfPage, type);
        fz_try(ctx) {
            WriteAnnotation(ctx, pdfPage, annot, spec, texts, extras, rotation);
        }
        fz_always(ctx) {
            // Gives up only the reference pdf_create_annot returned; the page's list holds its
            // own, which keeps annot valid for the deletion in the catch block.
            pdf_drop_annot(ctx, annot);
        }
        fz_catch(ctx) {
            // Half an annotation is worse than none.
            fz_try(ctx) {
                pdf_delete_annot(ctx, pdfPage, annot);
            }
            fz_catch(ctx) {}
            fz_rethrow(ctx);
        }
    });
}

void AppendOutlineItem(PdfDocument& document, const std::string& title,
                       const OutlineDestination& destination) {
    fz_context* ctx = Mupdf();
    pdf_document* doc = document.get();
    // Looked up before the outline is touched, so a failed lookup changes nothing.
    pdf_obj* pageObject = FindPageObject(doc, destination.pageIndex);
    const std::string titleBytes = Utf16BeTextString(title);
    Guarded([&]() noexcept {
        pdf_obj* item = nullptr;
        pdf_obj* target = nullptr;
        // Both are assigned inside the fz_try and read after a possible longjmp; without fz_var
        // the compiler might keep a stale value in a register.
        fz_var(item);
        fz_var(target);
        fz_try(ctx) {
            pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
            pdf_obj* outlines = pdf_dict_get(ctx, root, PDF_NAME(Outlines));
            if (!pdf_is_dict(ctx, outlines)) {
                pdf_obj* made = pdf_add_new_dict(ctx, doc, 4);
                pdf_dict_put(ctx, made, PDF_NAME(Type), PDF_NAME(Outlines));
                // The reference to the new dictionary passes to the catalog, so outlines is
                // fetched again as a borrowed pointer, the same as for an existing outline.
                pdf_dict_put_drop(ctx, root, PDF_NAME(Outlines), made);
                outlines = pdf_dict_get(ctx, root, PDF_NAME(Outlines));
            }
            // pdf_add_new_dict returns an indirect reference, so the Prev, Next, First and Last
            // links below name one shared object instead of holding copies.
            item = pdf_add_new_dict(ctx, doc, 4);
            pdf_dict_put_drop(ctx, item, PDF_NAME(Title),
                              pdf_new_string(ctx, titleBytes.data(), titleBytes.size()));
            pdf_dict_put(ctx, item, PDF_NAME(Parent), outlines);
            // An explicit destination: the page, the name XYZ, the left and top coordinates, and
            // the zoom.
            target = pdf_new_array(ctx, doc, 5);
            pdf_array_push(ctx, target, pageObject);
            pdf_array_push(ctx, target, PDF_NAME(XYZ));
            pdf_array_push_real(ctx, target, destination.topLeft.x);
            pdf_array_push_real(ctx, target, destination.topLeft.y);
            pdf_array_push_real(ctx, target, destination.zoom);
            pdf_dict_put(ctx, item, PDF_NAME(Dest), target);
            // Linked in last, so that a failure above leaves the outline as it was.
            pdf_obj* last = pdf_dict_get(ctx, outlines, PDF_NAME(Last));
            // With an existing last item, the two are linked to each other and First stays. In an
            // empty outline the new item becomes both First and Last.
            if (pdf_is_dict(ctx, last)) {
                pdf_dict_put(ctx, item, PDF_NAME(Prev), last);
                pdf_dict_put(ctx, last, PDF_NAME(Next), item);
            } else {
                pdf_dict_put(ctx, outlines, PDF_NAME(First), item);
            }
            pdf_dict_put(ctx, outlines, PDF_NAME(Last), item);
            // A negative count means a closed outline; its size still grows.
            const int count = pdf_dict_get_int(ctx, outlines, PDF_NAME(Count));
            // 3 becomes 4 and -3 becomes -4; a missing count reads as 0 and becomes 1.
            pdf_dict_put_int(ctx, outlines, PDF_NAME(Count), count < 0 ? count - 1 : count + 1);
        }
        fz_always(ctx) {
            // The dictionaries keep their own references, so these drops release only the local
            // ones; a pointer still null after an early failure is ignored.
            pdf_drop_obj(ctx, target);
            pdf_drop_obj(ctx, item);
        }
        fz_catch(ctx) {
            fz_rethrow(ctx);
        }
    });
}

}  // namespace host
