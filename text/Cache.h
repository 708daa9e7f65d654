// scrib::Cache: a bounded cache of layout results, bucketed by key hash and trimmed oldest first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <list>
#include <map>

#include "base/hcontainer.h"
#include "base/hstring.h"

namespace scrib
{

// Mixes every byte of text into h: each byte, sign-extended, shifted by 8 times its index modulo 4.
inline unsigned int hashBytes(unsigned int h, const stratum::String& text)
{
    const int size = static_cast<int>(text.size());
    for (int i = 0; i < size; ++i)
    {
        const unsigned int widened = static_cast<unsigned int>(static_cast<int>(static_cast<signed char>(text[i])));
        h ^= widened << (8 * (i % 4));
    }
    return h;
}

// Keys compare whole byte strings; String's own comparison stops at a zero byte.
inline bool sameBytes(const stratum::String& a, const stratum::String& b)
{
    return static_cast<const std::string&>(a) == static_cast<const std::string&>(b);
}

// Entry needs: unsigned int hash() const, bool sameKey(const Entry&) const and a copyable value member. An entry
// with size_t bytes() const (the memory it holds) is also bounded by memory.
template <typename Entry> class Cache
{
public:
    explicit Cache(int maxSize = 1000, size_t maxBytes = 0) : maxSize(maxSize), maxBytes(maxBytes) {}

    int getMaxSize() const { return maxSize; }
    void setMaxSize(int value) { maxSize = value; }
    // 0: no bound by memory.
    size_t getMaxBytes() const { return maxBytes; }
    void setMaxBytes(size_t value) { maxBytes = value; }
    // The number of distinct hashes held.
    int size() const { return static_cast<int>(data.size()); }
    // The memory the entries hold, as they report it.
    size_t bytes() const { return heldBytes; }

    // Adds a copy without looking for an equal entry.
    void add(const Entry& entry) { add(Entry(entry)); }
    void add(Entry&& entry)
    {
        entries.push_back(std::move(entry));
        data[entries.back().hash()].add(std::prev(entries.end()));
        heldBytes += bytesOf(entries.back());
    }

    // On a hit copies the cached value into entry.
    bool get(Entry& entry) const
    {
        const Entry* found = find(entry);
        if (found == nullptr)
        {
            return false;
        }
        entry.value = found->value;
        return true;
    }

    // The cached entry equal to key, without copying its value; valid until the cache changes.
    const Entry* find(const Entry& key) const
    {
        auto bucket = data.find(key.hash());
        if (bucket == data.end())
        {
            return nullptr;
        }
        for (const auto& candidate : bucket->second)
        {
            if (candidate->sameKey(key))
            {
                return &*candidate;
            }
        }
        return nullptr;
    }

    // A bucket of one is dropped whole.
    void remove(const Entry& entry)
    {
        auto bucket = data.find(entry.hash());
        if (bucket == data.end())
        {
            return;
        }
        harray<Position>& positions = bucket->second;
        for (int i = 0; i < positions.size(); ++i)
        {
            if (positions.size() == 1 || positions[i]->sameKey(entry))
            {
                erase(positions[i]);
                positions.erase(positions.begin() + i);
                break;
            }
        }
        if (positions.size() == 0)
        {
            data.erase(bucket);
        }
    }

    // Drops the oldest entries while more hashes are held than the bound allows, then while they hold more
    // memory than its bound; a negative bound keeps all.
    void update()
    {
        if (maxSize < 0)
        {
            return;
        }
        for (int excess = size() - maxSize; excess > 0 && !entries.empty(); --excess)
        {
            removeOldest();
        }
        while (maxBytes > 0 && heldBytes > maxBytes && !entries.empty())
        {
            removeOldest();
        }
    }

    void clear()
    {
        data.clear();
        entries.clear();
        heldBytes = 0;
    }

private:
    using Position = typename std::list<Entry>::iterator;

    int maxSize;
    size_t maxBytes;
    size_t heldBytes = 0;
    // Entries in insertion order, and where each is by hash.
    std::list<Entry> entries;
    std::map<unsigned int, harray<Position>> data;

    static size_t bytesOf(const Entry& entry)
    {
        if constexpr (requires { entry.bytes(); })
        {
            return entry.bytes();
        }
        else
        {
            return sizeof(Entry);
        }
    }

    void removeOldest()
    {
        const Position oldest = entries.begin();
        auto bucket = data.find(oldest->hash());
        harray<Position>& positions = bucket->second;
        positions.erase(std::find(positions.begin(), positions.end(), oldest));
        if (positions.size() == 0)
        {
            data.erase(bucket);
        }
        erase(oldest);
    }

    void erase(Position position)
    {
        heldBytes -= bytesOf(*position);
        entries.erase(position);
    }
};

} // namespace scrib
