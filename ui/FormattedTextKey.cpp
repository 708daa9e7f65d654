// lumenui::FormattedTextKey: builds a text from a key of the form "{format}arguments".
#include "ui/FormattedTextKey.h"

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

UnicodeString trimmedBlanks(const UnicodeString& text)
{
    const std::size_t start = text.find_first_not_of(U' ');
    if (start == none)
    {
        return UnicodeString();
    }
    return text.substr(start, text.find_last_not_of(U' ') - start + 1);
}

bool fail(const char* message)
{
    stratum::Log::error(logTag, message);
    return false;
}

bool failUnsupported(unsigned int character)
{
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

bool takeArgument(Arguments& arguments, UnicodeString& taken)
{
    if (arguments.size() == 0)
    {
        return fail("Not enough args!");
    }
    taken = arguments.removeFirst();
    return true;
}

// Replaces every "%f" by the argument it takes, so that only "%s" and "%%" remain; the arguments move to
// the order in which the new format's "%s" take them.
bool preprocess(const UnicodeString& format, Arguments arguments, UnicodeString& newFormat, Arguments& newArguments)
{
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
            newFormat += U'%';
            newFormat += kind;
            if (kind == U's')
            {
                UnicodeString argument;
                if (!takeArgument(arguments, argument))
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
            if (!takeArgument(arguments, inner) || !countPlaceholders(inner, count))
            {
                return false;
            }
            newFormat += inner;
            for (int j = 0; j < count; ++j)
            {
                UnicodeString argument;
                if (!takeArgument(arguments, argument))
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
    newArguments.insert(newArguments.end(), arguments.begin(), arguments.end());
    return true;
}

bool process(const UnicodeString& format, const Arguments& arguments, UnicodeString& result)
{
    int count = 0;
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

} // namespace

FormattedTextKey::FormattedTextKey(GetText getText, HasText hasText) : getText(std::move(getText)), hasText(std::move(hasText))
{
}

stratum::String FormattedTextKey::evaluate(const stratum::String& key) const
{
    const UnicodeString text = key.toUtf32();
    if (text.size() > 0 && text[0] == U'{')
    {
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

bool FormattedTextKey::parseArguments(UnicodeString text, harray<UnicodeString>& arguments) const
{
    arguments.clear();
    while (text.size() > 0)
    {
        const std::size_t open = text.find(U'{');
        const std::size_t close = text.find(U'}');
        if (open == none && close == none)
        {
            addWords(text, arguments);
            return true;
        }
        if (open == none || close == none)
        {
            return fail("'{' without '}' or '}' without '{'.");
        }
        if (close < open)
        {
            return fail("'}' before '{'.");
        }
        addWords(text.substr(0, open), arguments);
        arguments.add(text.substr(open + 1, close - open - 1));
        text = text.substr(close + 1);
    }
    return true;
}

void FormattedTextKey::addWords(const UnicodeString& text, harray<UnicodeString>& arguments) const
{
    for (const stratum::String& word : utf8(text).split(' ', -1, true))
    {
        arguments.add(getText(word).toUtf32());
    }
}

} // namespace lumenui
