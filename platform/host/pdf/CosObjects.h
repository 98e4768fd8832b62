// PDF objects behind the Cos handles: a handle is the MuPDF object itself,
// borrowed from its document and valid while the document is open.
#pragma once

#include <mupdf/pdf.h>

#include "platform/sdk/HostTypes.h"

namespace host {

inline pdf_obj* ToObject(sdk::CosObject object) {
    return reinterpret_cast<pdf_obj*>(const_cast<sdk::CosObjectRecord*>(object));
}

inline sdk::CosObject ToHandle(pdf_obj* object) {
    return reinterpret_cast<sdk::CosObject>(object);
}

}  // namespace host
