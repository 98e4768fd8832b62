// Turns the host's page-text cache on, in a folder of its own, while it lives.
#pragma once

#include <filesystem>

#include "platform/host/pdf/PageTextCache.h"
#include "platform/host/pdf/PageTextSource.h"

namespace platform_test {

class CacheOn {
public:
    explicit CacheOn(const std::filesystem::path& folder) : saved_(host::TextExtractionState().cache) {
        host::TextExtractionState().cache = {.enabled = true, .folder = folder.string()};
    }
    ~CacheOn() { host::TextExtractionState().cache = saved_; }
    CacheOn(const CacheOn&) = delete;
    CacheOn& operator=(const CacheOn&) = delete;

private:
    host::PageTextCacheSettings saved_;
};

}  // namespace platform_test
