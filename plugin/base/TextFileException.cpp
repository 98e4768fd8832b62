/*
 * Builds the message from the system's text for the error number and keeps the number.
 */
#include "plugin/base/TextFileException.h"

#include <string>
#include <system_error>

namespace lintel {

CTextFileException::CTextFileException(std::int32_t errorCode)
    : std::runtime_error("Text file error: " + std::system_category().message(errorCode)),
      errorCode_(errorCode) {}

}  // namespace lintel
