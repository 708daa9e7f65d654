// The animator family on real objects: each class's value, class name, factory and copy; colour clamping,
// resizing with layout and notification, and z-order re-sorting.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../base/LogCapture.h"
#include "StringPrinter.h"
#include "ui/Event.h"
#include "ui/animators/Animators.h"
#include "ui/animators/ProgressChanger.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/Object.h"
#include "ui/widgets/ProgressBar.h"
#include "ui/widgets/ProgressCircle.h"

using namespace lumenui;
using namespace lumenui::Animators;
using tarn::test::LogCapture;

namespace
{
// Counts the Resized notifications it receives.
class ResizeCounter : public Object
{
public:
    using Object::Object;
    // Counts first and then passes each event on, so the object's own handling of events still
    // takes place.
    void notifyEvent(const stratum::String& type, EventArgs* args) override
    {
        if (type == Event::Resized)
        {
            ++resized;
        }
        Object::notifyEvent(type, args);
    }
    int resized = 0;
};

// Updates in quarter-second steps. Adding 0.5 before the cast rounds to the nearest step count, so
// a product that falls slightly short, such as 1.9999, still makes two updates.
void runFor(Object& object, float seconds)
{
    for (int step = 0; step < static_cast<int>(seconds * 4.0f + 0.5f); ++step)
    {
        object.update(0.25f);
    }
}

// One row of the table: the factory and class name of an animator, accessors that present its
// property as a float whatever the real type, and the values the run goes between.
struct DrivenValue
{
    Animator* (*create)(const stratum::String& name);
    const char* className;
    std::function<void(Object&, float)> set;
    std::function<float(Object&)> get;
    float start;
    float target;
    // The parent's factory; a plain object when null.
    Object* (*createParent)(const stratum::String& name) = nullptr;
};

// Returns a reference so that one helper serves both the getter and the setter. The cast throws
// std::bad_cast for an object that is not a ProgressBase, so these rows need a parent factory.
float& progressOf(Object& object)
{
    return dynamic_cast<ProgressBase&>(object).progress;
}

TEST(Animators, EachDrivesItsValueFromWhereItIsToTheTarget)
{
    const DrivenValue cases[] = {
        {&MoverX::createInstance, "MoverX", [](Object& o, float v) { o.setX(v); }, [](Object& o) { return o.getX(); },
         10.0f, 50.0f},
        {&MoverY::createInstance, "MoverY", [](Object& o, float v) { o.setY(v); }, [](Object& o) { return o.getY(); },
         -5.0f, 20.0f},
        {&ScalerX::createInstance, "ScalerX", [](Object& o, float v) { o.setScaleX(v); },
         [](Object& o) { return o.getScale().x; }, 1.0f, 3.0f},
        {&ScalerY::createInstance, "ScalerY", [](Object& o, float v) { o.setScaleY(v); },
         [](Object& o) { return o.getScale().y; }, 1.0f, 0.5f},
        {&Rotator::createInstance, "Rotator", [](Object& o, float v) { o.setAngle(v); },
         [](Object& o) { return o.getAngle(); }, 0.0f, 90.0f},
        {&ResizerX::createInstance, "ResizerX", [](Object& o, float v) { o.setWidth(v); },
         [](Object& o) { return o.getWidth(); }, 100.0f, 150.0f},
        {&ResizerY::createInstance, "ResizerY", [](Object& o, float v) { o.setHeight(v); },
         [](Object& o) { return o.getHeight(); }, 40.0f, 10.0f},
        {&AlphaChanger::createInstance, "AlphaChanger", [](Object& o, float v) { o.setAlpha(int(v)); },
         [](Object& o) { return float(o.getAlpha()); }, 0.0f, 255.0f},
        {&RedChanger::createInstance, "RedChanger", [](Object& o, float v) { o.setRed(int(v)); },
         [](Object& o) { return float(o.getRed()); }, 255.0f, 0.0f},
        {&GreenChanger::createInstance, "GreenChanger", [](Object& o, float v) { o.setGreen(int(v)); },
         [](Object& o) { return float(o.getGreen()); }, 10.0f, 200.0f},
        {&BlueChanger::createInstance, "BlueChanger", [](Object& o, float v) { o.setBlue(int(v)); },
         [](Object& o) { return float(o.getBlue()); }, 128.0f, 64.0f},
        {&ZOrderChanger::createInstance, "ZOrderChanger", [](Object& o, float v) { o.setZOrder(int(v)); },
         [](Object& o) { return float(o.getZOrder()); }, 0.0f, 4.0f},
        // The progress is not clamped to [0, 1].
        {&ProgressChanger::createInstance, "ProgressChanger", [](Object& o, float v) { progressOf(o) = v; },
         [](Object& o) { return progressOf(o); }, 0.0f, 1.5f, &ProgressBar::createInstance},
        {&ProgressChanger::createInstance, "ProgressChanger", [](Object& o, float v) { progressOf(o) = v; },
         [](Object& o) { return progressOf(o); }, 1.0f, -0.5f, &ProgressCircle::createInstance},
    };
    for (const DrivenValue& test : cases)
    {
        std::unique_ptr<Object> owned(test.createParent != nullptr ? test.createParent("object")
                                                                    : new Object("object"));
        Object& object = *owned;
        // The start value must be in place before attachment, because the animator reads its
        // offset from the parent at that moment.
        test.set(object, test.start);
        std::unique_ptr<Animator> animator(test.create("animator"));
        EXPECT_EQ(animator->getClassName(), test.className);
        // The target has to come before addChild, which turns it into an amplitude: for MoverX 50
        // - 10 = 40.
        ASSERT_TRUE(animator->setProperty("target", stratum::String(test.target)));
        ASSERT_TRUE(animator->setProperty("time", "1"));
        object.addChild(animator.get());
        EXPECT_FLOAT_EQ(animator->getOffset(), test.start) << test.className;
        runFor(object, 0.5f);
        // The tolerance of 1 allows for properties that hold whole numbers: the midpoint of alpha,
        // 127.5, cannot be stored in a byte.
        EXPECT_NEAR(test.get(object), (test.start + test.target) / 2.0f, 1.0f) << test.className;
        // The run ends half way through this second; the remaining updates check that the target
        // value then holds.
        runFor(object, 1.0f);
        EXPECT_FLOAT_EQ(test.get(object), test.target) << test.className;
        std::unique_ptr<Animator> copy(animator->clone());
        EXPECT_EQ(copy->getClassName(), test.className);
        EXPECT_EQ(copy->getParent(), nullptr);
        EXPECT_FLOAT_EQ(copy->getAmplitude(), animator->getAmplitude());
        // Both are owned by unique pointers, and the animator is destroyed before the object.
        // Detaching it first keeps the parent from holding a dangling pointer.
        object.removeChild(animator.get());
    }
}

TEST(Animators, ProgressOfAParentWithoutOneIsReportedOnEveryAccess)
{
    LogCapture log;
    // The image box has no progress, so the animator has nothing to drive. One attachment and two
    // updates make the three errors expected below.
    ImageBox box("box");
    ProgressChanger fill("fill");
    fill.setProperty("target", "1");
    fill.setProperty("time", "1");
    box.addChild(&fill);
    box.update(0.25f);
    box.update(0.25f);
    box.removeChild(&fill);
    const stratum::String wrongParent =
        "[lumenui] ERROR: Animators::ProgressChanger: parent object 'box' not a subclass of Objects::ProgressBase!";
    // Attachment reads the value and each active frame writes it.
    EXPECT_EQ(log.lines(), harray<stratum::String>({wrongParent, wrongParent, wrongParent}));
    // When the value cannot be read the offset is 0, and the box's own position and alpha are left
    // alone.
    EXPECT_FLOAT_EQ(fill.getOffset(), 0.0f);
    EXPECT_FLOAT_EQ(box.getX(), 0.0f);
    EXPECT_FLOAT_EQ(box.getAlpha(), 255.0f);
}

TEST(Animators, ChannelsClampToAByte)
{
    // The raw end values are 300, -200 and 255. The first two are clamped instead of wrapping
    // round in the byte, where 300 would become 44; the last lands exactly on the limit.
    struct Case
    {
        float start;
        const char* amplitude;
        unsigned char expected;
    } cases[] = {{0.0f, "300", 255}, {200.0f, "-400", 0}, {0.0f, "255", 255}};
    for (const Case& test : cases)
    {
        Object object("object");
        object.setAlpha(static_cast<unsigned char>(test.start));
        AlphaChanger fade("fade");
        object.addChild(&fade);
        // No target is set here, so the amplitude can follow attachment; the offset is the alpha
        // that the object had when the animator was added.
        fade.setProperty("amplitude", test.amplitude);
        runFor(object, 2.0f);
        EXPECT_EQ(object.getAlpha(), test.expected) << test.amplitude;
        object.removeChild(&fade);
    }
}

TEST(Animators, ResizersLayOutTheChildrenAndNotifyEveryActiveFrame)
{
    ResizeCounter panel("panel");
    panel.setWidth(100.0f);
    Object pinned("pinned");
    pinned.setX(80.0f);
    // With only the right edge anchored, the child keeps its distance to the right side of the
    // panel. Growing by 150 - 100 = 50 therefore moves it from 80 to 130.
    pinned.setAnchorLeft(false);
    pinned.setAnchorRight(true);
    panel.addChild(&pinned);
    ResizerX grow("grow");
    grow.setProperty("target", "150");
    panel.addChild(&grow);
    // Clears whatever the setup has counted, so that only the notifications sent during the
    // animation remain.
    panel.resized = 0;
    runFor(panel, 2.0f);
    EXPECT_FLOAT_EQ(panel.getWidth(), 150.0f);
    EXPECT_FLOAT_EQ(pinned.getX(), 130.0f);
    // Four frames of the one-second run, including the one that ends it; none after.
    EXPECT_EQ(panel.resized, 4);
    panel.removeChild(&grow);
    panel.removeChild(&pinned);
}

TEST(Animators, ZOrderChangesReSortTheSiblings)
{
    Object root("root"), a("a"), b("b"), c("c");
    b.setZOrder(1);
    c.setZOrder(2);
    root.addChild(&a);
    root.addChild(&b);
    root.addChild(&c);
    ZOrderChanger raise("raise");
    // The fraction shows that the z-order is truncated, not rounded: half way 1.45 becomes 1, and
    // at the end 2.9 becomes 2.
    raise.setProperty("target", "2.9");
    a.addChild(&raise);
    // Only the root is updated; the animator is reached through its parent, a.
    runFor(root, 0.5f);
    EXPECT_EQ(a.getZOrder(), 1);
    runFor(root, 0.5f);
    EXPECT_EQ(a.getZOrder(), 2);
    ASSERT_EQ(root.getChildObjects().size(), 3);
    // At the end a and c share z-order 2. The sort keeps a in front of c, as they were added, and
    // moves it behind b, which has 1.
    EXPECT_EQ(root.getChildObjects()[0], &b);
    EXPECT_EQ(root.getChildObjects()[1], &a);
    EXPECT_EQ(root.getChildObjects()[2], &c);
    a.removeChild(&raise);

    // An object without a parent has no siblings to sort, and its z-order must still change.
    Object loose("loose");
    ZOrderChanger alone("alone");
    alone.setProperty("target", "3");
    loose.addChild(&alone);
    runFor(loose, 1.0f);
    EXPECT_EQ(loose.getZOrder(), 3);
    loose.removeChild(&alone);
    // The children are destroyed before the root, being declared after it, so they are detached
    // while all of them still exist.
    for (Object* child : {&a, &b, &c})
    {
        root.removeChild(child);
    }
}
} // namespace
