// ObjectWatch: lets an owner keep raw pointers to registered objects that a script may destroy; the owner hears
// when each one goes and clears its pointer.
#pragma once

#include <functional>
#include <vector>

#include "base/hstring.h"

namespace lumenui
{
class BaseObject;
class Event;
} // namespace lumenui

class ObjectWatch
{
public:
    ObjectWatch();
    // Stops watching; no call is made.
    ~ObjectWatch();
    ObjectWatch(const ObjectWatch&) = delete;
    ObjectWatch& operator=(const ObjectWatch&) = delete;

    // Calls onGone once when the object's handlers are dropped: it is being destroyed, or its dataset unloads. The
    // object must not be read from onGone; the call may stop watching others. A copy of the object is not watched.
    // Watching the object again under the same key replaces that key's call; under another key adds a call (an
    // owner keeping one object in two fields hears of it for each).
    void watch(lumenui::BaseObject* object, std::function<void()> onGone, const void* key = nullptr);
    // Stops watching every object, with no calls.
    void clear();
    int size() const { return static_cast<int>(entries.size()); }
    // True for the handler a watch registers on its objects, which code reading an object's handlers skips.
    static bool isToken(const lumenui::Event* handler);

    class Token;

private:
    struct Call
    {
        const void* key;
        std::function<void()> onGone;
    };
    struct Entry
    {
        lumenui::BaseObject* object;
        Token* token;
        std::vector<Call> calls;
    };

    void tokenGone(Token* token);

    // The event name the tokens of this watch are registered under, one per watch.
    stratum::String eventName;
    std::vector<Entry> entries;
};
