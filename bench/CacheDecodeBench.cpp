// Times turning cached pages into word lists on one thread, the work a warm
// run does for every page, and encoding the pages' texts again, the work a
// first run adds for every page: every page of each file's page-text cache
// entry, several rounds, the fastest round reported. The entries are the ones a
// run with the cache on left in DIR, or under $XDG_CACHE_HOME/lintel.
//
//   lintel-decode-bench [--rounds N] [--cache-dir DIR] PDF...

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/pdf/DocumentTextCache.h"
#include "platform/host/pdf/FontRegistry.h"
#include "platform/host/pdf/PageTextCodec.h"
#include "platform/host/pdf/PageTextSource.h"
#include "platform/host/pdf/WordList.h"

namespace {

struct CachedDocument {
    std::unique_ptr<host::DocumentTextCache> cache;
    std::int32_t pages = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    std::vector<std::string> files;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "--rounds" && index + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++index]));
        } else if (argument == "--cache-dir" && index + 1 < argc) {
            host::TextExtractionState().cache.folder = argv[++index];
        } else {
            files.emplace_back(argument);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: lintel-decode-bench [--rounds N] [--cache-dir DIR] PDF...\n");
        return 2;
    }
    host::TextExtractionState().cache.enabled = true;
    std::vector<CachedDocument> documents;
    for (const std::string& file : files) {
        std::unique_ptr<host::DocumentTextCache> cache = host::DocumentTextCache::ForDocument(file);
        const std::optional<std::int32_t> pages = cache ? cache->EntryPageCount() : std::nullopt;
        if (!pages) {
            std::fprintf(stderr, "lintel-decode-bench: no cache entry for %s\n", file.c_str());
            return 1;
        }
        cache->SetPageCount(*pages);
        documents.push_back({std::move(cache), *pages});
    }
    host::FontRegistry fonts;
    host::WordList list;
    double best = 0;
    std::size_t words = 0;
    // The first round also decompresses the entries' frames.
    for (int round = 0; round <= rounds; ++round) {
        words = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const CachedDocument& document : documents) {
            for (std::int32_t page = 0; page < document.pages; ++page) {
                if (document.cache->FillWords(page, fonts, list)) {
                    words += static_cast<std::size_t>(list.size());
                }
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (round == 1 || (round > 1 && seconds < best)) {
            best = seconds;
        }
    }
    std::printf("%zu words from %zu documents: %.1f ms (fastest of %d rounds)\n", words, documents.size(),
                best * 1000, rounds);

    double encoding = 0;
    std::size_t bytes = 0;
    host::PageText text;
    std::string encoded;
    for (const CachedDocument& document : documents) {
        for (std::int32_t page = 0; page < document.pages; ++page) {
            if (!document.cache->Fill(page, text)) {
                continue;
            }
            double fastest = 0;
            for (int round = 0; round < rounds; ++round) {
                encoded.clear();
                const auto start = std::chrono::steady_clock::now();
                host::EncodePageText(text, encoded);
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                fastest = round == 0 ? seconds : std::min(fastest, seconds);
            }
            encoding += fastest;
            bytes += encoded.size();
        }
    }
    std::printf("%.1f MB of pages encoded: %.1f ms (fastest of %d rounds for each page)\n",
                static_cast<double>(bytes) / 1e6, encoding * 1000, rounds);
    return 0;
}
