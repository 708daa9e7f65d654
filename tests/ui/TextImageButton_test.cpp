// The text image button's own properties: the three state text colours, their defaults and use flags, the
// order of its property list, and how its properties reach the label and image button parts.
#include <gtest/gtest.h>

#include <memory>

#include "tests/ui/UiFramework.h"
#include "ui/lumenui.h"
#include "ui/widgets/TextImageButton.h"

using lumenui::TextImageButton;

namespace
{

using TextImageButtonTest = tarn::test::UiFramework;

// Checks the text image button through its text interface, without drawing: each test makes one
// button, sets properties as strings and reads them back through getProperty or the typed getters.
// Colours come back normalised to eight hex digits, so the expected texts differ from the ones put
// in.
TEST_F(TextImageButtonTest, NewButtonShowsItsNameAndReadsTheUnusedStateColourDefaults)
{
    // The factory hands back a base Object, which the unique_ptr owns; button is only a borrowed
    // view of it and is null if the factory made another type.
    std::unique_ptr<lumenui::Object> made(lumenui::createObject("TextImageButton", "ok"));
    TextImageButton* button = dynamic_cast<TextImageButton*>(made.get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getClassName(), "TextImageButton");
    EXPECT_EQ(button->getText(), "TextImageButton: ok");
    // These read back although no state colour was set. Reading a value does not mean it is in
    // use: an unset hover colour leaves the drawn text white in TextButtonGLTest.
    EXPECT_EQ(button->getProperty("hover_text_color"), "7F7F7FFF");
    EXPECT_EQ(button->getProperty("pushed_text_color"), "33333333");
    EXPECT_EQ(button->getProperty("disabled_text_color"), "7F7F7FFF");
}

TEST_F(TextImageButtonTest, StateColoursParseHexAndMalformedValuesThrowWithNothingStored)
{
    const struct
    {
        const char* name;
        const char* value;
        const char* readBack; // "" when the value throws
    } cases[] = {
        {"hover_text_color", "FF0000", "FF0000FF"},
        {"pushed_text_color", "0x00FF0080", "00FF0080"},
        {"disabled_text_color", "0000ff", "0000FFFF"},
        {"hover_text_color", "F00", ""},
        {"pushed_text_color", "green", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(stratum::String(c.name) + "=" + c.value);
        // A new button for each case, so a colour stored by an earlier case cannot pass for this
        // one's default.
        TextImageButton button("b");
        const stratum::String before = button.getProperty(c.name);
        // Wrapped in a String because comparing two char pointers would compare addresses, not
        // text.
        if (stratum::String(c.readBack) == "")
        {
            EXPECT_THROW(button.setProperty(c.name, c.value), stratum::_Exception);
            EXPECT_EQ(button.getProperty(c.name), before);
        }
        else
        {
            EXPECT_TRUE(button.setProperty(c.name, c.value));
            EXPECT_EQ(button.getProperty(c.name), c.readBack);
        }
    }
}

TEST_F(TextImageButtonTest, PropertyListIsLabelThenImageButtonThenStateColours)
{
    TextImageButton button("b");
    const harray<lumenui::PropertyDescription> list = button.getPropertyDescriptions();
    // Guards the index list.size() - 3 below.
    ASSERT_GT(list.size(), 3);
    EXPECT_EQ(list[0].name, "font");
    EXPECT_EQ(list[list.size() - 3].name, "hover_text_color");
    EXPECT_EQ(list[list.size() - 1].name, "disabled_text_color");
    int labelIndex = -1, imageIndex = -1, nameIndex = -1;
    for (int k = 0; k < list.size(); ++k)
    {
        // Each index keeps the last position at which its name occurs.
        labelIndex = list[k].name == "background_border" ? k : labelIndex;
        imageIndex = list[k].name == "pushed_image" ? k : imageIndex;
        nameIndex = list[k].name == "name" ? k : nameIndex;
    }
    EXPECT_LT(labelIndex, nameIndex);
    EXPECT_LT(nameIndex, imageIndex);
    EXPECT_LT(imageIndex, list.size() - 3);
}

TEST_F(TextImageButtonTest, PropertiesReachTheLabelAndTheImageButtonParts)
{
    TextImageButton button("b");
    EXPECT_TRUE(button.setProperty("text", "Go"));
    EXPECT_TRUE(button.setProperty("horz_formatting", "left"));
    EXPECT_TRUE(button.setProperty("w", "40"));
    EXPECT_TRUE(button.setProperty("enabled", "0"));
    EXPECT_EQ(button.getText(), "Go");
    EXPECT_EQ(button.getProperty("horz_formatting"), "left");
    EXPECT_EQ(button.getWidth(), 40.0f);
    EXPECT_FALSE(button.isEnabled());
    // An unknown formatting word is refused with false, where a malformed colour throws; the value
    // stays as it was.
    EXPECT_FALSE(button.setProperty("vert_formatting", "sideways"));
    EXPECT_EQ(button.getProperty("vert_formatting"), "center");
}

TEST_F(TextImageButtonTest, CloneCopiesStateColoursAndText)
{
    TextImageButton button("b");
    button.setProperty("pushed_text_color", "00FF00");
    button.setProperty("text", "Go");
    // clone returns a raw pointer that the caller must delete.
    std::unique_ptr<TextImageButton> copy(button.clone());
    EXPECT_EQ(copy->getPushedTextColor(), lumen::Color(0, 255, 0, 255));
    EXPECT_EQ(copy->getText(), "Go");
    EXPECT_EQ(copy->getClassName(), "TextImageButton");
}

} // namespace
