// The host's commands as the plug-in uses them: CHostCommand owns one
// command made ready with cabinets and executed.
#pragma once

#include "platform/sdk/HostTypes.h"
#include "plugin/host/HostCabinet.h"

namespace lintel {

class CHostCommand {
public:
    // The host's command of that name (may raise); an empty object when the
    // host has no such command, or is too old to offer commands at all.
    explicit CHostCommand(const char* name);
    ~CHostCommand();
    CHostCommand(CHostCommand&& other) noexcept;
    CHostCommand& operator=(CHostCommand&& other) noexcept;
    CHostCommand(const CHostCommand&) = delete;
    CHostCommand& operator=(const CHostCommand&) = delete;

    explicit operator bool() const { return command_ != nullptr; }

    // The command keeps copies; the cabinets stay the caller's.
    void SetConfig(const CCabinetRef& cabinet) const;
    void SetParams(const CCabinetRef& cabinet) const;
    void SetInputs(const CCabinetRef& cabinet) const;
    sdk::CommandStatus Execute() const;

private:
    void Destroy() noexcept;

    sdk::Command command_ = nullptr;
};

// Puts a document into a cabinet as the host's commands take it: a pointer
// of kind "PDDoc" that the cabinet does not own.
void PutDocumentPointer(const CCabinetRef& cabinet, const char* key, sdk::Document document);

}  // namespace lintel
