// The string-keyed properties of visual objects: text forms, side effects, deprecated keys and "anchors".
#include <gtest/gtest.h>

#include "base/hexception.h"
#include "tests/base/LogCapture.h"
#include "tests/ui/NotifiedObject.h"
#include "ui/Event.h"
#include "ui/objects/Object.h"

using lumenui::Object;
using tarn::test::LogCapture;

namespace
{

using Notified = tarn::test::NotifiedObject;

// Reads and writes the properties of Object by string key and checks the text that comes back. A
// table of cases covers the default and one write per key on a fresh object; the separate tests
// after it cover clamping, descriptions, layout side effects, word lists, deprecated keys and
// refusals. A LogCapture is created before the calls whose warnings or errors matter, and its
// lines are compared in the order the calls were made. Together they separate a silent refusal, a
// logged one and a thrown one.
struct ObjectPropertyCase
{
    const char* key;
    // What a newly made object reports before any write.
    const char* defaultText;
    const char* written;
    // Differs from the written text where the value is normalised: "0xff000080" comes back as
    // "FF000080" and "yes" as "1".
    const char* readBack;
};

class ObjectProperties : public testing::TestWithParam<ObjectPropertyCase>
{
};

// The default has to be read before the write. The empty log at the end shows that no key in the
// table is deprecated or unknown.
TEST_P(ObjectProperties, DefaultAndRoundTrip)
{
    const ObjectPropertyCase& c = GetParam();
    Object object("o");
    LogCapture log;
    EXPECT_EQ(object.getProperty(c.key), c.defaultText);
    EXPECT_TRUE(object.setProperty(c.key, c.written));
    EXPECT_EQ(object.getProperty(c.key), c.readBack);
    EXPECT_TRUE(log.lines().empty()) << log.lines().joined("\n");
}

// Floats read back with six decimals and booleans as 0 or 1. The "y" row writes a text that is no
// number: the write succeeds and stores zero. Negative positions and scales are kept. The key
// doubles as the test name, and test names must be unique, so a second row for the same key would
// not work.
INSTANTIATE_TEST_SUITE_P(
    Keys, ObjectProperties,
    testing::Values(
        ObjectPropertyCase{"rect", "0.000000,0.000000,0.000000,0.000000", "1,2,3,4",
                           "1.000000,2.000000,3.000000,4.000000"},
        ObjectPropertyCase{"position", "0.000000,0.000000", "5,-6", "5.000000,-6.000000"},
        ObjectPropertyCase{"size", "0.000000,0.000000", "7,8", "7.000000,8.000000"},
        ObjectPropertyCase{"x", "0.000000", "1.5", "1.500000"}, ObjectPropertyCase{"y", "0.000000", "x", "0.000000"},
        ObjectPropertyCase{"w", "0.000000", "10", "10.000000"}, ObjectPropertyCase{"h", "0.000000", "20", "20.000000"},
        ObjectPropertyCase{"visible", "1", "false", "0"},
        ObjectPropertyCase{"hit_test", "enabled", "disabled_recursive", "disabled_recursive"},
        ObjectPropertyCase{"inherit_alpha", "1", "0", "0"}, ObjectPropertyCase{"red", "255", "12", "12"},
        ObjectPropertyCase{"green", "255", "0", "0"}, ObjectPropertyCase{"blue", "255", "254", "254"},
        ObjectPropertyCase{"alpha", "255", "128", "128"},
        ObjectPropertyCase{"color", "FFFFFFFF", "0xff000080", "FF000080"},
        ObjectPropertyCase{"angle", "0.000000", "45", "45.000000"},
        ObjectPropertyCase{"scale", "1.000000,1.000000", "2,3", "2.000000,3.000000"},
        ObjectPropertyCase{"scale_x", "1.000000", "0.5", "0.500000"},
        ObjectPropertyCase{"scale_y", "1.000000", "-1", "-1.000000"},
        ObjectPropertyCase{"pivot", "0.000000,0.000000", "3,4", "3.000000,4.000000"},
        ObjectPropertyCase{"pivot_x", "0.000000", "3", "3.000000"},
        ObjectPropertyCase{"pivot_y", "0.000000", "4", "4.000000"}, ObjectPropertyCase{"anchor_left", "1", "0", "0"},
        ObjectPropertyCase{"anchor_right", "0", "1", "1"}, ObjectPropertyCase{"anchor_top", "1", "0", "0"},
        ObjectPropertyCase{"anchor_bottom", "0", "yes", "1"}, ObjectPropertyCase{"retain_anchor_aspect", "0", "1", "1"},
        ObjectPropertyCase{"clip", "0", "1", "1"}, ObjectPropertyCase{"use_disabled_alpha", "1", "0", "0"},
        ObjectPropertyCase{"focus_index", "-1", "3", "3"}),
    [](const testing::TestParamInfo<ObjectPropertyCase>& info) { return stratum::String(info.param.key); });

// Channels saturate instead of wrapping: 256 would otherwise become 0.
TEST(ObjectPropertyRules, ChannelsAreClampedToAByte)
{
    Object object("o");
    for (const char* key : {"red", "green", "blue", "alpha"})
    {
        // An out-of-range number is still an accepted write: it returns true and stores the
        // nearest end, 255 for 256 and 0 for -3.
        EXPECT_TRUE(object.setProperty(key, "256"));
        EXPECT_EQ(object.getProperty(key), "255") << key;
        EXPECT_TRUE(object.setProperty(key, "-3"));
        EXPECT_EQ(object.getProperty(key), "0") << key;
    }
}

TEST(ObjectPropertyRules, DescriptionsListBaseThenOwnKeys)
{
    Object object("o");
    const harray<lumenui::PropertyDescription> descriptions = object.getPropertyDescriptions();
    // The base keys take indexes 0 to 5 and the object's own keys 6 to 39, so adding or removing a
    // property in either class shifts these numbers. The size is asserted first because the fixed
    // indexes below rely on it.
    ASSERT_EQ(descriptions.size(), 40);
    EXPECT_EQ(descriptions.first().name, "name");
    EXPECT_EQ(descriptions[6].name, "rect");
    EXPECT_EQ(descriptions[6].type, lumenui::PropertyDescription::RECT);
    EXPECT_EQ(descriptions[39].name, "focus_index");
    // A second call must return the same list, not one with the keys appended again.
    EXPECT_EQ(object.getPropertyDescriptions(), descriptions);
    EXPECT_TRUE(object.hasProperty("hit_test"));
    // "anchors" can be written but is not a described property, so hasProperty does not report it.
    EXPECT_FALSE(object.hasProperty("anchors"));
}

// Checks which writes count as a size change. "w", "size" and "rect" each notify once, "x" and
// "position" do not. The "rect" write repeats the 40 by 40 size already set and still notifies.
TEST(ObjectPropertyRules, SizeWritesRelayoutAndNotify)
{
    Notified object("o");
    Object child("child");
    child.setRect(10, 10, 10, 10);
    // With the right anchor off by default, the child is now tied to neither side.
    child.setAnchorLeft(false);
    object.addChild(&child);
    // Drops anything recorded during the setup, so that only the property writes are compared.
    object.notifications.clear();
    EXPECT_TRUE(object.setProperty("w", "40"));
    // The parent grows from 0 to 40 wide and the unanchored child moves by half of that: 10 + 40 /
    // 2 = 30.
    EXPECT_FLOAT_EQ(child.getX(), 30);
    EXPECT_TRUE(object.setProperty("x", "5"));
    EXPECT_TRUE(object.setProperty("position", "1,1"));
    EXPECT_TRUE(object.setProperty("size", "40,40"));
    EXPECT_TRUE(object.setProperty("rect", "0,0,40,40"));
    EXPECT_EQ(object.notifications, harray<stratum::String>({"Resized", "Resized", "Resized"}));
    object.removeChild(&child);
}

TEST(ObjectPropertyRules, EnumerationAndAnchorWords)
{
    Object object("o");
    LogCapture log;
    // An unknown enumeration word is refused with a warning, and the old value stays.
    EXPECT_FALSE(object.setProperty("hit_test", "none"));
    EXPECT_EQ(object.getProperty("hit_test"), "enabled");
    // Words are matched without regard to case or surrounding spaces. Sides that are not named are
    // switched off, so left and top lose their default; the digits below read left, right, top,
    // bottom.
    EXPECT_TRUE(object.setProperty("anchors", "Right, BOTTOM"));
    EXPECT_EQ(object.getProperty("anchor_left") + object.getProperty("anchor_right") +
                  object.getProperty("anchor_top") + object.getProperty("anchor_bottom"),
              "0101");
    EXPECT_TRUE(object.setProperty("anchors", "all"));
    EXPECT_EQ(object.getProperty("anchor_left") + object.getProperty("anchor_top"), "11");
    // A false result does not mean that nothing changed: "left" is applied and the other sides are
    // cleared, which gives "1000". The warning gathers the unknown words, "middle,up", and leaves
    // out the empty one between the commas.
    EXPECT_FALSE(object.setProperty("anchors", "left,middle,,up"));
    EXPECT_EQ(object.getProperty("anchor_left") + object.getProperty("anchor_right") +
                  object.getProperty("anchor_top") + object.getProperty("anchor_bottom"),
              "1000");
    EXPECT_TRUE(object.setProperty("anchors", "none"));
    EXPECT_EQ(object.getProperty("anchor_left"), "0");
    // "anchors" can only be written. Reading it gives an empty string and logs an error.
    EXPECT_EQ(object.getProperty("anchors"), "");
    EXPECT_EQ(log.lines(),
              harray<stratum::String>({"[lumenui] WARNING: 'hit_test=' does not support value 'none'.",
                                       "[lumenui] WARNING: 'anchors=' does not support values 'middle,up'.",
                                       "[lumenui] ERROR: Could not get property 'anchors' in 'o'!"}));
}

// An old key acts on the same value as its replacement, for reading and for writing, and each use
// logs one warning. Uses of the new keys in between add no lines, so the nine warnings match the
// nine calls with old keys.
TEST(ObjectPropertyRules, DeprecatedKeysWarnAndForward)
{
    Object object("o");
    LogCapture log;
    // The old switch maps 1 to "disabled_recursive" and 0 to "enabled", and the warning quotes the
    // matching new value.
    EXPECT_TRUE(object.setProperty("click_through", "1"));
    EXPECT_EQ(object.getProperty("hit_test"), "disabled_recursive");
    EXPECT_EQ(object.getProperty("click_through"), "1");
    EXPECT_TRUE(object.setProperty("click_through", "0"));
    EXPECT_EQ(object.getProperty("hit_test"), "enabled");
    EXPECT_TRUE(object.setProperty("center", "1,2"));
    EXPECT_TRUE(object.setProperty("center_x", "3"));
    EXPECT_TRUE(object.setProperty("center_y", "4"));
    // "center" stored 1,2 and the two single-axis writes then replaced one coordinate each,
    // leaving 3,4.
    EXPECT_EQ(object.getProperty("pivot"), "3.000000,4.000000");
    EXPECT_EQ(object.getProperty("center"), "3.000000,4.000000");
    EXPECT_EQ(object.getProperty("center_x"), "3.000000");
    EXPECT_EQ(object.getProperty("center_y"), "4.000000");
    EXPECT_EQ(
        log.lines(),
        harray<stratum::String>(
            {"[lumenui] WARNING: 'click_through=\"1\"' is deprecated. Use 'hit_test=\"disabled_recursive\"' instead.",
             "[lumenui] WARNING: 'click_through' is deprecated. Use 'hit_test' instead.",
             "[lumenui] WARNING: 'click_through=\"0\"' is deprecated. Use 'hit_test=\"enabled\"' instead.",
             "[lumenui] WARNING: 'center=' is deprecated. Use 'pivot=' instead.",
             "[lumenui] WARNING: 'center_x=' is deprecated. Use 'pivot_x=' instead.",
             "[lumenui] WARNING: 'center_y=' is deprecated. Use 'pivot_y=' instead.",
             "[lumenui] WARNING: 'center' is deprecated. Use 'pivot' instead.",
             "[lumenui] WARNING: 'center_x' is deprecated. Use 'pivot_x' instead.",
             "[lumenui] WARNING: 'center_y' is deprecated. Use 'pivot_y' instead."}));
}

TEST(ObjectPropertyRules, UnknownAndReadOnlyKeys)
{
    Object object("o");
    LogCapture log;
    EXPECT_FALSE(object.setProperty("full_name", "x"));
    EXPECT_FALSE(object.setProperty("type", "x"));
    // Checked before the unknown key is used, because known but read-only keys are refused without
    // a log line, whereas an unknown key logs an error for the write and another for the read.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(object.setProperty("bogus", "1"));
    EXPECT_EQ(object.getProperty("bogus"), "");
    EXPECT_EQ(log.lines(), harray<stratum::String>({"[lumenui] ERROR: Could not set property 'bogus' to '1' in 'o'!",
                                                    "[lumenui] ERROR: Could not get property 'bogus' in 'o'!"}));
}

// A vector with too few numbers throws instead of returning false, so callers that pass on outside
// text must expect an exception. The starting values are set away from the defaults so that a
// partial write or a reset would show.
TEST(ObjectPropertyRules, MalformedVectorsThrowAndStoreNothing)
{
    Object object("o");
    object.setRect(1, 2, 3, 4);
    object.setPivot(planar::Vector2(5, 6));
    EXPECT_THROW(object.setProperty("rect", "1,2,3"), stratum::_Exception);
    EXPECT_THROW(object.setProperty("pivot", "1"), stratum::_Exception);
    EXPECT_EQ(object.getProperty("rect"), "1.000000,2.000000,3.000000,4.000000");
    EXPECT_EQ(object.getProperty("pivot"), "5.000000,6.000000");
}

} // namespace
