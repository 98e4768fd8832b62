/*
 * Holds the closing, failing and encoding range check that reading and writing share; both ways of
 * closing drop whatever the buffer still holds.
 */
#include "plugin/base/TextFileBase.h"

#include "plugin/base/TextFileException.h"

namespace lintel {

bool IsKnownEncoding(std::int32_t encoding) {
    return encoding >= kEncodingAnsi && encoding <= kEncodingUtf8;
}

void CTextFileBase::Close() {
    file_.Close();
    EmptyBuffer();
    endOfFile_ = false;
}

void CTextFileBase::Fail(int errorCode) {
    file_.Close();
    EmptyBuffer();
    throw CTextFileException(errorCode);
}

}  // namespace lintel
