// VariableDictionary: the game's named string variables with defaults, change listeners and the
// checksummed diff file in which a dictionary is saved.
#pragma once

#include "base/hcontainer.h"
#include "base/hmap.h"
#include "base/hstring.h"

class VariableDictionary
{
public:
    class Variable;

    // Called with (the variable, the new value, the current value); false vetoes the change.
    using Listener = bool (*)(Variable& variable, const stratum::String& newValue,
                              const stratum::String& currentValue);

    class Variable
    {
    public:
        Variable();

        void init(const stratum::String& name, const stratum::String& defaultValue);
        // Refuses a value holding a line break (it would add lines to the saved diff) or a NUL byte (it would
        // cut the value short) with an exception, keeping the old value.
        void setValue(const stratum::String& newValue, bool silent);
        stratum::String& getValue() { return value; }
        bool isDefault() const;
        bool differs(const stratum::String& text) const;
        void increment();

        stratum::String name;
        stratum::String value;
        stratum::String defaultValue;
        harray<Listener> listeners;
    };

    VariableDictionary();
    ~VariableDictionary();

    // Names must be savable: no line break, NUL byte or ": "; the default holds no line break or NUL byte.
    void create(const stratum::String& name, const stratum::String& defaultValue, bool silent);
    Variable& get(const stratum::String& name);
    void reset(bool silent);
    void lock();
    void copyGameVariables();
    // Throws when a variable that differs from its default has a name or value the file cannot hold.
    stratum::String makeDiff();
    // Replaces the file as one step: a failed save leaves the previous file intact.
    void saveDiff(const stratum::String& path);
    bool loadDiff(const stratum::String& path, bool reset, bool silent, bool checkCrc, bool fromResource);

    bool locked;
    stratum::Map<stratum::String, Variable> variables;
};

namespace tarn
{
// The dictionary of the running game.
extern VariableDictionary variables;
} // namespace tarn
