// The stream form of a cabinet: one JSON object a person can read and edit.
//
// Writing: booleans; integers without a fraction; doubles always with a
// fraction or an exponent, in the shortest form that reads back to the same
// bits; NaN and infinities as null (JSON has no such numbers), which reads
// back as a missing key; text as UTF-8; sub-cabinets as nested objects;
// pointer values left out. Keys in cabinet order, two-space indentation,
// final newline.
//
// Reading: a number without fraction or exponent that fits 32 bits becomes
// an integer, any other number a double; a number too large for a double
// (such as 1e999) is an error, one too small is zero. Null and arrays are no cabinet values: their key counts
// as missing. A repeated key takes the last value, at the first key's place.
// Malformed UTF-8 and lone surrogate escapes become U+FFFD; keys holding
// U+0000 are dropped, since the host's key API cannot name them. A leading
// UTF-8 byte-order mark is skipped. Anything else that is not exactly one
// JSON object (with surrounding white space), or that nests deeper than
// kMaxJsonDepth, is not a cabinet.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/host/base/Failure.h"
#include "platform/host/cabinet/Cabinet.h"

namespace host {

// Objects and arrays together. Settings need a handful; the bound keeps what
// is read within what writing, copying and destroying a cabinet (each
// recursive) handle on any thread's stack.
inline constexpr int kMaxJsonDepth = 1000;

[[nodiscard]] std::string WriteCabinetJson(const Cabinet& cabinet);
// Raises Failure, saying "line L, column C: reason", when the text is no
// cabinet.
[[nodiscard]] Cabinet ReadCabinetJson(std::string_view text);

// The text of a small file a person keeps beside a run (a sequence, a
// settings file). Raises Failure with the reason when it cannot be read or
// is larger than a cabinet file can sensibly be.
[[nodiscard]] std::string ReadCabinetFileText(const std::filesystem::path& file);

}  // namespace host
