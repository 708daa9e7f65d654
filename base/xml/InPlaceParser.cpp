// stratxml::parseInPlace: a single pass over plain XML that ends names and values inside the text itself.
//
// It accepts a strict subset: an optional byte order mark, an optional leading <?xml?> declaration with a UTF-8
// (or no) encoding, then elements with quoted attributes, text and comments, and nothing but white space after
// the last element. Whatever else it meets (CDATA, document types, processing instructions, unquoted or
// repeated attributes, unknown entities, bad UTF-8, unclosed tags, too deep nesting) makes it give up, and the
// document goes to TinyXML, so messages for malformed files stay TinyXML's own. For what it accepts, it gives
// the tree TinyXML gives: the same elements, attribute values with the same entity decoding, and the same line
// for each element (a newline is "\n", "\r", "\r\n" or "\n\r").
#include <cstring>

#include "base/xml/TreeBuilder.h"

namespace stratxml
{

namespace
{

// TinyXML's white space (isspace in the C locale).
inline bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f';
}

inline bool isNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

inline bool isNameChar(unsigned char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

class Parser
{
public:
    Parser(char* text, TreeBuilder& builder, int maxNesting) : p(text), builder(builder), maxNesting(maxNesting) {}

    bool run();

private:
    // Counts the newlines up to at (where an element starts), as TinyXML's cursor does.
    void advanceLineTo(const char* at);
    // Skips white space; false if it stops at a byte TinyXML might skip too (its byte order marks in UTF-8).
    bool skipSpace();
    // Checks a UTF-8 sequence at p in UTF-8 mode; its length, or 0 if TinyXML could step over what follows.
    int sequenceLength(const char* at) const;
    bool declaration();
    bool comment();
    bool element();
    bool content();
    // Checks the characters up to stop; p ends on it.
    bool scanTo(char stop, bool& entities);
    // Checks a value up to quote, as decode() will read it; p ends on the quote.
    bool value(char quote, bool& entities);
    // Decodes the entities of the checked value from start to its quote at end, in place, and ends it.
    void decode(char* start, const char* end) const;
    // Checks text up to the next '<' the way value() reads it, without keeping it.
    bool text();
    // Decodes the entity at in into out (advanced), moving in past it.
    bool entity(const char*& in, char*& out) const;

    char* p;
    TreeBuilder& builder;
    const int maxNesting;
    bool utf8 = false;
    // Without any '\r' (the resource reader drops them) a line ends at each '\n' alone.
    bool carriageReturns = true;
    const char* counted = nullptr;
    int line = 1;
};

bool Parser::skipSpace()
{
    while (isSpace(static_cast<unsigned char>(*p)))
        ++p;
    return !(utf8 && static_cast<unsigned char>(*p) == 0xEF);
}

void Parser::advanceLineTo(const char* at)
{
    const char* c = counted;
    if (!carriageReturns)
    {
        while ((c = static_cast<const char*>(std::memchr(c, '\n', static_cast<std::size_t>(at - c)))) != nullptr)
        {
            ++line;
            ++c;
        }
        counted = at;
        return;
    }
    while (c < at)
    {
        if (*c == '\n')
        {
            ++line;
            c += c[1] == '\r' ? 2 : 1;
        }
        else if (*c == '\r')
        {
            ++line;
            c += c[1] == '\n' ? 2 : 1;
        }
        else
        {
            ++c;
        }
    }
    counted = c;
}

int Parser::sequenceLength(const char* at) const
{
    const unsigned char lead = static_cast<unsigned char>(*at);
    int length;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return 0;
    for (int i = 1; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(at[i]);
        if (c < 0x80 || c > 0xBF)
            return 0;
    }
    return length;
}

bool Parser::entity(const char*& in, char*& out) const
{
    const char* const p = in;
    static const struct
    {
        const char* text;
        int length;
        char character;
    } named[] = {{"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''}};
    if (p[1] == '#')
    {
        const bool hex = p[2] == 'x';
        const char* q = p + (hex ? 3 : 2);
        unsigned long code = 0;
        int digits = 0;
        for (;; ++q, ++digits)
        {
            const char c = *q;
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                break;
            code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
        }
        if (*q != ';' || digits == 0 || digits > 7 || code == 0 || code > 0x10FFFF)
            return false;
        if (!utf8)
        {
            // Without a declared encoding TinyXML keeps the low byte.
            if ((code & 0xFF) == 0)
                return false;
            *out++ = static_cast<char>(code & 0xFF);
        }
        else if (code < 0x80)
        {
            *out++ = static_cast<char>(code);
        }
        else if (code < 0x800)
        {
            *out++ = static_cast<char>(0xC0 | (code >> 6));
            *out++ = static_cast<char>(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            *out++ = static_cast<char>(0xE0 | (code >> 12));
            *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            *out++ = static_cast<char>(0xF0 | (code >> 18));
            *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (code & 0x3F));
        }
        in = q + 1;
        return true;
    }
    for (const auto& entry : named)
    {
        if (std::strncmp(p, entry.text, static_cast<std::size_t>(entry.length)) == 0)
        {
            *out++ = entry.character;
            in = p + entry.length;
            return true;
        }
    }
    // TinyXML drops a '&' that starts no entity; rare enough to leave to it.
    return false;
}

// stop is a value's quote or the '<' after text; entities and UTF-8 sequences are checked on the way.
bool Parser::scanTo(char stop, bool& entities)
{
    entities = false;
    while (*p != stop)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        // A '<' in a value misleads the nesting count made before TinyXML parses; left to that path.
        if (c == '\0' || c == '<')
            return false;
        if (c == '&')
        {
            char scratch[4];
            char* out = scratch;
            const char* in = p;
            if (!entity(in, out))
                return false;
            p = const_cast<char*>(in);
            entities = true;
            continue;
        }
        if (c >= 0x80 && utf8)
        {
            const int length = sequenceLength(p);
            if (length == 0)
                return false;
            p += length;
            continue;
        }
        ++p;
    }
    return true;
}

bool Parser::value(char quote, bool& entities)
{
    return scanTo(quote, entities);
}

void Parser::decode(char* start, const char* end) const
{
    const char* in = start;
    char* out = start;
    while (in < end)
    {
        if (*in == '&')
            entity(in, out);
        else
            *out++ = *in++;
    }
    *out = '\0';
}

bool Parser::text()
{
    bool entities = false;
    return scanTo('<', entities);
}

bool Parser::comment()
{
    // p is on "<!--"; TinyXML reads to the first "-->".
    char* end = std::strstr(p + 4, "-->");
    if (end == nullptr)
        return false;
    if (utf8)
    {
        for (const char* c = p + 4; c < end; ++c)
        {
            if (static_cast<unsigned char>(*c) >= 0x80)
            {
                const int length = sequenceLength(c);
                if (length == 0)
                    return false;
                c += length - 1;
            }
        }
    }
    p = end + 3;
    return true;
}

bool Parser::declaration()
{
    // p is on "<?xml"; only version, encoding and standalone attributes with plain values.
    p += 5;
    bool knownEncoding = true;
    while (true)
    {
        const bool spaced = isSpace(static_cast<unsigned char>(*p));
        if (!skipSpace())
            return false;
        if (p[0] == '?' && p[1] == '>')
        {
            p += 2;
            break;
        }
        if (!spaced)
            return false;
        const char* name = p;
        while (*p >= 'a' && *p <= 'z')
            ++p;
        const std::size_t nameLength = static_cast<std::size_t>(p - name);
        const bool isEncoding = nameLength == 8 && std::strncmp(name, "encoding", 8) == 0;
        if (!isEncoding && !(nameLength == 7 && std::strncmp(name, "version", 7) == 0) &&
            !(nameLength == 10 && std::strncmp(name, "standalone", 10) == 0))
            return false;
        if (*p != '=')
            return false;
        const char quote = p[1];
        if (quote != '"' && quote != '\'')
            return false;
        p += 2;
        const char* start = p;
        while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '.' ||
               *p == '-' || *p == '_')
            ++p;
        if (*p != quote)
            return false;
        if (isEncoding)
        {
            const std::size_t length = static_cast<std::size_t>(p - start);
            knownEncoding = (length == 5 && strncasecmp(start, "utf-8", 5) == 0) ||
                            (length == 4 && strncasecmp(start, "utf8", 4) == 0) || length == 0;
        }
        ++p;
    }
    // TinyXML reads every document with a declaration as UTF-8, unless it names another encoding.
    utf8 = true;
    return knownEncoding;
}

bool Parser::element()
{
    // p is on '<', followed by a name start.
    if (builder.depth() >= maxNesting)
        return false;
    advanceLineTo(p);
    const int elementLine = line;
    ++p;
    char* name = p;
    while (isNameChar(static_cast<unsigned char>(*p)))
    {
        if (static_cast<unsigned char>(*p) >= 0x80 && utf8)
        {
            const int length = sequenceLength(p);
            if (length == 0)
                return false;
            p += length;
            continue;
        }
        ++p;
    }
    char* const nameEnd = p;
    const std::size_t nameLength = static_cast<std::size_t>(nameEnd - name);
    // Nothing is written into the text before the lines up to the tag's end are counted.
    struct Pending
    {
        char* name;
        char* nameEnd;
        char* value;
        char* valueEnd;
        bool entities;
    };
    Pending attributes[64];
    int attributeCount = 0;
    bool empty = false;
    while (true)
    {
        if (!skipSpace())
            return false;
        if (*p == '/')
        {
            if (p[1] != '>')
                return false;
            p += 2;
            empty = true;
            break;
        }
        if (*p == '>')
        {
            ++p;
            break;
        }
        if (!isNameStart(static_cast<unsigned char>(*p)) || attributeCount == 64)
            return false;
        Pending& attribute = attributes[attributeCount];
        attribute.name = p;
        while (isNameChar(static_cast<unsigned char>(*p)))
        {
            if (static_cast<unsigned char>(*p) >= 0x80 && utf8)
            {
                const int length = sequenceLength(p);
                if (length == 0)
                    return false;
                p += length;
                continue;
            }
            ++p;
        }
        attribute.nameEnd = p;
        if (!skipSpace() || *p != '=')
            return false;
        ++p;
        if (!skipSpace())
            return false;
        const char quote = *p;
        if (quote != '"' && quote != '\'')
            return false;
        ++p;
        attribute.value = p;
        if (!value(quote, attribute.entities))
            return false;
        attribute.valueEnd = p;
        ++p;
        // TinyXML refuses a repeated attribute.
        const std::size_t length = static_cast<std::size_t>(attribute.nameEnd - attribute.name);
        for (int i = 0; i < attributeCount; ++i)
        {
            if (static_cast<std::size_t>(attributes[i].nameEnd - attributes[i].name) == length &&
                std::memcmp(attributes[i].name, attribute.name, length) == 0)
                return false;
        }
        ++attributeCount;
    }
    advanceLineTo(p);
    *nameEnd = '\0';
    for (int i = 0; i < attributeCount; ++i)
    {
        Pending& attribute = attributes[i];
        *attribute.nameEnd = '\0';
        if (attribute.entities)
            decode(attribute.value, attribute.valueEnd);
        else
            *attribute.valueEnd = '\0';
    }
    builder.open(name, elementLine);
    for (int i = 0; i < attributeCount; ++i)
        builder.attribute(attributes[i].name, attributes[i].value);
    if (!empty)
    {
        if (!content())
            return false;
        // p is on "</": the same name, white space, '>'.
        if (std::strncmp(p + 2, name, nameLength) != 0)
            return false;
        p += 2 + nameLength;
        if (!skipSpace() || *p != '>')
            return false;
        ++p;
    }
    builder.close();
    return true;
}

bool Parser::content()
{
    while (true)
    {
        if (!skipSpace())
            return false;
        if (*p != '<')
        {
            if (!text())
                return false;
            continue;
        }
        const unsigned char next = static_cast<unsigned char>(p[1]);
        if (next == '/')
            return true;
        if (std::strncmp(p, "<!--", 4) == 0)
        {
            if (!comment())
                return false;
        }
        else if (next < 0x80 && isNameStart(next))
        {
            if (!element())
                return false;
        }
        else
        {
            return false;
        }
    }
}

bool Parser::run()
{
    counted = p;
    carriageReturns = std::strchr(p, '\r') != nullptr;
    if (static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
        static_cast<unsigned char>(p[2]) == 0xBF)
    {
        utf8 = true;
        p += 3;
    }
    if (!skipSpace())
        return false;
    if (std::strncmp(p, "<?xml", 5) == 0)
    {
        if (!declaration())
            return false;
    }
    bool anyElement = false;
    while (true)
    {
        if (!skipSpace())
            return false;
        if (*p == '\0')
            return anyElement;
        if (*p != '<')
            return false;
        if (std::strncmp(p, "<!--", 4) == 0)
        {
            if (!comment())
                return false;
            continue;
        }
        const unsigned char next = static_cast<unsigned char>(p[1]);
        if (next >= 0x80 || !isNameStart(next) || !element())
            return false;
        anyElement = true;
    }
}

} // namespace

bool parseInPlace(char* text, TreeBuilder& builder, int maxNesting)
{
    return Parser(text, builder, maxNesting).run();
}

} // namespace stratxml
