// stratum::String: the UTF-8 text type of every subsystem, with printf-style formatting and Unicode conversions.
#pragma once

#include <cstdarg>
#include <string>

template <typename T> class harray;

namespace stratum
{
// One element per character: the form in which text is laid out.
using UnicodeString = std::basic_string<unsigned int>;

// A standard string holding UTF-8 bytes. Adds no data members, so it converts freely to and from std::string.
// Operations that read another String as text stop at its first zero byte, as the C string functions do.
class String : public std::string
{
public:
    String();
    String(const char* text);
    String(const char* text, int length);
    String(char ch);
    String(const String& other);
    String(String&& other) noexcept;
    String(const std::string& other);
    String(std::string&& other) noexcept;
    String(int n);
    String(float f);
    ~String() = default;

    // Assignments return the new value by value.
    String operator=(int n);
    String operator=(float f);
    String operator=(char ch);
    String operator=(const char* text);
    String operator=(const String& other);
    String operator=(String&& other);

    String& operator+=(char ch);
    String& operator+=(const char* text);
    String& operator+=(const String& other);
    String operator+(char ch) const;
    String operator+(const char* text) const;
    String operator+(const String& other) const;
    String operator+(const std::string& other) const;

    bool operator==(const char* text) const;
    bool operator==(const String& other) const;
    bool operator!=(const char* text) const;
    bool operator!=(const String& other) const;
    // Mixed comparisons with std::string follow the String rule, rather than being ambiguous.
    bool operator==(const std::string& other) const;
    bool operator!=(const std::string& other) const;

    bool startsWith(const char* prefix) const;
    bool startsWith(const String& prefix) const;
    bool endsWith(const char* suffix) const;
    bool endsWith(const String& suffix) const;
    bool contains(const char* text) const;
    bool contains(const String& text) const;
    bool isNumber() const;
    bool isHex() const;

    String lowerCase() const;
    String upperCase() const;
    String reversed() const;
    String trimmedLeft(char ch = ' ') const;
    String trimmedRight(char ch = ' ') const;
    String trimmed(char ch = ' ') const;
    String replaced(const char* what, const char* with) const;
    String replaced(const char* what, const String& with) const;
    String replaced(const String& what, const char* with) const;
    String replaced(const String& what, const String& with) const;

    String substring(int start, int count) const;
    String slice(int start, int count) const;
    String charAt(int index) const;
    int utf8Length() const;
    String utf8Substring(int start, int count) const;
    unsigned int codePointAt(int index, int* length = nullptr) const;

    int toInt() const;
    float toFloat() const;
    // strtod's reading in the C locale; 0 when unreadable.
    double toDouble() const;
    bool toBool() const;
    unsigned int parseHex() const;

    harray<String> split(const char* delimiter, int n = -1, bool removeEmpty = false) const;
    harray<String> split(char delimiter, int n = -1, bool removeEmpty = false) const;
    harray<String> split(const String& delimiter, int n = -1, bool removeEmpty = false) const;
    harray<String> rsplit(const char* delimiter, int n = -1, bool removeEmpty = false) const;
    harray<String> rsplit(char delimiter, int n = -1, bool removeEmpty = false) const;
    bool split(const char* delimiter, String& left, String& right) const;
    bool split(char delimiter, String& left, String& right) const;
    bool rsplit(const char* delimiter, String& left, String& right) const;
    bool rsplit(char delimiter, String& left, String& right) const;

    UnicodeString toUtf32() const;
    // UTF-16; code points beyond the Basic Multilingual Plane become surrogate pairs.
    std::u16string toWide() const;
    static String fromCodePoint(unsigned int codePoint);
    static String fromUtf32(const unsigned int* text);
    static String fromCodePoints(harray<unsigned int> codePoints);
    // UTF-16 to UTF-8; a surrogate pair becomes one four-byte sequence, a lone surrogate three bytes.
    static String fromWide(const char16_t* text);
};

String operator+(const char* text, const String& string);
// Unsigned byte order up to the first zero byte, as strcmp; every String-keyed map uses it.
bool operator<(const String& a, const String& b);

// printf-style formatting; output of 32768 bytes or more, or output the formatter rejects, gives ''.
String format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "<0x" + the address in upper-case hex, zero-padded to the pointer width, + ">": how logs name an unnamed object.
String addressText(const void* address);
String vformat(const char* format, va_list args);
// Numbers read and written by these functions and format follow the C locale's rules ("." decimals) whatever
// locale the process has set: files and script values mean the same under every locale.
// sscanf(text, "%f") in the C locale: true when a number was read into value.
bool scanFloat(const char* text, float& value);
// strtod in the C locale.
double parseDouble(const char* text, char** end);
// The longest prefix of the UTF-8 text of at most maxBytes bytes that ends on a whole character; the text itself
// when it is no longer.
String wholeCharacterPrefix(const String& text, std::size_t maxBytes);
// The float that String(f)'s text reads back as through toFloat, found without the text; false where only the text
// tells: |f| of 10^9 or more, non-finite, or six decimals that lie on a midpoint between two floats.
bool floatTextValue(float f, float& value);

} // namespace stratum

// split() and friends return harray; make it complete for every includer of this header.
#include "base/hcontainer.h"
