// The frame animation: image names from the animated value, holding or resetting the last frame, the
// conditions under which it changes nothing, its properties and its copy.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../base/LogCapture.h"
#include "StringPrinter.h"
#include "ui/animators/FrameAnimation.h"
#include "ui/objects/ImageBox.h"

using namespace lumenui;
using namespace lumenui::Animators;
using tarn::test::LogCapture;

namespace
{
// Records every image name it is asked to show, as an image box of a dataset holding those images would.
class FilmStrip : public ImageBox
{
public:
    using ImageBox::ImageBox;
    // Stores the name as well, so getImageName agrees with the last entry of the list, and needs
    // no dataset to find an image in.
    void setImageByName(const stratum::String& name) override
    {
        shown.add(name);
        imageName = name;
    }
    harray<stratum::String> shown;
};

struct Walk
{
    // The settings go in as text, the way properties are set, and the animation is attached last
    // because attaching already shows a frame and needs the name and count for it.
    Walk(const char* frameCount = "10", const char* baseName = "walk_") : box("hero")
    {
        animation.setProperty("base_name", baseName);
        animation.setProperty("first_frame", "1");
        animation.setProperty("frame_count", frameCount);
        animation.setProperty("amplitude", "10");
        box.addChild(&animation);
    }
    // The animation is declared after the box and so destroyed before it; without this the box
    // would be left with a pointer to a dead child.
    ~Walk() { box.removeChild(&animation); }
    void run(int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            // The box hands the time on to its attached animation. Twenty steps of 0.05 add up to
            // 1.0.
            box.update(0.05f);
        }
    }

    FilmStrip box;
    FrameAnimation animation{"walk"};
};

// Both ends are included: walkFrames(1, 10) gives ten names.
harray<stratum::String> walkFrames(int first, int last)
{
    harray<stratum::String> names;
    for (int frame = first; frame <= last; ++frame)
    {
        names.add("walk_" + stratum::String(frame));
    }
    return names;
}

TEST(FrameAnimation, ShowsEachFrameOnceAndHoldsTheLast)
{
    Walk walk;
    // Attaching shows the first frame at once.
    EXPECT_EQ(walk.box.shown, harray<stratum::String>({"walk_1"}));
    walk.run(20);
    // The list includes the frame shown on attaching, and no name appears twice although there are
    // two steps for each frame, so a name is set only when the frame changes.
    EXPECT_EQ(walk.box.shown, walkFrames(1, 10));
    walk.run(10);
    EXPECT_EQ(walk.box.getImageName(), "walk_10");
    EXPECT_EQ(walk.box.shown.size(), 10);
}

TEST(FrameAnimation, ResetOnExpireGoesBackToTheFirstFrame)
{
    Walk walk;
    walk.animation.setProperty("reset_on_expire", "1");
    // 19 steps come to 0.95, still within the last frame; the two after that reach 1.05, past the
    // end, where the reset takes effect.
    walk.run(19);
    EXPECT_EQ(walk.box.getImageName(), "walk_10");
    walk.run(2);
    EXPECT_EQ(walk.box.getImageName(), "walk_1");
}

TEST(FrameAnimation, ValuesBeyondTheFramesClampToTheEnds)
{
    struct Case
    {
        float offset;
        const char* expected;
    } cases[] = {{-3.0f, "walk_1"}, {25.0f, "walk_10"}, {4.5f, "walk_5"}};
    for (const Case& test : cases)
    {
        Walk walk;
        // Without amplitude the animated value stays at the offset. 4.5 is cut to 4 and added to
        // first frame 1, giving walk_5; 25 is held at the last index, 9, giving walk_10.
        walk.animation.setAmplitude(0.0f);
        walk.animation.setOffset(test.offset);
        walk.animation.setPeriods(-1.0f);
        walk.run(1);
        EXPECT_EQ(walk.box.getImageName(), test.expected) << test.offset;
    }
}

// Frame settings from a file or a script are kept in range (with a warning), and the frame number is worked out
// without overflow whatever the settings and the animated value.
TEST(FrameAnimation, ExtremeSettingsAndValuesGiveFramesInRange)
{
    // Both settings are limited to a million, the first frame on either side of zero and the count
    // from zero up. A huge value then gives the last frame, 1000000 + 999999 = 1999999, and 4.5
    // from the lowest first frame gives -1000000 + 4 = -999996. A value that is not a number gives
    // the first frame.
    struct Case
    {
        const char* firstFrame;
        const char* frameCount;
        float offset;
        int keptFirst;
        int keptCount;
        const char* expected; // "" when the image never changes
    } cases[] = {
        {"1", "-2147483648", 0.0f, 1, 0, ""},
        {"2147483647", "2147483647", 1e30f, 1000000, 1000000, "walk_1999999"},
        {"-2147483648", "10", 4.5f, -1000000, 10, "walk_-999996"},
        {"5", "10", std::nanf(""), 5, 10, "walk_5"},
        {"5", "10", -1e30f, 5, 10, "walk_5"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(stratum::String(test.firstFrame) + " " + test.frameCount);
        // Created before the walk, because the constructor sets frame_count and may already cause
        // a warning.
        LogCapture log;
        Walk walk(test.frameCount);
        walk.animation.setProperty("first_frame", test.firstFrame);
        EXPECT_EQ(walk.animation.getFirstFrame(), test.keptFirst);
        EXPECT_EQ(walk.animation.getFrameCount(), test.keptCount);
        EXPECT_EQ(walk.animation.getProperty("frame_count"), stratum::String(test.keptCount));
        // One warning is expected for each setting that was changed to fit, so the second case has
        // two and those within range have none.
        const int warnings = (test.keptFirst != stratum::String(test.firstFrame).toInt() ? 1 : 0) +
                             (test.keptCount != stratum::String(test.frameCount).toInt() ? 1 : 0);
        EXPECT_EQ(log.lines().size(), warnings) << log.lines().joined("\n");
        // Forgets the names shown so far, so that a list still empty at the end means that no
        // frame was shown from here on.
        walk.box.shown.clear();
        walk.animation.setAmplitude(0.0f);
        walk.animation.setOffset(test.offset);
        walk.animation.setPeriods(-1.0f);
        walk.run(1);
        EXPECT_EQ(walk.box.shown.empty() ? stratum::String() : walk.box.getImageName(), test.expected);
    }
    LogCapture log;
    FrameAnimation animation("walk");
    animation.setProperty("frame_count", "-2147483648");
    // Zero is within the range and gets a warning of its own, while the negative count before it
    // is only reported as out of range.
    animation.setProperty("frame_count", "0");
    EXPECT_EQ(log.lines(), harray<stratum::String>({"[lumenui] WARNING: FrameAnimation 'walk': frame_count -2147483648 "
                                                    "is outside 0..1000000, using 0",
                                                    "[lumenui] WARNING: FrameAnimation 'walk': frame_count 0, no frame "
                                                    "is shown"}));
}

TEST(FrameAnimation, WithoutFramesOrNameTheImageNeverChanges)
{
    // Either lack is enough by itself: no frames despite a name, or frames without a name.
    for (const auto& [count, name] : {std::pair{"0", "walk_"}, std::pair{"10", ""}})
    {
        Walk walk(count, name);
        EXPECT_FALSE(walk.animation.isAnimated());
        walk.run(30);
        EXPECT_TRUE(walk.box.shown.empty()) << count << " '" << name << "'";
        // A delay running out shows the current frame, but there is none: no image named before the first.
        walk.animation.setProperty("delay", "0.1");
        // Five steps make 0.25, well past the delay of 0.1.
        walk.run(5);
        EXPECT_TRUE(walk.box.shown.empty()) << count << " '" << name << "': " << walk.box.shown.joined(", ");
    }
}

TEST(FrameAnimation, APlainObjectParentIsReported)
{
    LogCapture log;
    Object plain("plain");
    FrameAnimation animation("walk");
    animation.setProperty("base_name", "walk_");
    animation.setProperty("frame_count", "3");
    plain.addChild(&animation);
    plain.update(0.1f);
    EXPECT_EQ(log.lines().size(), 2);
    EXPECT_EQ(log.lines()[0], "[lumenui] ERROR: Animators::FrameAnimation: parent object not a subclass of Objects::ImageBox!");
    // Detached before the locals are destroyed, since the animation goes before its parent.
    plain.removeChild(&animation);
}

TEST(FrameAnimation, PropertiesAndCopy)
{
    LogCapture log;
    FrameAnimation animation("walk");
    EXPECT_EQ(animation.getClassName(), "FrameAnimation");
    // The property is known, so setting it returns true, but the value is dropped with a warning
    // and reads back as 0.
    EXPECT_TRUE(animation.setProperty("inherit_value", "1"));
    EXPECT_FALSE(animation.isInheritValue());
    EXPECT_EQ(animation.getProperty("inherit_value"), "0");
    EXPECT_EQ(log.lines(), harray<stratum::String>(
                               {"[lumenui] WARNING: Animators::FrameAnimation does not support 'inherit_value'!"}));
    EXPECT_TRUE(animation.setProperty("first_frame", "3"));
    // Text that is not a number is accepted and read as 0.
    EXPECT_TRUE(animation.setProperty("frame_count", "x"));
    EXPECT_TRUE(animation.setProperty("base_name", "run_"));
    EXPECT_EQ(animation.getProperty("first_frame"), "3");
    EXPECT_EQ(animation.getProperty("frame_count"), "0");
    const harray<PropertyDescription> descriptions = animation.getPropertyDescriptions();
    ASSERT_EQ(descriptions.size(), 25);
    // These indices pin the order of the descriptions, so a property added ahead of them shifts
    // both and changes the total.
    EXPECT_EQ(descriptions[22].name, "base_name");
    EXPECT_EQ(descriptions[22].type, PropertyDescription::STRING);
    EXPECT_EQ(descriptions[24].name, "frame_count");
    EXPECT_EQ(descriptions[24].type, PropertyDescription::INT);
    std::unique_ptr<Animator> copy(FrameAnimation::createInstance("x"));
    // Gives the count a value other than 0, so that a clone which failed to copy it would be
    // noticed.
    animation.setFrameCount(4);
    // Deletes the instance from createInstance and takes over the clone.
    copy.reset(animation.clone());
    // clone is held as the base class, so the cast also checks that the copy is a FrameAnimation.
    auto* frames = dynamic_cast<FrameAnimation*>(copy.get());
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->getBaseName(), "run_");
    EXPECT_EQ(frames->getFirstFrame(), 3);
    EXPECT_EQ(frames->getFrameCount(), 4);
}
} // namespace
