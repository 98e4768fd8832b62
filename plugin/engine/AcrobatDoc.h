// Wraps one host document: opened here (and closed here) or attached (borrowed).
#pragma once

#include <cstdint>
#include <string>

#include "platform/sdk/HostTypes.h"
#include "plugin/host/HostHandle.h"

namespace lintel {

class CAcrobatDoc {
public:
    CAcrobatDoc() = default;

    // A wrapper around a document someone else opened and will close.
    static CAcrobatDoc Attach(sdk::Document document);

    // Closes what was held, then opens the PDF at path (repair allowed).
    // False, silently, when the file is missing or the host cannot open it.
    bool Open(const std::string& path);
    // Closes the document if it was opened here, and forgets it either way.
    void Close() noexcept;

    sdk::Document Handle() const { return opened_ ? opened_.Get() : attached_.Get(); }
    bool IsOpen() const { return Handle() != nullptr; }
    bool IsAttached() const { return static_cast<bool>(attached_); }

    // The path of the document's file as the host shows it.
    std::string Path() const;
    std::int32_t PageCount() const;

private:
    static void CloseDocument(sdk::Document document) noexcept;
    static void LeaveOpen(sdk::Document) noexcept {}

    // At most one of the two is held.
    CHostHandle<sdk::Document, &CloseDocument> opened_;
    CHostHandle<sdk::Document, &LeaveOpen> attached_;
};

}  // namespace lintel
