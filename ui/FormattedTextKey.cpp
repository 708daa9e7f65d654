// lumenui::FormattedTextKey: builds a text from a key of the form "{format}arguments".
#include "ui/FormattedTextKey.h"

#include <vector>

#include "base/hlog.h"
#include "ui/lumenui.h"

namespace lumenui
{

namespace
{

using stratum::UnicodeString;
using Arguments = harray<UnicodeString>;

constexpr std::size_t none = UnicodeString::npos;

stratum::String utf8(const UnicodeString& text)
{
    return stratum::String::fromUtf32(text.c_str());
}

// Only the blank U' ' is trimmed; tabs and line breaks stay. Text of blanks alone gives an empty
// string. For "  ab " the start is 2 and the last non-blank is 3, so 3 - 2 + 1 = 2 characters are
// kept.
UnicodeString trimmedBlanks(const UnicodeString& text)
{
    const std::size_t start = text.find_first_not_of(U' ');
    if (start == none)
    {
        return UnicodeString();
    }
    return text.substr(start, text.find_last_not_of(U' ') - start + 1);
}

// Always returns false, so a caller can log the reason and refuse in one statement.
bool fail(const char* message)
{
    stratum::Log::error(logTag, message);
    return false;
}

bool failUnsupported(unsigned int character)
{
    // fromUtf32 gets a bare pointer, so the single character needs a terminating zero after it.
    const unsigned int text[] = {character, 0};
    return fail(("Unsupported formatting '%" + stratum::String::fromUtf32(text) + "'!").c_str());
}

// Counts the "%s" of a format; false (logged) for a trailing "%" or an unknown placeholder.
bool countPlaceholders(const UnicodeString& format, int& count)
{
    count = 0;
    for (std::size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != U'%')
        {
            continue;
        }
        if (i + 1 == format.size())
        {
            return fail("Last character is '%'!");
        }
        // Steps onto the character after the "%" so that it is consumed together with it: "%%s" is
        // an escaped percent and a plain "s", and counts as no placeholder.
        ++i;
        if (format[i] == U's')
        {
            ++count;
        }
        else if (format[i] != U'%')
        {
            return failUnsupported(format[i]);
        }
    }
    return true;
}

// The next argument, taken from the front by index.
bool takeArgument(const Arguments& arguments, int& next, UnicodeString& taken)
{
    // next moves on only when an argument was there; on failure both next and taken stay as they
    // were.
    if (next == arguments.size())
    {
        return fail("Not enough args!");
    }
    taken = arguments[next++];
    return true;
}

// Replaces every "%f" by the argument it takes, so that only "%s" and "%%" remain; the arguments move to
// the order in which the new format's "%s" take them.
bool preprocess(const UnicodeString& format, const Arguments& arguments, UnicodeString& newFormat,
                Arguments& newArguments)
{
    // Example: the format "%s: %f" with the arguments "A", "x%s", "B" becomes "%s: x%s" with "A",
    // "B". "%s" takes "A", "%f" takes "x%s" as its inner format, and the one "%s" counted in there
    // takes "B".
    int next = 0;
    newFormat.clear();
    newArguments.clear();
    for (std::size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != U'%')
        {
            newFormat += format[i];
            continue;
        }
        if (i + 1 == format.size())
        {
            return fail("Last character is '%'!");
        }
        const unsigned int kind = format[++i];
        if (kind == U'%' || kind == U's')
        {
            // Both marks are copied as they stand, since process() reads the new format again: a
            // "%%" reduced here would look like the start of a placeholder there.
            newFormat += U'%';
            newFormat += kind;
            if (kind == U's')
            {
                UnicodeString argument;
                if (!takeArgument(arguments, next, argument))
                {
                    return false;
                }
                newArguments.add(argument);
            }
        }
        else if (kind == U'f')
        {
            UnicodeString inner;
            int count = 0;
            // The inner format may hold only "%s" and "%%", so a "%f" inside it is refused and
            // nesting stops at one level. The check also refuses an inner format ending in a
            // single "%", which would otherwise join with the next character of the outer format.
            if (!takeArgument(arguments, next, inner) || !countPlaceholders(inner, count))
            {
                return false;
            }
            newFormat += inner;
            for (int j = 0; j < count; ++j)
            {
                UnicodeString argument;
                if (!takeArgument(arguments, next, argument))
                {
                    return false;
                }
                newArguments.add(argument);
            }
        }
        else
        {
            return failUnsupported(kind);
        }
    }
    // Arguments that no placeholder took go to the end, behind those in use, where process()
    // ignores them: it refuses too few arguments, not too many.
    newArguments.insert(newArguments.end(), arguments.begin() + next, arguments.end());
    return true;
}

// Expects a format from which preprocess() has removed every "%f"; one that remained would be
// refused as unsupported. The result is written only after both checks have passed.
bool process(const UnicodeString& format, const Arguments& arguments, UnicodeString& result)
{
    int count = 0;
    // This pass proves that each "%" has a character after it, so the loop below can step over the
    // pair without testing the end. With the size check that follows, arguments[next++] also stays
    // in range.
    if (!countPlaceholders(format, count))
    {
        return false;
    }
    if (arguments.size() < count)
    {
        return fail("Not enough args!");
    }
    UnicodeString text;
    int next = 0;
    // Start of the format text not copied yet. In "ab%s" the "s" is at i = 3, so 3 - 1 - 0 = 2
    // characters are copied before the argument and segment moves to 4. A "%%" stays inside the
    // segment for the last loop.
    std::size_t segment = 0;
    for (std::size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != U'%')
        {
            continue;
        }
        ++i;
        if (format[i] == U's')
        {
            text += format.substr(segment, i - 1 - segment);
            text += arguments[next++];
            segment = i + 1;
        }
    }
    text += format.substr(segment);
    // "%%" collapses everywhere, also inside the inserted arguments.
    result.clear();
    // Pairs are taken from left to right, and a percent left over is kept: "%%%" becomes "%%", one
    // from the pair and one single.
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        result += text[i];
        if (text[i] == U'%' && i + 1 < text.size() && text[i + 1] == U'%')
        {
            ++i;
        }
    }
    return true;
}

// One argument before its text is known: a text key, or the text of a group in braces.
struct Piece
{
    stratum::String key;
    UnicodeString literal;
    // Tells which of the two fields is filled: key when true, literal when false.
    bool isKey;
};

bool failTooManyArguments()
{
    return fail(stratum::format("A formatted text key takes at most %d arguments!", FormattedTextKey::MAX_ARGUMENTS)
                    .c_str());
}

// Appends the blank-separated words of text[from, to) as keys; false (logged) past MAX_ARGUMENTS pieces.
bool addWords(const UnicodeString& text, std::size_t from, std::size_t to, std::vector<Piece>& pieces)
{
    // Splitting the UTF-8 bytes at ' ' cannot cut a character in two, because UTF-8 uses that byte
    // value for the blank alone.
    const stratum::String words = utf8(text.substr(from, to - from));
    std::size_t start = 0;
    while (start < words.size())
    {
        std::size_t end = words.find(' ', start);
        if (end == std::string::npos)
        {
            end = words.size();
        }
        // Several blanks in a row give end == start and add no piece, so words cannot be empty.
        if (end > start)
        {
            // Tested before adding, so exactly MAX_ARGUMENTS pieces are still accepted.
            if (pieces.size() == static_cast<std::size_t>(FormattedTextKey::MAX_ARGUMENTS))
            {
                return failTooManyArguments();
            }
            pieces.push_back(Piece{words.substr(start, end - start), UnicodeString(), true});
        }
        start = end + 1;
    }
    return true;
}

// Splits the argument text into words and groups, walking it once; false (logged) for unmatched braces or past
// MAX_ARGUMENTS pieces.
bool splitArguments(const UnicodeString& text, std::vector<Piece>& pieces)
{
    // Example: in "a {b c} d" the braces are at 2 and 6. The word "a" comes from [0, 2), the group
    // "b c" is kept whole with its blank, and the walk goes on at 7, where "d" is left as a word.
    std::size_t position = 0;
    while (position < text.size())
    {
        const std::size_t open = text.find(U'{', position);
        const std::size_t close = text.find(U'}', position);
        if (open == none && close == none)
        {
            return addWords(text, position, text.size(), pieces);
        }
        if (open == none || close == none)
        {
            return fail("'{' without '}' or '}' without '{'.");
        }
        if (close < open)
        {
            return fail("'}' before '{'.");
        }
        if (!addWords(text, position, open, pieces))
        {
            return false;
        }
        if (pieces.size() == static_cast<std::size_t>(FormattedTextKey::MAX_ARGUMENTS))
        {
            return failTooManyArguments();
        }
        // A group ends at the first '}', so a '{' inside it is plain text. An empty group "{}"
        // still counts as an argument with empty text, whereas blanks between words add none.
        pieces.push_back(Piece{stratum::String(), text.substr(open + 1, close - open - 1), false});
        position = close + 1;
    }
    return true;
}

} // namespace

// Both functions must hold a callable, because evaluate() calls them without a test and calling an
// empty std::function throws.
FormattedTextKey::FormattedTextKey(GetText getText, HasText hasText) : getText(std::move(getText)), hasText(std::move(hasText))
{
}

// A key starting with '{' passes through parseArguments(), preprocess() and process() in that
// order, and the first step that fails ends it. The failing step has already logged its reason, so
// the log line written here adds only the format and the arguments as context.
stratum::String FormattedTextKey::evaluate(const stratum::String& key) const
{
    const UnicodeString text = key.toUtf32();
    if (text.size() > 0 && text[0] == U'{')
    {
        // The first '}' ends the format, so a format cannot contain one itself.
        const std::size_t close = text.find(U'}');
        if (close == none)
        {
            stratum::Log::errorFormatted(logTag, "Could not parse formatted key '%s'.", key.c_str());
            return key;
        }
        const UnicodeString format = text.substr(1, close - 1);
        const UnicodeString argumentText = trimmedBlanks(text.substr(close + 1));
        const stratum::String formatUtf8 = utf8(format);
        const stratum::String argumentsUtf8 = utf8(argumentText);
        Arguments arguments;
        if (!parseArguments(argumentText, arguments))
        {
            stratum::Log::writeFormatted(logTag, "- while processing args: '%s' with args '%s'.", formatUtf8.c_str(),
                                         argumentsUtf8.c_str());
            return key;
        }
        UnicodeString newFormat;
        Arguments newArguments;
        if (!preprocess(format, arguments, newFormat, newArguments))
        {
            stratum::Log::writeFormatted(logTag, "- while preprocessing format: '%s' with args '%s'.",
                                         formatUtf8.c_str(), argumentsUtf8.c_str());
            return key;
        }
        UnicodeString result;
        if (!process(newFormat, newArguments, result))
        {
            stratum::Log::writeFormatted(logTag, "- while processing format: '%s' with args '%s'.", formatUtf8.c_str(),
                                         argumentsUtf8.c_str());
            return key;
        }
        return utf8(result);
    }
    if (!key.contains("{") && !key.contains("}"))
    {
        // A missing key is only warned about; getText is still asked, and its answer is returned.
        if (!hasText(key))
        {
            stratum::Log::warningFormatted(logTag, "Text key '%s' does not exist!", key.c_str());
        }
        return getText(key);
    }
    const stratum::String malformed = "Malformed formatted text key '" + key + "'!";
    stratum::Log::error(logTag, malformed);
    return malformed;
}

bool FormattedTextKey::parseArguments(const UnicodeString& text, harray<UnicodeString>& arguments) const
{
    arguments.clear();
    // All pieces first: a refused key looks none of its texts up.
    std::vector<Piece> pieces;
    if (!splitArguments(text, pieces))
    {
        return false;
    }
    std::size_t characters = 0;
    // The pieces are local and used once, so a group's text can be moved out. The total counts
    // UTF-32 characters of words and groups alike and is tested before the argument is added; a
    // total of exactly MAX_ARGUMENT_CHARACTERS still passes.
    for (Piece& piece : pieces)
    {
        UnicodeString argument = piece.isKey ? getText(piece.key).toUtf32() : std::move(piece.literal);
        characters += argument.size();
        if (characters > static_cast<std::size_t>(MAX_ARGUMENT_CHARACTERS))
        {
            // Drops the arguments gathered so far, so a failure leaves no partial list behind.
            arguments.clear();
            return fail(stratum::format("The arguments of a formatted text key hold more than %d characters!",
                                        MAX_ARGUMENT_CHARACTERS)
                            .c_str());
        }
        arguments.add(std::move(argument));
    }
    return true;
}

} // namespace lumenui
