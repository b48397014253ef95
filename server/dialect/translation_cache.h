// Thread-safe cache of translations keyed by the exact statement text: the
// client sends the same few hundred statements over and over.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/dialect/dialect.h"

namespace velmora::dialect {

class TranslationCache {
public:
    struct Limits {
        std::size_t maxEntries = 4096;
        std::size_t maxStatementBytes = 64 * 1024;  // longer texts are translated, not kept
    };

    struct Stats {
        std::size_t entries = 0;
        std::size_t hits = 0;
        std::size_t misses = 0;
        std::size_t evictions = 0;
    };

    TranslationCache();
    explicit TranslationCache(Limits limits);

    TranslationCache(const TranslationCache&) = delete;
    TranslationCache& operator=(const TranslationCache&) = delete;

    // The translation of the text; from the cache when it is there. Texts that
    // carry a password are never kept.
    std::shared_ptr<const TranslateResult> Translate(std::string_view oracleSql);

    Stats GetStats() const;
    void Clear();

private:
    using Lru = std::list<std::string>;
    struct Entry {
        std::shared_ptr<const TranslateResult> result;
        Lru::iterator position;
    };

    Limits limits_;
    mutable std::mutex mutex_;
    Lru lru_;                                              // most recently used first
    std::unordered_map<std::string_view, Entry> entries_;  // keys view into lru_
    Stats stats_;
};

}  // namespace velmora::dialect
