// Bounded caches: buckets by hash, oldest-first trimming, and the fitting-line key.
#include <gtest/gtest.h>

#include <memory>

#include "text/Cache.h"
#include "text/CacheEntry.h"
#include "text/CacheEntryLine.h"

namespace
{

// An entry whose hash the test chooses, to put entries in the same or different buckets.
struct Probe
{
    unsigned int key = 0;
    // Part of the identity but not of the hash, so equal keys with different ids share a bucket.
    int id = 0;
    // The payload. It is left out of sameKey(), so a lookup can find an entry without knowing its
    // value.
    int value = 0;
    unsigned int hash() const { return key; }
    bool sameKey(const Probe& other) const { return key == other.key && id == other.id; }
};

Probe probe(unsigned int key, int id, int value = 0)
{
    Probe result;
    result.key = key;
    result.id = id;
    result.value = value;
    return result;
}

bool has(const scrib::Cache<Probe>& cache, unsigned int key, int id)
{
    // A named copy is needed because get() writes the found value into its argument.
    Probe query = probe(key, id);
    return cache.get(query);
}

// An entry that reports the memory it holds.
struct Sized : Probe
{
    size_t size = 0;
    size_t bytes() const { return size; }
    // Size is not compared, and sized() leaves id at 0, so the key alone identifies these entries.
    bool sameKey(const Sized& other) const { return Probe::sameKey(other); }
};

Sized sized(unsigned int key, size_t size)
{
    Sized result;
    result.key = key;
    result.size = size;
    return result;
}

bool has(const scrib::Cache<Sized>& cache, unsigned int key)
{
    // Size 0 will do for the query since it plays no part in matching.
    return cache.find(sized(key, 0)) != nullptr;
}

} // namespace

TEST(Cache, GetCopiesTheValueOfTheFirstEqualEntry)
{
    scrib::Cache<Probe> cache;
    cache.add(probe(7, 1, 10));
    cache.add(probe(7, 2, 20));
    Probe query = probe(7, 2);
    ASSERT_TRUE(cache.get(query));
    EXPECT_EQ(20, query.value);
    // Same bucket as the two entries but equal to neither, so sharing a hash is not enough for a
    // hit.
    Probe missing = probe(7, 3);
    EXPECT_FALSE(cache.get(missing));
    Probe otherHash = probe(8, 1);
    EXPECT_FALSE(cache.get(otherHash));
    // Two entries sharing a hash count once.
    EXPECT_EQ(1, cache.size());
}

TEST(Cache, TrimsOldestFirstToTheBound)
{
    scrib::Cache<Probe> cache;
    cache.add(probe(1, 1));
    cache.add(probe(2, 2));
    cache.add(probe(3, 3));
    Probe hit = probe(1, 1);
    ASSERT_TRUE(cache.get(hit)); // a hit does not refresh the age
    // Three entries against a bound of 2: entry 1 has to go, although it was the last one read.
    cache.setMaxSize(2);
    cache.update();
    EXPECT_EQ(2, cache.size());
    EXPECT_FALSE(has(cache, 1, 1));
    EXPECT_TRUE(has(cache, 2, 2));
    EXPECT_TRUE(has(cache, 3, 3));
}

TEST(Cache, TheCountBoundKeepsTheNewestEntries)
{
    // Entries are added one at a time, each followed by an update; the oldest beyond the bound go.
    const struct
    {
        const char* what;
        bool bounded; // else the cache is made with its default bound
        int bound;
        unsigned int added;
        int kept;
    } cases[] = {
        {"the default bound is a thousand", false, 0, 1005, 1000},
        {"a negative bound keeps everything", true, -1, 2000, 2000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto cache =
            c.bounded ? std::make_unique<scrib::Cache<Probe>>(c.bound) : std::make_unique<scrib::Cache<Probe>>();
        // Every key is different, so each entry gets its own bucket and size(), which counts
        // hashes, equals the number of entries.
        for (unsigned int i = 0; i < c.added; ++i)
        {
            cache->add(probe(i, 0));
            cache->update();
        }
        EXPECT_EQ(c.kept, cache->size());
        // Keys are added in rising order, so this is the smallest survivor: 1005 - 1000 = 5, with
        // key 4 the last one dropped.
        const unsigned int oldestKept = c.added - static_cast<unsigned int>(c.kept);
        EXPECT_TRUE(has(*cache, oldestKept, 0));
        EXPECT_TRUE(has(*cache, c.added - 1, 0));
        // When nothing was dropped this is 0, and subtracting 1 from the unsigned key would wrap
        // around.
        if (oldestKept > 0)
        {
            EXPECT_FALSE(has(*cache, oldestKept - 1, 0));
        }
    }
}

TEST(Cache, RemovingFromASharedBucketKeepsTheOthers)
{
    scrib::Cache<Probe> cache;
    cache.add(probe(5, 1));
    cache.add(probe(5, 2));
    cache.remove(probe(5, 1));
    EXPECT_FALSE(has(cache, 5, 1));
    EXPECT_TRUE(has(cache, 5, 2));
    // A bucket of one is dropped whole.
    cache.remove(probe(5, 9));
    EXPECT_FALSE(has(cache, 5, 2));
    EXPECT_EQ(0, cache.size());
    cache.clear();
    EXPECT_EQ(0, cache.size());
}

TEST(Cache, MemoryBoundDropsOldestEntriesAsWellAsTheCountBound)
{
    scrib::Cache<Sized> cache(3, 100);
    cache.add(sized(1, 40));
    cache.add(sized(2, 40));
    cache.update();
    EXPECT_EQ(80u, cache.bytes());
    // Now 3 * 40 = 120 bytes exceed the 100 allowed while the count of 3 is still within bounds,
    // so memory alone drives entry 1 out and leaves 80.
    cache.add(sized(3, 40));
    cache.update();
    EXPECT_EQ(80u, cache.bytes());
    EXPECT_FALSE(has(cache, 1));
    EXPECT_TRUE(has(cache, 2));
    EXPECT_TRUE(has(cache, 3));
    // Small entries still stop at the count bound.
    for (unsigned int key = 4; key < 8; ++key)
    {
        cache.add(sized(key, 1));
        cache.update();
    }
    // Key 4 fits beside 2 and 3. Key 5 then pushes out 2, key 6 pushes out 3 and key 7 pushes out
    // 4, leaving 5, 6 and 7 at one byte each.
    EXPECT_EQ(3, cache.size());
    EXPECT_EQ(3u, cache.bytes());
    // One entry over the memory bound is not kept, nor anything older.
    cache.add(sized(9, 150));
    cache.update();
    // Trimming goes from the oldest on while the total is above 100. The newcomer alone holds 150,
    // so the three small entries go first and then the newcomer itself.
    EXPECT_EQ(0, cache.size());
    EXPECT_EQ(0u, cache.bytes());
}

TEST(Cache, HeldMemoryFollowsRemovalAndClearing)
{
    scrib::Cache<Sized> cache(-1, 10);
    cache.add(sized(1, 40));
    cache.add(sized(2, 50));
    cache.update(); // a negative count bound keeps everything, whatever it holds
    EXPECT_EQ(90u, cache.bytes());
    // The query says 0 bytes, yet the total falls by 40: what is subtracted is the size of the
    // stored entry, not that of the argument.
    cache.remove(sized(1, 0));
    EXPECT_EQ(50u, cache.bytes());
    EXPECT_TRUE(has(cache, 2));
    cache.clear();
    EXPECT_EQ(0u, cache.bytes());
}

TEST(CacheEntry, BytesCountVerticesWordsAndLongKeys)
{
    // Long enough to live on the heap, outside the string object, so sizeof alone would miss it.
    const std::string longText(200, 'a');
    scrib::CacheEntryText text;
    text.set(longText, "sans", planar::Rectangle(), scrib::Horizontal::Left, scrib::Vertical::Top, lumen::Color(),
             planar::Vector2());
    const size_t empty = text.bytes();
    // These are lower bounds, since containers may reserve more than they use.
    EXPECT_GE(empty, sizeof(text) + longText.size());
    text.value.textSequences.resize(1);
    text.value.textSequences[0].vertices.resize(600);
    text.value.borderSequences.resize(1);
    text.value.borderSequences[0].vertices.resize(100);
    // The 600 text vertices and 100 border vertices must both be counted.
    EXPECT_GE(text.bytes(), empty + 700 * sizeof(lumen::TexturedVertex));

    scrib::CacheEntryLines lines;
    lines.set("ab", "sans", planar::Rectangle(), scrib::Horizontal::Left, scrib::Vertical::Top, lumen::Color(),
              planar::Vector2());
    const size_t noLines = lines.bytes();
    lines.value.resize(2);
    // Only one line gets words and only one word gets widths and text, so the sum has to go down
    // through every level.
    lines.value[1].words.resize(3);
    lines.value[1].words[2].charWidths.resize(50);
    lines.value[1].words[2].text = longText;
    EXPECT_GE(lines.bytes(), noLines + 2 * sizeof(scrib::RenderLine) + 3 * sizeof(scrib::RenderWord) +
                                 50 * sizeof(float) + longText.size());

    scrib::CacheEntryLine line;
    harray<scrib::FormatTag> tags;
    tags.add(scrib::FormatTag(scrib::FormatTag::Font, "sans"));
    line.set(longText, "sans", tags, 10.0f, 10.0f);
    EXPECT_GE(line.bytes(), sizeof(line) + sizeof(scrib::FormatTag) + longText.size());
}

TEST(Cache, HashSignExtendsBytes)
{
    // As a signed byte, E2 widens to FFFFFFE2, and shifted by 8 it becomes FFFFE200. The length is
    // passed because the leading zero byte would otherwise end the string.
    EXPECT_EQ(0xFFFFFFFFu ^ 0xFFFFE200u, scrib::hashBytes(0xFFFFFFFFu, stratum::String("\0\xE2", 2)));
    // The shift goes 0, 8, 16, 24 and then starts over, so the fifth byte is combined unshifted.
    EXPECT_EQ(0xFFFFFFFFu ^ 0x61u ^ (0x62u << 8) ^ (0x63u << 16) ^ (0x64u << 24) ^ 0x65u,
              scrib::hashBytes(0xFFFFFFFFu, "abcde"));
}

TEST(CacheEntryLine, TagsArePartOfTheKey)
{
    harray<scrib::FormatTag> plain;
    plain.add(scrib::FormatTag(scrib::FormatTag::Font, "sans"));
    harray<scrib::FormatTag> scaled = plain;
    scaled.add(scrib::FormatTag(scrib::FormatTag::Scale, "2", 0, 5));

    scrib::Cache<scrib::CacheEntryLine> cache;
    scrib::CacheEntryLine entry;
    entry.set("ab", "sans", plain, 100000.0f, 1.0f);
    entry.value.rect.w = 14.0f;
    cache.add(entry);

    scrib::CacheEntryLine query;
    query.set("ab", "sans", scaled, 100000.0f, 1.0f);
    // Text, font and both numbers match the stored entry; the extra scale tag alone makes it a
    // miss.
    EXPECT_FALSE(cache.get(query));
    query.set("ab", "sans", plain, 100000.0f, 1.0f);
    ASSERT_TRUE(cache.get(query));
    EXPECT_EQ(14.0f, query.value.rect.w);
    // Only the first number differs now, which shows that it belongs to the key as well.
    query.set("ab", "sans", plain, 50.0f, 1.0f);
    EXPECT_FALSE(cache.get(query));
}
