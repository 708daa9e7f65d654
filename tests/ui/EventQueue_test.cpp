// Handlers, the two roads of an event (immediate notification, queued trigger) and the dataset's queue.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../base/LogCapture.h"
#include "StringPrinter.h"
#include "base/hexception.h"
#include "ui/CallbackEvent.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/EventArgs.h"
#include "ui/MemberCallbackEvent.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

using namespace lumenui;
using tarn::test::LogCapture;

namespace
{
// Appends "<label>:<string>" to a shared journal and counts its deletions.
class JournalEvent : public Event
{
public:
    // The label is kept as a bare pointer and is also handed on to clones, so it must outlive them
    // all, as the string literals here do. The journal has to be there for every call, while a
    // null deletions pointer just switches the counting off.
    JournalEvent(const char* label, harray<stratum::String>* journal, int* deletions,
                 std::function<void(EventArgs*)> action = nullptr)
        : label(label), journal(journal), deletions(deletions), action(std::move(action))
    {
    }
    // Clones hold the same counter, so deleting a clone counts as much as deleting the original.
    ~JournalEvent() override
    {
        if (deletions != nullptr)
        {
            ++*deletions;
        }
    }
    JournalEvent* clone() const override { return new JournalEvent(label, journal, deletions, action); }
    // The entry is written only after the action returns, so an action that throws leaves no trace
    // in the journal.
    void execute(EventArgs* args) override
    {
        // Calling an empty std::function throws std::bad_function_call, hence the test for
        // handlers without an action.
        if (action)
        {
            action(args);
        }
        // Touches the handler after the action ran: a handler deleted under its own call fails here.
        journal->add(stratum::String(label) + ":" + args->string);
    }

    const char* label;
    harray<stratum::String>* journal;
    int* deletions;
    std::function<void(EventArgs*)> action;
};

// A dataset with one registered node, as the registry would leave it.
class EventQueue : public ::testing::Test
{
protected:
    class RegisteredObject : public Object
    {
    public:
        // Sets the dataset pointer directly and adds the node to no container, so the test itself
        // owns the node and decides when it is deleted.
        RegisteredObject(const stratum::String& name, Dataset* owner) : Object(name) { dataset = owner; }
    };

    // The nodes are locals of the test bodies or deleted inside them, so they and their handlers
    // go before the dataset, journal and counter they point at.
    Dataset menu{"menu.dts", "menu"};
    harray<stratum::String> journal;
    int deletions = 0;

    // Returns a bare pointer for registerEvent: from then on the receiver owns the handler and
    // deletes it when it is replaced or when the receiver itself goes.
    JournalEvent* handler(const char* label, std::function<void(EventArgs*)> action = nullptr)
    {
        return new JournalEvent(label, &journal, &deletions, std::move(action));
    }
};

TEST_F(EventQueue, NotifyingRunsNoHandlerAndTriggeringWaitsForTheQueue)
{
    RegisteredObject button("button", &menu);
    button.registerEvent(Event::Click, handler("click"));
    button.notifyEvent(Event::Click, nullptr);
    EXPECT_TRUE(button.triggerEvent(Event::Click, stratum::String("first"), nullptr));
    // Still empty after both calls: the notification ran nothing and the trigger only put a record
    // in the queue.
    EXPECT_TRUE(journal.empty());
    menu.processEvents();
    // A single entry also shows that the notification queued nothing, as that would have added a
    // second one.
    EXPECT_EQ(journal, harray<stratum::String>({"click:first"}));
    EXPECT_TRUE(menu.getEventQueue().empty());
}

TEST_F(EventQueue, CallsRunFirstInFirstOutIncludingThoseQueuedWhileRunning)
{
    RegisteredObject a("a", &menu);
    RegisteredObject b("b", &menu);
    b.registerEvent(Event::FocusGained, handler("b-focus"));
    // While a-click runs, b-click is already waiting, so the focus call joins the queue behind it.
    // Its handler has not run in this pass yet, so the same pass still reaches it.
    a.registerEvent(Event::Click, handler("a-click", [&b](EventArgs*) {
                        b.triggerEvent(Event::FocusGained, stratum::String("later"), nullptr);
                    }));
    b.registerEvent(Event::Click, handler("b-click"));
    a.triggerEvent(Event::Click, stratum::String("1"), nullptr);
    b.triggerEvent(Event::Click, stratum::String("2"), nullptr);
    menu.processEvents();
    EXPECT_EQ(journal, harray<stratum::String>({"a-click:1", "b-click:2", "b-focus:later"}));
}

TEST_F(EventQueue, AHandlerTriggeredAgainDuringItsPassRunsInTheNextPass)
{
    RegisteredObject a("a", &menu);
    RegisteredObject b("b", &menu);
    // Bounded, so that a queue drained until empty shows as a long journal rather than a pass that never ends.
    a.registerEvent(Event::Click, handler("a", [this, &b](EventArgs*) {
                        if (journal.size() < 20)
                        {
                            b.triggerEvent(Event::Click, stratum::String("x"), nullptr);
                        }
                    }));
    b.registerEvent(Event::Click, handler("b", [&a](EventArgs*) {
                        a.triggerEvent(Event::Click, stratum::String("y"), nullptr);
                    }));
    a.triggerEvent(Event::Click, stratum::String("1"), nullptr);
    a.triggerEvent(Event::Click, stratum::String("2"), nullptr);
    // Both calls queued before the pass run, and b, first triggered during it; the calls of handlers that ran
    // already wait, so two handlers that trigger each other end every pass.
    menu.processEvents();
    // a:1 and a:2 each queue a call of b. The first b:x runs and queues a:y; the second b:x finds
    // that b has already run in this pass and stays, as does a:y. That leaves the two calls
    // counted below.
    EXPECT_EQ(journal, harray<stratum::String>({"a:1", "a:2", "b:x"}));
    EXPECT_EQ(menu.getEventQueue().size(), 2);
    menu.processEvents();
    // Now b:x and a:y both count as queued before the pass, so both run. Each triggers the other
    // again, and those two new calls wait in turn, keeping the size at 2.
    EXPECT_EQ(journal, harray<stratum::String>({"a:1", "a:2", "b:x", "b:x", "a:y"}));
    EXPECT_EQ(menu.getEventQueue().size(), 2);
}

TEST_F(EventQueue, NamesCompareExactlyAndUnregisteredReceiversQueueNothing)
{
    RegisteredObject button("button", &menu);
    // The lower-case name is stored as a different event, so triggering Event::Click finds no
    // handler and returns false.
    button.registerEvent("click", handler("lower"));
    EXPECT_FALSE(button.triggerEvent(Event::Click, nullptr));
    // Has a handler but no dataset, and so no queue that could take the call; the trigger reports
    // this with false.
    Object loose("loose");
    loose.registerEvent(Event::Click, handler("loose"));
    EXPECT_FALSE(loose.triggerEvent(Event::Click, nullptr));
    EXPECT_TRUE(menu.getEventQueue().empty());
}

TEST_F(EventQueue, DeprecatedNamesAreRenamedOnRegistrationOnly)
{
    LogCapture log;
    RegisteredObject node("node", &menu);
    EXPECT_TRUE(node.registerEvent("DelayExpired", handler("delay")));
    EXPECT_TRUE(node.hasEvent(Event::AnimationDelayExpired));
    EXPECT_EQ(log.lines(), harray<stratum::String>({"[lumenui] WARNING: The event 'DelayExpired' is deprecated. "
                                                    "Use 'AnimationDelayExpired' instead."}));
    // Removal looks for the old name literally and finds nothing, so the handler stays registered
    // under the new name. The failing trigger below is therefore due to the name and not to a
    // missing handler.
    EXPECT_FALSE(node.unregisterEvent("DelayExpired"));
    EXPECT_FALSE(node.triggerEvent("DelayExpired", nullptr));
    // A null handler is refused with false.
    EXPECT_FALSE(node.registerEvent(Event::Click, nullptr));
}

TEST_F(EventQueue, ReplacingAHandlerDeletesItAndDropsItsQueuedCalls)
{
    RegisteredObject button("button", &menu);
    RegisteredObject other("other", &menu);
    button.registerEvent(Event::Click, handler("old"));
    other.registerEvent(Event::Click, handler("other"));
    button.triggerEvent(Event::Click, stratum::String("1"), nullptr);
    other.triggerEvent(Event::Click, stratum::String("2"), nullptr);
    button.triggerEvent(Event::Click, stratum::String("3"), nullptr);
    // The queue holds button 1, other 2, button 3. Replacing the handler takes out calls 1 and 3
    // on either side of the other node's call, so one is left, and the new handler does not
    // inherit them.
    button.registerEvent(Event::Click, handler("new"));
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(menu.getEventQueue().size(), 1);
    button.triggerEvent(Event::Click, stratum::String("4"), nullptr);
    menu.processEvents();
    EXPECT_EQ(journal, harray<stratum::String>({"other:2", "new:4"}));
}

TEST_F(EventQueue, DeletingTheReceiverDropsItsQueuedCalls)
{
    // Held by pointer so that the test can delete the receiver while its calls are still queued.
    auto button = std::make_unique<RegisteredObject>("button", &menu);
    RegisteredObject other("other", &menu);
    button->registerEvent(Event::Click, handler("button"));
    other.registerEvent(Event::Click, handler("other"));
    button->triggerEvent(Event::Click, stratum::String("1"), nullptr);
    other.triggerEvent(Event::Click, stratum::String("2"), nullptr);
    button->triggerEvent(Event::Click, stratum::String("3"), nullptr);
    button.reset();
    // The receiver took its handler with it, so a call left in the queue would point at two
    // deleted objects.
    EXPECT_EQ(deletions, 1);
    menu.processEvents();
    EXPECT_EQ(journal, harray<stratum::String>({"other:2"}));
}

TEST_F(EventQueue, AHandlerReplacedWhileItRunsFinishesItsCallFirst)
{
    RegisteredObject button("button", &menu);
    // Registering again from inside the call replaces the very handler that is running. Its
    // execute still reads its label and journal afterwards, so the deletion has to wait until the
    // call has returned.
    button.registerEvent(Event::Click, handler("old", [this, &button](EventArgs*) {
                             button.registerEvent(Event::Click, handler("new"));
                         }));
    button.triggerEvent(Event::Click, stratum::String("1"), nullptr);
    menu.processEvents();
    // The postponed deletion has been carried out by the time the pass returns, and exactly once.
    EXPECT_EQ(deletions, 1);
    button.triggerEvent(Event::Click, stratum::String("2"), nullptr);
    menu.processEvents();
    EXPECT_EQ(journal, harray<stratum::String>({"old:1", "new:2"}));
}

TEST_F(EventQueue, AHandlerWhoseReceiverIsDeletedWhileItRunsFinishesItsCallFirst)
{
    // Allocated with new because the handler deletes it; a local would be destroyed a second time
    // at the end of the test.
    auto* button = new RegisteredObject("button", &menu);
    // Deleting the button would normally delete its handler too, and with it the lambda being
    // executed. The handler must outlive this call, and the pass must not touch the receiver after
    // it.
    button->registerEvent(Event::Click, handler("last", [button](EventArgs*) { delete button; }));
    button->triggerEvent(Event::Click, stratum::String("1"), nullptr);
    menu.processEvents();
    EXPECT_EQ(journal, harray<stratum::String>({"last:1"}));
    EXPECT_EQ(deletions, 1);
}

TEST_F(EventQueue, AThrowingHandlerLeavesTheCallsBehindItQueued)
{
    RegisteredObject button("button", &menu);
    button.registerEvent(Event::Click, handler("throw", [](EventArgs*) {
                             throw stratum::_Exception("handler failed", __FILE__, __LINE__);
                         }));
    button.registerEvent(Event::MouseUp, handler("up"));
    button.triggerEvent(Event::Click, stratum::String("1"), nullptr);
    button.triggerEvent(Event::MouseUp, stratum::String("2"), nullptr);
    // The exception passes through processEvents to the caller. The failed call is already off the
    // queue, so the next pass does not throw again but goes on with the MouseUp call.
    EXPECT_THROW(menu.processEvents(), stratum::_Exception);
    EXPECT_EQ(menu.getEventQueue().size(), 1);
    menu.processEvents();
    EXPECT_EQ(journal, harray<stratum::String>({"up:2"}));
}

TEST_F(EventQueue, TriggerFormsFillTheRecord)
{
    RegisteredObject node("node", &menu);
    harray<EventArgs> seen;
    // Copies each record, so the checks after the pass do not depend on how long the queue keeps
    // its own.
    node.registerEvent(Event::KeyDown, handler("key", [&seen](EventArgs* args) { seen.add(*args); }));
    int data = 0;
    setCursorPosition(planar::Vector2(5.0f, 6.0f));
    node.triggerEvent(Event::KeyDown, 65);
    node.triggerEvent(Event::KeyDown, 66, stratum::String("b"));
    node.triggerEvent(Event::KeyDown, 67, planar::Vector2(1.0f, 2.0f), stratum::String("c"), &data);
    // With a string and user data but no position, the number goes into buttonCode rather than
    // keyCode, and the position stays at its default instead of taking the cursor's.
    node.triggerEvent(Event::KeyDown, 4, stratum::String("pad"), &data);
    // The key forms carry the cursor where it was when they were triggered.
    setCursorPosition(planar::Vector2(50.0f, 60.0f));
    menu.processEvents();
    // The cursor position is not part of the fixture, so it is put back for the tests that run
    // later in the same process.
    setCursorPosition(planar::Vector2());
    // Has to stop the test on a wrong count, because the lines below index the array.
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[0].keyCode, 65);
    EXPECT_EQ(seen[0].position, planar::Vector2(5.0f, 6.0f));
    EXPECT_EQ(seen[0].string, "");
    EXPECT_EQ(seen[1].keyCode, 66);
    EXPECT_EQ(seen[1].string, "b");
    EXPECT_EQ(seen[1].position, planar::Vector2(5.0f, 6.0f));
    EXPECT_EQ(seen[2].position, planar::Vector2(1.0f, 2.0f));
    EXPECT_EQ(seen[2].userData, &data);
    EXPECT_EQ(seen[3].buttonCode, 4);
    EXPECT_EQ(seen[3].keyCode, 0);
    EXPECT_EQ(seen[3].position, planar::Vector2());
    EXPECT_EQ(seen[3].object, &node);
}

TEST_F(EventQueue, CopiesHaveTheirOwnHandlers)
{
    RegisteredObject button("button", &menu);
    button.registerEvent(Event::Click, handler("click"));
    std::unique_ptr<BaseObject> copy(button.clone());
    // A copy starts outside any dataset, even though the original is registered in one.
    EXPECT_EQ(copy->getDataset(), nullptr);
    ASSERT_NE(copy->getEvent(Event::Click), nullptr);
    EXPECT_NE(copy->getEvent(Event::Click), button.getEvent(Event::Click));
    // Deletes only the copy's handler, which counts once in the shared counter; the original's
    // must go on working.
    copy.reset();
    EXPECT_EQ(deletions, 1);
    EXPECT_TRUE(button.triggerEvent(Event::Click, stratum::String("still"), nullptr));
    menu.processEvents();
    EXPECT_EQ(journal, harray<stratum::String>({"click:still"}));
}

class Listener
{
public:
    void onClick(EventArgs* args) { clicks.add(args->string); }
    harray<stratum::String> clicks;
};

// A global, because a plain function pointer cannot carry a counter of its own.
int callbackCalls = 0;
void countCall(EventArgs*)
{
    ++callbackCalls;
}

// A plain function's handler clones as it is; a handler bound to an owner clones inert, since the copy's object
// may outlive the owner.
TEST_F(EventQueue, CallbackHandlersCallTheirFunctionsAndOnlyPlainOnesCloneLive)
{
    Listener listener;
    RegisteredObject node("node", &menu);
    node.registerEvent(Event::Click, new MemberCallbackEvent<Listener>(&listener, &Listener::onClick));
    // The temporary CallbackEvent dies at the end of this statement; the node receives the clone
    // and owns it.
    node.registerEvent(Event::MouseUp, CallbackEvent(&countCall).clone());
    node.triggerEvent(Event::Click, stratum::String("x"), nullptr);
    node.triggerEvent(Event::MouseUp, nullptr);
    // Cleared before the pass, so that a repeated run in the same process starts from zero.
    callbackCalls = 0;
    menu.processEvents();
    EXPECT_EQ(listener.clicks, harray<stratum::String>({"x"}));
    EXPECT_EQ(callbackCalls, 1);
    // The clone has no object to call, so executing it must do nothing: the listener keeps its
    // single entry and getObject gives null.
    std::unique_ptr<Event> copy(node.getEvent(Event::Click)->clone());
    EventArgs args(&node, stratum::String("y"));
    copy->execute(&args);
    EXPECT_EQ(listener.clicks, harray<stratum::String>({"x"}));
    EXPECT_EQ(static_cast<MemberCallbackEvent<Listener>*>(copy.get())->getObject(), nullptr);
    std::unique_ptr<Event> plainCopy(node.getEvent(Event::MouseUp)->clone());
    plainCopy->execute(&args);
    EXPECT_EQ(callbackCalls, 2);
}

TEST_F(EventQueue, TheDatasetsOwnHandlersQueueOnItself)
{
    // The dataset can be a receiver itself. It needs no owner to queue on and names itself as the
    // dataset in the record.
    menu.registerEvent(Event::DatasetLoaded, handler("loaded", [this](EventArgs* args) {
                           EXPECT_EQ(args->dataset, &menu);
                       }));
    EXPECT_TRUE(menu.triggerEvent(Event::DatasetLoaded, nullptr));
    menu.processEvents();
    EXPECT_EQ(journal, harray<stratum::String>({"loaded:"}));
}
} // namespace
