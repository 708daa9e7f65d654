// The common image base: full name, renaming while registered, read-only and malformed base properties.
#include "ImageFixture.h"
#include "base/hexception.h"
#include "ui/CompositeImage.h"
#include "ui/Dataset.h"
#include "ui/Image.h"

namespace lumenui_test
{

using Rect = planar::Rectangle;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class BaseImageTest : public ImageFixture
{
};

TEST_F(BaseImageTest, FullNameAndRenamingFollowRegistration)
{
    lumenui::Dataset dataset("ui.dataset", "ui");
    lumenui::Image image(makeTexture(16, 16), "button", Rect(0, 0, 16, 16));
    EXPECT_EQ(image.getFullName(), "button");
    EXPECT_EQ(image.getProperty("dataset"), "");
    EXPECT_TRUE(image.setProperty("name", "knob"));
    EXPECT_EQ(image.getName(), "knob");

    // Only the image's own link to the dataset is set here. That is enough to prefix the full name
    // and to lock the name against changes.
    image.setDataset(&dataset);
    EXPECT_EQ(image.getFullName(), "ui.knob");
    EXPECT_EQ(image.getProperty("full_name"), "ui.knob");
    EXPECT_EQ(image.getProperty("dataset"), "ui");
    EXPECT_TRUE(image.setProperty("name", "other")); // refused, but reported as handled
    EXPECT_EQ(image.getName(), "knob");
    EXPECT_TRUE(log.contains("lumenui", "Cannot set name of image 'knob', it is already registered in a dataset!"));
    // Read-only keys return false, unlike the refused rename above, which returns true and only
    // logs.
    EXPECT_FALSE(image.setProperty("full_name", "x.y"));
    EXPECT_FALSE(image.setProperty("dataset", "menu"));
    EXPECT_EQ(image.getProperty("full_name"), "ui.knob");

    // The copy leaves the dataset behind, so its full name is the bare name again and it is free
    // to be renamed or registered.
    std::unique_ptr<lumenui::BaseImage> copy(image.clone());
    EXPECT_EQ(copy->getDataset(), nullptr);
    EXPECT_EQ(copy->getFullName(), "knob");
}

TEST_F(BaseImageTest, BasePropertiesOfEveryImageKind)
{
    lumenui::Image image(makeTexture(16, 16), "img", Rect(0, 0, 12.5f, 4));
    lumenui::CompositeImage composite("composite", planar::Vector2(12.5f, 4));
    // The casts give both list elements the same pointer type; without them the type of the braced
    // list could not be deduced.
    for (lumenui::BaseImage* each : {static_cast<lumenui::BaseImage*>(&image), static_cast<lumenui::BaseImage*>(&composite)})
    {
        EXPECT_EQ(each->getProperty("w"), "12.500000");
        EXPECT_EQ(each->getProperty("size"), "12.500000,4.000000");
        // A list with too few numbers throws instead of returning false. The size read afterwards
        // is unchanged, so a failed call leaves no partly applied value.
        EXPECT_THROW(each->setProperty("size", "3"), stratum::_Exception);
        EXPECT_THROW(each->setProperty("clip_rect", "1,2,3"), stratum::_Exception);
        EXPECT_EQ(each->getProperty("size"), "12.500000,4.000000");
        // Setting h alone replaces the height of 4 with 9.
        EXPECT_TRUE(each->setProperty("h", "9"));
        EXPECT_EQ(each->getSrcHeight(), 9.0f);
        // The four numbers are x, y, width and height, so the position reads back as 1,2 and
        // clip_w as 3.
        EXPECT_TRUE(each->setProperty("clip_rect", "1,2,3,4"));
        EXPECT_EQ(each->getProperty("clip_position"), "1.000000,2.000000");
        EXPECT_EQ(each->getProperty("clip_w"), "3.000000");
        EXPECT_EQ(each->getProperty("unknown"), "");
        EXPECT_FALSE(each->setProperty("unknown", "1"));
    }
    // Descriptions: the base list first, each class's own appended, built once.
    harray<lumenui::PropertyDescription> descriptions = composite.getPropertyDescriptions();
    ASSERT_EQ(descriptions.size(), 15);
    EXPECT_EQ(descriptions[0].name, "name");
    EXPECT_EQ(descriptions[7].name, "clip_rect");
    EXPECT_EQ(descriptions[7].type, lumenui::PropertyDescription::RECT);
    // The last entry belongs to the composite image itself, which shows that its own properties
    // follow the shared ones.
    EXPECT_EQ(descriptions[14].name, "restore_clip_rects");
    EXPECT_EQ(composite.getPropertyDescriptions(), descriptions);
}

} // namespace lumenui_test
