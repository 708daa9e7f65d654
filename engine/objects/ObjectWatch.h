// Watched<T>: the one kind of engine field holding an object or dataset a script may reach; it clears itself when
// the object or dataset goes. ObjectWatch is what it is made of: an owner hears when each watched one goes (used
// directly only where docs/design.md lists why).
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "base/hstring.h"

namespace lumenui
{
class Event;
class EventReceiver;
} // namespace lumenui

class ObjectWatch
{
public:
    ObjectWatch();
    // Stops watching; no call is made.
    ~ObjectWatch();
    ObjectWatch(const ObjectWatch&) = delete;
    ObjectWatch& operator=(const ObjectWatch&) = delete;

    // Calls onGone once when the object's handlers are dropped: it is being destroyed, or its dataset unloads (a
    // dataset's: it is retired, lumenui::retireDataset, or deleted). The object must not be read from onGone; the call
    // may stop watching others. A copy of the object is not watched.
    // Watching the object again under the same key replaces that key's call (without touching the object's
    // handlers); under another key adds a call (an owner keeping one object in two fields hears of it for each).
    void watch(lumenui::EventReceiver* object, std::function<void()> onGone, const void* key = nullptr);
    // Stops watching every object, with no calls.
    void clear();
    int size() const { return static_cast<int>(entries.size()); }
    // True for the handler a watch registers on its objects, which code reading an object's handlers skips.
    static bool isToken(const lumenui::Event* handler);
    // The event name of the watch with this serial number. Serials are 64-bit and never reused, so two watches
    // never share a name however long the game runs.
    static stratum::String eventNameOf(std::uint64_t serial);

    class Token;

private:
    struct Call
    {
        const void* key;
        std::function<void()> onGone;
    };
    struct Entry
    {
        Token* token;
        std::vector<Call> calls;
    };

    void tokenGone(Token* token);

    // The event name the tokens of this watch are registered under, one per watch; made on the first watch, so a
    // watch that never watches costs nothing.
    std::uint64_t serial = 0;
    stratum::String eventName;
    std::unordered_map<lumenui::EventReceiver*, Entry> entries;
};

// A field holding an object or dataset a script may destroy: it reads null from the moment the object goes (destroyed,
// or its dataset unloaded) or the dataset is retired. Not copied: a copy of its owner sets its own.
template <typename T> class Watched
{
public:
    Watched() = default;
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

    Watched& operator=(T* object)
    {
        set(object);
        return *this;
    }
    void set(T* object)
    {
        if (object == pointer)
        {
            return;
        }
        watch.clear();
        pointer = object;
        if (object != nullptr)
        {
            watch.watch(object, [this] { pointer = nullptr; });
        }
    }
    T* get() const { return pointer; }
    T* operator->() const { return pointer; }
    operator T*() const { return pointer; }

private:
    T* pointer = nullptr;
    ObjectWatch watch;
};
