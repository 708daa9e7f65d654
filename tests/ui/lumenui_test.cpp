// The framework level: start and stop, factories, the dataset registry and window point conversion.
#include <gtest/gtest.h>

#include "tests/base/LogCapture.h"
#include "tests/ui/UiFramework.h"
#include "ui/Dataset.h"
#include "ui/Exceptions.h"
#include "ui/animators/Animators.h"
#include "ui/objects/ButtonBase.h"
#include "ui/objects/Object.h"

using tarn::test::LogCapture;
using tarn::test::thrownMessage;

namespace
{

// No test on this fixture calls init() before using the factories, and one of them expects a
// further init() to throw, so the base fixture must have the framework running before a test body
// starts.
class Framework : public tarn::test::UiFramework
{
};

// Adding or dropping a built-in widget factory means changing this list too, because the first
// test compares both its length and its names with the registry.
const char* const widgetTypes[] = {
    "CallbackObject", "Container", "EditBox", "FilledRect", "GridView", "GridViewCell", "GridViewRow",
    "GridViewRowTemplate", "ImageBox", "ImageButton", "Label", "ListBox", "ListBoxItem", "OptionButton",
    "ProgressBar", "ProgressCircle", "Rect", "ScrollArea", "ScrollBarButtonBackground", "ScrollBarButtonBackward",
    "ScrollBarButtonForward", "ScrollBarButtonSlider", "ScrollBarH", "ScrollBarV", "TreeView", "TreeViewExpander",
    "TreeViewImage", "TreeViewLabel", "TreeViewNode", "TextImageButton", "ToggleButton"};

TEST_F(Framework, InitRegistersEveryWidgetTypeUnderItsClassName)
{
    // The count catches a registered type that is not in the list, and the loop below catches a
    // listed one that has no factory. Since the names are distinct, both together prove the two
    // sets equal.
    EXPECT_EQ(lumenui::objectFactories.size(), std::size(widgetTypes));
    for (const char* type : widgetTypes)
    {
        std::unique_ptr<lumenui::Object> object(lumenui::createObject(type, "made"));
        // ASSERT rather than EXPECT, because the next lines dereference the object.
        ASSERT_NE(object, nullptr) << type;
        EXPECT_EQ(object->getClassName(), type);
        EXPECT_EQ(object->getName(), "made");
    }
    EXPECT_EQ(lumenui::ButtonBase::allowedKeys, harray<int>({1}));
    EXPECT_EQ(lumenui::ButtonBase::allowedButtons, harray<int>({11}));
}

TEST_F(Framework, DeprecatedAndUnknownTypeNames)
{
    // The capture has to exist before the first createObject() call to see its warning. Comparing
    // the whole log at the end also shows that the unknown type name adds no line of its own.
    LogCapture log;
    std::unique_ptr<lumenui::Object> quad(lumenui::createObject("ColoredQuad", "q"));
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->getClassName(), "FilledRect");
    // An unknown type name is answered with null, not with an exception, so callers have to check
    // the result.
    EXPECT_EQ(lumenui::createObject("NoSuchWidget", "x"), nullptr);
    EXPECT_EQ(log.lines(),
              harray<stratum::String>({"[lumenui] WARNING: 'ColoredQuad' is deprecated. Use 'FilledRect' instead."}));
}

TEST_F(Framework, AnimatorsByTypeNameAndTheDeprecatedCentreMovers)
{
    // Unlike the widget list, this one is not compared with the size of animatorFactories, so a
    // newly registered animator goes unnoticed here until its name is added.
    for (const char* type : {"AlphaChanger", "BlueChanger", "GreenChanger", "MoverX", "MoverY", "ProgressChanger",
                             "RedChanger", "ResizerX", "ResizerY", "Rotator", "ScalerX", "ScalerY", "ZOrderChanger", "PivotMoverX",
                             "PivotMoverY"})
    {
        std::unique_ptr<lumenui::Animator> animator(lumenui::createAnimator(type, "a"));
        ASSERT_NE(animator, nullptr) << type;
        EXPECT_EQ(animator->getClassName(), type);
    }
    LogCapture log;
    // The deprecated centre movers find their successors, which drive the pivot.
    std::unique_ptr<lumenui::Animator> centre(lumenui::createAnimator("CenterMoverX", "c"));
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->getClassName(), "PivotMoverX");
    std::unique_ptr<lumenui::Animator> centreY(lumenui::createAnimator("CenterMoverY", "c"));
    ASSERT_NE(centreY, nullptr);
    EXPECT_EQ(centreY->getClassName(), "PivotMoverY");
    EXPECT_EQ(lumenui::createAnimator("Nothing", "n"), nullptr);
    EXPECT_EQ(log.lines(),
              harray<stratum::String>({"[lumenui] WARNING: 'CenterMoverX' is deprecated. Use 'PivotMoverX' instead.",
                                       "[lumenui] WARNING: 'CenterMoverY' is deprecated. Use 'PivotMoverY' instead."}));
    // The name alone decides: MoverX is refused even though the function offered creates a
    // different animator.
    EXPECT_EQ(thrownMessage([] { lumenui::registerAnimatorFactory("MoverX", lumenui::Animators::MoverY::createInstance); }),
              "[lumenui:312] Animator factory named 'MoverX' already exists.");

    lumenui::Object parent("parent");
    // The pivot has to be set before addChild(), which reads it. From a start of 3 with an
    // amplitude of 4, one update of 1.0 brings the pivot to 3 + 4 = 7.
    parent.setPivotY(3);
    lumenui::Animator* pivot = lumenui::createAnimator("PivotMoverY", "p");
    pivot->setProperty("amplitude", "4");
    // Attaching takes the pivot as the start value.
    parent.addChild(pivot);
    pivot->update(1.0f);
    EXPECT_FLOAT_EQ(parent.getPivot().y, 7);
    // Detached before it is deleted, so that the parent, which lives to the end of the test, keeps
    // no pointer to a dead child.
    parent.removeChild(pivot);
    delete pivot;
}

// Stands in for the ImageBox factory below. Its objects report the class name "Object", which
// tells them from those of the built-in factory.
lumenui::Object* makePlainObject(const stratum::String& name)
{
    return new lumenui::Object(name);
}

TEST_F(Framework, FactoryRegistrationErrors)
{
    EXPECT_EQ(thrownMessage([] { lumenui::registerObjectFactory("ImageBox", makePlainObject); }),
              "[lumenui:312] Object factory named 'ImageBox' already exists.");
    // A registration never overwrites an existing one, as the message above shows, so replacing a
    // factory takes this call first to free the name.
    lumenui::unregisterObjectFactory("ImageBox");
    lumenui::registerObjectFactory("ImageBox", makePlainObject);
    std::unique_ptr<lumenui::Object> replaced(lumenui::createObject("ImageBox", "box"));
    EXPECT_EQ(replaced->getClassName(), "Object");
    EXPECT_EQ(thrownMessage([] { lumenui::unregisterObjectFactory("Nothing"); }),
              "[lumenui:330] Object factory named 'Nothing' doesn't exists.");
    // A second start without a stop fails on the first factory.
    EXPECT_THROW(lumenui::init(), lumenui::_ObjectFactoryExistsException);
}

TEST_F(Framework, DatasetRegistry)
{
    // The constructor enters the dataset in the registry by itself; there is no separate call to
    // register it. It is held by a plain pointer because the test deletes it at a chosen moment.
    auto* menu = new lumenui::Dataset("", "menu");
    EXPECT_EQ(lumenui::getDatasetByName("menu"), menu);
    // The exception leaves the constructor, so no destructor of this second dataset runs. The
    // lookup after it checks that the failed attempt neither replaced nor removed the first entry.
    EXPECT_EQ(thrownMessage([] { lumenui::Dataset again("", "menu"); }),
              "[lumenui:527] Unable to register dataset 'menu', another dataset with the same name exists!");
    EXPECT_EQ(lumenui::getDatasetByName("menu"), menu);
    EXPECT_EQ(thrownMessage([] { lumenui::getDatasetByName("game"); }), "[lumenui:516] Dataset 'game' doesn't exist!");
    // An unknown dataset name gives false here, whereas unregisterObjectFactory() throws for an
    // unknown factory.
    EXPECT_FALSE(lumenui::unregisterDataset("game"));
    // Deleting the dataset also takes it out of the registry. The check uses findDataset(), which
    // returns null for a missing name where getDatasetByName() would throw.
    delete menu;
    EXPECT_EQ(lumenui::findDataset("menu"), nullptr);
}

// Each dataset journals its destruction, to show the walk of destroy sees every one.
harray<stratum::String> destroyed;

class JournalDataset : public lumenui::Dataset
{
public:
    using Dataset::Dataset;
    // The name can still be read here because a derived destructor runs before the base class is
    // torn down.
    ~JournalDataset() override { destroyed.add(getName()); }
};

// A plain TEST without the fixture, since it calls init() and destroy() itself and a second init()
// on a running framework throws.
TEST(FrameworkLifecycle, DestroyDeletesEveryDatasetInNameOrder)
{
    lumenui::init();
    // The journal is a global, so a repeated run in the same process would otherwise start with
    // the names of the previous one.
    destroyed.clear();
    // Created out of order, so the expected a, b, c can only come from the names. The pointers are
    // dropped on purpose: destroy() deletes the objects.
    new JournalDataset("", "c");
    new JournalDataset("", "a");
    new JournalDataset("", "b");
    lumenui::destroy();
    EXPECT_EQ(destroyed, harray<stratum::String>({"a", "b", "c"}));
    EXPECT_TRUE(lumenui::datasets.empty());
    EXPECT_TRUE(lumenui::objectFactories.empty());
    EXPECT_TRUE(lumenui::animatorFactories.empty());
    // Made while the framework is stopping, a dataset stays unregistered.
    lumenui::Dataset late("", "late");
    EXPECT_EQ(lumenui::findDataset("late"), nullptr);
}

struct PointCase
{
    planar::Rectangle viewport;
    int windowWidth, windowHeight;
    bool limit;
    planar::Vector2 point;
    planar::Vector2 expected;
};

class WindowPoints : public testing::TestWithParam<PointCase>
{
};

TEST_P(WindowPoints, BecomeUiCoordinates)
{
    const PointCase& c = GetParam();
    tarn::test::SizedWindow window(c.windowWidth, c.windowHeight);
    lumenui::setViewport(c.viewport);
    lumenui::limitCursorToViewport = c.limit;
    const planar::Vector2 result = lumenui::transformWindowPoint(c.point);
    // The flag is global, so it is set back to true before a case that cleared it can affect later
    // tests.
    lumenui::limitCursorToViewport = true;
    EXPECT_FLOAT_EQ(result.x, c.expected.x);
    EXPECT_FLOAT_EQ(result.y, c.expected.y);
}

// The point is scaled by viewport size over window size, then the viewport's origin is subtracted:
// x 50 in the 1000 wide window gives 50 * 800 / 1000 - 100 = -60. With the limit on, the result is
// held between 0 and size - 1, so -60 becomes 0 and 1100 becomes 1023. Fractions are dropped: 801
// * 800 / 1600 = 400.5 gives 400. A zero width or height would make that division impossible,
// hence the last two cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPoints,
    testing::Values(PointCase{{0, 0, 1024, 768}, 1024, 768, true, {1023.9f, 700.2f}, {1023, 700}},
                    PointCase{{0, 0, 1024, 768}, 1024, 768, true, {1100, -5}, {1023, 0}},
                    PointCase{{0, 0, 1024, 768}, 1024, 768, false, {1100, -5}, {1100, -5}},
                    PointCase{{100, 0, 800, 600}, 1000, 600, true, {50, 10}, {0, 10}},
                    PointCase{{100, 0, 800, 600}, 1000, 600, false, {50, 10}, {-60, 10}},
                    PointCase{{0, 0, 800, 600}, 1600, 1200, true, {801, 3}, {400, 1}},
                    // A minimised window has no client area: the point comes back unchanged.
                    PointCase{{0, 0, 1024, 768}, 0, 0, true, {300, 200}, {300, 200}},
                    PointCase{{0, 0, 1024, 768}, 1024, 0, true, {300, 200}, {300, 200}}));

} // namespace
