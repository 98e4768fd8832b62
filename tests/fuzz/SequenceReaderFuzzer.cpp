// Feeds arbitrary bytes to the batch-sequence reader. A sequence it accepts
// must write out and read back to the same commands in the same order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/host/batch/BatchSequence.h"
#include "platform/host/cabinet/CabinetJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    host::BatchSequence sequence;
    try {
        sequence = host::ReadSequence(text);
    } catch (const host::Failure& failure) {
        if (std::string_view(failure.what()).empty()) {
            std::abort();
        }
        return 0;
    }
    const host::BatchSequence again = host::ReadSequence(host::WriteSequence(sequence));
    if (again.title != sequence.title || again.commands.size() != sequence.commands.size()) {
        std::abort();
    }
    for (std::size_t index = 0; index < sequence.commands.size(); ++index) {
        if (again.commands[index].name != sequence.commands[index].name ||
            host::WriteCabinetJson(again.commands[index].params) !=
                host::WriteCabinetJson(sequence.commands[index].params)) {
            std::abort();
        }
    }
    return 0;
}
