// ActionMap: a chapter's named hit mask, read from its ".amp" file on first use and dropped again when idle.
#pragma once

#include "base/hstring.h"

class ActionMap
{
public:
    // The name is the file name without folder and ".amp"; nothing is read yet.
    explicit ActionMap(const stratum::String& path);
    ~ActionMap();
    ActionMap(const ActionMap&) = delete;
    ActionMap& operator=(const ActionMap&) = delete;

    // Reads the file when its data is not held; every use restarts the 60-second idle timer.
    void load();
    // Frees the data; the map loads again on its next use.
    void unload();
    bool isLoaded() const { return loaded; }

    const stratum::String& getName() const { return name; }
    const stratum::String& getPath() const { return path; }

    stratum::String name;
    // Seconds left before the idle data is dropped; 0 while nothing is loaded.
    float idleTime = 0.0f;

private:
    stratum::String path;
    stratum::String data;
    bool loaded = false;
};
