// Feeds arbitrary bytes to the delimited-record reader. The reader reads
// files, so each input is written to a file of this process first. The first
// byte picks the separator ('0' comma, '1' tab, ...); the rest is the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "plugin/base/DelimitedFileReader.h"

namespace {

class InputFile {
public:
    InputFile()
        : path_(std::filesystem::temp_directory_path() /
                ("lintel-fuzz-delimited-" + std::to_string(::getpid()) + ".csv")) {}
    ~InputFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::filesystem::path& Write(const std::uint8_t* data, std::size_t size) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return path_;
    }

private:
    std::filesystem::path path_;
};

constexpr char16_t kSeparators[] = {u',', u'\t', u';', u'"', u'\n', u'\r', u'\xFFFD', u'\0'};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static InputFile input;
    if (size == 0) {
        return 0;
    }
    const char16_t separator = kSeparators[data[0] % std::size(kSeparators)];
    const std::filesystem::path& path = input.Write(data + 1, size - 1);

    lintel::CDelimitedFileReader reader;
    if (!reader.Open(path, separator)) {
        std::abort();
    }
    std::int32_t records = 0;
    for (std::vector<std::u16string> fields; reader.ReadRecord(fields); ++records) {
        if (fields.empty() || reader.CurrentRecord() != fields || reader.RecordIndex() != records) {
            std::abort();
        }
    }
    return 0;
}
