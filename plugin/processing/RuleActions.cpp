/*
 * Carries out the rules' actions on one searched document. ApplyMatchingRuleActions picks the
 * rules whose Results name the document's path and hands each to ApplyRuleActions, which runs the
 * script first and the copy second. Failures do not travel back as return values: RecordError puts
 * them into the settings' Errors and the log, and the run goes on. Scripts in both text forms go
 * through the one RunScript template, and copies go through CopyToNewFile, which creates its
 * target exclusively.
 */
#include "plugin/processing/RuleActions.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "plugin/base/FileHandle.h"
#include "plugin/base/FilePaths.h"
#include "plugin/base/Utf8Codec.h"
#include "plugin/host/HostCommands.h"
#include "plugin/host/HostServices.h"
#include "plugin/processing/ProcessingLog.h"

namespace lintel {
namespace {

// Runs one script; putScript puts ScriptCode into the parameters cabinet.
template <typename PutScript>
std::int16_t RunScript(const CAcrobatDoc& document, PutScript&& putScript) {
    // Every way of not running gives kScriptFailed: a closed document here, a missing command
    // below, and a host error through the value_or at the end. Callers therefore need to look at
    // the status alone.
    if (!document.IsOpen()) {
        return kScriptFailed;
    }
    return HostTry([&]() -> std::int16_t {
               const CHostCommand command("JavaScript");
               if (!command) {
                   return kScriptFailed;
               }
               {
                   const CCabinet config;
                   config.Ref().PutInteger("UIPolicy", 3);
                   command.SetConfig(config.Ref());
               }
               const CCabinet params;
               putScript(params.Ref());
               params.Ref().PutHostText("ScriptName", "");
               command.SetParams(params.Ref());

               const std::string path = HostDocumentPath(document.Handle());
               const std::string baseName = BaseName(path);
               // An inputs cabinet the host refuses leaves the command without
               // inputs; the command itself decides what that means.
               HostErrorFrame([&] {
                   // This inner frame keeps a host error raised while filling the inputs from
                   // reaching the outer HostTry, which would give up the script before Execute.
                   const CCabinet inputs;
                   inputs.Ref().PutHostText("BaseFileName", baseName);
                   inputs.Ref().PutHostText("OrigExtension", Extension(path));
                   inputs.Ref().PutText("BaseFileNameASText", DecodeUtf8(baseName));
                   PutDocumentPointer(inputs.Ref(), "PDDoc", document.Handle());
                   command.SetInputs(inputs.Ref());
               });
               return static_cast<std::int16_t>(command.Execute());
           })
        .value_or(kScriptFailed);
}

// How many numbered names a copy tries before it gives up: a folder that
// full is not what a user meant, and the search for a free name must end.
constexpr std::uint32_t kMaxNumberedNames = 100000;

// Copies what remains of input to output; the error number, 0 for success.
int CopyContents(CFileHandle& input, CFileHandle& output) {
    std::array<unsigned char, 1 << 16> buffer{};
    for (;;) {
        std::size_t count = 0;
        // A read of zero bytes without an error is the end of the input and returns 0; a failed
        // read returns its error number from the same line.
        if (const int error = input.Read(buffer.data(), buffer.size(), count); error != 0 || count == 0) {
            return error;
        }
        if (const int error = output.WriteAll(buffer.data(), count); error != 0) {
            return error;
        }
    }
}

// Compares whole decoded paths, so path must be spelled just as it was when the matches were
// recorded; another spelling of the same file does not match.
bool MatchedDocument(const CTextSearchRule& rule, const std::string& path) {
    const std::u16string wanted = DecodePath(path);
    return std::any_of(rule.Results.begin(), rule.Results.end(),
                       [&](const CFindTextEntryW& entry) { return entry.file == wanted; });
}

void RecordError(CSearchSettings& settings, const std::string& text) {
    settings.Errors.push_back(text);
    LogEntry("Error", text);
}

void RunRuleAction(CSearchSettings& settings, const CTextSearchRule& rule, const CAcrobatDoc& document,
                   const std::string& path) {
    const std::string script = BuildRuleScript(BaseName(path), rule.ActionCode);
    // Only kScriptDone counts as success; any other status the command gives is recorded as an
    // error, not just kScriptFailed.
    if (RunRuleScript(document, script) != kScriptDone) {
        RecordError(settings, "Error occured while executed JavaScript code for rule (" +
                                  EncodeUtf8(rule.RegExp) + "), document: " + path);
    }
}

void CopyAction(CSearchSettings& settings, CTextSearchRule& rule, const std::string& path) {
    // The path returned can differ from the one asked for when that name was taken, so the
    // messages and FilesCopied below use the returned one.
    const std::optional<std::string> copied = CopyToNewFile(path, CopyDestination(rule, path));
    if (!copied.has_value()) {
        RecordError(settings, "Error occured while copying file for rule (" + EncodeUtf8(rule.RegExp) +
                                  "), document: " + path);
        return;
    }
    const std::string& destination = *copied;
    const std::string text = "File copied (" + path + ") -> (" + destination + ")";
    // FilesCopied is a flat list of pairs, source and then destination: two copies give four
    // entries. Both must be added together, or later pairs shift.
    rule.FilesCopied.push_back(path);
    rule.FilesCopied.push_back(destination);
    LogEntry("Action", text);
    settings.ActionMessages.push_back(text);
}

}  // namespace

bool ApplyMatchingRuleActions(CSearchSettings& settings, const CAcrobatDoc& document,
                              const std::string& path) {
    for (CTextSearchRule& rule : settings.Rules) {
        // A rule without an action is passed over before its StopSearchOnMatch is looked at, so it
        // cannot keep later rules from acting.
        if (!rule.ExecuteCode && !rule.CopyFile) {
            continue;
        }
        if (!MatchedDocument(rule, path)) {
            continue;
        }
        ApplyRuleActions(settings, rule, document, path);
        if (rule.StopSearchOnMatch) {
            break;
        }
    }
    return true;
}

bool ApplyRuleActions(CSearchSettings& settings, CTextSearchRule& rule, const CAcrobatDoc& document,
                      const std::string& path) {
    if (!document.IsOpen()) {
        return true;
    }
    // Entered before the actions run, so the document counts as applied even when the script or
    // the copy then fails.
    rule.FilesApplied.insert(path);
    if (rule.ExecuteCode) {
        RunRuleAction(settings, rule, document, path);
    }
    // An empty CopyFolder means no copy, though the rule still counts as applied. CopyDestination
    // would otherwise build a path relative to the current directory.
    if (rule.CopyFile && !rule.CopyFolder.empty()) {
        CopyAction(settings, rule, path);
    }
    return true;
}

std::int16_t RunRuleScript(const CAcrobatDoc& document, const std::string& script) {
    return RunScript(document, [&](const CCabinetRef& params) { params.PutHostText("ScriptCode", script); });
}

std::int16_t RunFileScript(const CAcrobatDoc& document, std::u16string_view script) {
    return RunScript(document, [&](const CCabinetRef& params) { params.PutText("ScriptCode", script); });
}

// Works byte by byte on UTF-8. Bytes from 0x80 up are copied unchanged, so multi-byte characters
// stay whole, apart from the two line separators, which are recognised as three-byte sequences.
std::string EscapeJavaScriptString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because a plain char may be negative for bytes from 0x80 up and would then
        // pass the test for control characters below.
        const auto byte = static_cast<unsigned char>(text[i]);
        // U+2028 and U+2029 end a line inside a literal as "\n" does.
        const std::string_view rest = text.substr(i, 3);
        if (rest == "\u2028" || rest == "\u2029") {
            escaped += rest == "\u2028" ? "\\u2028" : "\\u2029";
            // Together with the loop's own step this passes over all three bytes of the separator.
            i += 2;
            continue;
        }
        switch (byte) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\'':
                escaped += "\\'";
                break;
            case '"':
                escaped += "\\\"";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '<':
                escaped += "\\x3c";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    // Two hex digits, high half first: byte 0x1B becomes \x1b and 0x7F becomes
                    // \x7f.
                    escaped += "\\x";
                    escaped += kHex[byte >> 4];
                    escaped += kHex[byte & 0x0F];
                } else {
                    escaped += static_cast<char>(byte);
                }
        }
    }
    return escaped;
}

std::string BuildRuleScript(std::string_view baseName, std::u16string_view actionCode) {
    // Only the name is escaped, since it lands inside a literal; actionCode is script source and
    // must go in as it is.
    return "var originalFileName = '" + EscapeJavaScriptString(baseName) + "'; " + EncodeUtf8(actionCode);
}

std::string CopyDestination(const CTextSearchRule& rule, std::string_view path) {
    std::string folder = EncodeUtf8(rule.CopyFolder);
    // Folders chosen on this system come without a separator at their end.
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    // With folder "/out", prefix "a_", base name "x" and suffix "_b" this gives "/out/a_x_b.pdf".
    return folder + EncodeUtf8(rule.Prefix) + BaseName(path) + EncodeUtf8(rule.Suffix) + ".pdf";
}

std::optional<std::string> CopyToNewFile(const std::string& source, const std::string& destination) {
    CFileHandle input = CFileHandle::Open(source, O_RDONLY);
    if (!input.IsValid()) {
        return std::nullopt;
    }
    // Number 0 stands for the plain destination, so up to 100001 names are tried. The input is
    // opened once, outside the loop, and is still at its start for whichever candidate succeeds,
    // because a taken name is skipped before anything is read.
    for (std::uint32_t number = 0; number <= kMaxNumberedNames; ++number) {
        const std::string candidate = number == 0 ? destination : NumberedPath(destination, number);
        // Exclusive creation fails on anything already there, a symbolic
        // link included, so a copy never lands where a link points.
        CFileHandle output = CFileHandle::Open(candidate, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
        if (!output.IsValid()) {
            // Only a taken name leads to the next number. Other errors, such as a missing folder,
            // would most likely repeat for every candidate, so they end the copy. errno must be
            // read before any other call can change it.
            if (errno == EEXIST) {
                continue;
            }
            return std::nullopt;
        }
        // Close is part of the test because some file systems report a failed write only then. On
        // failure the unlink below removes a file this call created itself, as O_EXCL guarantees.
        if (CopyContents(input, output) == 0 && output.Close() == 0) {
            return candidate;
        }
        ::unlink(candidate.c_str());
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace lintel
