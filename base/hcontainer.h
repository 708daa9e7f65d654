// harray: the dynamic array of every subsystem; negative indexes count from the end and misuse throws.
#pragma once

#include <concepts>
#include <cstdlib>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/hstring.h"

namespace stratum::detail
{
// Throw the container exceptions of hexception.h. Defined out of line so that this header, which hstring.h
// includes, does not need the exception classes (they in turn need String).
[[noreturn]] void throwContainerIndex(int index, int line);
[[noreturn]] void throwContainerRange(int start, int count, int line);
[[noreturn]] void throwContainerEmpty(const char* operation, int line);
[[noreturn]] void throwContainerElementNotFound(int line);
} // namespace stratum::detail

// Indexes and sizes are int here. The checks cover the members defined below; what is inherited
// unchanged from std::vector, such as front, back and the iterators, stays unchecked. The base has
// no virtual destructor, so an harray must not be deleted through a std::vector pointer.
template <typename T> class harray : public std::vector<T>
{
    using Base = std::vector<T>;

public:
    using Base::Base;
    // The other constructors suppress the implicit default one, and inheriting the base's
    // constructors does not bring it back.
    harray() = default;
    harray(const harray& other) = default;
    harray(harray&& other) noexcept = default;
    // Not explicit, so a plain std::vector converts wherever an harray is expected.
    harray(const Base& other) : Base(other) {}
    harray(Base&& other) noexcept : Base(std::move(other)) {}
    harray& operator=(const harray& other) = default;
    harray& operator=(harray&& other) noexcept = default;

    // Hides the unsigned size of std::vector, which keeps sums with negative indexes signed.
    int size() const { return static_cast<int>(Base::size()); }

    // The line handed on is the one in this header, so the exception does not tell which caller
    // passed the bad index.
    typename Base::reference at(int index) { return Base::operator[](checkedIndex(index, __LINE__)); }
    typename Base::const_reference at(int index) const { return Base::operator[](checkedIndex(index, __LINE__)); }
    typename Base::reference operator[](int index) { return Base::operator[](checkedIndex(index, __LINE__)); }
    typename Base::const_reference operator[](int index) const
    {
        return Base::operator[](checkedIndex(index, __LINE__));
    }

    typename Base::reference first()
    {
        // Calling front on an empty std::vector is undefined, so the empty case is turned into an
        // exception for index 0.
        if (Base::empty())
        {
            stratum::detail::throwContainerIndex(0, __LINE__);
        }
        return Base::front();
    }
    typename Base::const_reference first() const
    {
        if (Base::empty())
        {
            stratum::detail::throwContainerIndex(0, __LINE__);
        }
        return Base::front();
    }

    harray operator+(const harray& other) const
    {
        harray result;
        result.reserve(Base::size() + other.Base::size());
        result.Base::insert(result.end(), this->begin(), this->end());
        result.Base::insert(result.end(), other.begin(), other.end());
        return result;
    }

    harray& add(const T& element)
    {
        Base::push_back(element);
        return *this;
    }
    harray& add(T&& element)
    {
        Base::push_back(std::move(element));
        return *this;
    }
    // Appends a single element; to put two arrays together use operator+, which builds a new one.
    harray& operator+=(const T& element) { return add(element); }
    harray& operator+=(T&& element) { return add(std::move(element)); }

    void insertAt(int index, const T& element)
    {
        // Unlike element access, insertion does not count from the end: with 3 elements, 0 to 3
        // are accepted, 3 appends, and -1 throws.
        checkInsertIndex(index, __LINE__);
        Base::insert(this->begin() + index, element);
    }
    void insertAt(int index, const harray& other)
    {
        checkInsertIndex(index, __LINE__);
        // std::vector does not allow inserting a range of its own elements, since making room
        // moves them; a copy supplies them instead.
        if (&other == this)
        {
            const harray copy = other;
            Base::insert(this->begin() + index, copy.begin(), copy.end());
            return;
        }
        Base::insert(this->begin() + index, other.begin(), other.end());
    }

    harray sub(int start, int count) const
    {
        // Tested before start, so a count of 0 or less gives an empty array even when start is out
        // of range.
        if (count <= 0)
        {
            return harray();
        }
        if (start < 0)
        {
            start += size();
        }
        // With 5 elements, sub(-2, 2) starts at 3 and ends at 5, which passes; sub(-2, 3) would
        // end at 6 and throws. The sum is taken in long long so that a huge count cannot overflow
        // int.
        if (start < 0 || start >= size() || static_cast<long long>(start) + count > size())
        {
            stratum::detail::throwContainerRange(start, count, __LINE__);
        }
        return harray(this->begin() + start, this->begin() + start + count);
    }

    template <typename F> auto mapped(F function) const
    {
        // The decay turns a function's reference or const result into a plain value type that the
        // new array can store.
        harray<std::decay_t<std::invoke_result_t<F&, const T&>>> result;
        result.reserve(Base::size());
        for (const T& element : *this)
        {
            result.push_back(function(element));
        }
        return result;
    }

    bool operator!=(const harray& other) const
    {
        if (Base::size() != other.Base::size())
        {
            return true;
        }
        for (std::size_t i = 0; i < Base::size(); ++i)
        {
            // Needs only operator== of T, so element types without operator!= work too.
            if (!(Base::operator[](i) == other.Base::operator[](i)))
            {
                return true;
            }
        }
        return false;
    }

    // Gives the first match, or -1 when there is none. Test the result before indexing with it: -1
    // is a valid index here and means the last element.
    int indexOf(const T& element) const
    {
        for (int i = 0; i < size(); ++i)
        {
            if (Base::operator[](i) == element)
            {
                return i;
            }
        }
        return -1;
    }
    harray<int> indexesOf(const T& element) const
    {
        harray<int> result;
        for (int i = 0; i < size(); ++i)
        {
            if (Base::operator[](i) == element)
            {
                result.push_back(i);
            }
        }
        return result;
    }
    bool contains(const T& element) const { return indexOf(element) >= 0; }

    // Every index is reachable: size * r / 32768 for r in 0..32767.
    T random() const
    {
        if (Base::empty())
        {
            stratum::detail::throwContainerEmpty("random()", __LINE__);
        }
        const long long r = std::rand() % 32768;
        // With 10 elements the largest r gives 10 * 32767 / 32768 = 9, so the index stays below
        // size(). The product is taken in long long because it can exceed int.
        return Base::operator[](static_cast<std::size_t>(static_cast<long long>(size()) * r / 32768));
    }

    // The element is moved out before erase closes the gap, and is returned by value. removeAt(-1)
    // takes the last one, and an empty array throws.
    T removeAt(int index)
    {
        const int position = checkedIndex(index, __LINE__);
        T element = std::move(Base::operator[](position));
        Base::erase(this->begin() + position);
        return element;
    }
    T removeFirst() { return removeAt(0); }
    T removeLast()
    {
        if (Base::empty())
        {
            stratum::detail::throwContainerIndex(0, __LINE__);
        }
        T element = std::move(Base::back());
        Base::pop_back();
        return element;
    }
    // Takes out the first occurrence and throws when there is none; use removeAll where an absent
    // element is acceptable.
    void remove(const T& element)
    {
        const int position = indexOf(element);
        if (position < 0)
        {
            stratum::detail::throwContainerElementNotFound(__LINE__);
        }
        Base::erase(this->begin() + position);
    }
    // A copy with the first occurrence of the element removed; an absent element throws as remove does.
    harray without(const T& element) const
    {
        harray result = *this;
        result.remove(element);
        return result;
    }
    int removeAll(const T& element)
    {
        // The element may live in this array; compare against a copy that the compaction cannot move from.
        const T value = element;
        // Elements that stay are moved down to position kept, in order. Removing 1 from 1, 2, 1, 3
        // puts 2 at 0 and 3 at 1, then cuts the array to 2 and returns 2.
        int kept = 0;
        for (int i = 0; i < size(); ++i)
        {
            if (!(Base::operator[](i) == value))
            {
                // Avoids moving an element onto itself, which may leave it without its value.
                if (kept != i)
                {
                    Base::operator[](kept) = std::move(Base::operator[](i));
                }
                ++kept;
            }
        }
        const int removed = size() - kept;
        // This only shrinks, yet resize still requires T to have a default constructor.
        Base::resize(static_cast<std::size_t>(kept));
        return removed;
    }

    // Keeps the first occurrence of each value and the order of the rest.
    void removeDuplicates()
    {
        for (int i = 0; i < size(); ++i)
        {
            // Runs from the end so that an erase shifts only elements already compared with i;
            // going forward, the one sliding into j would be skipped. The work grows with the
            // square of the size.
            for (int j = size() - 1; j > i; --j)
            {
                if (Base::operator[](j) == Base::operator[](i))
                {
                    Base::erase(this->begin() + j);
                }
            }
        }
    }
    harray withoutDuplicates() const
    {
        harray result = *this;
        result.removeDuplicates();
        return result;
    }

    // The separator goes between elements only: an empty array gives the empty String, and a
    // single element comes back as it is.
    stratum::String joined(const stratum::String& separator) const requires std::same_as<T, stratum::String>
    {
        stratum::String result;
        for (std::size_t i = 0; i < Base::size(); ++i)
        {
            if (i > 0)
            {
                result += separator;
            }
            result += Base::operator[](i);
        }
        return result;
    }

private:
    // Turns a caller's index into a position from the front. With 3 elements, -1 becomes 2, while
    // -4 becomes -1 and throws; the exception then names the shifted value, -1.
    int checkedIndex(int index, int line) const
    {
        if (index < 0)
        {
            index += size();
        }
        if (index < 0 || index >= size())
        {
            stratum::detail::throwContainerIndex(index, line);
        }
        return index;
    }
    void checkInsertIndex(int index, int line) const
    {
        if (index < 0 || index > size())
        {
            stratum::detail::throwContainerIndex(index, line);
        }
    }
};
