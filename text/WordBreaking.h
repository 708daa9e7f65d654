// Where runs of CJK text and closing punctuation may be broken into words.
#pragma once

namespace scrib
{

// Punctuation that must stay at the end of the word before it (full stops, commas, closing brackets).
bool isClosingPunctuation(unsigned int code);
// Kana and CJK ideographs, which may break between any two characters.
bool isIdeograph(unsigned int code);

} // namespace scrib
