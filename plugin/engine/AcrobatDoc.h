// Wraps one host document: opened here (and closed here) or attached (borrowed).
#pragma once

#include <cstdint>
#include <string>

#include "platform/sdk/HostTypes.h"

namespace lintel {

class CAcrobatDoc {
public:
    CAcrobatDoc() = default;
    ~CAcrobatDoc();
    CAcrobatDoc(const CAcrobatDoc&) = delete;
    CAcrobatDoc& operator=(const CAcrobatDoc&) = delete;
    CAcrobatDoc(CAcrobatDoc&& other) noexcept;
    CAcrobatDoc& operator=(CAcrobatDoc&& other) noexcept;

    // A wrapper around a document someone else opened and will close.
    static CAcrobatDoc Attach(sdk::Document document);

    // Closes what was held, then opens the PDF at path (repair allowed).
    // False, silently, when the file is missing or the host cannot open it.
    bool Open(const std::string& path);
    // Closes the document if it was opened here, and forgets it either way.
    void Close() noexcept;

    sdk::Document Handle() const { return document_; }
    bool IsOpen() const { return document_ != nullptr; }
    bool IsAttached() const { return attached_; }

    // The path of the document's file as the host shows it.
    std::string Path() const;
    std::int32_t PageCount() const;

private:
    sdk::Document document_ = nullptr;
    bool openedHere_ = false;
    bool attached_ = false;
};

}  // namespace lintel
