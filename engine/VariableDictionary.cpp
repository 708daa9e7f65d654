// Game variables: values with defaults and veto listeners, and the diff file guarded by a CRC-32 line.
#include "engine/VariableDictionary.h"

#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hresource.h"
#include "base/hutil.h"
#include "engine/EngineLog.h"
#include "engine/GenericException.h"

#include <climits>
#include <cstdlib>

namespace tarn
{
// Keeps the game's state as named strings and saves just what differs from the defaults. Variables
// are made with create until lock turns the values of that moment into the defaults and closes the
// dictionary to create. Changes then pass through setValue, where listeners can refuse them; reset
// and loadDiff use the same path, while init and copyGameVariables write the fields directly.
// makeDiff turns the changed values into text under a checksum line, and loadDiff checks that line
// before it touches a value.
VariableDictionary variables;
} // namespace tarn

namespace
{

using tarn::LOG_TAG;
const char* const crcPrefix = "crc: ";

// A line break would add lines to the saved diff; a NUL byte would cut the value short where it is read back.
bool hasLineBreak(const stratum::String& text)
{
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// Upper-case hex without leading zeros, so a checksum of 0x0000AB12 becomes "AB12". loadDiff
// compares this text, not the number, so a change of format here would reject files saved earlier.
stratum::String crcText(const stratum::String& body)
{
    uint32_t crc = stratum::crc32(reinterpret_cast<const unsigned char*>(body.data()),
                                  static_cast<unsigned int>(body.size()));
    return stratum::format("%X", crc);
}

} // namespace

VariableDictionary::Variable::Variable() : name("unnamed") {}

// Writes the value without asking listeners or checking for line breaks; create makes that check
// before calling.
void VariableDictionary::Variable::init(const stratum::String& name, const stratum::String& defaultValue)
{
    this->name = name;
    this->defaultValue = defaultValue;
    value = defaultValue;
}

void VariableDictionary::Variable::setValue(const stratum::String& newValue, bool silent)
{
    // An unchanged value ends here, before the log and the listeners.
    if (newValue == value)
    {
        return;
    }
    if (hasLineBreak(newValue))
    {
        throw stratum::_Exception("Unable to set variable '" + name + "', values cannot hold line breaks or NUL bytes.",
                                  __FILE__, __LINE__);
    }
    if (!silent)
    {
        stratum::Log::writePlain(LOG_TAG, "$" + name + ": '" + newValue + "' (was '" + value + "')");
    }
    // Listeners may add or remove listeners; walk a copy so each one present now is asked once.
    const harray<Listener> current = listeners;
    for (Listener listener : current)
    {
        // The variable still holds its old value while listeners run, and the first veto ends the
        // round, so later listeners are not asked.
        if (!listener(*this, newValue, value))
        {
            return;
        }
    }
    value = newValue;
}

bool VariableDictionary::Variable::isDefault() const
{
    return value == defaultValue;
}

bool VariableDictionary::Variable::differs(const stratum::String& text) const
{
    return value != text;
}

// Leading digits count: "41" becomes "42" and "12abc" becomes "13".
void VariableDictionary::Variable::increment()
{
    // A value that is no number counts as 0; the count stops at the largest int instead of wrapping.
    long long number = std::strtoll(value.c_str(), nullptr, 10);
    if (number >= INT_MAX)
    {
        // One below the limit, because the common step below adds 1 and must land on INT_MAX
        // without overflowing.
        number = INT_MAX - 1;
    }
    else if (number < INT_MIN)
    {
        number = INT_MIN;
    }
    setValue(stratum::format("%d", static_cast<int>(number + 1)), false);
}

VariableDictionary::VariableDictionary() : locked(false) {}

VariableDictionary::~VariableDictionary() = default;

void VariableDictionary::create(const stratum::String& name, const stratum::String& defaultValue, bool silent)
{
    if (locked)
    {
        throw stratum::_Exception(
            "Unable to create new variable, dictionary locked. You can only create variables on system init.",
            __FILE__, __LINE__);
    }
    // Tested before the insertion below, because indexing the map adds a missing entry.
    if (variables.hasKey(name))
    {
        throw stratum::_Exception("VariableDictionary: Unable to create var '" + name + "', var already exists.",
                                  __FILE__, __LINE__);
    }
    // loadDiff splits each line at ": ", so a name holding it would be read back as a shorter
    // name.
    if (hasLineBreak(name) || name.contains(": ") || hasLineBreak(defaultValue))
    {
        throw stratum::_Exception(
            "VariableDictionary: Unable to create var '" + name +
                "', names cannot hold ': ' and neither names nor values line breaks or NUL bytes.",
            __FILE__, __LINE__);
    }
    variables[name].init(name, defaultValue);
    if (!silent)
    {
        stratum::Log::writePlain(LOG_TAG, "Created user variable '" + name + "'");
    }
}

// Throws for an unknown name instead of adding it, so a mistyped name cannot create a variable.
VariableDictionary::Variable& VariableDictionary::get(const stratum::String& name)
{
    auto found = variables.find(name);
    if (found == variables.end())
    {
        throw _UnknownVariableException("State variable '" + name + "' does not exist", __FILE__, __LINE__);
    }
    return found->second;
}

void VariableDictionary::reset(bool silent)
{
    if (!silent)
    {
        stratum::Log::writePlain(LOG_TAG, "resetting vars");
    }
    for (auto& entry : variables)
    {
        // A listener can veto this too, and the variable then keeps its value.
        entry.second.setValue(entry.second.defaultValue, true);
    }
}

void VariableDictionary::lock()
{
    for (auto& entry : variables)
    {
        // A variable created as "0" and set to "5" before the lock now has the default "5", so it
        // is saved only once it moves away from "5".
        entry.second.defaultValue = entry.second.value;
    }
    locked = true;
}

void VariableDictionary::copyGameVariables()
{
    locked = false;
    if (this == &tarn::variables)
    {
        return;
    }
    // Listeners are not copied, so the game's listeners are not asked when a copy changes. Entries
    // that exist only in this dictionary stay.
    for (const auto& entry : tarn::variables.variables)
    {
        Variable& copy = variables[entry.first];
        copy.name = entry.second.name;
        copy.value = entry.second.value;
        copy.defaultValue = entry.second.defaultValue;
    }
}

stratum::String VariableDictionary::makeDiff()
{
    stratum::String body;
    for (const auto& entry : variables)
    {
        const Variable& variable = entry.second;
        if (variable.value == variable.defaultValue)
        {
            continue;
        }
        // Fields written past setValue and create still must not add or split lines in the file.
        if (hasLineBreak(entry.first) || entry.first.contains(": ") || hasLineBreak(variable.value))
        {
            throw stratum::_Exception("Unable to save variable '" + entry.first +
                                          "', its name or value holds a line break or NUL byte or its name ': '.",
                                      __FILE__, __LINE__);
        }
        body += entry.first + ": " + variable.value + "\n";
    }
    // The checksum covers the body alone, not its own line. With score at "7" and a default of
    // "0", the body is "score: 7" and a line break.
    return crcPrefix + crcText(body) + "\n" + body;
}

void VariableDictionary::saveDiff(const stratum::String& path)
{
    // The text is complete before the file is touched, so an exception from makeDiff leaves the
    // file as it was.
    stratum::File::writeReplacing(path, makeDiff());
}

// A missing file throws, while a missing or wrong checksum returns false with the variables
// unchanged.
bool VariableDictionary::loadDiff(const stratum::String& path, bool reset, bool silent, bool checkCrc,
                                  bool fromResource)
{
    if (!silent)
    {
        stratum::Log::writePlain(LOG_TAG, "loading variables diff from " + path);
    }
    const stratum::String filePath = fromResource ? stratum::Resource::makeFullPath(path) : path;
    if (!stratum::File::exists(filePath))
    {
        throw stratum::_Exception("Unable to load variable diff, file '" + path + "' not found!", __FILE__,
                                  __LINE__);
    }
    // Both readers drop every "\r", so files saved with CRLF line ends check and load alike.
    stratum::String body = fromResource ? stratum::Resource::readText(path) : stratum::File::readText(path);
    if (checkCrc)
    {
        std::size_t lineEnd = body.find('\n');
        stratum::String header = body.substr(0, lineEnd);
        body = lineEnd == std::string::npos ? stratum::String() : stratum::String(body.substr(lineEnd + 1));
        if (!header.startsWith(crcPrefix))
        {
            return false;
        }
        // 5 is the length of crcPrefix.
        stratum::String stored = header.substr(5);
        // The word "ignore" in place of the checksum accepts any body.
        if (stored != crcText(body) && stored != "ignore")
        {
            return false;
        }
    }
    // The file lists only differences, so without a reset the variables it does not name keep
    // their current values.
    if (reset)
    {
        this->reset(silent);
    }
    int applied = 0;
    for (const stratum::String& line : body.split("\n"))
    {
        stratum::String name;
        stratum::String value;
        // This also passes over the empty piece after the last line break.
        if (line.startsWith("#") || !line.split(": ", name, value))
        {
            continue;
        }
        variables[name].setValue(value, true);
        // Counts lines handed to setValue, including those that change nothing or are vetoed.
        ++applied;
    }
    if (!silent)
    {
        stratum::Log::writePlain(LOG_TAG, stratum::format("loaded %d variables from diff file", applied));
    }
    return true;
}
