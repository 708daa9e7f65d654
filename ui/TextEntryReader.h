// lumenui::TextEntryReader: reads the entries of localised text files into a key-to-text map.
#pragma once

#include "base/hcontainer.h"
#include "base/hmap.h"
#include "base/hstring.h"

namespace lumenui
{

// An entry is a key line, a line "{", the text's lines and a line "}". The parser's mode, current key and
// collected lines carry over from one file to the next, so all files of a folder read as one stream.
class TextEntryReader
{
public:
    explicit TextEntryReader(stratum::Map<stratum::String, stratum::String>& texts);

    // Lines of one file; a UTF-8 byte order mark at the start of the first line is dropped.
    void readLines(harray<stratum::String> lines);
    // Reads one resource file as lines.
    void readFile(const stratum::String& filename);
    // Reads every file of a resource folder in listing order; a missing folder has no files.
    void readFolder(const stratum::String& folder);

private:
    void readLine(const stratum::String& line);

    stratum::Map<stratum::String, stratum::String>& texts;
    bool inValue = false;
    stratum::String key;
    harray<stratum::String> valueLines;
};

} // namespace lumenui
