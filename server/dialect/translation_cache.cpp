/*
 * Memoizes dialect::Translate per exact statement text behind one mutex. A std::list holds each
 * kept text in recency order and owns its characters, and the map is keyed by string_views into
 * those strings. Hits splice their node to the front, and inserts evict from the back until the
 * size limit holds.
 */
#include "server/dialect/translation_cache.h"

namespace velmora::dialect {

TranslationCache::TranslationCache() : TranslationCache(Limits{}) {}

TranslationCache::TranslationCache(Limits limits) : limits_(limits) {
    // With zero, the eviction loop would drop each new entry right after inserting it.
    if (limits_.maxEntries == 0) limits_.maxEntries = 1;
}

std::shared_ptr<const TranslateResult> TranslationCache::Translate(std::string_view oracleSql) {
    {
        std::lock_guard lock(mutex_);
        auto found = entries_.find(oracleSql);
        if (found != entries_.end()) {
            lru_.splice(lru_.begin(), lru_, found->second.position);
            ++stats_.hits;
            return found->second.result;
        }
        ++stats_.misses;
    }

    // Translate outside the lock: two threads missing on the same text both
    // translate it, and the second insert finds the first.
    auto result = std::make_shared<const TranslateResult>(dialect::Translate(oracleSql));
    if (result->carriesSecret || oracleSql.size() > limits_.maxStatementBytes) return result;

    std::lock_guard lock(mutex_);
    auto found = entries_.find(oracleSql);
    if (found != entries_.end()) return found->second.result;
    lru_.emplace_front(oracleSql);
    entries_.emplace(std::string_view(lru_.front()), Entry{result, lru_.begin()});
    while (entries_.size() > limits_.maxEntries) {
        // Erased from the map first, while the string its key views still exists.
        entries_.erase(std::string_view(lru_.back()));
        lru_.pop_back();
        ++stats_.evictions;
    }
    return result;
}

TranslationCache::Stats TranslationCache::GetStats() const {
    std::lock_guard lock(mutex_);
    Stats stats = stats_;
    stats.entries = entries_.size();
    return stats;
}

void TranslationCache::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    lru_.clear();
}

}  // namespace velmora::dialect
