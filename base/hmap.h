// stratum::Map: the ordered map of the string-keyed tables, with key and value listings and lookups.
#pragma once

#include <map>

#include "base/hcontainer.h"

namespace stratum
{
// String keys are ordered by stratum::operator<: unsigned bytes up to the first zero byte.
template <typename K, typename V> class Map : public std::map<K, V>
{
    using Base = std::map<K, V>;

public:
    using Base::Base;

    harray<K> keys() const
    {
        harray<K> result;
        result.reserve(Base::size());
        for (const auto& entry : *this)
        {
            result.push_back(entry.first);
        }
        return result;
    }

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
