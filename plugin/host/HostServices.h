// The plug-in's one road to its host: the function tables obtained at load,
// and the Host* operations built on them. Every operation may raise
// sdk::HostError; callers run call sequences inside a HostErrorFrame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/sdk/HostError.h"
#include "platform/sdk/HostTables.h"

namespace lintel {

struct HostTables {
    const sdk::CoreTable* core = nullptr;
    const sdk::SupportTable* support = nullptr;
    const sdk::CosTable* cos = nullptr;
    const sdk::ModelTable* model = nullptr;
    const sdk::PageContentTable* pageContent = nullptr;
    const sdk::ViewTable* view = nullptr;
    const sdk::ExtraTable* extra = nullptr;
    const sdk::ViewerTable* viewer = nullptr;
    // Imported because the module needs the host to have them; not called.
    const sdk::EditWriteTable* editWrite = nullptr;
    const sdk::EditReadTable* editRead = nullptr;
    const sdk::SystemFontTable* systemFont = nullptr;
    const sdk::StructureWriteTable* structureWrite = nullptr;
    const sdk::StructureReadTable* structureRead = nullptr;
    const sdk::WindowTable* window = nullptr;
    const sdk::MetadataTable* metadata = nullptr;
};

// Obtains every table from the host's Core table, each at its minimum
// version: the support table first (asked at 6.0, then at 8.0), the others
// in a fixed order. Returns false, leaving the tables as they were, when
// the host lacks one of them.
bool ImportHostTables(const sdk::CoreTable& core);

// The imported tables; the plug-in calls nothing before ImportHostTables succeeded.
const HostTables& Host();

// Runs body and turns a host error into false. The frame of every host call
// sequence that can raise.
template <typename Body>
bool HostErrorFrame(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const sdk::HostError&) {
        return false;
    }
}

// Runs a body that gives a value and hands that value on, or nothing when
// the host raised. The frame of a call sequence whose answer the caller
// needs, so that no out-variable has to outlive the frame.
template <typename Body>
requires(!std::is_void_v<std::invoke_result_t<Body>>)
    [[nodiscard]] std::optional<std::invoke_result_t<Body>> HostTry(Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const sdk::HostError&) {
        return std::nullopt;
    }
}

// Basics.
double HostFixedToDouble(sdk::Fixed value);
sdk::Fixed HostDoubleToFixed(double value);

// Alerts.
void HostAlertNote(const std::string& message);
// True when the user answers Yes.
bool HostAlertConfirm(const std::string& message);

// Documents.
std::string HostDocumentPath(sdk::Document document);
std::string HostFontName(sdk::Font font);

}  // namespace lintel
