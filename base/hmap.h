// stratum::Map: the ordered map of the string-keyed tables, with key and value listings and lookups.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>

#include "base/hcontainer.h"

namespace stratum
{
// The keys of a map in its iteration order.
template <typename M> harray<typename M::key_type> listKeys(const M& map)
{
    harray<typename M::key_type> result;
    result.reserve(map.size());
    for (const auto& entry : map)
    {
        result.push_back(entry.first);
    }
    return result;
}

// String keys are ordered by stratum::operator<: unsigned bytes up to the first zero byte.
template <typename K, typename V> class Map : public std::map<K, V>
{
    using Base = std::map<K, V>;

public:
    using Base::Base;

    harray<K> keys() const { return listKeys(*this); }

    harray<V> values() const
    {
        harray<V> result;
        result.reserve(Base::size());
        for (const auto& entry : *this)
        {
            result.push_back(entry.second);
        }
        return result;
    }

    bool hasKey(const K& key) const { return Base::find(key) != Base::end(); }

    bool removeKey(const K& key) { return Base::erase(key) > 0; }

    bool hasValue(const V& value) const
    {
        for (const auto& entry : *this)
        {
            if (entry.second == value)
            {
                return true;
            }
        }
        return false;
    }
};

// Hashes a key as its equality and order read it: up to the first zero byte.
struct KeyHash
{
    std::size_t operator()(const std::string& key) const
    {
        return std::hash<std::string_view>()(std::string_view(key.c_str(), std::strlen(key.c_str())));
    }
};

// stratum::HashMap: a hashed table for keys looked up far more often than its entries are listed. Iteration is in
// no particular order; keys() and values() list in key order, as Map's do.
template <typename K, typename V> class HashMap : public std::unordered_map<K, V, KeyHash>
{
    using Base = std::unordered_map<K, V, KeyHash>;

public:
    using Base::Base;

    harray<K> keys() const
    {
        harray<K> result = listKeys(*this);
        std::sort(result.begin(), result.end());
        return result;
    }

    harray<V> values() const
    {
        std::vector<const typename Base::value_type*> entries;
        entries.reserve(Base::size());
        for (const auto& entry : *this)
        {
            entries.push_back(&entry);
        }
        std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
        harray<V> result;
        result.reserve(entries.size());
        for (const auto* entry : entries)
        {
            result.push_back(entry->second);
        }
        return result;
    }

    bool hasKey(const K& key) const { return Base::find(key) != Base::end(); }

    bool removeKey(const K& key) { return Base::erase(key) > 0; }
};

// The values of a name-keyed map of pointers, in key order.
template <typename V> harray<V*> mapValues(const std::map<String, V*>& map)
{
    harray<V*> result;
    result.reserve(map.size());
    for (const auto& entry : map)
    {
        result.push_back(entry.second);
    }
    return result;
}

} // namespace stratum
