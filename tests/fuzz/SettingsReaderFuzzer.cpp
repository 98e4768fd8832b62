// Feeds arbitrary bytes to the settings-file reader and loads a settings
// block from whatever cabinet it gives. The reader reads files through the
// host, so each input is written to a file of this process first. A block
// that loaded must store and load again, and a second round must change
// nothing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "platform/host/base/Host.h"
#include "plugin/host/HostServices.h"
#include "plugin/model/SearchSettings.h"

namespace {

class InputFile {
public:
    InputFile()
        : path_(std::filesystem::temp_directory_path() /
                ("lintel-fuzz-settings-" + std::to_string(::getpid()) + ".pdfsearch")) {}
    ~InputFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::string Write(const std::uint8_t* data, std::size_t size) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return path_.string();
    }

private:
    std::filesystem::path path_;
};

lintel::CSearchSettings RoundTrip(const lintel::CSearchSettings& settings) {
    lintel::CCabinet cabinet;
    lintel::CSearchSettings loaded;
    if (!settings.StoreToCabinet(cabinet.Ref()) || !loaded.LoadFromCabinet(cabinet.Ref())) {
        std::abort();
    }
    return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool imported = lintel::ImportHostTables(host::CoreTable());
    static InputFile input;
    if (!imported) {
        std::abort();
    }
    const std::optional<lintel::CCabinet> cabinet = lintel::ReadSettingsFile(input.Write(data, size));
    if (!cabinet.has_value()) {
        return 0;
    }
    lintel::CSearchSettings settings;
    if (!settings.LoadFromCabinet(cabinet->Ref())) {
        std::abort();
    }
    // Storing normalises what a file may hold (typographic quotes in scripts,
    // for one); after that, a round trip is exact.
    const lintel::CSearchSettings once = RoundTrip(settings);
    if (!RoundTrip(once).SameSettings(once)) {
        std::abort();
    }
    return 0;
}
