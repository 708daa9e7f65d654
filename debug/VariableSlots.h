// VariableSlots: the files behind the scene tab's variable save slots. Slot NN saved in the scene
// "<chapter>.<scene>" is the file "_slotNN_<chapter>.<scene>.vars" in the slot folder, holding the variables diff.
#pragma once

#include <cstdint>

#include "base/hcontainer.h"
#include "base/hstring.h"

class VariableDictionary;

class VariableSlots
{
public:
    struct Entry
    {
        stratum::String fileName;
        // Two digits, "01" to "99".
        stratum::String slot;
        stratum::String sceneName;
    };

    // The resource base path, else the game's working folder; listed anew by every operation.
    static stratum::String getSlotFolder();
    // "%02d".
    static stratum::String formatSlot(int number);
    // A scene name a slot file may carry: not empty, no folder separator, not "." or "..", no line break.
    static bool isSafeSceneName(const stratum::String& sceneName);
    // The slot and scene of a folder entry; false for any other name, so a file the slots did not write (or a name
    // that would lead out of the folder) is neither loaded nor deleted.
    static bool parseFileName(const stratum::String& fileName, Entry& entry);
    static stratum::String makeFileName(const stratum::String& slot, const stratum::String& sceneName);
    // The slot files of the folder in folder order, only those of the given slot unless it is "".
    static harray<Entry> list(const stratum::String& folder, const stratum::String& slot = "");
    // Writes the dictionary's diff (through a new file renamed over the old) named after the scene, then deletes
    // the slot's other files; returns the file name. Throws for an unsafe scene name or a failed write, which
    // leaves the slot's files as they were.
    static stratum::String save(VariableDictionary& variables, const stratum::String& folder,
                                const stratum::String& slot, const stratum::String& sceneName);
    // The caption of a slot that has a file, for a file as old as ageSeconds: the scene without its chapter in
    // green over the age in orange.
    static stratum::String makeCaption(const stratum::String& sceneName, std::int64_t ageSeconds);
    // The caption of a slot without a file.
    static stratum::String makeEmptyCaption(int number);
};
