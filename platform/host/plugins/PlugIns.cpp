/*
 * Loads plug-in libraries from a folder, takes each through a handshake and its start steps, and
 * unloads them in reverse order at the end. LoadFolder collects and sorts the files, Load opens
 * one and hands it to a PlugInModule, and Start does the talking with it. Problems travel as
 * Failure exceptions, which LoadFolder turns into a list of messages. A module that had started
 * before it failed is kept loaded all the same.
 */
#include "platform/host/plugins/PlugIns.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "platform/host/plugins/Commands.h"
#include "platform/host/plugins/PlugInsFolder.h"
#include "platform/sdk/HostError.h"

struct sdk::ExtensionRecord {
    std::string file;
};

namespace host {
namespace {

namespace fs = std::filesystem;

struct CloseLibrary {
    // A unique pointer does not call its deleter for null, so a failed dlopen does not reach
    // dlclose.
    void operator()(void* library) const noexcept { ::dlclose(library); }
};
using Library = std::unique_ptr<void, CloseLibrary>;

std::string LastLoaderError() {
    // dlerror gives null when nothing has failed since it was last read, and reading it clears it.
    const char* error = ::dlerror();
    return error != nullptr ? error : "unknown error";
}

// Calls into a module never let its failures out into the host.
template <typename Call>
bool Calls(Call&& call) noexcept {
    try {
        // An exception counts as a refusal, the same as an answer of false.
        return call();
    } catch (...) {
        return false;
    }
}

}  // namespace

class PlugInModule {
public:
    PlugInModule(Library library, std::string file)
        : library_(std::move(library)), extension_{std::move(file)} {}

    ~PlugInModule() {
        // Unload runs only for a module that got through its start steps. The body of the
        // destructor runs before the members are destroyed, so the library is still open for this
        // call.
        if (started_ && registration_.Unload != nullptr) {
            Calls([this] { return registration_.Unload(); });
        }
    }

    // The module is given the addresses of extension_ and registration_, so the object must stay
    // where it is. Deleting the copies also leaves it without moves.
    PlugInModule(const PlugInModule&) = delete;
    PlugInModule& operator=(const PlugInModule&) = delete;

    // The handshake, then the module's start. Raises Failure, saying why,
    // when it refused; started() then tells whether it must stay loaded.
    void Start(const sdk::CoreTable& core) {
        auto* main = reinterpret_cast<sdk::PlugInMainProc>(::dlsym(library_.get(), sdk::kPlugInMainName));
        if (main == nullptr) {
            throw Failure("not a plug-in (it has no PlugInMain)");
        }
        std::uint32_t version = 0;
        sdk::SetupProc setup = nullptr;
        // Answering true without supplying a setup procedure also counts as failure, since the
        // next step calls it.
        if (!Calls([&] { return main(sdk::kHandshakeVersion, &version, &setup); }) || setup == nullptr) {
            throw Failure("PlugInMain failed");
        }
        if (version != sdk::kHandshakeVersion) {
            throw Failure("it speaks another handshake version");
        }
        // The last field starts as null and is for setup to fill in; if it is still null
        // afterwards, the module is treated as having refused.
        sdk::HandshakeData data{version, &extension_, &core, nullptr};
        if (!Calls([&] { return setup(version, &data); }) || data.handshake == nullptr) {
            throw Failure("it refused to load (the host lacks a table it needs)");
        }
        // The size is set before the module first sees the record.
        registration_.size = sizeof registration_;
        if (!Calls([&] { return data.handshake(version, &registration_); })) {
            throw Failure("the handshake failed");
        }
        // The order matters: tables are exported before the import step. A step left null is
        // skipped. A failure here leaves started_ false, so the library is closed without calling
        // Unload.
        for (auto step : {registration_.ExportTables, registration_.ImportReplaceAndRegister}) {
            if (step != nullptr && !Calls(step)) {
                throw Failure("it failed to start");
            }
        }
        // From here on the module may have registered commands and menus,
        // so it stays loaded and is unloaded at the end like the others.
        started_ = true;
        if (registration_.Initialize != nullptr && !Calls(registration_.Initialize)) {
            throw Failure("it failed to initialise");
        }
    }

    bool started() const { return started_; }

private:
    // Members are destroyed in reverse order, so the library, declared first, closes last, after
    // the records the module was given.
    Library library_;
    sdk::ExtensionRecord extension_;
    sdk::PlugInRegistration registration_{};
    bool started_ = false;
};

fs::path DefaultPlugInsFolder() {
    const char* variable = std::getenv(kPlugInPathVariable);
    // The optional keeps a variable that is unset apart from one that is set but empty.
    const std::optional<std::string> pathVariable =
        variable != nullptr ? std::optional<std::string>(variable) : std::nullopt;
    return PlugInsFolderFor(RunningProgramFolder().value_or(fs::path()), pathVariable);
}

PlugIns::PlugIns() = default;

PlugIns::~PlugIns() {
    // Plug-in commands go first, while the code behind them is still loaded.
    Commands().RemovePlugInCommands();
    // Popping from the back unloads the newest first: A, B, C go as C, B, A. Clearing the vector
    // would not promise that order.
    while (!modules_.empty()) {
        modules_.pop_back();
    }
}

std::vector<std::string> PlugIns::LoadFolder(const fs::path& folder, const sdk::CoreTable& core) {
    std::vector<fs::path> files;
    std::error_code error;
    // The error code replaces exceptions, so a missing folder simply yields no files. An error
    // part way ends the scan, and the files found so far are still loaded.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path().extension() == sdk::kPlugInExtension && entry->is_regular_file(error)) {
            files.push_back(entry->path());
        }
    }
    // Directory order is unspecified; sorting makes the load order repeatable.
    std::sort(files.begin(), files.end());
    std::vector<std::string> failures;
    for (const fs::path& file : files) {
        // One file that fails is noted and the rest still get their turn.
        try {
            Load(file, core);
        } catch (const Failure& failure) {
            failures.push_back(file.string() + ": " + failure.what());
        }
    }
    return failures;
}

void PlugIns::Load(const fs::path& file, const sdk::CoreTable& core) {
    ::dlerror();
    // RTLD_NOW resolves every function at once, so a missing one shows up here as a load failure
    // instead of at its first call. RTLD_LOCAL keeps the module's symbols from being used by
    // libraries loaded later.
    Library library(::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (library == nullptr) {
        throw Failure(LastLoaderError());
    }
    auto module = std::make_unique<PlugInModule>(std::move(library), file.string());
    try {
        module->Start(core);
    } catch (const Failure&) {
        // A module that started may have registered commands and menus: it
        // is unloaded at the end with the others.
        if (module->started()) {
            modules_.push_back(std::move(module));
        }
        // The failure is passed on even when the module was kept, so the caller still gets to
        // report it.
        throw;
    }
    modules_.push_back(std::move(module));
}

}  // namespace host
