// The objects of a PDF file as the file stores them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CoreTable.h"
#include "HostTypes.h"

namespace sdk {

enum class CosType : std::int32_t {
    Null = 0,
    Boolean,
    Integer,
    Real,
    Name,
    String,
    Array,
    Dictionary,
    Stream,
};

struct CosTable {
    static constexpr const char* kName = "Cos";
    std::uint32_t version;
    // A null handle is the null object.
    CosType (*ObjGetType)(CosObject object);
    // The entry under key; null when missing or when object is not a dictionary.
    CosObject (*DictGet)(CosObject object, const char* key);
    // A name, or a string decoded from the PDF text encodings, as UTF-8; same
    // buffer contract as ModelTable::DocGetPathText. Empty for other kinds.
    std::size_t (*ObjGetText)(CosObject object, char* buffer, std::size_t size);
    std::int32_t (*ObjGetInteger)(CosObject object);
    std::int32_t (*ArrayGetLength)(CosObject object);
    CosObject (*ArrayGet)(CosObject object, std::int32_t index);
};

}  // namespace sdk
