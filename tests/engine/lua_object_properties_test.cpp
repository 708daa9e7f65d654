// Object properties from scripts (typed reads, parameterised families, parent, type, derived geometry, checked
// writes) and the tree queries (child lists, isAncestor, getChildUnderPoint).
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "base/hexception.h"
#include "ui/Animator.h"
#include "ui/objects/ImageBox.h"

namespace tarn::test
{
namespace
{

// An object with a parameterised family "color:%", its own "type", a recorded "flag" and a setter that throws.
class Probe : public lumenui::Object
{
public:
    using Object::Object;

    // Extends the base list, so the usual object properties stay readable. The "explode" name that
    // setProperty() handles is not described here, which lets a test show that a write reaches the
    // setter without a description.
    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override
    {
        return Object::getPropertyDescriptions() +
               harray<lumenui::PropertyDescription>{{"color:%", lumenui::PropertyDescription::FLOAT},
                                                    {"type", lumenui::PropertyDescription::STRING},
                                                    {"flag", lumenui::PropertyDescription::STRING}};
    }

    // Any name with the "color:" prefix is answered, even with nothing after the colon:
    // "color:red" gives 0.5 and the rest give 7. Names that are not handled here go to the base
    // class.
    stratum::String getProperty(const stratum::String& name) override
    {
        if (name.startsWith("color:"))
        {
            return name == "color:red" ? "0.5" : "7";
        }
        if (name == "type")
        {
            return "probe kind";
        }
        if (name == "flag")
        {
            return flag;
        }
        return Object::getProperty(name);
    }

    // Returns true when the name was accepted; the base class decides for names not handled here.
    // The value is stored exactly as received, so the tests can see how the binding turned a Lua
    // value into text.
    bool setProperty(const stratum::String& name, const stratum::String& value) override
    {
        if (name == "flag")
        {
            flag = value;
            return true;
        }
        if (name == "explode")
        {
            // The file name and line are made up, so the expected message can contain a fixed
            // "[Probe.cpp:7]".
            throw stratum::_Exception("fuse lit", "Probe.cpp", 7);
        }
        return Object::setProperty(name, value);
    }

    // The last text written, read directly by the tests to bypass the typed reads of the binding.
    stratum::String flag;
};

// A class that reports no class name.
class Nameless : public lumenui::Object
{
public:
    using Object::Object;
    // The empty name makes the binding fall back to "UNKNOWN" for the 'type' key and log an error.
    stratum::String getClassName() const override { return ""; }
};

// Puts a plain door and a Probe side by side under the active scene's root. The door shows what an
// ordinary class answers, the Probe what a class can add or override.
class ObjectPropertiesTest : public BindingFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        start();
        door = chapter("intro")->getObject("door");
        Scene::attachObject(door);
        probe = new Probe("probe");
        Scene::attachObject(probe);
    }

    lumenui::Object* door = nullptr;
    Probe* probe = nullptr;
};

TEST_F(ObjectPropertiesTest, ReadsAreTypedAndSpecialKeysAnswerWhatTheClassDoesNot)
{
    // Lua's type() is put in front of the value so that a number arriving as text would fail. The
    // two color reads add up to 0.5 + 7 = 7.5. An unknown key gives nil and no error, but an
    // unknown suffix after "derived_center_" gives 0. The animator has no derived geometry and
    // answers nil.
    const struct
    {
        const char* code;
        const char* result;
    } cases[] = {
        {"return type(object.getProperty('door', 'x')) .. object.getProperty('door', 'x')", "number10"},
        {"return type(object.getProperty('door', 'visible'))", "boolean"},
        {"return object.getProperty('door', 'name')", "door"},
        {"return object.getProperty('door', 'parent').__name == object.getProperty('probe', 'parent').__name", "true"},
        {"return object.getProperty('intro.12', 'parent')", "nil"},
        {"return object.getProperty('slide', 'parent').__name", "intro.door"},
        {"return object.getProperty('door', 'type')", "ImageBox"},
        {"return object.getObject('slide').type", "MoverX"},
        // The class's own descriptions win over the special keys.
        {"return object.getProperty('probe', 'type')", "probe kind"},
        {"return object.getProperty('probe', 'color:red') + object.getProperty('probe', 'color:')", "7.500000"},
        {"return object.getProperty('door', 'color:red')", "nil"},
        {"return object.getProperty('door', 'nothing')", "nil"},
        {"return object.getProperty('door', 'derived_center_z')", "0"},
        {"return object.getProperty('door', 'derived_center_')", "0"},
        {"return object.getProperty('slide', 'derived_x')", "nil"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(run(c.code), c.result) << c.code;
    }
    // Attached after the loop, so the error it logs can't come from one of the rows above.
    Scene::attachObject(new Nameless("nameless"));
    EXPECT_EQ(run("return object.getProperty('nameless', 'type')"), "UNKNOWN");
    EXPECT_TRUE(log.lines().contains("[tarn] ERROR: Object reporting empty class name!"));
    EXPECT_EQ(failureOf("object.getProperty('door')"),
              "Error calling object.getProperty(object, string) with 1 arguments, function expects 2 arguments)");
}

TEST_F(ObjectPropertiesTest, DerivedGeometryFollowsMovedAndScaledParents)
{
    lumenui::Object* root = tarn::activeScene->getRoot();
    root->setPosition(5.0f, 7.0f);
    // With the pivot at the top-left corner, scaling the door leaves that corner at (10, 20).
    // Another pivot would shift it and change the expected numbers.
    door->setPivot(planar::Vector2());
    door->setScale(planar::Vector2(2.0f, 0.5f));
    door->setAlpha(128);
    auto* knob = new lumenui::ImageBox("knob");
    knob->setRect(3.0f, 4.0f, 6.0f, 8.0f);
    door->registerChild(knob);
    // The x of 16 is 10 + 3 * 2 and the y of 22 is 20 + 4 * 0.5; the size is 6 * 2 by 8 * 0.5. The
    // root's offset of (5, 7) is not in these. The centre adds it along with half of the knob's
    // own 6 x 8: 16 + 5 + 3 = 24 and 22 + 7 + 4 = 33. The alpha of 128 comes from the door, as the
    // knob sets none.
    const struct
    {
        const char* key;
        const char* value;
    } cases[] = {
        // door at (10, 20) under the root; the knob at (3, 4) in the door's frame, scaled by (2, 0.5).
        {"derived_x", "16"},
        {"derived_y", "22"},
        {"derived_w", "12"},
        {"derived_h", "4"},
        {"derived_scale_x", "2"},
        {"derived_scale_y", "0.500000"},
        {"derived_alpha", "128"},
        {"derived_angle", "0"},
        // In the whole tree the root's own offset counts, then half the knob's size.
        {"derived_center_x", "24"},
        {"derived_center_y", "33"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(run(stratum::String("return object.getProperty('knob', '") + c.key + "')"), c.value) << c.key;
    }
    // Moving the parent moves what the child reports.
    run("object.getObject('door').x = 40");
    // Worked out afresh on reading: 40 + 3 * 2 = 46.
    EXPECT_EQ(run("return object.getObject('knob').derived_x"), "46");

    // Objects of the UI dataset measure from the UI root, not from the scene's.
    auto* field = new lumenui::ImageBox("field");
    field->setRect(7.0f, 9.0f, 1.0f, 1.0f);
    ui->getRootObject()->registerChild(field);
    // The UI root is moved far from zero so that including its offset would show: the answer would
    // be 107,59 instead of 7,9.
    ui->getRootObject()->setPosition(100.0f, 50.0f);
    EXPECT_EQ(run("return object.getProperty('ui.field', 'derived_x') .. ',' .. "
                  "object.getProperty('ui.field', 'derived_y')"),
              "7,9");
}

TEST_F(ObjectPropertiesTest, WritesPassTextsAndRefuseNonFiniteNumbers)
{
    // Booleans reach the setter as "1" and "0", not as Lua's "true" and "false".
    run("object.setProperty('probe', 'flag', true)");
    EXPECT_EQ(probe->flag, "1");
    run("object.setProperty('probe', 'flag', false)");
    EXPECT_EQ(probe->flag, "0");
    run("object.setProperty('probe', 'flag', 12.5)");
    EXPECT_EQ(probe->flag, "12.5");
    // A text passes through unchanged, spaces included, even though it could be read as the number
    // 300.
    run("object.setProperty('probe', 'flag', ' 3e2 ')");
    EXPECT_EQ(probe->flag, " 3e2 ");
    // A known value for the refusals below: if one of them reached the setter, the flag would no
    // longer read 'kept'.
    run("object.setProperty('probe', 'flag', 'kept')");
    // Assigning a handle's field is the same call.
    run("object.getObject('door').x = 55");
    EXPECT_FLOAT_EQ(door->getX(), 55.0f);

    // The texts 'inf' and 'nan' are refused as well, so the check can't be passed by quoting the
    // value.
    for (const char* value : {"0/0", "math.huge", "-math.huge", "'inf'", "'nan'"})
    {
        EXPECT_EQ(failureOf(stratum::String("object.setProperty('probe', 'flag', ") + value + ")"),
                  "setObjectProperty failed setting property 'flag' for object 'intro.probe', NaN/INF value passed.")
            << value;
    }
    EXPECT_EQ(probe->flag, "kept");
    // An unknown name is an error on writing, whereas reading one gives nil. Assigning to a
    // handle's field fails with the same text.
    EXPECT_EQ(failureOf("object.setProperty('door', 'bogus', 1)"),
              "setObjectProperty failed, property 'bogus' doesn't exist in object intro.door");
    EXPECT_EQ(failureOf("object.getObject('door').bogus = 1"),
              "setObjectProperty failed, property 'bogus' doesn't exist in object intro.door");
    // A C++ exception thrown in the setter arrives as a Lua error that keeps the original file,
    // line and text.
    EXPECT_EQ(failureOf("object.setProperty('probe', 'explode', 5)"),
              "Error while setting object property 'explode: 5' to object 'probe'.\n[Probe.cpp:7] fuse lit");
    EXPECT_EQ(failureOf("object.setProperty('probe', 'flag', nil)"),
              "C++ interface: Unable to convert nil to string at stack index 3");
}

TEST_F(ObjectPropertiesTest, PropertyNamesLeaveOutVectors)
{
    // The fourth argument of table.concat is the last index to join, so this checks the first four
    // names and their order.
    EXPECT_EQ(run("return table.concat(object.getProperties('door'), ',', 1, 4)"), "name,full_name,tag,enabled");
    // Counting with pairs() and comparing with #t makes sure the result is a plain list without
    // gaps or named keys; otherwise the script returns false. The commas at both ends let a search
    // match whole names, the first and last included.
    const stratum::String names = run("local t = object.getProperties('door') "
                                      "local n = 0 for _ in pairs(t) do n = n + 1 end "
                                      "return n == #t and ',' .. table.concat(t, ',') .. ','");
    EXPECT_TRUE(names.contains(",x,y,w,h,visible,")) << names;
    // The surrounding commas matter here: a name such as scale_x may be listed and must not be
    // mistaken for "scale".
    for (const char* vector : {",position,", ",size,", ",scale,", ",pivot,", ",center,"})
    {
        EXPECT_FALSE(names.contains(vector)) << vector;
    }
    EXPECT_EQ(run("local t = object.getProperties('slide') return #t > 0 and t[1]"), "name");
}

TEST_F(ObjectPropertiesTest, ChildListsAndAncestors)
{
    auto* knob = new lumenui::ImageBox("knob");
    // The knob is registered before the hinge but has the higher z-order, so the expected order,
    // hinge first, can't come from the order of registration.
    knob->setZOrder(5);
    door->registerChild(knob);
    auto* hinge = new lumenui::ImageBox("hinge");
    door->registerChild(hinge);
    // The second argument of isAncestor is the supposed ancestor. The parent of the door is the
    // knob's grandparent, so that row covers more than one level. An object is not its own
    // ancestor. For something without children the list is empty, not nil.
    const struct
    {
        const char* code;
        const char* result;
    } cases[] = {
        {"return #object.children('door')", "3"},
        // Objects in z-order first, then the animators.
        {"local t = object.children('door') return t[1].__name .. t[2].__name .. t[3].__name",
         "intro.hingeintro.knobintro.slide"},
        {"return getmetatable(object.children('door')[1]) == __object__metatable", "true"},
        {"local t = object.childrenObjects('door') return #t .. t[1].__name", "2intro.hinge"},
        {"local t = object.childrenAnimators('door') return #t .. t[1].__name", "1intro.slide"},
        {"return #object.children('knob') .. ',' .. #object.children('slide')", "0,0"},
        {"return object.isAncestor('knob', 'door')", "true"},
        {"return object.isAncestor('knob', object.getProperty('door', 'parent'))", "true"},
        {"return object.isAncestor('slide', 'door')", "true"},
        {"return object.isAncestor('door', 'door')", "false"},
        {"return object.isAncestor('door', 'knob')", "false"},
        {"return object.isAncestor('probe', 'door')", "false"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(run(c.code), c.result) << c.code;
    }
    EXPECT_EQ(failureOf("object.isAncestor('door')"),
              "Error calling isAncestor(object, object) with 1 arguments, function expects 2 arguments)");
}

TEST_F(ObjectPropertiesTest, ChildUnderPointSearchesInTheObjectsOwnFrame)
{
    // door: (10, 20) 30 x 40, shown at double width; a knob covers its top-left 10 x 10.
    door->setScale(planar::Vector2(2.0f, 1.0f));
    auto* knob = new lumenui::ImageBox("knob");
    knob->setRect(0.0f, 0.0f, 10.0f, 10.0f);
    door->registerChild(knob);
    tarn::activeScene->getRoot()->setVisible(true);
    // The door is 30 wide in its own frame, so x = 31 misses it although its doubled width on
    // screen is 60. The point (29, 39) still lies inside its 30 x 40. A nil for y is accepted and
    // the point lands on the knob.
    const struct
    {
        const char* code;
        const char* result;
    } cases[] = {
        {"return object.getChildUnderPoint('door', 0, 0).__name", "intro.knob"},
        {"return object.getChildUnderPoint('door', 9, nil).__name", "intro.knob"},
        // The door's own frame, not the scaled screen: 12 lies past the knob.
        {"return object.getChildUnderPoint('door', 12, 5).__name", "intro.door"},
        {"return object.getChildUnderPoint('door', 29, 39).__name", "intro.door"},
        {"return object.getChildUnderPoint('door', 31, 5)", "nil"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(run(c.code), c.result) << c.code;
    }
    // Disabling the hit test takes out just the door itself. Its children are still searched, so a
    // point on the knob finds the knob, while a point on the bare door finds nothing.
    door->setHitTest(lumenui::Object::Disabled);
    EXPECT_EQ(run("return object.getChildUnderPoint('door', 12, 5)"), "nil");
    EXPECT_EQ(run("return object.getChildUnderPoint('door', 1, 1).__name"), "intro.knob");
    EXPECT_EQ(failureOf("object.getChildUnderPoint('slide', 1, 1)"),
              "object.getChildUnderPoint(): 'intro.slide' is a MoverX, not an object");
}

} // namespace
} // namespace tarn::test
