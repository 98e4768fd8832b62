/*
 * Answers read-only queries about PDF objects through a table of functions built on MuPDF. Each
 * entry turns its handle into a pdf_obj and runs the MuPDF calls inside Guarded; objects found go
 * back out as handles. A caller steps through containers with DictGet and ArrayGet, asks
 * ObjGetType what it has reached, then reads it as text or a number. No state is kept here between
 * calls.
 */
#include "platform/host/pdf/CosObjects.h"

#include <algorithm>
#include <cstring>

#include "platform/host/pdf/MupdfContext.h"
#include "platform/host/plugins/TableInstances.h"

namespace host {
namespace {

sdk::CosType ObjGetType(sdk::CosObject handle) {
    pdf_obj* object = ToObject(handle);
    return Guarded([object]() noexcept {
        fz_context* ctx = Mupdf();
        if (object == nullptr || pdf_is_null(ctx, object)) {
            return sdk::CosType::Null;
        }
        if (pdf_is_bool(ctx, object)) {
            return sdk::CosType::Boolean;
        }
        if (pdf_is_int(ctx, object)) {
            return sdk::CosType::Integer;
        }
        if (pdf_is_real(ctx, object)) {
            return sdk::CosType::Real;
        }
        if (pdf_is_name(ctx, object)) {
            return sdk::CosType::Name;
        }
        if (pdf_is_string(ctx, object)) {
            return sdk::CosType::String;
        }
        if (pdf_is_array(ctx, object)) {
            return sdk::CosType::Array;
        }
        // Must come before the dictionary test: MuPDF also counts a stream as a dictionary, so the
        // other order would report streams as Dictionary.
        if (pdf_is_stream(ctx, object)) {
            return sdk::CosType::Stream;
        }
        if (pdf_is_dict(ctx, object)) {
            return sdk::CosType::Dictionary;
        }
        return sdk::CosType::Null;
    });
}

sdk::CosObject DictGet(sdk::CosObject handle, const char* key) {
    pdf_obj* object = ToObject(handle);
    if (object == nullptr || key == nullptr) {
        return nullptr;
    }
    return ToHandle(Guarded([object, key]() noexcept {
        fz_context* ctx = Mupdf();
        return pdf_is_dict(ctx, object) ? pdf_dict_gets(ctx, object, key) : nullptr;
    }));
}

// Returns the full length without the terminator, even when the copy is cut short, so a caller can
// ask with a null buffer and then allocate one byte more. "Title" into 4 bytes stores "Tit" and a
// terminator, and returns 5. The size check also keeps size - 1 from wrapping at zero.
std::size_t CopyText(const char* text, std::size_t length, char* buffer, std::size_t size) {
    if (buffer != nullptr && size > 0) {
        const std::size_t copied = std::min(length, size - 1);
        std::memcpy(buffer, text, copied);
        buffer[copied] = '\0';
    }
    return length;
}

std::size_t ObjGetText(sdk::CosObject handle, char* buffer, std::size_t size) {
    pdf_obj* object = ToObject(handle);
    // pdf_to_text_string decodes PDFDocEncoding and UTF-16 strings into
    // UTF-8 kept by the object itself, so nothing needs freeing here.
    const char* text = Guarded([object]() noexcept -> const char* {
        fz_context* ctx = Mupdf();
        if (pdf_is_name(ctx, object)) {
            return pdf_to_name(ctx, object);
        }
        if (pdf_is_string(ctx, object)) {
            return pdf_to_text_string(ctx, object);
        }
        // Other types still yield a terminated string, since strlen below cannot take null.
        return "";
    });
    return CopyText(text, std::strlen(text), buffer, size);
}

// MuPDF gives 0 for an object that is no number, so only ObjGetType tells that from a real zero.
std::int32_t ObjGetInteger(sdk::CosObject handle) {
    pdf_obj* object = ToObject(handle);
    return Guarded([object]() noexcept { return static_cast<std::int32_t>(pdf_to_int(Mupdf(), object)); });
}

std::int32_t ArrayGetLength(sdk::CosObject handle) {
    pdf_obj* object = ToObject(handle);
    return Guarded([object]() noexcept { return static_cast<std::int32_t>(pdf_array_len(Mupdf(), object)); });
}

// MuPDF returns null for an index outside the array or an object that is no array.
sdk::CosObject ArrayGet(sdk::CosObject handle, std::int32_t index) {
    pdf_obj* object = ToObject(handle);
    return ToHandle(Guarded([object, index]() noexcept { return pdf_array_get(Mupdf(), object, index); }));
}

}  // namespace

const sdk::CosTable& CosTableInstance() {
    // Built once, on first use, and alive until the program ends, so callers may keep the
    // reference. Designated initialisers must follow the order in which CosTable declares its
    // fields.
    static const sdk::CosTable table{
        .version = sdk::MakeVersion(6, 0),
        .ObjGetType = ObjGetType,
        .DictGet = DictGet,
        .ObjGetText = ObjGetText,
        .ObjGetInteger = ObjGetInteger,
        .ArrayGetLength = ArrayGetLength,
        .ArrayGet = ArrayGet,
    };
    return table;
}

}  // namespace host
