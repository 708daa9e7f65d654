// lumenui::TextEntryReader: reads the entries of localised text files into a key-to-text map.
#include "ui/TextEntryReader.h"

#include "base/hrdir.h"
#include "base/hresource.h"

namespace lumenui
{

namespace
{
// Parses lines with a two-state machine: outside a value it remembers the latest line as the key,
// inside one it collects text until the closing brace stores the entry. Folders feed files, and
// files feed lines, into that one machine, whose state is not reset in between.
const char byteOrderMark[] = "\xEF\xBB\xBF";
}

TextEntryReader::TextEntryReader(stratum::Map<stratum::String, stratum::String>& texts) : texts(texts)
{
}

void TextEntryReader::readLines(harray<stratum::String> lines)
{
    // Only the mark itself goes: a first key that starts with other non-ASCII bytes stays whole.
    if (lines.size() > 0 && lines[0].startsWith(byteOrderMark))
    {
        // sizeof counts the terminating zero, hence the minus one: three bytes go.
        lines[0] = lines[0].substr(sizeof(byteOrderMark) - 1);
    }
    for (const stratum::String& line : lines)
    {
        readLine(line);
    }
}

void TextEntryReader::readFile(const stratum::String& filename)
{
    stratum::Resource file;
    file.open(filename);
    file.requireReadableWhole();
    harray<stratum::String> lines = file.readLines();
    file.close();
    readLines(std::move(lines));
}

void TextEntryReader::readFolder(const stratum::String& folder)
{
    for (const stratum::String& filename : stratum::ResourceDirectory::files(folder, true))
    {
        readFile(filename);
    }
}

void TextEntryReader::readLine(const stratum::String& line)
{
    if (!inValue)
    {
        if (line == "{")
        {
            inValue = true;
            valueLines.clear();
            return;
        }
        const std::size_t comment = line.find('#');
        // A blank or comment-only line leaves the key empty, and a value that follows it directly
        // is discarded.
        key = stratum::String(line.substr(0, comment)).trimmed(' ');
        return;
    }
    if (line != "}")
    {
        valueLines.add(line);
        return;
    }
    if (key != "")
    {
        // A repeated key replaces the earlier text.
        texts[key] = valueLines.joined("\n");
    }
    valueLines.clear();
    inValue = false;
}

} // namespace lumenui
