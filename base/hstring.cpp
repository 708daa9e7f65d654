// stratum::String: formatting, searching, splitting, numeric reads and UTF-8/16/32 conversions.
#include "base/hstring.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "host/sys/NumberLocale.h"

namespace stratum
{
namespace
{
// The text the standard library of the original platform gives its out-of-range errors; callers show it.
const char* const invalidPosition = "invalid string position";

// Length of the UTF-8 sequence that the lead byte announces; anything that is not a one-, two- or
// three-byte lead (stray continuation bytes included) takes four bytes.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
    {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0)
    {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0)
    {
        return 3;
    }
    return 4;
}

// Decodes the sequence at text[index]. A sequence cut short by the end of the text ends there: it counts as one
// character and its missing continuation bytes read as zero bits.
unsigned int decodeAt(const std::string& text, std::size_t index, int* length)
{
    const std::size_t size = text.size();
    const unsigned char lead = static_cast<unsigned char>(text[index]);
    const int wanted = sequenceLength(lead);
    // The bytes really present: for E2 82 at the end of the text, wanted is 3 and available is 2,
    // so the last six bits read as zero and the result is 0x2080. Callers pass an index below the
    // size, so this is at least 1 and their loops advance.
    const int available = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(wanted), size - index));
    if (length != nullptr)
    {
        *length = available;
    }
    auto continuation = [&](int i) -> unsigned int
    { return i < available ? static_cast<unsigned char>(text[index + i]) & 0x3Fu : 0u; };
    switch (wanted)
    {
    case 1:
        return lead;
    case 2:
        return (lead & 0x1Fu) << 6 | continuation(1);
    case 3:
        return (lead & 0x0Fu) << 12 | continuation(1) << 6 | continuation(2);
    default:
        // Stray continuation bytes and leads of F8 and above also arrive here; the mask keeps just
        // their low three bits.
        return (lead & 0x07u) << 18 | continuation(1) << 12 | continuation(2) << 6 | continuation(3);
    }
}

// Appends one code point as UTF-8. Zero is dropped, since much of this class treats a zero byte as
// the end of the text, and values of 2^31 and above do not fit the longest form. Values past
// 0x1FFFFF take five or six bytes, and surrogates are encoded as three bytes like their
// neighbours.
void appendCodePoint(std::string& out, unsigned int cp)
{
    if (cp == 0 || cp >= 0x80000000u)
    {
        return;
    }
    if (cp < 0x80)
    {
        out += static_cast<char>(cp);
        return;
    }
    int continuationCount;
    unsigned int leadMark;
    if (cp <= 0x7FF)
    {
        continuationCount = 1;
        leadMark = 0xC0;
    }
    else if (cp <= 0xFFFF)
    {
        continuationCount = 2;
        leadMark = 0xE0;
    }
    else if (cp <= 0x1FFFFF)
    {
        continuationCount = 3;
        leadMark = 0xF0;
    }
    else if (cp <= 0x3FFFFFF)
    {
        continuationCount = 4;
        leadMark = 0xF8;
    }
    else
    {
        continuationCount = 5;
        leadMark = 0xFC;
    }
    // The lead byte takes the bits above the continuation groups, then the loop emits six bits at
    // a time from the top. 0x20AC has two continuations: E2, then 82, then AC.
    out += static_cast<char>(leadMark | (cp >> (6 * continuationCount)));
    for (int i = continuationCount - 1; i >= 0; --i)
    {
        out += static_cast<char>(0x80 | ((cp >> (6 * i)) & 0x3F));
    }
}

// Going through c_str() drops everything from the first zero byte on.
String upToZero(const std::string& text)
{
    return String(text.c_str());
}

String formatNumber(const char* format, double value)
{
    char buffer[64] = {};
    // Must stay in scope across snprintf, whose decimal separator depends on the current locale.
    const host::sys::ClassicLocale classic;
    std::snprintf(buffer, sizeof(buffer), format, value);
    return String(buffer);
}

// "%f" of a float without the C library's general formatter, digit for digit the same: a float times 10^6 is exact
// in a double (24 + 20 bits) while below 10^9, so rounding it to an integer (to nearest, ties to even, as printf
// does with an exact binary value) gives the six decimals. Larger and non-finite values take printf.
String formatFloat(float f)
{
    const double magnitude = std::fabs(static_cast<double>(f));
    // Written as a negated comparison so that NaN, for which every comparison is false, also goes
    // to printf.
    if (!(magnitude < 1e9))
    {
        return formatNumber("%f", f);
    }
    const auto scaled = static_cast<std::uint64_t>(std::nearbyint(magnitude * 1e6));
    char buffer[32];
    char* end = buffer + sizeof(buffer);
    // Digits are written backwards from the end of the buffer, lowest first. A sign, nine whole
    // digits, the point and six decimals make 17 characters, well inside 32.
    char* at = end;
    // For 1.5, scaled is 1500000: the fraction 500000 fills six places, leading zeros included,
    // and the whole part 1 goes before the point, giving "1.500000".
    std::uint64_t fraction = scaled % 1000000;
    for (int i = 0; i < 6; ++i, fraction /= 10)
    {
        *--at = static_cast<char>('0' + fraction % 10);
    }
    *--at = '.';
    std::uint64_t whole = scaled / 1000000;
    // The loop runs at least once, so 0.25 keeps its leading zero and prints "0.250000".
    do
    {
        *--at = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    // signbit rather than a test below zero, so negative zero and tiny negatives print "-0.000000"
    // as printf does.
    if (std::signbit(f))
    {
        *--at = '-';
    }
    return String(std::string(at, end));
}

// sscanf's "%f" for the plain decimal form ("-"? digits with at most one "."), which from_chars rounds the same
// way (correctly, to nearest); false for every other text, which takes sscanf.
bool parsePlainFloat(const char* text, std::size_t length, float& value)
{
    const char* at = text + (length > 0 && text[0] == '-' ? 1 : 0);
    const char* end = text + length;
    bool digit = false;
    bool point = false;
    for (const char* c = at; c < end; ++c)
    {
        if (*c >= '0' && *c <= '9')
        {
            digit = true;
        }
        else if (*c == '.' && !point)
        {
            point = true;
        }
        else
        {
            return false;
        }
    }
    // Texts such as "-" and "." pass the loop without a digit and are refused here. value is left
    // untouched whenever the result is false.
    if (!digit)
    {
        return false;
    }
    float parsed = 0.0f;
    // Parsing starts at text, not at, because from_chars reads the minus sign itself. A number out
    // of a float's range reports an error and so falls to the callers' sscanf path.
    const std::from_chars_result result = std::from_chars(text, end, parsed);
    if (result.ec != std::errc() || result.ptr != end)
    {
        return false;
    }
    value = parsed;
    return true;
}

// The same digits as "%d", without the C library's formatter: names made by counters print one each.
String formatNumber(int value)
{
    // The longest int, "-2147483648", takes 11 characters, so to_chars cannot run out of room. It
    // writes no terminator; the string is cut at result.ptr instead.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return String(std::string(buffer, result.ptr));
}

// The search runs over the source and resumes after each match, so inserted text is not searched
// again: replacing "aa" with "a" in "aaa" gives "aa".
String replacedImpl(const String& text, const char* what, const char* with)
{
    const std::size_t whatLength = std::strlen(what);
    // An empty pattern matches without advancing the position, and the loop below would not end.
    if (whatLength == 0)
    {
        return text;
    }
    String result;
    std::size_t position = 0;
    for (std::size_t found = text.find(what, 0, whatLength); found != std::string::npos;
         found = text.find(what, position, whatLength))
    {
        result.append(text, position, found - position);
        result.append(with);
        position = found + whatLength;
    }
    result.append(text, position, std::string::npos);
    return result;
}

void removeEmptyElements(harray<String>& parts)
{
    parts.removeAll(String());
}

// Splits forward from start at every occurrence while n allows (a negative n never runs out). An empty
// delimiter cannot advance the scan, so it splits nothing.
void splitForward(const String& text, std::size_t start, const char* delimiter, int n, harray<String>& parts)
{
    const std::size_t delimiterLength = std::strlen(delimiter);
    std::size_t position = start;
    if (delimiterLength > 0)
    {
        while (n != 0)
        {
            const std::size_t found = text.find(delimiter, position, delimiterLength);
            if (found == std::string::npos)
            {
                break;
            }
            parts.push_back(String(text.substr(position, found - position)));
            position = found + delimiterLength;
            if (n > 0)
            {
                --n;
            }
        }
    }
    // The remainder is added even when empty, so "a," gives "a" and "", an empty text gives one
    // empty element, and "a,b,c" with n of 1 gives "a" and "b,c".
    parts.push_back(String(text.substr(position)));
}

harray<String> splitImpl(const String& text, const char* delimiter, int n, bool removeEmpty)
{
    harray<String> parts;
    splitForward(text, 0, delimiter, n, parts);
    if (removeEmpty)
    {
        removeEmptyElements(parts);
    }
    return parts;
}

// Limits the splits from the right while keeping the parts in reading order. It walks back to the
// n-th delimiter from the end, takes everything before it as the first part, and splits the rest
// forward without a limit. "a,b,c" with n of 1 gives "a,b" and "c".
harray<String> rsplitImpl(const String& text, const char* delimiter, int n, bool removeEmpty)
{
    harray<String> parts;
    if (text.empty())
    {
        if (!removeEmpty)
        {
            parts.push_back(String());
        }
        return parts;
    }
    // removeEmpty need not be looked at here, as the text is known to be non-empty.
    if (n == 0)
    {
        parts.push_back(text);
        return parts;
    }
    const std::size_t delimiterLength = std::strlen(delimiter);
    std::size_t scan = 0;
    if (n > 0 && delimiterLength > 0)
    {
        int occurrences = 0;
        for (std::size_t i = text.size(); i-- > 0;)
        {
            // compare clips the range at the end of the text, so a delimiter that would run past
            // it cannot match.
            if (text.compare(i, delimiterLength, delimiter) == 0)
            {
                if (++occurrences == n)
                {
                    parts.push_back(String(text.substr(0, i)));
                    scan = i + delimiterLength;
                    break;
                }
            }
        }
    }
    // With a negative n, or fewer than n delimiters, scan is still 0 and the whole text is split.
    splitForward(text, scan, delimiter, -1, parts);
    if (removeEmpty)
    {
        removeEmptyElements(parts);
    }
    return parts;
}

// Takes the position found by the caller and drops the delimiter between the halves. left and
// right are written only on success. The length is tested as well because searching for an empty
// delimiter does report a position.
bool splitOnce(const String& text, std::size_t found, std::size_t delimiterLength, String& left, String& right)
{
    if (found == std::string::npos || delimiterLength == 0)
    {
        return false;
    }
    left = String(text.substr(0, found));
    right = String(text.substr(found + delimiterLength));
    return true;
}
} // namespace

String::String() = default;

String::String(const char* text) : std::string(text) {}

// Takes exactly length bytes, zero bytes included. The length must not be negative, since the cast
// would turn it into a huge size.
String::String(const char* text, int length) : std::string(text, static_cast<std::size_t>(length)) {}

String::String(char ch) : std::string(1, ch) {}

// Copy construction keeps bytes after an embedded zero, while copy assignment cuts them off.
String::String(const String& other) = default;

String::String(String&& other) noexcept = default;

String::String(const std::string& other) : std::string(other) {}

String::String(std::string&& other) noexcept : std::string(std::move(other)) {}

String::String(int n) : String(formatNumber(n)) {}

String::String(float f) : String(formatFloat(f)) {}

// The assignment operators return a String by value, so anything chained onto the result works on
// a copy and not on this object.
String String::operator=(int n)
{
    std::string::operator=(formatNumber(n));
    return *this;
}

String String::operator=(float f)
{
    std::string::operator=(formatFloat(f));
    return *this;
}

String String::operator=(char ch)
{
    std::string::assign(1, ch);
    return *this;
}

String String::operator=(const char* text)
{
    std::string::operator=(text);
    return *this;
}

// Assigning through c_str() ends the text at its first zero byte: a source holding 'a', zero, 'b'
// leaves "a". Assigning a string to itself must give the same result, so that branch cuts in
// place.
String String::operator=(const String& other)
{
    if (&other != this)
    {
        std::string::assign(other.c_str());
    }
    else
    {
        std::string::resize(std::strlen(c_str()));
    }
    return *this;
}

String String::operator=(String&& other)
{
    if (&other != this)
    {
        std::string::operator=(std::move(other));
    }
    // Runs after a self-move too, so move assignment ends the text at the first zero byte just as
    // copy assignment does.
    std::string::resize(std::strlen(c_str()));
    return *this;
}

String& String::operator+=(char ch)
{
    // A zero byte would hide whatever is appended later from the comparisons, which stop at the
    // first one.
    if (ch != '\0')
    {
        std::string::push_back(ch);
    }
    return *this;
}

String& String::operator+=(const char* text)
{
    std::string::append(text);
    return *this;
}

String& String::operator+=(const String& other)
{
    // c_str() of this String stays valid while appending to itself only if we copy first.
    if (&other == this)
    {
        const String copy = upToZero(other);
        std::string::append(copy);
    }
    else
    {
        // Appends only up to the first zero byte of other; operator+ appends the whole of it.
        std::string::append(other.c_str());
    }
    return *this;
}

String String::operator+(char ch) const
{
    String result = *this;
    result.push_back(ch);
    return result;
}

String String::operator+(const char* text) const
{
    String result = *this;
    result.append(text);
    return result;
}

String String::operator+(const String& other) const
{
    String result = *this;
    result.append(other);
    return result;
}

String String::operator+(const std::string& other) const
{
    String result = *this;
    result.append(other);
    return result;
}

String operator+(const char* text, const String& string)
{
    String result = text;
    result.append(string);
    return result;
}

bool String::operator==(const char* text) const
{
    // A null pointer equals no string, not even an empty one, so operator!= with null is true.
    return text != nullptr && std::strcmp(c_str(), text) == 0;
}

bool String::operator==(const String& other) const
{
    // Equality stops at the first zero byte and ignores what follows, as does operator<, so the
    // two agree when strings serve as ordered keys.
    return std::strcmp(c_str(), other.c_str()) == 0;
}

bool String::operator!=(const char* text) const
{
    return !(*this == text);
}

bool String::operator!=(const String& other) const
{
    return !(*this == other);
}

bool String::operator==(const std::string& other) const
{
    return std::strcmp(c_str(), other.c_str()) == 0;
}

bool String::operator!=(const std::string& other) const
{
    return !(*this == other);
}

bool operator<(const String& a, const String& b)
{
    // strcmp compares bytes as unsigned values, so well-formed UTF-8 sorts by code point, with no
    // regard to language or locale.
    return std::strcmp(a.c_str(), b.c_str()) < 0;
}

bool String::startsWith(const char* prefix) const
{
    // A text shorter than the prefix differs at its terminator, so no length test is needed. An
    // empty prefix matches.
    return std::strncmp(c_str(), prefix, std::strlen(prefix)) == 0;
}

bool String::startsWith(const String& prefix) const
{
    return startsWith(prefix.c_str());
}

bool String::endsWith(const char* suffix) const
{
    const std::size_t length = std::strlen(suffix);
    // Without this test, size() - length would wrap around for a suffix longer than the text.
    if (length > size())
    {
        return false;
    }
    return std::string::compare(size() - length, length, suffix) == 0;
}

bool String::endsWith(const String& suffix) const
{
    return endsWith(suffix.c_str());
}

bool String::contains(const char* text) const
{
    return std::string::find(text) != std::string::npos;
}

bool String::contains(const String& text) const
{
    return contains(text.c_str());
}

// Allows one leading minus and at most one dot among digits. A plus sign, spaces and exponents are
// refused, so "1e5" is not a number here although toFloat reads it.
bool String::isNumber() const
{
    if (empty())
    {
        return false;
    }
    std::size_t i = (*this)[0] == '-' ? 1 : 0;
    bool dot = false;
    for (; i < size(); ++i)
    {
        const char ch = (*this)[i];
        if (ch == '.')
        {
            if (dot)
            {
                return false;
            }
            dot = true;
        }
        else if (ch < '0' || ch > '9')
        {
            return false;
        }
    }
    return true;
}

// Digits and letters only: a "0x" prefix or a sign makes it false. parseHex depends on this check
// for its digit arithmetic.
bool String::isHex() const
{
    if (empty())
    {
        return false;
    }
    for (char ch : *this)
    {
        const bool digit = ch >= '0' && ch <= '9';
        const bool letter = (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
        if (!digit && !letter)
        {
            return false;
        }
    }
    return true;
}

// Case mapping and digit tests as in the "C" locale, whatever locale the process has set.
String String::lowerCase() const
{
    String result = *this;
    for (char& ch : result)
    {
        // Only ASCII letters change; bytes of 0x80 and above pass through, so UTF-8 sequences stay
        // intact.
        if (ch >= 'A' && ch <= 'Z')
        {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    return result;
}

String String::upperCase() const
{
    String result = *this;
    for (char& ch : result)
    {
        if (ch >= 'a' && ch <= 'z')
        {
            ch = static_cast<char>(ch - 'a' + 'A');
        }
    }
    return result;
}

String String::reversed() const
{
    return String(std::string(rbegin(), rend()));
}

String String::trimmedLeft(char ch) const
{
    // A zero character means there is nothing to trim.
    if (ch == '\0')
    {
        return *this;
    }
    const std::size_t first = find_first_not_of(ch);
    // A text made up wholly of ch has no other character to start from and becomes empty.
    return first == std::string::npos ? String() : String(substr(first));
}

String String::trimmedRight(char ch) const
{
    if (ch == '\0')
    {
        return *this;
    }
    const std::size_t last = find_last_not_of(ch);
    return last == std::string::npos ? String() : String(substr(0, last + 1));
}

String String::trimmed(char ch) const
{
    return trimmedLeft(ch).trimmedRight(ch);
}

String String::replaced(const char* what, const char* with) const
{
    return replacedImpl(*this, what, with);
}

String String::replaced(const char* what, const String& with) const
{
    return replacedImpl(*this, what, with.c_str());
}

String String::replaced(const String& what, const char* with) const
{
    return replacedImpl(*this, what.c_str(), with);
}

String String::replaced(const String& what, const String& with) const
{
    return replacedImpl(*this, what.c_str(), with.c_str());
}

String String::substring(int start, int count) const
{
    // A start equal to the size is allowed and gives an empty string; only one beyond it throws.
    if (start < 0 || static_cast<std::size_t>(start) > size())
    {
        throw std::out_of_range(invalidPosition);
    }
    // A negative count takes everything to the end. A count running past the end is clipped by
    // substr.
    const std::size_t length = count < 0 ? std::string::npos : static_cast<std::size_t>(count);
    return upToZero(substr(static_cast<std::size_t>(start), length));
}

String String::slice(int start, int count) const
{
    if (count < 0)
    {
        // A negative count is turned into a length from the size of the whole text; start plays no
        // part in it. For "hello", -1 becomes 5 and -2 becomes 4, so slice(0, -2) gives "hell".
        count += static_cast<int>(size()) + 1;
    }
    return substring(start, count);
}

// The index counts bytes, so within a multi-byte character this returns a single byte of it.
String String::charAt(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= size())
    {
        throw std::out_of_range(invalidPosition);
    }
    return String((*this)[static_cast<std::size_t>(index)]);
}

// Counts lead bytes by jumping over each announced sequence. One cut short at the end carries i
// past the size and still counts as one, which matches the number of elements toUtf32 gives.
int String::utf8Length() const
{
    int count = 0;
    for (std::size_t i = 0; i < size(); i += static_cast<std::size_t>(sequenceLength((*this)[i])))
    {
        ++count;
    }
    return count;
}

String String::utf8Substring(int start, int count) const
{
    std::size_t begin = 0;
    for (int skipped = 0; skipped < start && begin < size(); ++skipped)
    {
        begin += static_cast<std::size_t>(sequenceLength((*this)[begin]));
    }
    // The last jump can overshoot when the final sequence is cut short, and substr throws for a
    // start beyond the size.
    begin = std::min(begin, size());
    std::size_t end = begin;
    for (int taken = 0; taken < count && end < size(); ++taken)
    {
        end += static_cast<std::size_t>(sequenceLength((*this)[end]));
    }
    end = std::min(end, size());
    // Start and count are in characters, begin and end in bytes: for the bytes 61 C3 A9 62, start
    // 1 and count 1 give begin 1 and end 3, the two-byte character.
    return String(substr(begin, end - begin));
}

// The index is a byte offset, and length receives the bytes to advance by. Outside the text both
// are zero, so a loop that steps by length must stop on zero.
unsigned int String::codePointAt(int index, int* length) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= size())
    {
        if (length != nullptr)
        {
            *length = 0;
        }
        return 0;
    }
    return decodeAt(*this, static_cast<std::size_t>(index), length);
}

int String::toInt() const
{
    // "-"? and up to nine digits, the form datasets write, cannot overflow: read without the C library's scanner.
    const std::size_t sign = !empty() && front() == '-' ? 1 : 0;
    // Nine digits reach at most 999999999, below the int limit, so the loop needs no overflow
    // test. A lone "-" fails the first condition and ends as 0.
    if (size() > sign && size() - sign <= 9)
    {
        int digits = 0;
        std::size_t i = sign;
        for (; i < size() && (*this)[i] >= '0' && (*this)[i] <= '9'; ++i)
        {
            digits = digits * 10 + ((*this)[i] - '0');
        }
        // Reaching the end means there were digits and nothing else. Otherwise the partial value
        // is dropped and sscanf starts afresh, reading "12abc" as 12 and skipping leading spaces.
        if (i == size())
        {
            return sign == 1 ? -digits : digits;
        }
    }
    int value = 0;
    if (std::sscanf(c_str(), "%d", &value) != 1)
    {
        return 0;
    }
    return value;
}

float String::toFloat() const
{
    float value = 0.0f;
    // The full size is passed, so a text with an embedded zero byte is not plain; scanFloat then
    // reads it up to that byte.
    if (parsePlainFloat(c_str(), size(), value))
    {
        return value;
    }
    return scanFloat(c_str(), value) ? value : 0.0f;
}

double String::toDouble() const
{
    // strtod gives 0 when no number can be read, and text after the number is ignored.
    return parseDouble(c_str(), nullptr);
}

bool String::toBool() const
{
    // Only the empty text, "0" and "false" in any letter case are false. Everything else is true,
    // "0.0" and "no" included.
    return !(*this == "" || *this == "0" || lowerCase() == "false");
}

unsigned int String::parseHex() const
{
    if (!isHex())
    {
        return 0;
    }
    unsigned int value = 0;
    // Eight hex digits fill an unsigned int exactly, so up to FFFFFFFF the loop cannot overflow.
    if (size() <= 8)
    {
        for (char ch : *this)
        {
            // isHex has passed, so anything above '9' is a letter, and setting bit 0x20 folds it
            // to lower case: 'F' becomes 'f' and gives 15. "1F" is then 1 * 16 + 15 = 31.
            const unsigned int digit = ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10;
            value = value * 16 + digit;
        }
        return value;
    }
    if (std::sscanf(upperCase().c_str(), "%X", &value) != 1)
    {
        return 0;
    }
    return value;
}

harray<String> String::split(const char* delimiter, int n, bool removeEmpty) const
{
    return splitImpl(*this, delimiter, n, removeEmpty);
}

harray<String> String::split(char delimiter, int n, bool removeEmpty) const
{
    // Made into a terminated text for the shared code. A zero character becomes an empty
    // delimiter, which splits nothing.
    const char text[2] = {delimiter, '\0'};
    return splitImpl(*this, text, n, removeEmpty);
}

harray<String> String::split(const String& delimiter, int n, bool removeEmpty) const
{
    return splitImpl(*this, delimiter.c_str(), n, removeEmpty);
}

harray<String> String::rsplit(const char* delimiter, int n, bool removeEmpty) const
{
    return rsplitImpl(*this, delimiter, n, removeEmpty);
}

harray<String> String::rsplit(char delimiter, int n, bool removeEmpty) const
{
    const char text[2] = {delimiter, '\0'};
    return rsplitImpl(*this, text, n, removeEmpty);
}

bool String::split(const char* delimiter, String& left, String& right) const
{
    const std::size_t length = std::strlen(delimiter);
    // Splits at the first occurrence: "a.b.c" at "." gives "a" and "b.c".
    return splitOnce(*this, find(delimiter, 0, length), length, left, right);
}

bool String::split(char delimiter, String& left, String& right) const
{
    return splitOnce(*this, find(delimiter), 1, left, right);
}

bool String::rsplit(const char* delimiter, String& left, String& right) const
{
    const std::size_t length = std::strlen(delimiter);
    // Splits at the last occurrence: "a.b.c" at "." gives "a.b" and "c".
    return splitOnce(*this, rfind(delimiter, std::string::npos, length), length, left, right);
}

bool String::rsplit(char delimiter, String& left, String& right) const
{
    return splitOnce(*this, rfind(delimiter), 1, left, right);
}

UnicodeString String::toUtf32() const
{
    UnicodeString result;
    // Each code point consumes at least one byte, so the byte count is enough room for all of
    // them.
    result.reserve(size());
    int length = 0;
    for (std::size_t i = 0; i < size(); i += static_cast<std::size_t>(length))
    {
        // decodeAt also sets length, the step for the loop. A zero byte in the text becomes a zero
        // element, at which fromUtf32 would stop when converting back.
        result.push_back(decodeAt(*this, i, &length));
    }
    return result;
}

std::u16string String::toWide() const
{
    std::u16string result;
    result.reserve(size());
    int length = 0;
    for (std::size_t i = 0; i < size(); i += static_cast<std::size_t>(length))
    {
        const unsigned int cp = decodeAt(*this, i, &length);
        if (cp <= 0xFFFF)
        {
            result.push_back(static_cast<char16_t>(cp));
        }
        else if (cp <= 0x10FFFF)
        {
            // Splits the 20 bits above 0x10000 into a surrogate pair, ten bits each. For 0x1F600
            // the offset is 0xF600, giving D83D and DE00.
            const unsigned int offset = cp - 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        }
        else
        {
            // Not representable in UTF-16 (only malformed input decodes this high).
            result.push_back(u'\uFFFD');
        }
    }
    return result;
}

String String::fromCodePoint(unsigned int codePoint)
{
    String result;
    appendCodePoint(result, codePoint);
    return result;
}

String String::fromUtf32(const unsigned int* text)
{
    String result;
    if (text == nullptr)
    {
        return result;
    }
    // The array must end with a zero element, as no length is passed.
    for (; *text != 0; ++text)
    {
        appendCodePoint(result, *text);
    }
    return result;
}

String String::fromCodePoints(harray<unsigned int> codePoints)
{
    String result;
    for (unsigned int cp : codePoints)
    {
        // A zero in the list is skipped by appendCodePoint and the rest still follows, whereas
        // fromUtf32 takes zero as the end.
        appendCodePoint(result, cp);
    }
    return result;
}

String String::fromWide(const char16_t* text)
{
    String result;
    if (text == nullptr)
    {
        return result;
    }
    for (; *text != 0; ++text)
    {
        const unsigned int unit = *text;
        // Reading one ahead stays inside the text: the current unit is not zero, so the next is at
        // worst the terminator, which fails the pair test.
        const unsigned int next = text[1];
        if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF)
        {
            // The reverse of toWide: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
            // extra step after it passes the low half.
            appendCodePoint(result, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
            ++text;
        }
        else
        {
            // A surrogate without its partner lands here too and is written as a three-byte
            // sequence.
            appendCodePoint(result, unit);
        }
    }
    return result;
}

// Works out the float that the text from formatFloat would read back as, without making the text:
// 0.1f comes back as itself, and 1e-7f becomes 0. On false, for large, non-finite or midpoint
// values, value is not written.
bool floatTextValue(float f, float& value)
{
    const double magnitude = std::fabs(static_cast<double>(f));
    if (!(magnitude < 1e9))
    {
        return false;
    }
    // The text's six decimals, as formatFloat rounds them; the double nearest to them, rounded to a float, is the
    // float nearest to them unless that double sits exactly between two floats (rounding twice could then go the
    // other way). Such a midpoint is a double, so no other double rounds across one. Below 10^9 none is expected
    // (a midpoint takes more binary places than six decimals come near), but the equality does not rest on that.
    const double decimal = std::nearbyint(magnitude * 1e6) / 1e6;
    const float nearest = static_cast<float>(decimal);
    if (static_cast<double>(nearest) != decimal)
    {
        // The neighbour on the side where decimal lies. If decimal is exactly halfway between the
        // two, the cast above may have picked the wrong one.
        const float other = std::nextafter(nearest, decimal > nearest ? HUGE_VALF : 0.0f);
        if ((static_cast<double>(nearest) + static_cast<double>(other)) / 2.0 == decimal)
        {
            return false;
        }
    }
    // The work was done on the magnitude, so the sign returns here. Negative zero keeps its sign,
    // as it does in the text.
    value = std::signbit(f) ? -nearest : nearest;
    return true;
}

String vformat(const char* format, va_list args)
{
    if (format == nullptr)
    {
        return String();
    }
    // Limits 256 .. 32768: eight tries, each formatting the same arguments from their start.
    int limit = 256;
    for (int attempt = 0; attempt < 8; ++attempt, limit *= 2)
    {
        std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(limit) + 1]);
        const host::sys::ClassicLocale classic;
        va_list copy;
        // vsnprintf uses up the list it is given, so each try needs its own copy of args.
        va_copy(copy, args);
        const int length = std::vsnprintf(buffer.get(), static_cast<std::size_t>(limit) + 1, format, copy);
        va_end(copy);
        // A longer result is cut by vsnprintf but reports its full length, and the next try
        // doubles the buffer. The longest text returned is 32767 characters, as a length equal to
        // the limit is also refused.
        if (length >= 0 && length < limit)
        {
            // The length is passed explicitly so that a zero byte printed through "%c" does not
            // end the string.
            return String(buffer.get(), length);
        }
    }
    // Reached when the text is too long for the last try or when vsnprintf keeps reporting an
    // error; callers cannot tell this from an empty result.
    return String();
}

// Accepts text that merely begins with a number, as sscanf does, so "1.5px" reads as 1.5. When
// nothing can be read the result is false and value keeps what it had.
bool scanFloat(const char* text, float& value)
{
    if (parsePlainFloat(text, std::strlen(text), value))
    {
        return true;
    }
    const host::sys::ClassicLocale classic;
    return std::sscanf(text, "%f", &value) == 1;
}

double parseDouble(const char* text, char** end)
{
    const host::sys::ClassicLocale classic;
    // When end is not null it receives the first unread character; if that equals text, no number
    // was found.
    return std::strtod(text, end);
}

String addressText(const void* address)
{
    // The width is two digits per pointer byte, passed as an int because "*" takes one. With
    // 8-byte pointers, address 0x1234 prints as "<0x0000000000001234>".
    return format("<0x%0*llX>", static_cast<int>(sizeof(void*) * 2),
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)));
}

String wholeCharacterPrefix(const String& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
    {
        return text;
    }
    // The text is longer than maxBytes here, so text[cut] is a valid read from the start. For the
    // bytes 61 C3 A9 and a limit of 2, text[2] is a continuation byte, so cut steps back to the
    // lead at 1 and the result is "a".
    std::size_t cut = maxBytes;
    // A continuation byte never starts what is left out.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    {
        --cut;
    }
    return String(text.substr(0, cut));
}

String format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Shares the limits of vformat: a null format or a text that is too long gives an empty
    // string.
    String result = vformat(format, args);
    va_end(args);
    return result;
}

} // namespace stratum
