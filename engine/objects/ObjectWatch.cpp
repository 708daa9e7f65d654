// ObjectWatch: a handler registered on each watched object whose deletion tells the watch. An object deletes its
// handlers when it is destroyed, so this reaches every way an object goes without the object's class knowing.
#include "engine/objects/ObjectWatch.h"

#include <algorithm>
#include <utility>

#include "ui/BaseObject.h"
#include "ui/Event.h"

class ObjectWatch::Token : public lumenui::Event
{
public:
    explicit Token(ObjectWatch* watch) : watch(watch) {}
    ~Token() override
    {
        if (watch != nullptr)
        {
            watch->tokenGone(this);
        }
    }

    // A cloned object carries an idle token: the watch follows the original only.
    Token* clone() const override { return new Token(nullptr); }
    void execute(lumenui::EventArgs*) override {}

    ObjectWatch* watch;
};

namespace
{
int watchCounter = 0;
} // namespace

ObjectWatch::ObjectWatch() : eventName(stratum::format("tarn.ObjectWatch.%d", ++watchCounter))
{
}

ObjectWatch::~ObjectWatch()
{
    clear();
}

void ObjectWatch::watch(lumenui::BaseObject* object, std::function<void()> onGone, const void* key)
{
    for (Entry& entry : entries)
    {
        if (entry.object != object)
        {
            continue;
        }
        for (Call& call : entry.calls)
        {
            if (call.key == key)
            {
                call.onGone = std::move(onGone);
                return;
            }
        }
        entry.calls.push_back({key, std::move(onGone)});
        return;
    }
    auto* token = new Token(this);
    entries.push_back({object, token, {{key, std::move(onGone)}}});
    object->registerEvent(eventName, token);
}

bool ObjectWatch::isToken(const lumenui::Event* handler)
{
    return dynamic_cast<const Token*>(handler) != nullptr;
}

void ObjectWatch::clear()
{
    // Taken out first: unregistering deletes the tokens, which must not call back.
    const std::vector<Entry> watched = std::move(entries);
    entries.clear();
    for (const Entry& entry : watched)
    {
        entry.token->watch = nullptr;
        entry.object->unregisterEvent(eventName);
    }
}

void ObjectWatch::tokenGone(Token* token)
{
    auto found = std::find_if(entries.begin(), entries.end(), [token](const Entry& entry) { return entry.token == token; });
    if (found == entries.end())
    {
        return;
    }
    const std::vector<Call> calls = std::move(found->calls);
    entries.erase(found);
    for (const Call& call : calls)
    {
        call.onGone();
    }
}
