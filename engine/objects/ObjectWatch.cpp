// ObjectWatch: a handler registered on each watched object whose deletion tells the watch. An object deletes its
// handlers when it is destroyed, so this reaches every way an object goes without the object's class knowing.
#include "engine/objects/ObjectWatch.h"

#include <utility>

#include "ui/EventReceiver.h"
#include "ui/Event.h"

class ObjectWatch::Token : public lumenui::Event
{
public:
    Token(ObjectWatch* watch, lumenui::EventReceiver* object) : watch(watch), object(object) {}
    ~Token() override
    {
        if (watch != nullptr)
        {
            watch->tokenGone(this);
        }
    }

    // A cloned object carries an idle token: the watch follows the original only.
    Token* clone() const override { return new Token(nullptr, nullptr); }
    void execute(lumenui::EventArgs*) override {}

    ObjectWatch* watch;
    lumenui::EventReceiver* object;
};

namespace
{
// Watches are made on the main thread only.
std::uint64_t lastWatchSerial = 0;
} // namespace

ObjectWatch::ObjectWatch() = default;

stratum::String ObjectWatch::eventNameOf(std::uint64_t serial)
{
    return stratum::format("tarn.ObjectWatch.%llu", static_cast<unsigned long long>(serial));
}

ObjectWatch::~ObjectWatch()
{
    clear();
}

void ObjectWatch::watch(lumenui::EventReceiver* object, std::function<void()> onGone, const void* key)
{
    auto found = entries.find(object);
    if (found != entries.end())
    {
        for (Call& call : found->second.calls)
        {
            if (call.key == key)
            {
                call.onGone = std::move(onGone);
                return;
            }
        }
        found->second.calls.push_back({key, std::move(onGone)});
        return;
    }
    if (serial == 0)
    {
        serial = ++lastWatchSerial;
        eventName = eventNameOf(serial);
    }
    auto* token = new Token(this, object);
    entries.emplace(object, Entry{token, {{key, std::move(onGone)}}});
    object->registerEvent(eventName, token);
}

bool ObjectWatch::isToken(const lumenui::Event* handler)
{
    return dynamic_cast<const Token*>(handler) != nullptr;
}

void ObjectWatch::clear()
{
    // Taken out first: unregistering deletes the tokens, which must not call back.
    const auto watched = std::move(entries);
    entries.clear();
    for (const auto& [object, entry] : watched)
    {
        entry.token->watch = nullptr;
        object->unregisterEvent(eventName);
    }
}

void ObjectWatch::tokenGone(Token* token)
{
    auto found = entries.find(token->object);
    if (found == entries.end() || found->second.token != token)
    {
        return;
    }
    const std::vector<Call> calls = std::move(found->second.calls);
    entries.erase(found);
    for (const Call& call : calls)
    {
        call.onGone();
    }
}
