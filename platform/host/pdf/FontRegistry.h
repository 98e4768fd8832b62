// The fonts the word finders of a document have met, behind the font
// handles they give out.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/pdf/PageText.h"
#include "platform/sdk/HostTypes.h"

namespace sdk {
struct FontRecord {
    std::string name;
};
}  // namespace sdk

namespace host {

class FontRegistry {
public:
    FontRegistry() = default;
    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    // One record per font of the document, whichever thread read the page,
    // named by the identity's name. Safe to call from several threads.
    const sdk::FontRecord* Find(const FontIdentity& identity);
    // The records of a page's fonts, in the page's order.
    std::vector<const sdk::FontRecord*> FindAll(const std::vector<FontIdentity>& identities);

private:
    std::mutex mutex_;
    // Records keep their addresses: they are the font handles.
    std::map<FontIdentity, sdk::FontRecord> records_;
};

}  // namespace host
