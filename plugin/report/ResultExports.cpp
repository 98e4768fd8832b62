#include "plugin/report/ResultExports.h"

#include <array>
#include <cstdio>

#include "plugin/host/HostServices.h"
#include "plugin/model/TextUtilities.h"
#include "plugin/processing/FilePaths.h"
#include "plugin/report/TextFileWrite.h"
#include "plugin/report/Utf8Codec.h"

namespace lintel {
namespace {

constexpr std::u16string_view kCsvHeader =
    u"File,Page,Text,Left,Right,Top,Bottom,Rule Number,Rule Description";

std::u16string Decimal(double value) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%3.1f", value);
    return DecodeUtf8(text.data());
}

std::u16string CsvRow(const CFindTextEntryW& record, std::size_t ruleNumber,
                      const std::u16string& description) {
    const sdk::FixedRect& rect = record.rect;
    std::u16string row = CsvQuote(record.file);
    row += u',' + DecodeUtf8(std::to_string(record.page + 1));
    row += u',' + CsvQuote(record.text);
    for (const sdk::Fixed edge : {rect.left, rect.right, rect.top, rect.bottom}) {
        row += u',' + Decimal(HostFixedToDouble(edge));
    }
    row += u',' + DecodeUtf8(std::to_string(ruleNumber));
    row += u',' + CsvQuote(description);
    return row;
}

std::u16string EscapeMarkup(std::u16string_view text) {
    std::u16string escaped;
    escaped.reserve(text.size());
    for (const char16_t c : text) {
        switch (c) {
            case u'&':
                escaped += u"&amp;";
                break;
            case u'<':
                escaped += u"&lt;";
                break;
            case u'>':
                escaped += u"&gt;";
                break;
            case u'"':
                escaped += u"&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

}  // namespace

std::u16string CsvQuote(std::u16string_view value, char16_t separator) {
    const std::u16string doubled = ReplaceAll(value, u"\"", u"\"\"");
    const bool quote =
        value.find_first_of(std::u16string{u'"', u'\n', u'\r', separator}) != std::u16string_view::npos;
    return quote ? u"\"" + doubled + u"\"" : doubled;
}

bool WriteCsv(const CSearchSettings& settings, const std::string& path) {
    if (path.empty()) {
        return false;
    }
    std::string csvPath = WithExtension(path, "csv");
    if (!settings.OverwriteReport && !settings.AppendReport) {
        csvPath = MakeUniquePath(csvPath);
    }
    CTextFileWrite file;
    if (!file.Open(csvPath, kEncodingUtf8, settings.AppendReport)) {
        return true;
    }
    if (!settings.AppendReport) {
        file.WriteLine(kCsvHeader);
    }
    for (std::size_t index = 0; index < settings.Rules.size(); ++index) {
        const CTextSearchRule& rule = settings.Rules[index];
        for (const CFindTextEntryW& record : rule.Results) {
            file.WriteLine(CsvRow(record, index + 1, rule.Description));
        }
    }
    file.Close();
    return true;
}

ListForm ListFormFor(std::string_view path) {
    const std::string extension = AsciiLower(Extension(path));
    if (extension == "xml") {
        return {u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<data>\r\n", u"</data>", true};
    }
    if (extension == "htm" || extension == "html") {
        return {u"<html><body>\r\n", u"\r\n</body></html>", true};
    }
    return {};
}

bool WriteList(const CSearchSettings& settings, const std::string& path, std::u16string_view separator) {
    if (path.empty()) {
        return false;
    }
    const ListForm form = ListFormFor(path);
    CTextFileWrite file;
    if (!file.Open(path, kEncodingUtf8, settings.AppendReport)) {
        return true;
    }
    file.WriteString(form.head);
    for (const CTextSearchRule& rule : settings.Rules) {
        for (const CFindTextEntryW& record : rule.Results) {
            file.WriteString(form.markup ? EscapeMarkup(record.text) : record.text);
            file.WriteString(separator);
        }
    }
    file.WriteString(form.tail);
    file.Close();
    return true;
}

}  // namespace lintel
