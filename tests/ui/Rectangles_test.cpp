// Rectangles and the callback object: the old "ColoredQuad" type name, and the callback object's two functions
// (unset after creation, the update one before the children, shared by a clone).
#include <gtest/gtest.h>

#include <memory>

#include "../base/LogCapture.h"
#include "StringPrinter.h"
#include "tests/ui/UiFramework.h"
#include "ui/lumenui.h"
#include "ui/widgets/CallbackObject.h"
#include "ui/widgets/FilledRect.h"
#include "ui/widgets/Rect.h"

using lumenui::CallbackObject;

namespace
{

using Rectangles = tarn::test::UiFramework;

TEST_F(Rectangles, TypeNamesCreateTheirClassesAndColoredQuadIsAFilledRect)
{
    // The capture starts before the first createObject call, so the empty check after the loop
    // covers creating and cloning under the three current names, and the same capture then
    // receives the warning for the old one.
    tarn::test::LogCapture log;
    for (const char* type : {"Rect", "FilledRect", "CallbackObject"})
    {
        std::unique_ptr<lumenui::Object> made(lumenui::createObject(type, "made"));
        ASSERT_NE(made, nullptr) << type;
        EXPECT_EQ(made->getClassName(), type);
        std::unique_ptr<lumenui::Object> copy(made->clone());
        EXPECT_EQ(copy->getClassName(), type);
    }
    EXPECT_TRUE(log.lines().empty()) << log.lines().joined("\n");
    std::unique_ptr<lumenui::Object> quad(lumenui::createObject("ColoredQuad", "quad"));
    ASSERT_NE(dynamic_cast<lumenui::FilledRect*>(quad.get()), nullptr);
    // The old name decides just which class is made: the object reports FilledRect, so the alias
    // does not survive in it.
    EXPECT_EQ(quad->getClassName(), "FilledRect");
    EXPECT_TRUE(log.lines().contains("[lumenui] WARNING: 'ColoredQuad' is deprecated. Use 'FilledRect' instead."))
        << log.lines().joined("\n");
}

// Shared at file scope by the child and the two callbacks; because they append to one list, it
// shows their relative order. The test clears it before each part it checks.
harray<stratum::String> calls;

class RecordingChild : public lumenui::Object
{
public:
    using Object::Object;
    void update(float dt) override
    {
        calls += stratum::format("child %g", dt);
        Object::update(dt);
    }
};

void recordUpdate(float dt)
{
    calls += stratum::format("callback %g", dt);
}

void recordDraw(CallbackObject* object)
{
    calls += "draw " + object->getName();
}

TEST_F(Rectangles, CallbackObjectRunsItsUpdateBeforeItsChildrenAndItsCloneCallsTheSameFunctions)
{
    calls.clear();
    CallbackObject object("callback");
    RecordingChild child("child");
    object.addChild(&child);
    // Unset, it updates its children like a plain object.
    object.update(0.5f);
    EXPECT_EQ(calls, harray<stratum::String>({"child 0.5"}));
    calls.clear();
    object.updateCallback = recordUpdate;
    object.drawCallback = recordDraw;
    object.update(0.25f);
    EXPECT_EQ(calls, harray<stratum::String>({"callback 0.25", "child 0.25"}));
    std::unique_ptr<CallbackObject> copy(object.clone());
    EXPECT_EQ(copy->updateCallback, &recordUpdate);
    // No draw runs in this test, so recordDraw leaves no entry in the journal; the clone's two
    // functions are compared by address.
    EXPECT_EQ(copy->drawCallback, &recordDraw);
    // The child is a local declared after object and so is destroyed first; it is taken out here
    // so that object no longer refers to it by then.
    object.removeChild(&child);
}

} // namespace
