// scrib::Cache: a bounded cache of layout results, bucketed by key hash and trimmed oldest first.
#pragma once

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

// Entry needs: unsigned int hash() const, bool sameKey(const Entry&) const and a copyable value member.
template <typename Entry> class Cache
{
public:
    explicit Cache(int maxSize = 1000) : maxSize(maxSize) {}

    int getMaxSize() const { return maxSize; }
    void setMaxSize(int value) { maxSize = value; }
    // The number of distinct hashes held.
    int size() const { return static_cast<int>(data.size()); }

    // Adds a copy without looking for an equal entry.
    void add(const Entry& entry)
    {
        data[entry.hash()].add(entry);
        entries.push_back(entry);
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
        for (const Entry& candidate : bucket->second)
        {
            if (candidate.sameKey(key))
            {
                return &candidate;
            }
        }
        return nullptr;
    }

    void remove(const Entry& entry)
    {
        auto bucket = data.find(entry.hash());
        if (bucket == data.end())
        {
            return;
        }
        if (bucket->second.size() == 1)
        {
            data.erase(bucket);
        }
        else
        {
            for (auto it = bucket->second.begin(); it != bucket->second.end(); ++it)
            {
                if (it->sameKey(entry))
                {
                    bucket->second.erase(it);
                    break;
                }
            }
        }
        entries.remove_if([&entry](const Entry& other) { return other.sameKey(entry); });
    }

    // Drops the oldest entries while more hashes are held than the bound allows; a negative bound keeps all.
    void update()
    {
        if (maxSize < 0 || size() <= maxSize)
        {
            return;
        }
        int excess = size() - maxSize;
        harray<Entry> oldest;
        for (auto it = entries.begin(); it != entries.end() && excess > 0; ++it, --excess)
        {
            oldest.add(*it);
        }
        for (const Entry& entry : oldest)
        {
            remove(entry);
        }
    }

    void clear()
    {
        data.clear();
        entries.clear();
    }

private:
    int maxSize;
    std::map<unsigned int, harray<Entry>> data;
    std::list<Entry> entries;
};

} // namespace scrib
