// The methods of object classes: the scroll bars' addScrollValue under either name and the scene root's
// setZoomAwarePosition, with the class checks that refuse other objects.
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/ui/CameraState.h"
#include "ui/objects/ImageBox.h"
#include "ui/widgets/ScrollBarH.h"
#include "ui/widgets/ScrollBarV.h"

namespace tarn::test
{
namespace
{

// Bars that keep what they are asked to scroll by.
template <class Bar> class RecordingBar : public Bar
{
public:
    using Bar::Bar;
    // Records the value without calling the base class, so the list shows exactly what the binding
    // passed, in order and with its sign, unaffected by any scrolling rules.
    void addScrollValue(float value) override { values.add(value); }
    harray<float> values;
};

// Registers two recording bars and a plain image box in the UI dataset, where scripts address them
// with the "ui." prefix. The box is there to be refused by the class checks.
class ObjectClassesTest : public BindingFixture
{
protected:
    void SetUp() override
    {
        BindingFixture::SetUp();
        start();
        // The assignment inside the call keeps a pointer of the recording type, through which the
        // tests read the values. The fixture itself never deletes the bars.
        ui->getChapter()->registerObjects(horizontal = new RecordingBar<lumenui::ScrollBarH>("barH"));
        ui->getChapter()->registerObjects(vertical = new RecordingBar<lumenui::ScrollBarV>("barV"));
        ui->getChapter()->registerObjects(new lumenui::ImageBox("box"));
    }

    RecordingBar<lumenui::ScrollBarH>* horizontal = nullptr;
    RecordingBar<lumenui::ScrollBarV>* vertical = nullptr;
};

TEST_F(ObjectClassesTest, EitherScrollBarNameScrollsEitherBar)
{
    // The names are crossed deliberately: the vertical bar is scrolled through ScrollBarH and the
    // horizontal one through ScrollBarV. The last call uses the method on a handle, so the
    // vertical bar ends with 12 and then 7. An empty failure text means the whole chunk ran.
    EXPECT_EQ(failureOf("object.ScrollBarH.addScrollValue('ui.barV', 12) "
                        "object.ScrollBarV.addScrollValue(object.getObject('ui.barH'), -3.5) "
                        "object.getObject('ui.barV'):addScrollValue(7)"),
              "");
    EXPECT_EQ(vertical->values, (harray<float>{12.0f, 7.0f}));
    EXPECT_EQ(horizontal->values, (harray<float>{-3.5f}));
}

TEST_F(ObjectClassesTest, ClassChecksAndArgumentChecks)
{
    // The argument counts include the object, so a call with just 'ui.barH' is reported as having
    // 1 of 2. The mismatch text for the vertical bar says 'ScrollBarV', since RecordingBar adds no
    // class name of its own.
    struct Case
    {
        const char* code;
        const char* error;
    };
    for (const Case& c : {
             Case{"object.ScrollBarV.addScrollValue('ui.box', 1)", "LuaCppFunction: Class mismatch, object class is "
                                                                   "'ImageBox'"},
             Case{"object.SceneRootObject.setZoomAwarePosition('ui.barV', 1, 2)",
                  "LuaCppFunction: Class mismatch, object class is 'ScrollBarV'"},
             Case{"object.ScrollBarH.addScrollValue('ui.barH')",
                  "Error calling addScrollValue(object, number) with 1 arguments, function expects 2 arguments."},
             Case{"object.ScrollBarH.addScrollValue('ui.barH', 'far')",
                  "Error calling addScrollValue(object, number), passed argument 2 as a string, expected number"},
             Case{"object.SceneRootObject.setZoomAwarePosition('ui.root', 1)",
                  "Error calling setZoomAwarePosition(object, number, number) with 2 arguments, function expects 3 "
                  "arguments."},
         })
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(failureOf(c.code), c.error);
    }
    // A refused call must not reach a bar, not even with a default value.
    EXPECT_TRUE(horizontal->values.empty());
    EXPECT_TRUE(vertical->values.empty());
}

// The position is kept where the scene, at the given root's scale, still covers the viewport.
TEST_F(ObjectClassesTest, ZoomAwarePositionPlacesTheActiveRootAtTheGivenRootsScale)
{
    lumenui::Object* root = tarn::activeScene->getRoot();
    root->setScale(planar::Vector2(2.0f, 2.0f));
    struct Case
    {
        float x;
        float y;
    };
    // The rows take one moderate position and two far out in opposite directions, so that limiting
    // at either end can come into play.
    for (const Case& c : {Case{-100.0f, -50.0f}, Case{-5000.0f, -5000.0f}, Case{5000.0f, 10.0f}})
    {
        SCOPED_TRACE(stratum::format("%g,%g", c.x, c.y));
        // The expected position comes from calling the C++ function with the root's scale of 2
        // instead of being worked out by hand, so the test doesn't depend on the viewport size.
        tarn::setSceneRootPosition(2.0f, c.x, c.y);
        const planar::Vector2 expected = root->getPosition();
        // Moves the root away from the expected place first; otherwise a script call that did
        // nothing would still pass.
        root->setPosition(123.0f, 45.0f);
        EXPECT_EQ(failureOf(stratum::format("object.SceneRootObject.setZoomAwarePosition('%s', %g, %g)",
                                            root->getFullName().c_str(), c.x, c.y)),
                  "");
        EXPECT_EQ(root->getPosition().x, expected.x);
        EXPECT_EQ(root->getPosition().y, expected.y);
    }
    // At scale 2 a position far beyond the edge is pulled back, unlike at scale 1.
    tarn::setSceneRootPosition(1.0f, -5000.0f, -5000.0f);
    // The root's own scale is still 2, so the handle call below must land elsewhere than this
    // position computed for scale 1. Equal x values would mean that the binding ignored the
    // object's scale.
    const planar::Vector2 atOne = root->getPosition();
    run(stratum::format("object.getObject('%s'):setZoomAwarePosition(-5000, -5000)", root->getFullName().c_str()));
    EXPECT_NE(root->getPosition().x, atOne.x);
}

} // namespace
} // namespace tarn::test
