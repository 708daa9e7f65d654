// Delayed calls, object destructors and scene switch destructors: when they fire, and the objects they refuse to
// take down.
#include <gtest/gtest.h>

#include "engine/objects/DelayedCall.h"
#include "engine/objects/ObjectDestructor.h"
#include "engine/objects/SceneSwitchDestructor.h"
#include "tests/engine/GameFixture.h"
#include "ui/CallbackEvent.h"
#include "ui/EventArgs.h"
#include "ui/objects/ImageBox.h"

namespace tarn::test
{
namespace
{

// Text that the callbacks append to and the tests compare. The callbacks capture nothing, so they
// need a place that can be reached without the fixture.
stratum::String& fired()
{
    static stratum::String text;
    return text;
}

// Puts self-destroying objects into the UI dataset and drives them by hand: update() passes time
// and queues the work, and processEvents() on the dataset then runs the callbacks and removals.
// Both calls are needed before a test can expect an object to be gone.
class SelfDestroyingObjectsTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // The text is static and outlives a test, so each one has to start with it empty.
        fired() = "";
    }

    // A plain object of the UI dataset on the UI root.
    lumenui::Object* uiObject(const char* name)
    {
        auto* object = new lumenui::ImageBox(name);
        ui->getChapter()->registerObjects(object);
        ui->getRootObject()->addChild(object);
        return object;
    }

    // Makes an object of type T, registers it in the UI dataset and only then hangs it under the
    // parent. The returned pointer dangles once the object has fired and the events were
    // processed; use exists() from then on.
    template <typename T> T* attach(lumenui::Object* parent, const char* name)
    {
        auto* made = new T(name);
        ui->getChapter()->registerObjects(made);
        parent->addChild(made);
        return made;
    }

    // Looks up the name alone and touches no object, so it can be asked after the object was
    // deleted.
    bool exists(const char* name) { return ui->getChapter()->getObjects().hasKey(name); }

    int warnings(const stratum::String& text)
    {
        int count = 0;
        for (const stratum::String& line : LogCapture::lines())
        {
            // A warning carries a changing part in brackets before its text, so only the start and
            // the end of the line are compared.
            count += line.startsWith("[tarn] WARNING: [") && line.endsWith("] " + text) ? 1 : 0;
        }
        return count;
    }
};

TEST_F(SelfDestroyingObjectsTest, ADelayedCallFiresOnceOnTheUpdateThatPassesItsDelayAndThenGoes)
{
    start();
    auto* call = attach<DelayedCall>(ui->getRootObject(), "later");
    call->setProperty("delay", "0.5");
    // The callback still finds the call in place: it runs before the removal in the same event processing.
    call->registerEvent("callback", new lumenui::CallbackEvent(
                                        [](lumenui::EventArgs* args) {
                                            fired() += args->object->getDataset()->getObjects().hasKey("later")
                                                           ? "fired "
                                                           : "fired-after-removal ";
                                        }));
    // The steps add up to 0.2, 0.4 and 0.6 seconds, so the delay of 0.5 is first passed on the
    // third one and nothing may have fired before.
    for (int step = 1; step <= 3; ++step)
    {
        call->update(0.2f);
        ui->getChapter()->processEvents();
        EXPECT_EQ(fired(), step < 3 ? "" : "fired ") << "step " << step;
    }
    // The same processEvents() call that ran the callback also removed the call.
    EXPECT_FALSE(exists("later"));
}

TEST_F(SelfDestroyingObjectsTest, ACallbackThatDestroysItsOwnCallLeavesTheQueueSafe)
{
    start();
    auto* call = attach<DelayedCall>(ui->getRootObject(), "selfish");
    call->setDelay(0.0f);
    call->registerEvent("callback", new lumenui::CallbackEvent(
                                        [](lumenui::EventArgs* args)
                                        {
                                            fired() += "fired ";
                                            // Deletes the call while its own callback is still
                                            // running, so nothing may touch args->object after
                                            // this line.
                                            args->object->getDataset()->destroyObjects(args->object);
                                        }));
    auto* other = attach<DelayedCall>(ui->getRootObject(), "other");
    other->setDelay(0.0f);
    other->registerEvent("callback", new lumenui::CallbackEvent([](lumenui::EventArgs*) { fired() += "other "; }));
    // Both calls must be due before the events are processed; otherwise the queue would hold
    // nothing after the entry that deletes itself.
    call->update(0.1f);
    other->update(0.1f);
    // The first callback deletes its call, its callback and its queued removal; the queue goes on with the rest.
    ui->getChapter()->processEvents();
    EXPECT_EQ(fired(), "fired other ");
    EXPECT_FALSE(exists("selfish"));
    EXPECT_FALSE(exists("other"));
}

TEST_F(SelfDestroyingObjectsTest, AFiredCallDestroyedWithItsParentLeavesNoQueuedRemovalBehind)
{
    start();
    lumenui::Object* holder = uiObject("holder");
    auto* call = attach<DelayedCall>(holder, "due");
    call->setDelay(0.0f);
    // The call is now due and its removal queued, but not yet carried out.
    call->update(0.1f);
    // Destroying the holder takes the call along, so the removal queued for it has to vanish too,
    // or processEvents() would work on a deleted object.
    ui->getChapter()->destroyObjects(holder);
    ui->getChapter()->processEvents();
    EXPECT_FALSE(exists("due"));
}

TEST_F(SelfDestroyingObjectsTest, AnObjectDestructorTakesItsParentAfterItsDelayOnlyWhenAttached)
{
    start();
    auto* loose = new ObjectDestructor("loose");
    ui->getChapter()->registerObjects(loose);
    loose->setDelay(0.1f);
    // Far more than the delay of 0.1 has passed, but without a parent there is nothing to take
    // down, so the destructor stays and keeps its delay.
    loose->update(1.0f);
    ui->getChapter()->processEvents();
    EXPECT_TRUE(exists("loose"));
    EXPECT_EQ(loose->getDelay(), 0.1f);

    lumenui::Object* doomed = uiObject("doomed");
    auto* destructor = attach<ObjectDestructor>(doomed, "timer");
    destructor->setProperty("delay", "0.3");
    // After 0.2 of 0.3 seconds the parent must still be there; the second step brings the sum to
    // 0.4 and takes it, together with the destructor as its child.
    destructor->update(0.2f);
    ui->getChapter()->processEvents();
    EXPECT_TRUE(exists("doomed"));
    destructor->update(0.2f);
    ui->getChapter()->processEvents();
    EXPECT_FALSE(exists("doomed"));
    EXPECT_FALSE(exists("timer"));
}

TEST_F(SelfDestroyingObjectsTest, ProtectedObjectsAreRefusedWithTheirTexts)
{
    start();
    // One protected object and the two texts that refuse to destroy it, one for each kind of
    // destructor.
    struct Case
    {
        const char* label;
        // A plain function pointer, so a row's lambda may capture nothing and must return exactly
        // lumenui::Object*; a row that yields a derived type has to spell out the return type.
        lumenui::Object* (*target)(UI*);
        const char* destructorText;
        const char* switchText;
    };
    const Case cases[] = {
        {"scene root", [](UI*) { return tarn::activeScene->getRoot(); },
         "ObjectDestructor trying to destroy scene root object, operation not allowed!",
         "SceneSwitchDestructor trying to destroy scene root object, operation not allowed!"},
        {"viewport", [](UI*) -> lumenui::Object* { return tarn::viewport; },
         "ObjectDestructor trying to destroy TARN Viewport object, operation not allowed!",
         "SceneSwitchDestructor trying to destroy TARN Viewport object, operation not allowed!"},
        {"UI root", [](UI* u) { return u->getRootObject(); },
         "ObjectDestructor trying to destroy UI root object, operation not allowed!",
         "SceneSwitchDestructor trying to destroy UI root object, operation not allowed!"},
    };
    for (const Case& c : cases)
    {
        lumenui::Object* target = c.target(ui.get());
        // The label makes the name different in each row, and so keeps the destructors apart where
        // targets share a dataset.
        auto* destructor = new ObjectDestructor(stratum::String("timer ") + c.label);
        // The targets need not belong to the UI dataset, so the destructor is registered, and its
        // events are processed, in the dataset of its target.
        target->getDataset()->registerObjects(destructor);
        target->addChild(destructor);
        // Drops the lines of earlier rows, so that the count of 1 below belongs to this refusal.
        LogCapture::clear();
        destructor->update(0.1f);
        target->getDataset()->processEvents();
        EXPECT_EQ(warnings(c.destructorText), 1) << c.label;
        EXPECT_NE(target->getDataset()->getObjects().find(target->getName()), target->getDataset()->getObjects().end())
            << c.label;
        EXPECT_FALSE(ui->isScriptErrorScreenShown()) << c.label;

        // The two kinds refuse at different times: an ObjectDestructor can be attached and only
        // warns when it fires, while a SceneSwitchDestructor is turned away by an exception from
        // addChild().
        auto* switcher = new SceneSwitchDestructor(stratum::String("switch ") + c.label);
        target->getDataset()->registerObjects(switcher);
        try
        {
            target->addChild(switcher);
            // Reached only if addChild() did not throw, which means the protection failed.
            ADD_FAILURE() << c.label << ": attached";
        }
        catch (const stratum::_Exception& e)
        {
            EXPECT_TRUE(e.getMessage().endsWith(stratum::String("] ") + c.switchText)) << e.getMessage();
        }
    }
}

TEST_F(SelfDestroyingObjectsTest, InDebugModeARefusalShowsTheWarningScreen)
{
    // The setting is made before start(). With it the refusal that is otherwise only logged also
    // appears on the script error screen, as a warning.
    tarn::config["debug_mode"] = "1";
    start();
    auto* destructor = attach<ObjectDestructor>(ui->getRootObject(), "timer");
    destructor->update(0.1f);
    ui->getChapter()->processEvents();
    ASSERT_TRUE(ui->isScriptErrorScreenShown());
    EXPECT_TRUE(ui->getScriptErrorMessage().startsWith("WARNING: [")) << ui->getScriptErrorMessage();
    EXPECT_TRUE(ui->getScriptErrorMessage().endsWith("ObjectDestructor trying to destroy UI root object, operation "
                                                     "not allowed!"));
}

TEST_F(SelfDestroyingObjectsTest, ASceneSwitchTakesTheParentsOfSceneSwitchDestructors)
{
    start();
    lumenui::Object* banner = uiObject("banner");
    auto* switcher = attach<SceneSwitchDestructor>(banner, "onSwitch");
    switcher->setProperty("chapter", "intro");
    EXPECT_EQ(switcher->getProperty("chapter"), "intro");
    lumenui::Object* kept = uiObject("kept");
    // Passing time alone must not remove the banner; this destructor waits for the scene change
    // and has no delay to run down.
    ui->update(0.1f);
    EXPECT_TRUE(exists("banner"));
    // Sends the event of a scene change directly, so the test needs no real switch. The banner
    // goes because it is the destructor's parent; its sibling under the same root stays.
    lumenui::notifyEvent("SceneChanging");
    ui->getChapter()->processEvents();
    EXPECT_FALSE(exists("banner"));
    EXPECT_FALSE(exists("onSwitch"));
    EXPECT_TRUE(exists("kept"));
    EXPECT_EQ(kept->getParent(), ui->getRootObject());
}

} // namespace
} // namespace tarn::test
