// lumenui::FormattedTextKey: builds a text from a key of the form "{format}arguments".
#pragma once

#include <functional>

#include "base/hcontainer.h"
#include "base/hstring.h"

namespace lumenui
{

// In the arguments, bare words are text keys (replaced by their texts) and groups in braces are literal
// texts. The format knows "%s" (the next argument), "%f" (the next argument used as a format of its own,
// whose "%s" take the arguments after it) and "%%". A key without braces is looked up as a plain key.
class FormattedTextKey
{
public:
    using GetText = std::function<stratum::String(const stratum::String& key)>;
    using HasText = std::function<bool(const stratum::String& key)>;

    FormattedTextKey(GetText getText, HasText hasText);

    // Arguments one key may have, words and groups together: a text has a handful, and each is a copy.
    static constexpr int MAX_ARGUMENTS = 100000;

    // Characters the arguments' texts may hold together: a word naming a long text is copied for every time it
    // stands, so a short key could otherwise build gigabytes.
    static constexpr int MAX_ARGUMENT_CHARACTERS = 1 << 22;

    // Every failure is logged and gives the key back unchanged, except a brace that is not the first
    // character, which gives the malformed-key text. More than MAX_ARGUMENTS arguments, or arguments of more than
    // MAX_ARGUMENT_CHARACTERS characters, are such a failure.
    stratum::String evaluate(const stratum::String& key) const;

private:
    // The arguments' texts: words looked up as keys, groups as written.
    bool parseArguments(const stratum::UnicodeString& text, harray<stratum::UnicodeString>& arguments) const;

    GetText getText;
    HasText hasText;
};

} // namespace lumenui
