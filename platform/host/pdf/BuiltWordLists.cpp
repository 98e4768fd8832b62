/*
 * Builds word lists for pages and passes them between threads through a store guarded by one
 * mutex. BuildWordsFromCache draws a list with Spare, fills it outside the lock and files it with
 * Put. Take later hands it over, and GiveBack returns it for reuse. Lists move as unique_ptr, so
 * each has one owner at a time.
 */
#include "platform/host/pdf/BuiltWordLists.h"

#include <utility>

namespace host {

void BuildWords(const PageText& text, FontRegistry& fonts, WordList& list) {
    const std::vector<const sdk::FontRecord*> records = fonts.FindAll(text.fonts);
    LineWordsBuilder builder(list, text.deviceToUser, text.lineEnds);
    builder.Begin(text.chars.size());
    for (const PageChar& ch : text.chars) {
        builder.Add(ch.c, ch.quad, records[ch.font], ch.size, ch.colour);
    }
}

bool BuildWordsFromCache(std::int32_t page, const DocumentTextCache& cache, FontRegistry& fonts,
                         BuiltWordLists& lists, PageText& text) {
    if (!cache.Holds(page)) {
        return false;
    }
    std::unique_ptr<WordList> list = lists.Spare();
    if (!cache.FillWords(page, fonts, *list)) {
        lists.GiveBack(std::move(list));
        return false;
    }
    lists.Put(page, std::move(list));
    text.deviceToUser = {};
    text.chars.clear();
    text.lineEnds.clear();
    text.fonts.clear();
    text.wordsOnly = true;
    return true;
}

std::unique_ptr<WordList> BuiltWordLists::Spare() {
    {
        const std::lock_guard lock(mutex_);
        if (!spares_.empty()) {
            std::unique_ptr<WordList> list = std::move(spares_.back());
            spares_.pop_back();
            return list;
        }
    }
    // Allocated after the lock is released, so the other thread need not wait for it.
    return std::make_unique<WordList>();
}

void BuiltWordLists::Put(std::int32_t page, std::unique_ptr<WordList> list) {
    const std::lock_guard lock(mutex_);
    built_.insert_or_assign(page, std::move(list));
    // With capacity 2 and pages 4 and 5 waiting, putting page 3 turns page 3's own list into a
    // spare at once.
    while (built_.size() > capacity_) {
        KeepSpare(std::move(built_.begin()->second));
        built_.erase(built_.begin());
    }
}

std::unique_ptr<WordList> BuiltWordLists::Take(std::int32_t page) {
    const std::lock_guard lock(mutex_);
    std::unique_ptr<WordList> taken;
    // With pages 3, 5 and 7 waiting, Take(5) makes 3 a spare, returns 5 and leaves 7.
    while (!built_.empty() && built_.begin()->first <= page) {
        if (built_.begin()->first == page) {
            taken = std::move(built_.begin()->second);
        } else {
            KeepSpare(std::move(built_.begin()->second));
        }
        built_.erase(built_.begin());
    }
    return taken;
}

void BuiltWordLists::GiveBack(std::unique_ptr<WordList> list) {
    const std::lock_guard lock(mutex_);
    KeepSpare(std::move(list));
}

// Callers already hold mutex_, which is not recursive and must not be locked again here. A list
// beyond the capacity is destroyed.
void BuiltWordLists::KeepSpare(std::unique_ptr<WordList> list) {
    if (list && spares_.size() < capacity_) {
        spares_.push_back(std::move(list));
    }
}

}  // namespace host
