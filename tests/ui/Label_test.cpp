// The label: its defaults, the text properties in their text forms, keyed texts that follow the localisation,
// and the two text events.
#include <gtest/gtest.h>

#include <memory>

#include "tests/base/LogCapture.h"
#include "tests/ui/ResourceFolder.h"
#include "tests/ui/UiFramework.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/lumenui.h"
#include "ui/widgets/Label.h"

using lumenui::Label;
using tarn::test::LogCapture;

namespace
{

// Appends the event's name to a journal when it runs.
class Journal : public lumenui::Event
{
public:
    // Keeps both pointers without copying what they point to, so the name and the list must
    // outlive the event. String literals and a fixture member meet that here.
    Journal(const char* name, harray<stratum::String>* lines) : name(name), lines(lines) {}
    // The clone writes to the same list as the original.
    Journal* clone() const override { return new Journal(name, lines); }
    void execute(lumenui::EventArgs*) override { lines->add(name); }

    const char* name;
    harray<stratum::String>* lines;
};

// Marks itself as loaded and reads only the texts, so the label tests need text files but no
// ui.dts.
class TextDataset : public lumenui::Dataset
{
public:
    TextDataset() : Dataset("data/ui/ui.dts")
    {
        loaded = true;
        loadTexts(getTextsPath());
    }
};

// Gives each test a registered label named "title", a dataset with English and German texts, and a
// journal of the label's two text events. The label's name is also a text key, but the key is not
// in use until a test sets it.
class LabelTest : public tarn::test::UiFramework
{
protected:
    void SetUp() override
    {
        UiFramework::SetUp();
        // Both files must exist before the dataset is built, since its constructor reads the
        // texts. An entry is a key followed by its text between braces. "title" differs between
        // the languages, while "same" reads "Alike" in both.
        folder.write("data/ui/texts/main.txt", "title\n{\nPlay\n}\nsame\n{\nAlike\n}\n");
        folder.write("data/ui/texts/de/main.txt", "title\n{\nSpielen\n}\nsame\n{\nAlike\n}\n");
        dataset = new TextDataset();
        label = new Label("title");
        dataset->registerObjects(label);
        label->registerEvent(lumenui::Event::TextChanged, new Journal("TextChanged", &events));
        label->registerEvent(lumenui::Event::TextKeyChanged, new Journal("TextKeyChanged", &events));
    }

    // The events queued since the last call, in order.
    harray<stratum::String> takeEvents()
    {
        // Events are queued when they are raised and reach the journal only when they are
        // processed, so without this call the result would miss them. Clearing the list afterwards
        // makes each call return only what is new.
        lumenui::processEvents();
        harray<stratum::String> result = events;
        events.clear();
        return result;
    }

    tarn::test::ResourceFolder folder;
    TextDataset* dataset = nullptr;
    Label* label = nullptr;
    harray<stratum::String> events;
};

using Events = harray<stratum::String>;

// Created through the class name and outside any dataset, so the values are the label's own
// defaults, including a text built from its name.
TEST_F(LabelTest, NewLabelShowsItsNameCentredAndWrappedInWhiteWithoutBackground)
{
    std::unique_ptr<lumenui::Object> made(lumenui::createObject("Label", "caption"));
    Label* created = dynamic_cast<Label*>(made.get());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->getClassName(), "Label");
    EXPECT_EQ(created->getText(), "Label: caption");
    EXPECT_EQ(created->getProperty("horz_formatting"), "center_wrapped");
    EXPECT_EQ(created->getProperty("vert_formatting"), "center");
    EXPECT_EQ(created->getProperty("text_color"), "FFFFFFFF");
    EXPECT_EQ(created->getProperty("background_color"), "00000000");
    EXPECT_EQ(created->getProperty("background_border"), "1");
    EXPECT_EQ(created->getProperty("effect"), "none");
    EXPECT_EQ(created->getDebugColor(), lumen::Color(0, 127, 255, 32));
}

struct PropertyCase
{
    const char* name;
    const char* value;
    // The expected result of setProperty. False does not always mean that nothing was stored:
    // "border:12345" is refused, yet the effect becomes "border" without the bad colour.
    bool accepted;
    const char* readBack;
    const char* warning; // "" when none
};

// Unreadable input is handled by kind: an unknown formatting word keeps the default and warns,
// "many" as an offset silently becomes 0, and for the border flag "FALSE" and an empty text give 0
// while "yes" gives 1.
TEST_F(LabelTest, TextPropertiesReadBackInTheirTextForms)
{
    const PropertyCase cases[] = {
        {"font", "Sans:0.5", true, "Sans:0.5", ""},
        {"horz_formatting", "left", true, "left", ""},
        {"horz_formatting", "justified", true, "justified", ""},
        {"horz_formatting", "middle", false, "center_wrapped",
         "[lumenui] WARNING: 'horz_formatting=' does not support value 'middle'."},
        {"vert_formatting", "bottom", true, "bottom", ""},
        {"vert_formatting", "left", false, "center",
         "[lumenui] WARNING: 'vert_formatting=' does not support value 'left'."},
        {"text_color", "0xFF0000", true, "FF0000FF", ""},
        {"text_color", "10203040", true, "10203040", ""},
        {"effect", "shadow:FF0000", true, "shadow:FF0000FF", ""},
        {"effect", "border", true, "border", ""},
        {"effect", "", true, "none", ""},
        {"effect", "border:12345", false, "border",
         "[lumenui] WARNING: 'effect=' is using invalid color modifier '12345'."},
        {"effect", "glow:FF0000", false, "none", "[lumenui] WARNING: 'effect=' does not support value 'glow'."},
        {"text_offset", "3,-4.5", true, "3.000000,-4.500000", ""},
        {"text_offset_x", "2.25", true, "2.250000", ""},
        {"text_offset_y", "many", true, "0.000000", ""},
        {"background_color", "00FF0080", true, "00FF0080", ""},
        {"background_border", "FALSE", true, "0", ""},
        {"background_border", "", true, "0", ""},
        {"background_border", "yes", true, "1", ""},
    };
    for (const PropertyCase& c : cases)
    {
        SCOPED_TRACE(stratum::String(c.name) + "=" + c.value);
        // A fresh label for each row, so that a refused value shows the default and not what an
        // earlier row stored.
        Label fresh("fresh");
        // Starts after the label is built, so only messages from the set and the read are
        // captured.
        LogCapture log;
        EXPECT_EQ(fresh.setProperty(c.name, c.value), c.accepted);
        EXPECT_EQ(fresh.getProperty(c.name), c.readBack);
        // Compares the whole log, so a row with an empty warning also demands that nothing at all
        // was logged.
        EXPECT_EQ(log.lines(), stratum::String(c.warning) == "" ? Events() : Events({c.warning}));
    }
}

// Unlike a bad formatting word, which returns false, these throw. Five digits are no complete
// colour and a single number is no vector, and the old value must survive the exception.
TEST_F(LabelTest, MalformedColoursAndVectorsThrowAndStoreNothing)
{
    const std::pair<const char*, const char*> cases[] = {
        {"text_color", "12345"}, {"background_color", "red"}, {"text_offset", "7"}};
    for (const auto& [name, value] : cases)
    {
        SCOPED_TRACE(name);
        const stratum::String before = label->getProperty(name);
        EXPECT_THROW(label->setProperty(name, value), stratum::_Exception);
        EXPECT_EQ(label->getProperty(name), before);
    }
}

TEST_F(LabelTest, ObjectPropertiesStillAnswerAndAnEmptyTextReadsWithoutComplaint)
{
    EXPECT_TRUE(label->setProperty("x", "12"));
    EXPECT_EQ(label->getX(), 12.0f);
    EXPECT_EQ(label->getProperty("name"), "title");
    EXPECT_TRUE(label->hasProperty("text_key"));
    EXPECT_TRUE(label->hasProperty("visible"));
    label->setText("");
    // Capturing starts after the text is emptied, so the check covers only the read.
    LogCapture log;
    EXPECT_EQ(label->getProperty("text"), "");
    EXPECT_EQ(log.lines(), Events());
}

TEST_F(LabelTest, SettingTextFiresTextChangedOnlyForANewTextAndForgetsTheKey)
{
    // Drops anything queued so far, so that the following checks see only their own events.
    takeEvents();
    label->setText("Hello");
    EXPECT_EQ(takeEvents(), Events({"TextChanged"}));
    label->setTextKey("title");
    EXPECT_EQ(label->getText(), "Play");
    EXPECT_EQ(takeEvents(), Events({"TextChanged", "TextKeyChanged"}));
    // The text is already "Play" from the key, so TextChanged stays silent, but a direct text
    // still clears the key. Clearing it this way raises no TextKeyChanged either.
    label->setText("Play");
    EXPECT_EQ(label->getTextKey(), "");
    EXPECT_EQ(takeEvents(), Events());
}

TEST_F(LabelTest, SameKeyReReadsWithoutKeyEventAndTrySetRefusesIt)
{
    label->setProperty("text_key", "same");
    EXPECT_EQ(label->getProperty("text_key"), "same");
    takeEvents();
    // The text is read again but is still "Alike", and the key is the same, so neither event
    // fires. trySetTextKey differs by returning false for the current key.
    label->setTextKey("same");
    EXPECT_EQ(takeEvents(), Events());
    EXPECT_FALSE(label->trySetTextKey("same"));
    EXPECT_TRUE(label->trySetTextKey("title"));
    EXPECT_EQ(label->getText(), "Play");
    EXPECT_EQ(takeEvents(), Events({"TextChanged", "TextKeyChanged"}));
}

TEST_F(LabelTest, KeyedTextFollowsTheLocalisationAndADirectTextDoesNot)
{
    label->setTextKey("title");
    // Registered in the same dataset and showing the same word as the keyed label, so the missing
    // key is what keeps it from being translated.
    Label* plain = new Label("plain");
    dataset->registerObjects(plain);
    plain->setText("Play");
    takeEvents();
    lumenui::setLocalization("de");
    EXPECT_EQ(label->getText(), "Spielen");
    EXPECT_EQ(label->getTextKey(), "title");
    EXPECT_EQ(plain->getText(), "Play");
    // Only the text changes with the language; the key stays "title" and so raises no event.
    EXPECT_EQ(takeEvents(), Events({"TextChanged"}));
    // An empty localisation leads back to the texts in the main folder, so the label shows "Play"
    // again.
    lumenui::setLocalization("");
    EXPECT_EQ(label->getText(), "Play");
}

// The error text comes from the dataset and is shown like any other, while the key stays stored
// and can still be read.
TEST_F(LabelTest, MissingKeyShowsTheDatasetErrorTextAndKeepsTheKey)
{
    label->setTextKey("nothing");
    EXPECT_EQ(label->getText(), "ERROR: Text 'nothing' not found!");
    EXPECT_EQ(label->getTextKey(), "nothing");
}

// With no dataset there is nowhere to look the key up, so the default text stays and only the key
// is stored.
TEST_F(LabelTest, LabelWithoutDatasetStoresTheKeyAndKeepsItsText)
{
    Label loose("loose");
    loose.setTextKey("title");
    EXPECT_EQ(loose.getText(), "Label: loose");
    EXPECT_EQ(loose.getTextKey(), "title");
}

// The copy carries both key and text, with the effect colour in its full eight-digit form, but
// does not join the dataset that the original is registered in.
TEST_F(LabelTest, CloneCopiesTheTextPart)
{
    label->setTextKey("title");
    label->setProperty("effect", "border:00FF00");
    label->setProperty("horz_formatting", "right");
    std::unique_ptr<Label> copy(label->clone());
    EXPECT_EQ(copy->getText(), "Play");
    EXPECT_EQ(copy->getTextKey(), "title");
    EXPECT_EQ(copy->getProperty("effect"), "border:00FF00FF");
    EXPECT_EQ(copy->getProperty("horz_formatting"), "right");
    EXPECT_EQ(copy->getDataset(), nullptr);
}

} // namespace
