// The script table "text": which dataset a key resolves to, the texts it gives and the errors of keys that resolve
// to nothing.
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "ui/Dataset.h"

namespace tarn::test
{
namespace
{

class PlainDataset : public lumenui::Dataset
{
public:
    explicit PlainDataset(const stratum::String& name) : Dataset("", name) { loaded = true; }
};

class TextNamespaceTest : public BindingFixture
{
protected:
    TextNamespaceTest()
    {
        game.write("data/ui/texts/ui.txt", "player\n{\nAnna\n}\nui_title\n{\nSettings\n}\n");
        game.write("data/chapters/intro/texts/intro.txt", "title\n{\nThe Hall\n}\n");
        game.write("data/chapters/menu/menu.datadef", "<Dataset/>\n");
        game.write("data/chapters/menu/texts/menu.txt", "title\n{\nMain Menu\n}\n");
        game.write("data/chapters/a.b/a.b.datadef", "<Dataset/>\n");
        game.write("data/chapters/a.b/texts/ab.txt", "title\n{\nDotted Chapter\n}\n");
    }

    void SetUp() override
    {
        GameFixture::SetUp();
        start();
        tarn::getChapter("menu")->load();
        // A chapter whose name holds a dot cannot load its script table; its texts are all these tests need.
        (new Chapter("data/chapters/a.b/a.b.datadef"))->reloadTexts();
        new PlainDataset("plain");
    }
};

TEST_F(TextNamespaceTest, KeysResolveToTheActiveChapterANamedChapterOrTheUi)
{
    ASSERT_NE(tarn::activeScene, nullptr);
    const struct
    {
        const char* key;
        const char* text;
    } cases[] = {
        {"title", "The Hall"},
        {"menu.title", "Main Menu"},
        {"a.b.title", "Dotted Chapter"},
        {"ui.ui_title", "Settings"},
        {"intro.missing", "ERROR: Text 'missing' not found!"},
        {"missing", "ERROR: Text 'missing' not found!"},
        // Formatted keys are built in the UI dataset, where "player" is a key and "title" is not.
        {"{Hello %s!}player", "Hello Anna!"},
        {"{%s}{literal}", "literal"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(run(stratum::String("return text.getText('") + c.key + "')"), c.text) << c.key;
    }
    const struct
    {
        const char* key;
        const char* exists;
    } existence[] = {
        {"title", "true"},         {"menu.title", "true"}, {"a.b.title", "true"}, {"missing", "false"},
        {"menu.missing", "false"}, {"{Hello}", "true"},    {"player", "false"},
    };
    for (const auto& c : existence)
    {
        EXPECT_EQ(run(stratum::String("return text.exists('") + c.key + "')"), c.exists) << c.key;
    }
    EXPECT_EQ(run("return select('#', text.table({}, 1))"), "0");
}

TEST_F(TextNamespaceTest, KeysThatResolveToNothingRaiseScriptErrors)
{
    EXPECT_EQ(failureOf("text.getText('plain.title')"),
              "Unable to get text key 'plain.title', dataset 'plain' is not a chapter.");
    const stratum::String missing = failureOf("text.exists('nosuch.title')");
    EXPECT_TRUE(missing.startsWith("Unable to get text key 'nosuch.title', ")) << missing;
    EXPECT_TRUE(missing.contains("Dataset 'nosuch' doesn't exist!")) << missing;
    EXPECT_EQ(failureOf("text.getText()"),
              "Error calling getText(string) with 0 arguments, function expects 1 argument.");
    EXPECT_EQ(failureOf("text.exists({})"),
              "Error calling exists(string), passed argument 1 as a table, expected string");

    Scene* active = tarn::activeScene;
    tarn::activeScene = nullptr;
    EXPECT_EQ(failureOf("text.getText('title')"), "Unable to get text key 'title', there's no active scene.");
    // Keys naming their dataset need no scene.
    EXPECT_EQ(run("return text.getText('menu.title')"), "Main Menu");
    tarn::activeScene = active;
}

} // namespace
} // namespace tarn::test
