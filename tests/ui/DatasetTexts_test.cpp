// Localised texts of datasets: the texts folder per localisation, dotted and formatted keys, switching the
// localisation, and localised texture names.
#include <gtest/gtest.h>

#include "tests/base/LogCapture.h"
#include "tests/ui/NotifiedObject.h"
#include "tests/ui/ResourceFolder.h"
#include "tests/ui/UiDeviceFixture.h"
#include "tests/ui/UiFramework.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/objects/Object.h"

using lumenui::Dataset;
using tarn::test::LogCapture;

namespace
{

// A dataset read from the resource folder's data/ui, marked loaded so that localisation changes reach it.
class TextDataset : public Dataset
{
public:
    explicit TextDataset(const stratum::String& name, bool markLoaded = true) : Dataset("data/ui/" + name + ".dts")
    {
        loaded = markLoaded;
        loadTexts(getTextsPath());
    }
};

using Notified = tarn::test::NotifiedObject;

class DatasetTexts : public tarn::test::UiFramework
{
protected:
    void SetUp() override
    {
        UiFramework::SetUp();
        folder.write("data/ui/texts/main.txt", "title\n{\nPlay\n}\nlevel\n{\nLevel %s\n}\nforest\n{\nForest\n}\n");
        folder.write("data/ui/texts/de/main.txt", "title\n{\nSpielen\n}\n");
    }
    tarn::test::ResourceFolder folder;
};

TEST_F(DatasetTexts, FolderFollowsTheLocalisationWhenItExists)
{
    TextDataset* ui = new TextDataset("ui");
    EXPECT_EQ(ui->getTextsPath(), "data/ui/texts");
    lumenui::localization = "de";
    EXPECT_EQ(ui->getTextsPath(), "data/ui/texts/de");
    lumenui::localization = "fr";
    EXPECT_EQ(ui->getTextsPath(), "data/ui/texts");
    ui->setTextsPath("words");
    EXPECT_EQ(ui->getTextsPath(), "data/ui/words");
    lumenui::localization = "";
}

TEST_F(DatasetTexts, PlainDottedAndFormattedKeys)
{
    TextDataset* ui = new TextDataset("ui");
    new TextDataset("menu");
    EXPECT_EQ(ui->getText("title"), "Play");
    EXPECT_TRUE(ui->hasText("level"));
    EXPECT_FALSE(ui->hasText("missing"));
    EXPECT_EQ(ui->getText("missing"), "ERROR: Text 'missing' not found!");
    EXPECT_EQ(ui->getText("menu.forest"), "Forest");
    EXPECT_TRUE(ui->hasText("menu.title"));
    EXPECT_THROW(ui->getText("shop.title"), stratum::_Exception);
    EXPECT_EQ(ui->getTextFromKey("{%f}level menu.forest"), "Level Forest");
    LogCapture log;
    EXPECT_EQ(ui->getTextFromKey("nothing"), "ERROR: Text 'nothing' not found!");
    EXPECT_EQ(log.lines(), harray<stratum::String>({"[lumenui] WARNING: Text key 'nothing' does not exist!"}));
}

TEST_F(DatasetTexts, NewLocalisationReloadsLoadedDatasetsAndTellsTheirNodes)
{
    TextDataset* ui = new TextDataset("ui");
    TextDataset* idle = new TextDataset("idle", false);
    Notified* node = new Notified("node");
    ui->registerObjects(node);
    Notified* sleeper = new Notified("sleeper");
    idle->registerObjects(sleeper);
    lumenui::setLocalization("de");
    EXPECT_EQ(ui->getText("title"), "Spielen");
    EXPECT_FALSE(ui->hasText("level"));
    EXPECT_EQ(idle->getText("title"), "Play");
    EXPECT_EQ(node->notifications, harray<stratum::String>({"RegisteredInDataset", "LocalizationChanged"}));
    EXPECT_EQ(sleeper->notifications, harray<stratum::String>({"RegisteredInDataset"}));
    {
        LogCapture log;
        lumenui::setLocalization("de");
        EXPECT_EQ(log.lines(), harray<stratum::String>({"[lumenui] Setting localization to: de"}));
        EXPECT_EQ(node->notifications.size(), 2);
    }
    lumenui::setLocalization("");
    EXPECT_EQ(ui->getText("level"), "Level %s");
    // The unloaded dataset owns its node only while loaded; hand it back before the end.
    idle->unregisterObjects(sleeper);
    delete sleeper;
}

// Any name is a locale: one with its own folder reads it, any other falls back to the default texts. Only a name that
// could lead out of the texts folder or cut its path short, or is longer than a file name, is refused, quoted in part,
// and the locale stays.
TEST_F(DatasetTexts, AnyNameIsALocaleButOneLeavingItsFolder)
{
    folder.write("data/ui/texts/sr@latin/main.txt", "title\n{\nIgraj\n}\n");
    folder.write("data/ui/texts/en US/main.txt", "title\n{\nPlay!\n}\n");
    TextDataset* ui = new TextDataset("ui");
    const struct
    {
        std::string name;
        const char* title;
    } accepted[] = {
        {"sr@latin", "Igraj"}, {"en US", "Play!"}, {"de", "Spielen"}, {"zh.Hans", "Play"},
        {"it's", "Play"},      {".", "Play"},      {"x.", "Play"},    {std::string(255, 'a'), "Play"},
        {"", "Play"},
    };
    for (const auto& c : accepted)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        lumenui::setLocalization(c.name);
        EXPECT_EQ(lumenui::getLocalization(), c.name);
        EXPECT_EQ(ui->getText("title"), c.title);
        EXPECT_EQ(log.texts(LogCapture::Warning), std::vector<stratum::String>());
        EXPECT_EQ(log.texts(LogCapture::Error), std::vector<stratum::String>());
    }
    lumenui::setLocalization("de");
    const std::string eAcute = "\xC3\xA9";
    std::string fifteen;
    for (int i = 0; i < 15; ++i)
    {
        fifteen += eAcute;
    }
    const struct
    {
        std::string name;
        std::string quoted; // the message's start
    } refused[] = {
        {"..", "'..' (2 bytes)"},
        {"../de", "'../de' (5 bytes)"},
        {"de/..", "'de/..' (5 bytes)"},
        {"a..b", "'a..b' (4 bytes)"},
        {"de/x", "'de/x' (4 bytes)"},
        {"/etc", "'/etc' (4 bytes)"},
        {"a\\b", "'a\\b' (3 bytes)"},
        {std::string("de\0x", 4), "'de' (4 bytes)"}, // the quote ends at the NUL, the count holds all
        // Quoted up to the last whole character within 32 bytes: 'a' and fifteen two-byte ones make 31.
        {"a" + fifteen + eAcute + "/" + std::string(1 << 20, 'b'), "'a" + fifteen + "...' (1048610 bytes)"},
        {std::string(256, 'c'), "'" + std::string(32, 'c') + "...' (256 bytes)"},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.quoted);
        const stratum::String message = tarn::test::thrownMessage([&] { lumenui::setLocalization(c.name); });
        EXPECT_TRUE(message.contains(c.quoted + " is no locale name: a locale names a folder, at most 255 bytes, "
                                                "without '/', '\\', '..' or a NUL byte"))
            << message;
        EXPECT_EQ(lumenui::getLocalization(), "de");
        EXPECT_EQ(ui->getText("title"), "Spielen");
    }
}

class LocalizedTextures : public tarn::test::UiDeviceFixture
{
protected:
    void SetUp() override
    {
        UiDeviceFixture::SetUp();
        if (lumen::textureExtensions.size() == 0)
        {
            lumen::textureExtensions = harray<stratum::String>({".jpt", ".png", ".jpg"});
        }
        folder.write("data/ui/images/de/bg.png", "not decoded");
    }
    void TearDown() override
    {
        lumenui::localization = "";
        UiDeviceFixture::TearDown();
    }
    tarn::test::ResourceFolder folder;
};

TEST_F(LocalizedTextures, NameOfTheLocalisedVariantWhenItExists)
{
    Dataset ui("data/ui/ui.dts");
    EXPECT_EQ(ui.makeLocalizedTextureName("data/ui/images/bg"), "data/ui/images/bg");
    lumenui::localization = "de";
    EXPECT_EQ(ui.makeLocalizedTextureName("data/ui/images/bg"), "data/ui/images/de/bg.png");
    EXPECT_EQ(ui.makeLocalizedTextureName("data/ui/images/fg"), "data/ui/images/fg");
    lumenui::localization = "fr";
    EXPECT_EQ(ui.makeLocalizedTextureName("data/ui/images/bg"), "data/ui/images/bg");
}

} // namespace
