// What scripts see when they reach objects through handles and the "object" namespace: handles that outlive their
// object or see it made again under the same name, names that change meaning, and every property type read and
// written alike through handle fields and object.getProperty/setProperty.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "BindingFixture.h"
#include "engine/TransitionManager.h"
#include "ui/Animator.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"

namespace tarn::test
{
namespace
{

// An image box whose overrides meet names Object has too: it answers "x" itself, adds to Object's text of "y",
// describes "angle" as text, keeps the text of "h" it is given before Object takes it, and lays out again once
// Object has taken "w".
class OwnFieldsBox : public lumenui::ImageBox
{
public:
    using ImageBox::ImageBox;

    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override
    {
        // The first description of a name counts.
        harray<lumenui::PropertyDescription> own;
        own += lumenui::PropertyDescription("angle", lumenui::PropertyDescription::STRING);
        return own + ImageBox::getPropertyDescriptions();
    }

    stratum::String getProperty(const stratum::String& name) override
    {
        if (name == "x")
        {
            return "77";
        }
        if (name == "y")
        {
            return ImageBox::getProperty(name) + "5";
        }
        return ImageBox::getProperty(name);
    }

    bool setProperty(const stratum::String& name, const stratum::String& value) override
    {
        if (name == "h")
        {
            heightText = value;
        }
        const bool known = ImageBox::setProperty(name, value);
        if (name == "w")
        {
            layouts.add(getWidth());
        }
        return known;
    }

    stratum::String heightText;
    harray<float> layouts;
};

class ObjectAccessTest : public BindingFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        start();
        intro = chapter("intro");
        Scene::attachObject(intro->getObject("door"));
    }

    // A second image box in the scene, at (1, 2) sized 3 x 4.
    lumenui::ImageBox* attachOther()
    {
        auto* other = new lumenui::ImageBox("other");
        other->setRect(1.0f, 2.0f, 3.0f, 4.0f);
        Scene::attachObject(other);
        return other;
    }

    Chapter* intro = nullptr;
};

TEST_F(ObjectAccessTest, HandlesOutlivingTheirObjectFailAndFindOneMadeAgainUnderTheName)
{
    // Every way in is used once while the object lives, so nothing about it is fresh when it goes.
    run("door, slide = object.getObject('door'), object.getObject('slide') "
        "byName = setmetatable({__name = 'door'}, __object__metatable) "
        "seen = door.x + object.getProperty(door, 'x') + byName.x + object.getProperty('door', 'x') .. type(slide.delay) "
        "door.y = 21 object.setProperty(door, 'w', 31)");
    EXPECT_EQ(run("return seen"), "40number");
    run("object.destroy(door)");
    ASSERT_EQ(intro->tryGetObject("door"), nullptr);

    const struct
    {
        const char* code;
        const char* message;
    } gone[] = {
        {"return door.x", "Object 'door' not found in 'intro' dataset."},
        {"door.x = 1", "Object 'door' not found in 'intro' dataset."},
        {"return object.getProperty(door, 'x')", "Object 'door' not found in 'intro' dataset."},
        {"object.setProperty(door, 'x', 1)", "Object 'door' not found in 'intro' dataset."},
        {"return door.getObject", ""},
        {"return slide.delay", "Object 'slide' not found in 'intro' dataset."},
        {"return byName.x", "Scene object 'door' not found."},
        {"return object.getProperty('door', 'x')", "Scene object 'door' not found."},
        {"return object.getProperty('intro.door', 'x')", "Object 'door' not found in 'intro' dataset."},
        {"object.destroy(door)", "Object 'door' not found in 'intro' dataset."},
    };
    for (const auto& c : gone)
    {
        EXPECT_EQ(failureOf(c.code), c.message) << c.code;
    }

    // Made again under the same name: the old handles reach the new object.
    run("object.create('ImageBox', 'door', nil, {x = 77, y = 5})");
    lumenui::Object* again = intro->tryGetObject("door");
    ASSERT_NE(again, nullptr);
    const struct
    {
        const char* code;
        const char* result;
    } found[] = {
        {"return door.x", "77"},
        {"return object.getProperty(door, 'y')", "5"},
        {"return byName.x", "77"},
        {"return door.w", "0"},
        {"return door.parent.__name == object.getObject('door').parent.__name", "true"},
    };
    for (const auto& c : found)
    {
        EXPECT_EQ(run(c.code), c.result) << c.code;
    }
    run("door.x = 8 object.setProperty(byName, 'h', 9)");
    EXPECT_FLOAT_EQ(again->getX(), 8.0f);
    EXPECT_FLOAT_EQ(again->getHeight(), 9.0f);
    // The animator went with its first owner and was not made again.
    EXPECT_EQ(failureOf("return slide.delay"), "Object 'slide' not found in 'intro' dataset.");
}

TEST_F(ObjectAccessTest, AnObjectTakenOutOfItsDatasetIsNotFoundUntilItIsBack)
{
    attachOther();
    run("door, other, slide = object.getObject('door'), object.getObject('other'), object.getObject('slide') "
        "seen = door.x + other.x + object.getProperty('door', 'y') .. type(slide.delay)");
    ASSERT_EQ(run("return seen"), "31number");

    // Unregistered, the object still exists but its names are free.
    lumenui::Object* door = intro->getObject("door");
    intro->unregisterObjects(door);
    EXPECT_EQ(failureOf("return door.x"), "Object 'door' not found in 'intro' dataset.");
    EXPECT_EQ(failureOf("return object.getProperty('door', 'y')"), "Scene object 'door' not found.");
    EXPECT_EQ(failureOf("return slide.delay"), "Object 'slide' not found in 'intro' dataset.");
    EXPECT_EQ(run("return other.x"), "1");

    intro->registerObjects(door);
    EXPECT_EQ(run("return door.x .. ',' .. object.getProperty('door', 'y') .. type(slide.delay)"), "10,20number");
}

TEST_F(ObjectAccessTest, AHandleFollowsItsNameWhereverItPoints)
{
    lumenui::ImageBox* other = attachOther();
    run("h = object.getObject('door') short = setmetatable({__name = 'door'}, __object__metatable) "
        "seen = h.x + short.x");
    ASSERT_EQ(run("return seen"), "20");

    // The name is a plain field: a script that changes it turns the handle to another object.
    run("h.__name = 'intro.other'");
    EXPECT_EQ(run("return h.x .. ',' .. object.getProperty(h, 'y')"), "1,2");
    run("h.w = 30");
    EXPECT_FLOAT_EQ(other->getWidth(), 30.0f);
    EXPECT_FLOAT_EQ(intro->getObject("door")->getWidth(), 30.0f);
    run("h.__name = 'intro.door'");
    EXPECT_EQ(run("return h.x"), "10");
    run("h.__name = 'intro.12'");
    EXPECT_EQ(run("return h.x"), "0");

    // A short name means the active scene's chapter. Leaving the chapter unloads its objects: the short name is missing in
    // the new one and so is the full name; back again, both find the door loaded anew.
    tarn::switchScene("my-chapter.room", "", 0.0f, "");
    ASSERT_EQ(tarn::getActiveSceneName(), "my-chapter.room");
    EXPECT_EQ(failureOf("return short.x"), "Scene object 'door' not found.");
    run("h.__name = 'intro.door'");
    EXPECT_EQ(failureOf("return h.x"), "Object 'door' not found in 'intro' dataset.");
    tarn::switchScene("intro.hall", "", 0.0f, "");
    ASSERT_NE(chapter("intro"), nullptr);
    EXPECT_EQ(run("return short.x .. ',' .. h.w"), "10,30");
    run("short.x = 11");
    EXPECT_FLOAT_EQ(chapter("intro")->getObject("door")->getX(), 11.0f);

    // A name that stops being a string or a number is refused.
    run("h.__name = true");
    EXPECT_EQ(failureOf("return h.x"), "C++ interface: Unable to convert table to Object instance at stack index 1. "
                                       "The provided object table is invalid.");
}

TEST_F(ObjectAccessTest, EveryPropertyTypeReadsAndWritesAlikeThroughHandlesAndTheNamespace)
{
    // Property, value written (Lua source), what reads give back (type and text) and another value to move it away
    // to in between, for each type the script layer tells apart; slide is an animator, door an image box.
    const struct
    {
        const char* object;
        const char* property;
        const char* written;
        const char* read;
        const char* other;
    } cases[] = {
        {"door", "x", "12.5", "number 12.5", "0"},
        {"door", "x", "-3", "number -3", "0"},
        {"door", "x", "0.1", "number 0.10000000149012", "0"},
        {"door", "x", "1/3", "number 0.33333298563957", "0"},
        {"door", "x", "1e-7", "number 0", "0"},
        {"door", "x", "-1e-7", "number -0", "0"},
        {"door", "x", "123456789", "number 123456792", "0"},
        {"door", "x", "'7.25'", "number 7.25", "0"},
        {"door", "x", "' 4'", "number 4", "0"},
        {"door", "x", "'0x10'", "number 16", "0"},
        {"door", "x", "'1e2'", "number 100", "0"},
        {"door", "x", "'3px'", "number 3", "0"},
        {"door", "x", "'px'", "number 0", "0"},
        {"door", "x", "true", "number 1", "0"},
        {"door", "angle", "45", "number 45", "0"},
        {"door", "zorder", "3", "number 3", "0"},
        {"door", "zorder", "3.9", "number 3", "0"},
        {"door", "alpha", "128", "number 128", "0"},
        {"door", "alpha", "300", "number 255", "0"},
        {"door", "focus_index", "-2", "number -2", "0"},
        {"door", "visible", "false", "boolean false", "0"},
        {"door", "visible", "'yes'", "boolean true", "0"},
        {"door", "visible", "0", "boolean false", "0"},
        {"door", "enabled", "'false'", "boolean false", "0"},
        {"door", "tag", "'a tag'", "string a tag", "0"},
        {"door", "tag", "5", "string 5", "0"},
        {"door", "tag", "-12", "string -12", "0"},
        {"door", "tag", "-0", "string -0", "0"},
        {"door", "tag", "0.5", "string 0.5", "0"},
        {"door", "tag", "99999999999999", "string 99999999999999", "0"},
        {"door", "tag", "1e14", "string 1e+14", "0"},
        {"door", "tag", "-2^53", "string -9.007199254741e+15", "0"},
        {"door", "hit_test", "'disabled'", "string disabled", "'enabled'"},
        {"door", "color", "'FF000080'", "string FF000080", "'00000000'"},
        {"door", "rect", "'1,2,3,4'", "string 1.000000,2.000000,3.000000,4.000000", "'0,0,0,0'"},
        {"door", "position", "'5,6'", "string 5.000000,6.000000", "'0,0'"},
        {"slide", "delay", "2.5", "number 2.5", "0"},
        {"slide", "discrete_step", "4", "number 4", "0"},
        {"slide", "reset_on_expire", "true", "boolean true", "0"},
        {"slide", "function", "'sine'", "string sine", "'linear'"},
    };
    const stratum::String show = "local v = ... return type(v) .. ' ' .. tostring(v)";
    for (const auto& c : cases)
    {
        const stratum::String where = stratum::String(c.object) + "." + c.property + " = " + c.written;
        const stratum::String handle = stratum::String("object.getObject('") + c.object + "')";
        const stratum::String byNamespace = stratum::String("object.getProperty('") + c.object + "', '" +
                                            c.property + "')";
        const stratum::String byField = handle + "['" + c.property + "']";
        run(stratum::String("object.setProperty('") + c.object + "', '" + c.property + "', " + c.written + ")");
        EXPECT_EQ(run("return (function(...) " + show + " end)(" + byNamespace + ")"), c.read) << where;
        EXPECT_EQ(run("return (function(...) " + show + " end)(" + byField + ")"), c.read) << where;
        // The same write through the field, after the value has been moved away.
        run(stratum::String("object.setProperty('") + c.object + "', '" + c.property + "', " + c.other + ")");
        run(byField + " = " + c.written);
        EXPECT_EQ(run("return (function(...) " + show + " end)(" + byNamespace + ")"), c.read) << where;
        EXPECT_EQ(run("return (function(...) " + show + " end)(" + byField + ")"), c.read) << where;
    }

    // Failures are the same through both ways in.
    const struct
    {
        const char* field;
        const char* call;
        const char* message;
    } failures[] = {
        {"object.getObject('door').bogus = 1", "object.setProperty('door', 'bogus', 1)",
         "setObjectProperty failed, property 'bogus' doesn't exist in object intro.door"},
        {"object.getObject('door').x = 0/0", "object.setProperty('door', 'x', 0/0)",
         "setObjectProperty failed setting property 'x' for object 'intro.door', NaN/INF value passed."},
        {"object.getObject('door').x = nil", "object.setProperty('door', 'x', nil)",
         "C++ interface: Unable to convert nil to string at stack index 3"},
        {"object.getObject('door').x = {}", "object.setProperty('door', 'x', {})",
         "C++ interface: Unable to convert table to string at stack index 3"},
        {"object.getObject('door').name = 'renamed'", "object.setProperty('door', 'name', 'renamed')",
         "setObjectProperty failed, property 'name' doesn't exist in object intro.door"},
    };
    for (const auto& f : failures)
    {
        EXPECT_EQ(failureOf(f.field), f.message) << f.field;
        EXPECT_EQ(failureOf(f.call), f.message) << f.call;
    }
    EXPECT_EQ(run("return object.getObject('door').name"), "door");

    // Reads of keys no property answers, and keys the namespace itself or the class's own table answers first.
    run("object.ImageBox = {wobble = function() return 'wobbled' end}");
    const struct
    {
        const char* code;
        const char* result;
    } reads[] = {
        {"return object.getObject('door').bogus", "nil"},
        {"return object.getProperty('door', 'bogus')", "nil"},
        {"return object.getObject('door').scale == object.scale", "true"},
        {"return object.getProperty('door', 'scale')", "1.000000,1.000000"},
        {"return object.getObject('door').wobble()", "wobbled"},
        {"return object.getObject('slide').wobble", "nil"},
        {"return object.getObject('door').type .. object.getObject('slide').type", "ImageBoxMoverX"},
        {"return object.getObject('door').full_name", "intro.door"},
        {"return object.getObject('door')[1]", "nil"},
    };
    for (const auto& c : reads)
    {
        EXPECT_EQ(run(c.code), c.result) << c.code;
    }
    // A failing metamethod on the namespace table reaches the script as its error.
    run("setmetatable(object, {__index = function(t, k) error('namespace lookup ' .. k) end})");
    EXPECT_EQ(failureOf("return object.getObject('door').x"), "[string \"\"]:1: namespace lookup x");
    run("setmetatable(object, nil)");
    EXPECT_EQ(run("return object.getObject('door').y"), "6");
}

// Handle fields and object.getProperty give a script exactly the number Object's text of the property reads back
// as, for floats on the edges of its six decimals, of its short way, and past both; whole numbers written give what
// their text would set.
TEST_F(ObjectAccessTest, NumberFieldsReadAndWriteWhatTheirTextsSay)
{
    lumenui::Object* door = intro->getObject("door");
    const float infinity = std::numeric_limits<float>::infinity();
    const float values[] = {0.0000005f, 0.0000015f, 0.0000025f, -0.0000025f, 2.5e-6f,  -0.0f,      -1e-7f,
                            -4e-7f,     1.0f / 3.0f, -2.0f / 3.0f, 0.1f,     1234.5678f, 16777217.0f, 8388607.5f,
                            999999936.0f, -999999936.0f, 1e9f, 3e9f,  -3.4e38f,  infinity,  -infinity,
                            std::numeric_limits<float>::quiet_NaN()};
    const struct
    {
        const char* name;
        void (*set)(lumenui::Object& object, float value);
    } properties[] = {
        {"x", [](lumenui::Object& o, float v) { o.setX(v); }},
        {"angle", [](lumenui::Object& o, float v) { o.setAngle(v); }},
        {"scale_x", [](lumenui::Object& o, float v) { o.setScaleX(v); }},
        {"pivot_x", [](lumenui::Object& o, float v) { o.setPivotX(v); }},
    };
    run("door = object.getObject('door')");
    for (const auto& property : properties)
    {
        for (float value : values)
        {
            property.set(*door, value);
            const stratum::String text = door->getProperty(property.name);
            // tostring's "%.14g" tells every float apart, and the sign of zero; the prefix keeps the result a text.
            const stratum::String expected = stratum::format("= %.14g", static_cast<double>(text.toFloat()));
            const stratum::String name = property.name;
            EXPECT_EQ(run("return '= ' .. tostring(door." + name + ")"), expected) << name << " " << text;
            EXPECT_EQ(run("return '= ' .. tostring(object.getProperty(door, '" + name + "'))"), expected)
                << name << " " << text;
        }
    }
    // Whole numbers a script writes, each beside the text it would be written as.
    const struct
    {
        const char* property;
        const char* written;
        const char* text;
    } writes[] = {
        {"x", "16777217", "16777217"},      {"x", "-16777219", "-16777219"}, {"x", "999999999", "999999999"},
        {"x", "123456789", "123456789"},    {"x", "1e9", "1000000000"},      {"x", "-0", "-0"},
        {"alpha", "-5", "-5"},              {"alpha", "999999999", "999999999"}, {"alpha", "2^40", "1099511627776"},
        {"focus_index", "123456789", "123456789"}, {"visible", "-1", "-1"}, {"visible", "0", "0"},
        {"visible", "true", "1"},           {"scale_x", "false", "0"},       {"scale_x", "true", "1"},
    };
    for (const auto& w : writes)
    {
        lumenui::ImageBox reference("reference");
        reference.setProperty(w.property, w.text);
        run(stratum::String("door.") + w.property + " = " + w.written);
        EXPECT_EQ(door->getProperty(w.property), reference.getProperty(w.property)) << w.property << " = " << w.written;
    }
}

// A class whose getProperty or setProperty meets a name Object has too is heard through handles as through
// object.getProperty/setProperty: a fast way to Object's own properties passes none of its overrides.
TEST_F(ObjectAccessTest, OverridesOfObjectPropertiesAreHeardThroughHandles)
{
    auto* box = new OwnFieldsBox("own");
    box->setRect(1.0f, 6.0f, 3.0f, 4.0f);
    box->setAngle(30.0f);
    Scene::attachObject(box);
    run("own = object.getObject('own') door = object.getObject('door')");
    const stratum::String y = stratum::format("= %.14g", static_cast<double>(stratum::String("6.0000005").toFloat()));
    // Door reads the same names in between, as an image box that hands every name on.
    const struct
    {
        const char* code;
        stratum::String result;
    } reads[] = {
        {"return type(own.x) .. ' ' .. own.x", "number 77"},
        {"return type(door.x)", "number"},
        {"return '= ' .. tostring(own.y)", y},
        {"return '= ' .. tostring(object.getProperty(own, 'y'))", y},
        {"return type(door.angle) .. ' ' .. door.angle", "number 0"},
        {"return type(own.angle) .. ' ' .. own.angle", "string 30.000000"},
        {"return type(own.w) .. ' ' .. own.w", "number 3"},
    };
    for (const auto& c : reads)
    {
        EXPECT_EQ(run(c.code), c.result) << c.code;
    }
    run("own.w = 40 own.h = 12 own.h = true");
    EXPECT_EQ(box->layouts, harray<float>({40.0f}));
    EXPECT_EQ(box->heightText, "1");
    EXPECT_FLOAT_EQ(box->getWidth(), 40.0f);
    EXPECT_FLOAT_EQ(box->getHeight(), 1.0f);
}

// Every registered class, made afresh: where Object's accessor answers a number or flag property without its text,
// the answer is what the class's own text of it reads back as, and a whole number written without its text sets
// what the text sets. A class whose override read or altered Object's answer, or took the name itself, fails here.
TEST_F(ObjectAccessTest, EveryClassReadsAndWritesNumberPropertiesAsItsTextsSay)
{
    const struct
    {
        const char* name;
        bool flag;
        const char* value;
    } properties[] = {
        {"x", false, "0.0000015"},    {"y", false, "-0.0000004"},   {"w", false, "12.3456785"},
        {"h", false, "7.5"},          {"angle", false, "1e-7"},     {"scale_x", false, "2.5"},
        {"scale_y", false, "0.1"},    {"pivot_x", false, "-0"},     {"pivot_y", false, "1234.5678"},
        {"red", false, "77"},         {"green", false, "300"},      {"blue", false, "0"},
        {"alpha", false, "128"},      {"focus_index", false, "-2"}, {"visible", true, "0"},
        {"inherit_alpha", true, "0"}, {"anchor_left", true, "1"},   {"anchor_right", true, "1"},
        {"anchor_top", true, "1"},    {"anchor_bottom", true, "1"}, {"retain_anchor_aspect", true, "1"},
        {"clip", true, "1"},          {"use_disabled_alpha", true, "1"},
    };
    const double wholes[] = {-3.0, 0.0, 1.0, 77.0, 16777217.0};
    int answered = 0;
    for (const auto& [type, factory] : lumenui::objectFactories)
    {
        std::unique_ptr<lumenui::Object> made(lumenui::createObject(type, "made"));
        std::unique_ptr<lumenui::Object> typed(lumenui::createObject(type, "typed"));
        ASSERT_NE(made, nullptr) << type;
        for (const auto& property : properties)
        {
            const stratum::String where = type + "." + property.name;
            const lumenui::Object::PropertyAccess* access =
                lumenui::Object::findNumberAccess(property.name, property.flag);
            ASSERT_NE(access, nullptr) << where;
            made->setProperty(property.name, property.value);
            double value = 0.0;
            stratum::String text;
            if (lumenui::Object::getPropertyNumber(*made, property.name, *access, value, text))
            {
                ++answered;
                const stratum::String reference = made->getProperty(property.name);
                const double expected = property.flag ? (reference != "false" && reference != "0" ? 1.0 : 0.0)
                                                      : static_cast<double>(reference.toFloat());
                EXPECT_EQ(stratum::format("%.14g", value), stratum::format("%.14g", expected)) << where;
            }
            else
            {
                EXPECT_EQ(text, made->getProperty(property.name)) << where;
            }
            for (double whole : wholes)
            {
                const stratum::String wholeText = stratum::format("%.0f", whole);
                EXPECT_EQ(lumenui::Object::setPropertyNumber(*typed, property.name, *access, wholeText, whole),
                          made->setProperty(property.name, wholeText))
                    << where << " = " << wholeText;
                EXPECT_EQ(typed->getProperty(property.name), made->getProperty(property.name))
                    << where << " = " << wholeText;
            }
        }
    }
    EXPECT_GT(answered, 0);
}

} // namespace
} // namespace tarn::test
