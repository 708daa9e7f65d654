// OS services (clipboard, links, user data folder) and the CFG resource parser.
#include "engine/vask.h"

#include "base/hdir.h"
#include "base/hlog.h"
#include "base/hresource.h"
#include "host/sys/Clipboard.h"
#include "host/sys/Environment.h"
#include "host/sys/UrlOpener.h"

#include <memory>

namespace vask
{

// Passes clipboard and link requests to the host layer, builds per-user data paths, and turns CFG
// text into a list of categories. getUserDataFolder creates the path that makeUserDataPath only
// computes. parseCfgResource reads a resource and leaves the work to parseCfgText, whose result
// belongs to the caller until destroyCfgCategories frees it. The log tag and the key separator are
// shared by these functions, while init and destroy only write a log line.
stratum::String logTag = "vask";
// Has to stay one character long: parseCfgText takes a category's suffix from one position past
// the match.
stratum::String keyValueSeparator = ":";

namespace
{

// A copy fit for one log line: control characters become "?".
stratum::String printable(const stratum::String& text)
{
    stratum::String result = text;
    for (char& c : result)
    {
        // The cast matters where char is signed: bytes from 0x80 up would be negative there, and
        // UTF-8 text would turn into question marks.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
        {
            c = '?';
        }
    }
    return result;
}

// Characters past U+0080 become one of the 8-bit characters "@" and "A".."Y"; the others stay as they are.
stratum::String foldedUserName(const stratum::String& name)
{
    stratum::String result;
    for (char16_t unit : name.toWide())
    {
        // U+00E9 is 233, and 233 % 26 = 25 gives 64 + 25 = 89, "Y". The folding loses information:
        // U+0103 (259) also becomes "Y".
        result += unit > 0x80 ? static_cast<char>(64 + unit % 26) : static_cast<char>(unit);
    }
    return result;
}

} // namespace

CfgCategory::CfgCategory(const stratum::String& name, const stratum::String& suffix) : name(name), suffix(suffix) {}

void init()
{
    stratum::Log::writePlain(logTag, "Initializing VASK.");
}

void destroy()
{
    stratum::Log::writePlain(logTag, "Destroying VASK.");
}

bool copyToClipboard(const stratum::String& text)
{
    return host::sys::setClipboardText(text);
}

bool openUrl(const stratum::String& url)
{
    if (!host::sys::isOpenableUrl(url))
    {
        // The refused text may hold control characters, so it is made printable before it reaches
        // the log.
        stratum::Log::error(logTag, "Refusing to open URL '" + printable(url) +
                                        "': only http, https and mailto links without control characters are opened.");
        return false;
    }
    stratum::Log::writePlain(logTag, "Opening URL: " + url);
    if (!host::sys::openUrl(url))
    {
        stratum::Log::error(logTag, "No program could be started to open URL: " + url);
    }
    // True means that the link was accepted; a failed start shows up only in the log.
    return true;
}

stratum::String makeUserDataPath(const stratum::String& company, const stratum::String& product, int32_t method)
{
    const stratum::String base = host::sys::userDataFolder();
    stratum::String user;
    if (method != 2)
    {
        // An unset USER gives an empty name, and the path then ends at the product folder, as with
        // method 2.
        const stratum::String name = host::sys::environmentVariable("USER").value_or("");
        user = method == 6 ? foldedUserName(name) : name;
    }
    stratum::String path = stratum::Path::join(stratum::Path::join(base, company), product);
    return user.empty() ? path : stratum::Path::join(path, user);
}

stratum::String getUserDataFolder(const stratum::String& company, const stratum::String& product, int32_t method)
{
    stratum::String path = makeUserDataPath(company, product, method);
    stratum::Directory::create(path);
    // The closing slash lets callers append a file name directly.
    if (!path.endsWith("/"))
    {
        path += "/";
    }
    return path;
}

harray<CfgCategory*>* parseCfgResource(const stratum::String& name)
{
    stratum::Log::debug(logTag, "Parsing CFG resource: " + name);
    return parseCfgText(stratum::Resource::readText(name));
}

harray<CfgCategory*>* parseCfgText(const stratum::String& text)
{
    // Owns the categories while parsing, so an exception on the way frees them.
    harray<std::unique_ptr<CfgCategory>> categories;
    // Points at the heap object, not into the array, so it stays valid when the array grows.
    CfgCategory* current = nullptr;
    for (const stratum::String& piece : text.split("\n", -1, true))
    {
        const stratum::String line = piece.trimmed(' ');
        // A "#" starts a comment only at the beginning of the line; further on it is ordinary
        // text.
        if (line.empty() || line.startsWith("#"))
        {
            continue;
        }
        if (line.startsWith("["))
        {
            // A header rejected below leaves current unchanged, so the pairs after it go to the
            // category before it, if there is one.
            const std::size_t close = line.find(']');
            if (close == std::string::npos)
            {
                stratum::Log::warning(logTag, "Malformed CFG Category in line: " + line);
            }
            else if (close == 1)
            {
                stratum::Log::warning(logTag, "Empty CFG Category not allowed in line: " + line);
            }
            else
            {
                // Searching from the bracket keeps a colon inside the name out of the suffix:
                // "[a:b]:c" gives the name "a:b" and the suffix "c".
                const std::size_t colon = line.find(keyValueSeparator, close);
                const stratum::String suffix = colon == std::string::npos ? stratum::String() : line.substr(colon + 1);
                // A repeated header makes a second category; the two are not merged.
                categories.push_back(std::make_unique<CfgCategory>(line.substr(1, close - 1), suffix));
                current = categories.back().get();
            }
            continue;
        }
        stratum::String key;
        stratum::String value;
        line.split(keyValueSeparator.c_str(), key, value);
        if (current == nullptr)
        {
            // Nothing to store the pair in: it is dropped.
            stratum::Log::warning(logTag, "No CFG Category defined before line: " + line);
        }
        else if (current->values.hasKey(key))
        {
            // The first value of a repeated key is kept and the later one is dropped.
            stratum::Log::warning(logTag, stratum::format("Key '%s' in CFG Category '[%s]%s%s' defined more than once!",
                                                          key.c_str(), current->name.c_str(),
                                                          keyValueSeparator.c_str(), current->suffix.c_str()));
        }
        else
        {
            current->values[key] = value;
        }
    }
    auto result = std::make_unique<harray<CfgCategory*>>();
    // Reserved up front so that filling the list does not need to allocate.
    result->reserve(categories.size());
    for (auto& category : categories)
    {
        result->push_back(category.get());
    }
    // Ownership is given up only once the list holds every pointer; releasing inside the first
    // loop could leak a category if push_back threw.
    for (auto& category : categories)
    {
        category.release();
    }
    return result.release();
}

// Frees the categories as well as the list, so pointers taken from it are invalid afterwards. Null
// is accepted.
void destroyCfgCategories(harray<CfgCategory*>* list)
{
    if (list == nullptr)
    {
        return;
    }
    for (CfgCategory* category : *list)
    {
        delete category;
    }
    delete list;
}

} // namespace vask
