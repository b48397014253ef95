// The translation cache: same answers as Translate, bounded, shared safely.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "server/dialect/translation_cache.h"

namespace velmora::dialect {
namespace {

// Translating the same text twice must give back the stored result instead of a second
// translation. The cached SQL must equal a direct, uncached Translate of that text, and the
// counters must show one miss for the first call and one hit for the second.
TEST(TranslationCache, SecondLookupIsAHitWithTheSameTranslation) {
    TranslationCache cache;
    const std::string text = "select NVL(a,0) from t where b = :b";
    const auto first = cache.Translate(text);
    const auto second = cache.Translate(text);
    EXPECT_EQ(first, second);  // the very same object
    // Caching must never change the answer: the stored SQL has to match a fresh translation of the
    // same text.
    EXPECT_EQ(first->sql, Translate(text).sql);
    const auto stats = cache.GetStats();
    EXPECT_EQ(stats.hits, 1u);
    EXPECT_EQ(stats.misses, 1u);
    EXPECT_EQ(stats.entries, 1u);
}

// The key is the raw text with no normalisation. These two statements differ only by one extra
// space, yet each gets its own entry.
TEST(TranslationCache, KeyedByExactText) {
    TranslationCache cache;
    cache.Translate("select a from t");
    cache.Translate("select a  from t");
    EXPECT_EQ(cache.GetStats().entries, 2u);
}

// A refused text (here an unterminated quote) is stored like a success. The repeat returns the
// same pointer, so the refusal is not worked out again.
TEST(TranslationCache, RefusalsAreCachedToo) {
    TranslationCache cache;
    const auto first = cache.Translate("select 'open");
    EXPECT_FALSE(first->ok);
    EXPECT_EQ(cache.Translate("select 'open"), first);
}

// With room for three entries, the recency order after the first three calls is 1, 2, 3. Touching
// "select 1" moves it to the newest place, leaving "select 2" the oldest. Adding "select 4"
// therefore evicts "select 2" and nothing else.
TEST(TranslationCache, EvictsTheLeastRecentlyUsed) {
    TranslationCache cache(TranslationCache::Limits{3, 1024});
    const auto a = cache.Translate("select 1 from dual");
    cache.Translate("select 2 from dual");
    cache.Translate("select 3 from dual");
    cache.Translate("select 1 from dual");  // refreshes the first
    cache.Translate("select 4 from dual");  // pushes out "select 2"
    auto stats = cache.GetStats();
    EXPECT_EQ(stats.entries, 3u);
    EXPECT_EQ(stats.evictions, 1u);
    EXPECT_EQ(cache.Translate("select 1 from dual"), a);
    // Take the miss count before asking again, so that "select 2" can be shown to cost exactly one
    // new miss, which proves it was evicted.
    const std::size_t missesBefore = cache.GetStats().misses;
    cache.Translate("select 2 from dual");
    EXPECT_EQ(cache.GetStats().misses, missesBefore + 1);
}

// Both calls still hand back a working result, but neither is stored. One result carries a secret,
// and the other text is over 100 characters against a limit of 64.
TEST(TranslationCache, NeverKeepsPasswordsOrOversizedTexts) {
    TranslationCache cache(TranslationCache::Limits{16, 64});
    const auto secret = cache.Translate("begin EACCOUNT_ChangePassw('EL10234','abc1234xyz'); end;");
    EXPECT_TRUE(secret->ok);
    EXPECT_TRUE(secret->carriesSecret);
    const std::string longText = "select a from t where b = '" + std::string(100, 'x') + "'";
    EXPECT_TRUE(cache.Translate(longText)->ok);
    EXPECT_EQ(cache.GetStats().entries, 0u);
}

// Only the entry count is checked here, not whether the hit and miss counters are reset.
TEST(TranslationCache, ClearEmptiesIt) {
    TranslationCache cache;
    cache.Translate("select 1 from dual");
    cache.Clear();
    EXPECT_EQ(cache.GetStats().entries, 0u);
}

// Four threads share a cache that holds 8 entries and cycle over 20 texts, so entries are evicted
// and added again while other threads read. Each answer is checked against a translation made
// without the cache.
TEST(TranslationCache, ThreadsShareOneCache) {
    TranslationCache cache(TranslationCache::Limits{8, 1024});
    std::vector<std::string> texts;
    for (int i = 0; i < 20; ++i) texts.push_back("select a" + std::to_string(i) + " from t where b = :b");
    std::vector<std::string> expected;
    for (const auto& text : texts) expected.push_back(Translate(text).sql);

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 500; ++round) {
                // The stride of 7 shares no factor with 20, so each thread visits every text; for
                // example, t = 1 in round 3 gives (21 + 1) % 20 = 2.
                const std::size_t i = static_cast<std::size_t>(round * 7 + t) % texts.size();
                if (cache.Translate(texts[i])->sql != expected[i]) ++wrong;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    const auto stats = cache.GetStats();
    // 4 threads × 500 rounds = 2000 lookups. Each must count as exactly one hit or one miss, so no
    // update may be lost under contention.
    EXPECT_EQ(stats.hits + stats.misses, 2000u);
    EXPECT_LE(stats.entries, 8u);
}

}  // namespace
}  // namespace velmora::dialect
