// Loading dataset files: textures with their images, composite images, texture groups, dataset includes, object
// trees with object includes, texts, and failed loads that leave the dataset as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/hexception.h"
#include "base/xml/Document.h"
#include "base/xml/Node.h"
#include "platform/Texture.h"
#include "platform/lumenUtil.h"
#include "tests/TestPaths.h"
#include "tests/base/LogCapture.h"
#include "tests/ui/ResourceFolder.h"
#include "tests/ui/UiDeviceFixture.h"
#include "tests/ui/UiFramework.h"
#include "ui/Animator.h"
#include "ui/CallbackEvent.h"
#include "ui/CompositeImage.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/Image.h"
#include "ui/SkinImage.h"
#include "ui/Texture.h"
#include "ui/TileImage.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/Object.h"

using lumenui::Dataset;
using tarn::test::LogCapture;
using tarn::test::thrownMessage;

namespace
{

// Runs the dataset loader on files that each test writes into a resource folder and compares the
// resulting textures, images, objects, texts and log lines with what the markup asked for. The
// fixture starts the framework on a recording device; a test then writes its files, creates a
// Dataset, loads it and looks things up by name. Where log lines matter, a LogCapture is created
// before the load it has to observe. The malformed cases at the end take the same path and check
// that the message names the cause and that just the content registered before the load is left.
std::string fixtureBytes(const char* name)
{
    // Binary mode keeps the picture bytes unchanged on platforms that translate line ends. A file
    // that cannot be opened gives an empty string, which SetUp turns into a failure.
    std::ifstream in(testpaths::fixtures() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "x,y,w,h" with the shortest number forms.
std::string text(const planar::Rectangle& r)
{
    return stratum::format("%g,%g,%g,%g", r.x, r.y, r.w, r.h);
}

// The expected lists depend on the order of the map's keys, which goes by name and not by load
// order: buttons/panel comes before buttons/play although the file declares it last.
template <typename M> harray<stratum::String> keysOf(const M& map)
{
    return map.keys();
}

// The framework on the recording device, with a resource folder for the dataset files of one test.
class DatasetLoad : public tarn::test::UiDeviceFixture
{
protected:
    void SetUp() override
    {
        // The device has to stand before the framework starts on it; TearDown goes the other way
        // round.
        UiDeviceFixture::SetUp();
        lumenui::init();
        picture = fixtureBytes("halves.png");
        ASSERT_FALSE(picture.empty());
    }
    void TearDown() override
    {
        lumenui::destroy();
        // The language is a global setting that a test may change, so it is set again here before
        // the next test runs.
        lumenui::setLocalization("");
        UiDeviceFixture::TearDown();
    }
    // An 8 x 4 picture under the resource name (".png" appended).
    void picture_(const std::string& name) { folder.write(name + ".png", picture); }
    // The name is used as it stands, with its extension, unlike in picture_.
    void file(const std::string& name, const std::string& text) { folder.write(name, text); }

    tarn::test::ResourceFolder folder;
    std::string picture;
};

// Covers the regular forms in one file. A texture without image children gets one image of its own
// name that spans the whole picture, here bg with 0,0,8,4. Images inside a texture are named
// texture/image unless prefix_images is 0, which is why star has no prefix.
TEST_F(DatasetLoad, TexturesImagesCompositesAndGroups)
{
    picture_("data/images/bg");
    picture_("data/images/buttons");
    picture_("data/images/icons");
    file("data/ui.dts", R"(<Dataset>
  <Texture filename="images/bg"/>
  <Texture filename="images/buttons" filter="nearest" wrap="1" managed="1" load_mode="on_demand">
    <Image name="play" rect="0,0,4,4" color="FF000080"/>
    <TileImage name="stripes" x="1" y="2" w="3" h="2" tile="2,1"/>
    <SkinImage name="panel" position="0,0" size="8,4" skin_rect="1,1,6,2"/>
  </Texture>
  <Texture filename="images/icons" prefix_images="0"><Image name="star" rect="4,0,4,4"/></Texture>
  <CompositeImage name="combo" size="16,8">
    <ImageRef name="bg" rect="0,0,8,4"/>
    <Label/>
    <ImageRef name="buttons/play" x="8" y="0" w="4" h="4"/>
  </CompositeImage>
  <TextureGroup names="bg,,buttons,icons"/>
</Dataset>)");
    Dataset* ui = new Dataset("data/ui.dts");
    // The callback is a lambda without captures, so its counter has to be static. It is set to 0
    // on the next line because a static keeps its value when the test is repeated in one process.
    static int loadedEvents = 0;
    loadedEvents = 0;
    ui->registerEvent(lumenui::Event::DatasetLoaded,
                      new lumenui::CallbackEvent([](lumenui::EventArgs*) { ++loadedEvents; }));
    LogCapture log;
    ui->load();
    EXPECT_TRUE(ui->isLoaded());
    EXPECT_TRUE(log.lines().contains("[lumenui] Parsing dataset file: data/ui.dts"));
    // An unknown child of a composite is reported and skipped; the ImageRef after it is still
    // read, as the count of two references below shows.
    EXPECT_TRUE(log.lines().contains("[lumenui] WARNING: Unknown node name 'Label' in CompositeImage 'combo'."));

    EXPECT_EQ(keysOf(ui->getTextures()), harray<stratum::String>({"bg", "buttons", "icons"}));
    EXPECT_EQ(keysOf(ui->getImages()),
              harray<stratum::String>({"bg", "buttons/panel", "buttons/play", "buttons/stripes", "combo", "star"}));
    lumenui::Texture* buttons = ui->getTexture("buttons");
    EXPECT_EQ(buttons->getName(), "data/images/buttons");
    EXPECT_TRUE(buttons->isManaged());
    EXPECT_EQ(buttons->getTexture()->getLoadMode(), lumen::Texture::LOAD_ON_DEMAND);
    EXPECT_EQ(buttons->getTexture()->getFilter(), lumen::Texture::FILTER_NEAREST);
    EXPECT_EQ(buttons->getTexture()->getAddressMode(), lumen::Texture::ADDRESS_WRAP);
    // The bg element gives nothing but a filename, so these lines pin the defaults: not managed,
    // loaded asynchronously, clamped at the edges.
    EXPECT_FALSE(ui->getTexture("bg")->isManaged());
    EXPECT_EQ(ui->getTexture("bg")->getTexture()->getLoadMode(), lumen::Texture::LOAD_ASYNC);
    EXPECT_EQ(ui->getTexture("bg")->getTexture()->getAddressMode(), lumen::Texture::ADDRESS_CLAMP);

    auto* bg = dynamic_cast<lumenui::Image*>(ui->getImage("bg"));
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(text(bg->getSrcRect()), "0,0,8,4");
    EXPECT_EQ(bg->getDataset(), ui);
    auto* play = dynamic_cast<lumenui::Image*>(ui->getImage("buttons/play"));
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(text(play->getSrcRect()), "0,0,4,4");
    EXPECT_EQ(play->getProperty("color"), "FF000080");
    auto* stripes = dynamic_cast<lumenui::TileImage*>(ui->getImage("buttons/stripes"));
    ASSERT_NE(stripes, nullptr);
    // The rectangle may be written as one rect attribute, as position and size, or as x, y, w and
    // h; play, panel and stripes use one form each and end up with the same kind of source
    // rectangle.
    EXPECT_EQ(text(stripes->getSrcRect()), "1,2,3,2");
    EXPECT_EQ(stripes->getTile(), planar::Vector2(2, 1));
    auto* panel = dynamic_cast<lumenui::SkinImage*>(ui->getImage("buttons/panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(text(panel->getSrcRect()), "0,0,8,4");
    EXPECT_EQ(text(panel->getSkinRect()), "1,1,6,2");
    EXPECT_EQ(text(dynamic_cast<lumenui::Image*>(ui->getImage("star"))->getSrcRect()), "4,0,4,4");

    auto* combo = dynamic_cast<lumenui::CompositeImage*>(ui->getImage("combo"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->getSrcSize(), planar::Vector2(16, 8));
    ASSERT_EQ(combo->getImageRefs().size(), 2);
    // References hold the very images registered in the dataset, not copies, so the pointers can
    // be compared.
    EXPECT_EQ(combo->getImageRefs()[0].image, bg);
    EXPECT_EQ(combo->getImageRefs()[1].image, play);
    EXPECT_EQ(text(combo->getImageRefs()[1].rect), "8,0,4,4");

    // A group links each of its textures with the others, so three textures give two links each.
    // The empty entry between the two commas in the names adds nothing.
    for (const char* name : {"bg", "buttons", "icons"})
    {
        EXPECT_EQ(ui->getTexture(name)->getLinks().size(), 2) << name;
    }
    EXPECT_TRUE(ui->getTexture("bg")->getLinks().contains(buttons));
    EXPECT_TRUE(buttons->getLinks().contains(ui->getTexture("icons")));

    // Loading queues the event and does not call the handler; it arrives with the next
    // processEvents.
    EXPECT_EQ(loadedEvents, 0);
    ui->processEvents();
    EXPECT_EQ(loadedEvents, 1);
}

// Older attribute forms still load and are mapped to the current ones, with a warning. An Image
// with tile attributes becomes a TileImage, so the casts below have to succeed.
TEST_F(DatasetLoad, DeprecatedTextureAndTileForms)
{
    picture_("data/a");
    picture_("data/b");
    file("data/ui.dts", R"(<D>
  <Texture filename="a" dynamic_load="1" load_mode="async">
    <Image name="tiles" rect="0,0,8,4" tile_w="-32" tile_h="2"/>
    <Image name="pair" rect="0,0,8,4" tile="-3,-5"/>
  </Texture>
  <Texture filename="b" load_mode="immediate" dynamic_load="0"/>
</D>)");
    Dataset* ui = new Dataset("data/ui.dts");
    LogCapture log;
    ui->load();
    auto count = [&log](const char* line)
    {
        // The lines are kept in a local so that begin and end belong to the same array. A line
        // counts only when it is equal as a whole.
        const harray<stratum::String> lines = log.lines();
        return (int)std::count(lines.begin(), lines.end(), line);
    };
    // Both textures carry the attribute, one with 1 and one with 0: its presence draws the
    // warning, while its value sets the managed flag checked below.
    EXPECT_EQ(count("[lumenui] WARNING: 'dynamic_load' is deprecated. Use 'managed' and 'load_mode' instead."), 2);
    EXPECT_TRUE(log.lines().contains(
        "[lumenui] WARNING: 'load_mode=\"immediate\"' is deprecated. Defaulting to 'load_mode=\"async\"'."));
    EXPECT_EQ(count("[lumenui] WARNING: Using 'tile', 'tile_w' and 'tile_h' in an 'Image' is deprecated. Use "
                    "'TileImage' instead."),
              2);
    // Only the image tiles mixes signs, with -32 and 2. The image pair has two negative values,
    // which is a valid form and gives no such warning.
    EXPECT_EQ(count("[lumenui] WARNING: 'tile_w' and 'tile_h' have to be either both positive or negative!"), 1);
    EXPECT_TRUE(ui->getTexture("a")->isManaged());
    EXPECT_EQ(ui->getTexture("a")->getTexture()->getLoadMode(), lumen::Texture::LOAD_ASYNC);
    EXPECT_FALSE(ui->getTexture("b")->isManaged());
    EXPECT_EQ(ui->getTexture("b")->getTexture()->getLoadMode(), lumen::Texture::LOAD_ASYNC);

    auto* tiles = dynamic_cast<lumenui::TileImage*>(ui->getImage("a/tiles"));
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->getTile(), planar::Vector2(32, 2));
    // The sign picks the mode and the magnitude is what is stored. The mixed pair -32,2 becomes
    // 32,2 with the tile count in use, while -3,-5 becomes 3,5 with it off.
    EXPECT_TRUE(tiles->isUseTileCount());
    auto* pair = dynamic_cast<lumenui::TileImage*>(ui->getImage("a/pair"));
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->getTile(), planar::Vector2(3, 5));
    EXPECT_FALSE(pair->isUseTileCount());
}

// An include is read in full where it stands, so the files matching the wildcard come before the
// second include. The pattern *.dts leaves out c.xml.
TEST_F(DatasetLoad, IncludesWithWildcardReadMatchingFilesInByteOrderFromTheirFolder)
{
    picture_("data/parts/pic");
    file("data/main.dts", R"(<D><Include path="parts/*.dts"/><Include path="one/single.xml"/></D>)");
    file("data/parts/b.dts", R"(<D><Object type="Container" name="from_b"/></D>)");
    file("data/parts/a.dts", R"(<D><Texture filename="pic"/><Object type="Container" name="from_a"/></D>)");
    file("data/parts/c.xml", R"(<D><Object type="Container" name="from_c"/></D>)");
    file("data/parts/B.dts", R"(<D><Object type="Container" name="from_upper_b"/></D>)");
    file("data/one/single.xml", R"(<D><Object type="Container" name="single"/></D>)");
    Dataset* ui = new Dataset("data/main.dts");
    LogCapture log;
    ui->load();
    // The order of reading is taken from the log, where each dataset file leaves one line when its
    // parsing starts.
    harray<stratum::String> parsed;
    for (const stratum::String& line : log.lines())
    {
        if (line.startsWith("[lumenui] Parsing dataset file: "))
            parsed.add(line.replaced("[lumenui] Parsing dataset file: ", ""));
    }
    // Byte order puts upper case before lower case: B is 66, a is 97 and b is 98. An order that
    // ignored case would put a.dts first.
    EXPECT_EQ(parsed, harray<stratum::String>({"data/main.dts", "data/parts/B.dts", "data/parts/a.dts",
                                               "data/parts/b.dts", "data/one/single.xml"}));
    // The filename pic is resolved against the folder of the file that names it, data/parts, and
    // not against that of main.dts.
    EXPECT_EQ(ui->getTexture("pic")->getName(), "data/parts/pic");
    // The first top-level object read becomes the root, so the reading order of the wildcard files
    // decides it.
    EXPECT_EQ(ui->getRoot()->getName(), "from_upper_b");
    EXPECT_FALSE(ui->getObjects().hasKey("from_c"));
    // The included files lie in other folders, so the path has to be set back to that of the main
    // file after them.
    EXPECT_EQ(ui->getFilePath(), "data");
}

// A hook for root elements and object types the base loader does not know.
class HookedDataset : public Dataset
{
public:
    using Dataset::Dataset;
    // Records the names in the order in which the loader hands them over, so the test can compare
    // the whole sequence.
    void parseExternalXmlNode(stratxml::Node* node) override { external.add(node->getName()); }
    lumenui::BaseObject* parseExternalObjectClass(stratxml::Node* node, const stratum::String& objectName,
                                                  planar::Rectangle rect) override
    {
        // A null result tells the loader that the type is not handled here either.
        if (node->getPropertyString("type") != "Scene")
            return nullptr;
        // The rectangle arrives already read from the node, so it is kept for the test to compare
        // with the position and size attributes.
        hookedRect = rect;
        return new lumenui::Object(objectName);
    }
    harray<stratum::String> external;
    planar::Rectangle hookedRect;
};

// A name written in a file wins over a generated one, wherever it is read. If the probe below
// yields ImageBox7, the file writes ImageBox8 for the second box and the included file writes
// ImageBox10. The first unnamed box then ends up as ImageBox9 and the third as ImageBox11.
TEST_F(DatasetLoad, ObjectTreesAnimatorsGeneratedNamesAndHooks)
{
    picture_("data/pic");
    // This call uses up a number itself, so the next generated name would carry counter + 1. The
    // counter is shared by the whole process, so the names cannot be written as constants.
    const stratum::String next = lumen::generateName("ImageBox");
    const int counter = next.replaced("ImageBox", "").toInt();
    const stratum::String written = "ImageBox" + stratum::String(counter + 1);
    // A file read later writes the name the third unnamed box got first.
    const stratum::String writtenLater = "ImageBox" + stratum::String(counter + 3);
    file("data/later.dts", "<D><Object type=\"Container\" name=\"" + writtenLater + "\"/></D>");
    file("data/ui.dts", "<Chapter>\n<Music/>\n<Texture filename=\"pic\"/>\n"
                        "<Object type=\"Container\" name=\"screen\" rect=\"0,0,100,50\">\n"
                        "  <Object type=\"ImageBox\" image=\"pic\" x=\"5\" y=\"6\" w=\"8\" h=\"4\"/>\n"
                        "  <Object type=\"ImageBox\" image=\"pic\" name=\"" +
                            written +
                            "\"/>\n"
                            "  <Object type=\"ImageBox\"/>\n"
                            "  <Animator type=\"Rotator\" name=\"spin\" speed=\"90\"/>\n"
                            "  <Comment type=\"anything\"/>\n"
                            "  <Object type=\"Scene\" name=\"scene\" position=\"1,2\" size=\"3,4\"/>\n"
                            "</Object>\n<Object type=\"Container\" name=\"second\"/>\n<Cutscene/>\n"
                            "<Include path=\"later.dts\"/>\n</Chapter>");
    HookedDataset* ui = new HookedDataset("data/ui.dts");
    ui->load();
    // The root of the included file too.
    EXPECT_EQ(ui->external, harray<stratum::String>({"Chapter", "Music", "Cutscene", "D"}));
    lumenui::Object* screen = ui->getObject("screen");
    EXPECT_EQ(ui->getRoot(), screen);
    EXPECT_EQ(text(screen->getRect()), "0,0,100,50");
    const stratum::String first = "ImageBox" + stratum::String(counter + 2);
    const stratum::String third = "ImageBox" + stratum::String(counter + 4);
    harray<stratum::String> children;
    for (lumenui::BaseObject* child : screen->getChildren())
        children.add(child->getName());
    // Animators are listed after the objects: spin stands before scene in the file but comes last
    // here. The Comment element leaves no child, even though it has a type.
    EXPECT_EQ(children, harray<stratum::String>({first, written, third, "scene", "spin"}));
    auto* box = ui->getObject<lumenui::ImageBox*>(first);
    EXPECT_EQ(text(box->getRect()), "5,6,8,4");
    EXPECT_EQ(box->getImage(), ui->getImage("pic"));
    EXPECT_EQ(box->getDataset(), ui);
    EXPECT_EQ(ui->getAnimator("spin")->getParent(), screen);
    EXPECT_EQ(ui->getAnimator("spin")->getProperty("speed"), "90.000000");
    // The position 1,2 and the size 3,4 reach the hook as one rectangle.
    EXPECT_EQ(text(ui->hookedRect), "1,2,3,4");
    EXPECT_EQ(ui->getObject("scene")->getParent(), screen);
    // The root is the first top-level object, and later ones stay without a parent; they are not
    // attached to it.
    EXPECT_EQ(ui->getObject("second")->getParent(), nullptr);
    EXPECT_EQ(ui->getObject(writtenLater)->getClassName(), "Container");
    EXPECT_EQ(ui->getObject(third)->getClassName(), "ImageBox");
    // The full name starts with the dataset's name, which here is the file name without folder and
    // extension.
    EXPECT_EQ(ui->getObject(third)->getFullName(), "ui." + third);
}

// An include gives the included root an offset and wraps the names of the whole tree in a prefix
// and a suffix. Property elements address objects by the name written in the included file, so ok
// is found although it is registered as a_ok_x. Their mistakes are logged as errors and do not
// stop the load.
TEST_F(DatasetLoad, ObjectIncludesWithPrefixesSuffixesWildcardsAndProperties)
{
    file("data/panel.xml", R"(<Root>
  <Object type="Container" name="panel" rect="10,20,30,40">
    <Object type="ImageButton" name="ok"/>
    <Object type="Container" name="cancel_area"><Object type="Container" name="deep"/></Object>
    <Include path="inner.xml" name_prefix="b_" x="7"/>
  </Object>
  <Object type="Container" name="ignored_second_root"/>
</Root>)");
    file("data/inner.xml", R"(<R><Object type="Container" name="leaf" rect="1,1,2,2"/></R>)");
    file("data/rows/row_1.xml", R"(<R><Object type="Container" name="row1"/></R>)");
    file("data/rows/row_2.xml", R"(<R><Object type="Container" name="row2"/></R>)");
    file("data/rows/other.xml", R"(<R><Object type="Container" name="other"/></R>)");
    file("data/ui.dts", R"(<D>
  <Object type="Container" name="screen">
    <Object type="Container" name="a_taken_x"/>
    <Include path="panel.xml" name_prefix="a_" name_suffix="_x" position="100,200">
      <Property object="ok" name="go" visible="0"/>
      <Property object="deep" name="taken"/>
      <Property object="deep" type="ImageBox" tag="never"/>
      <Property object="missing" visible="0"/>
      <Property visible="0"/>
    </Include>
    <Include path="panel.xml" name_prefix="c_"/>
    <Include path="rows/row_*.xml" name_prefix="p_">
      <Property object="row1" visible="0"/>
    </Include>
  </Object>
</D>)");
    Dataset* ui = new Dataset("data/ui.dts");
    LogCapture log;
    ui->load();
    lumenui::Object* screen = ui->getObject("screen");
    lumenui::Object* panel = ui->getObject("a_panel_x");
    EXPECT_EQ(panel->getParent(), screen);
    // The include's position is added to the root's own: 10 + 100 and 20 + 200. The size stays as
    // written.
    EXPECT_EQ(text(panel->getRect()), "110,220,30,40");
    // Renamed by its Property element, which also set another property.
    EXPECT_EQ(ui->tryGetObject("a_ok_x"), nullptr);
    // The new name gets the include's prefix and suffix as well, so go becomes a_go_x.
    EXPECT_EQ(ui->getObject("a_go_x")->getParent(), panel);
    EXPECT_EQ(ui->getObject("a_go_x")->getProperty("visible"), "0");
    // The nested include wraps the outer prefix; its offset is its own.
    EXPECT_EQ(text(ui->getObject("b_a_leaf_x")->getRect()), "8,1,2,2");
    // The second include of the file gets its own names.
    EXPECT_EQ(ui->getObject("c_ok")->getParent(), ui->getObject("c_panel"));
    EXPECT_NE(ui->tryGetObject("b_c_leaf"), nullptr);
    EXPECT_EQ(ui->tryGetObject("a_ignored_second_root_x"), nullptr);
    // Wildcard files come without prefix.
    EXPECT_EQ(ui->getObject("row1")->getParent(), screen);
    // The Property element of the wildcard include finds no row1, so the visible state keeps its
    // default.
    EXPECT_EQ(ui->getObject("row1")->getProperty("visible"), "1");
    EXPECT_NE(ui->tryGetObject("row2"), nullptr);
    EXPECT_EQ(ui->tryGetObject("other"), nullptr);

    // Errors are collected in the order logged, which pins the sequence too: the extra root is
    // reported before the properties of that include are applied, and again for the second include
    // of the same file.
    harray<stratum::String> errors;
    for (const stratum::String& line : log.lines())
    {
        if (line.startsWith("[lumenui] ERROR: "))
            errors.add(line);
    }
    EXPECT_EQ(errors,
              harray<stratum::String>({
                  "[lumenui] ERROR: Detected multiple roots in 'data/panel.xml'. Ignoring other root objects.",
                  "[lumenui] ERROR: Cannot set name 'taken' for object 'deep' in 'data/panel.xml', object already "
                  "exists in 'ui'!",
                  "[lumenui] ERROR: Found object 'deep' in 'data/panel.xml', but found type 'Container' instead of "
                  "expected type 'ImageBox'!",
                  "[lumenui] ERROR: Could not find object 'missing' in 'data/panel.xml'!",
                  "[lumenui] ERROR: No object specified for property in 'data/panel.xml'!",
                  "[lumenui] ERROR: Detected multiple roots in 'data/panel.xml'. Ignoring other root objects.",
                  "[lumenui] ERROR: Could not find object 'row1' in 'data/rows/row_*.xml'!",
              }));
    // The Property that sets this tag expects type ImageBox, but deep is a Container, so none of
    // it is applied.
    EXPECT_EQ(ui->getObject("a_deep_x")->getTag(), "");
}

// An include file's root element wraps the tree whatever its name, also when it is called Object: only its first
// Object or Animator child is read. A wrapper that looks like an object gets a warning, nothing more.
TEST_F(DatasetLoad, ObjectIncludeRootElementIsAWrapperWhateverItsName)
{
    struct Case
    {
        const char* file;
        const char* under;   // the name of the included root under the screen
        const char* absent;  // a name the file's wrapper must not give
        bool warned;
    };
    // The warning needs both the element name Object and a type. A bare Object and an Animator
    // wrap the tree silently. The absent name is what the wrapper would be called if it were
    // built: the prefix plus its name, or the prefix alone when it has none.
    const Case cases[] = {
        {R"(<Object type="ImageBox" name="panel"><Object type="ImageBox" name="ok"/></Object>)", "a_ok", "a_panel",
         true},
        {R"(<Object><Object type="ImageBox" name="ok"/></Object>)", "a_ok", "a_", false},
        {R"(<Animator type="Rotator" name="spin"><Object type="ImageBox" name="ok"/></Animator>)", "a_ok", "a_spin",
         false},
        {R"(<Dataset><Object type="ImageBox" name="ok"><Object type="ImageBox" name="inner"/></Object></Dataset>)",
         "a_ok", "a_Dataset", false},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string dts = stratum::format("data/wrap%d.dts", index);
        // The number is raised only here, after the line above has used it, so both files of a
        // case share it. Each case has its own pair of files and its own dataset.
        const std::string inc = stratum::format("data/wrap%d.inc", index++);
        file(inc, c.file);
        // The path in the include is relative to the folder of the including file, so the five
        // characters of data/ are cut off.
        file(dts, "<D><Object type=\"Container\" name=\"screen\"><Include path=\"" + inc.substr(5) +
                      "\" name_prefix=\"a_\"/></Object></D>");
        Dataset* dataset = new Dataset(dts);
        LogCapture log;
        // Without this check an exception would end the test before the log could be shown.
        ASSERT_NO_THROW(dataset->load()) << log.all();
        lumenui::Object* root = dataset->tryGetObject(c.under);
        ASSERT_NE(root, nullptr) << log.all();
        EXPECT_EQ(root->getParent(), dataset->getObject("screen"));
        EXPECT_EQ(dataset->tryGetObject(c.absent), nullptr);
        const std::string warning = "[lumenui] WARNING: Root element of object include file '" + inc +
                                    "' is an Object of type 'ImageBox': it only wraps the included tree, its "
                                    "attributes are ignored.";
        EXPECT_EQ(log.count(warning.c_str()), c.warned ? 1 : 0) << log.all();
        // The inner object of the last case is nested in ok and is not a second root, so it must
        // not raise the error about multiple roots.
        EXPECT_EQ(log.texts(LogCapture::Error), std::vector<stratum::String>()) << log.all();
    }
}

// The key asks for the text greeting, with its %s filled by the text of the key name. Both
// languages define both keys, so the greeting shows which file was used.
TEST_F(DatasetLoad, TextsOfTheDatasetFollowTheLanguage)
{
    file("data/ui.dts", "<D/>");
    file("data/texts/main.txt", "greeting\n{\nHello %s\n}\nname\n{\nAnna\n}\n");
    file("data/texts/de/main.txt", "greeting\n{\nHallo %s\n}\nname\n{\nAnna\n}\n");
    Dataset* ui = new Dataset("data/ui.dts");
    ui->load();
    EXPECT_EQ(ui->getTextFromKey("{%f}greeting name"), "Hello Anna");
    // The loaded dataset follows the change without a second load call.
    lumenui::setLocalization("de");
    EXPECT_EQ(ui->getTextFromKey("{%f}greeting name"), "Hallo Anna");
    // Braces around Welt pass it as literal text and not as a key. The exclamation mark comes from
    // the format part of the key, since the text itself is just Hallo %s.
    EXPECT_EQ(ui->getTextFromKey("{%f!}greeting {Welt}"), "Hallo Welt!");
}

// With no file to read the dataset still counts as loaded and still queues its event, so code that
// waits for either goes on. Nothing is parsed, hence no log line.
TEST_F(DatasetLoad, EmptyFileNameLoadsNothing)
{
    Dataset* empty = new Dataset("", "empty");
    static int loadedEvents = 0;
    loadedEvents = 0;
    empty->registerEvent(lumenui::Event::DatasetLoaded,
                         new lumenui::CallbackEvent([](lumenui::EventArgs*) { ++loadedEvents; }));
    LogCapture log;
    empty->load();
    EXPECT_TRUE(empty->isLoaded());
    EXPECT_TRUE(log.lines().empty());
    empty->processEvents();
    EXPECT_EQ(loadedEvents, 1);
}

TEST_F(DatasetLoad, ObjectIncludeFileIsParsedOncePerLoad)
{
    file("data/ui.dts", "<D/>");
    file("data/part.xml", "<R><Object type=\"Container\" name=\"part\"/></R>");
    Dataset* ui = new Dataset("data/ui.dts");
    // Reading through the store before the file is rewritten is what makes the later calls
    // comparable.
    stratxml::Document* first = ui->getIncludeDocument("data/part.xml");
    // A change on disk after the first read is not seen until the store is emptied.
    file("data/part.xml", "<R><Object type=\"Container\" name=\"changed\"/></R>");
    // The same pointer shows that the stored document is handed out again and not parsed anew.
    EXPECT_EQ(ui->getIncludeDocument("data/part.xml"), first);
    // Building a tree goes through the same store, so the name still comes from the old content
    // although the file on disk says changed.
    EXPECT_EQ(ui->parseObjectIncludeFile("data/part.xml", nullptr, "", "", planar::Vector2())->getName(), "part");
    ui->clearIncludeDocuments();
    EXPECT_EQ(ui->parseObjectIncludeFile("data/part.xml", nullptr, "", "", planar::Vector2())->getName(), "changed");
    // Both trees stay the dataset's, which is marked loaded so that it frees them.
    ui->load();
}

// A malformed file and the message of its failed load: exactly source + message, or, where the throw site lies
// outside the loader or the text ends with the system's error text (source ""), a message containing message.
struct Malformed
{
    // This also becomes the name of the test, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    const char* text;
    const char* source; // the throw site, or "" when it is not checked
    const char* message;
};

class MalformedDataset : public DatasetLoad, public testing::WithParamInterface<Malformed>
{
};

// Every case writes all helper files, although most are used by a few cases only. The faulty text
// follows valid content, so something has already been registered when the load fails. The test
// then compares the dataset with its state before the load and loads it once more.
TEST_P(MalformedDataset, FailsWithTheCauseAndLeavesTheDatasetAsItWas)
{
    const Malformed& c = GetParam();
    picture_("data/pic");
    picture_("data/pic2");
    file("data/texts/t.txt", "loaded\n{\nyes\n}\n");
    // Together with bad.dts this closes a ring of three files. The cycle is reported on coming
    // back to bad.dts, not on the first repeat of loop.dts.
    file("data/loop.dts", R"(<D><Include path="loop2.dts"/></D>)");
    file("data/loop2.dts", R"(<D><Include path="bad.dts"/></D>)");
    file("data/obj.xml",
         R"(<R><Object type="Container" name="inner"><Include path="obj.xml" name_prefix="z"/></Object></R>)");
    // Each level includes the next twice: 2^27 reads without a bound.
    for (int level = 1; level <= 26; ++level)
    {
        const std::string next = stratum::format("<Include path=\"fan%02d.dts\"/>", level + 1);
        // The last level is an empty dataset, so the chain ends without a missing file. The files
        // are few but would be read more than 4096 times, which is the bound the case expects to
        // hit.
        file(stratum::format("data/fan%02d.dts", level), level < 26 ? "<D>" + next + next + "</D>" : "<D/>");
    }
    // Each composite shows the one before four times: one draw of the last would be 4^13 pictures.
    std::string composites = "<D>";
    // The number of pictures grows by four with each level: c1 draws 4, c6 draws 4096, which is
    // exactly the bound and still allowed, and c7 would draw 16384. That is why the expected
    // message names c7 although 14 levels are written.
    for (int level = 1; level <= 14; ++level)
    {
        const std::string part = level == 1 ? "pic/i" : stratum::format("c%d", level - 1);
        composites += stratum::format("<CompositeImage name=\"c%d\" size=\"4,4\">", level);
        for (int copy = 0; copy < 4; ++copy)
        {
            composites += stratum::format("<ImageRef name=\"%s\" rect=\"%d,0,1,1\"/>", part.c_str(), copy);
        }
        composites += "</CompositeImage>";
    }
    file("data/composites.dts", composites + "</D>");
    // 1025 reads of a file of 64 objects: few files, but 65600 objects.
    std::string many = "<R><Object type=\"Container\">";
    // Counting from 1 adds 63 children to the container above, which makes 64 objects. None has a
    // name, so the repeated includes cannot fail on a duplicate before the bound is reached.
    for (int child = 1; child < 64; ++child)
    {
        many += "<Object type=\"Container\"/>";
    }
    file("data/many.xml", many + "</Object></R>");
    std::string wide = "<D><Object type=\"Container\" name=\"wide\">";
    // 1024 reads would give 65536 objects from many.xml, the bound itself, and one more goes past
    // it. The 1025 files stay below the bound of 4096, so the object count is what fails.
    for (int copy = 0; copy < 1025; ++copy)
    {
        wide += "<Include path=\"many.xml\"/>";
    }
    file("data/wide.dts", wide + "</Object></D>");
    // Valid content before the fault, which the failure must take back.
    file("data/bad.dts",
         std::string("<D>\n<Texture filename=\"pic\"><Image name=\"i\"/></Texture>\n"
                     "<Object type=\"Container\" name=\"good\"><Animator type=\"Rotator\" name=\"turn\"/></Object>\n") +
             c.text + "\n</D>");
    Dataset* ui = new Dataset("data/bad.dts");
    // An object, a texture and an image are registered by hand before the load. They show that a
    // failed load takes back what it added itself and does not empty the dataset.
    lumenui::Object* kept = new lumenui::Object("kept");
    ui->registerObjects(kept);
    lumenui::Texture* keptTexture = new lumenui::Texture("keptTexture", nullptr, false);
    ui->registerTexture(keptTexture);
    lumenui::Image* keptImage = new lumenui::Image(keptTexture, "keptImage", planar::Rectangle());
    ui->registerImage(keptImage);

    LogCapture log;
    const stratum::String message = thrownMessage([ui] { ui->load(); });
    // An empty message would mean that nothing was thrown, and the checks below would then look at
    // a successful load.
    ASSERT_NE(message, "") << c.name;
    // A source already ends with a space, so the two parts join without a separator.
    const stratum::String expected = stratum::String(c.source) + c.message;
    if (c.source[0] != '\0')
        EXPECT_EQ(message, expected) << c.name;
    else
        EXPECT_TRUE(message.contains(c.message)) << c.name << ": " << message;
    // The same text has to be in the log as an error, so the cause can be found there too.
    EXPECT_TRUE(log.lines().contains("[lumenui] ERROR: " + message)) << c.name;

    EXPECT_FALSE(ui->isLoaded());
    EXPECT_EQ(keysOf(ui->getObjects()), harray<stratum::String>({"kept"})) << c.name;
    EXPECT_TRUE(ui->getAnimators().empty()) << c.name;
    EXPECT_EQ(keysOf(ui->getImages()), harray<stratum::String>({"keptImage"})) << c.name;
    EXPECT_EQ(keysOf(ui->getTextures()), harray<stratum::String>({"keptTexture"})) << c.name;
    EXPECT_TRUE(ui->getTexts().empty()) << c.name;
    // The object good was the first top-level one and would have been the root; the root must not
    // keep pointing at it after it is gone.
    EXPECT_EQ(ui->getRoot(), nullptr);
    EXPECT_TRUE(kept->getChildren().empty());
    // Some cases fail inside included files, and the path has to be that of the main file again.
    EXPECT_EQ(ui->getFilePath(), "data");
    // A second load of a mended file goes through.
    file("data/bad.dts", "<D><Object type=\"Container\" name=\"good\"/></D>");
    // The name good was used in the failed load, so this load succeeds only if that name was
    // released. It also needs the records of files being read to start afresh, as the cycle cases
    // failed in the middle of a chain.
    ui->load();
    EXPECT_EQ(ui->getRoot(), ui->getObject("good"));
}

const Malformed malformedCases[] = {
    {"UnknownImageClass", "<Texture filename=\"pic2\" prefix_images=\"0\"><Sprite name=\"s\"/></Texture>",
     "[Dataset:424] ", "Unknown class detected in XML file: Sprite, in file data/bad.dts, line 4"},
    {"MissingFilename", "<Texture/>", "", "XML property doesn't exist: filename, in file data/bad.dts, line 4"},
    {"BadLoadMode", "<Texture filename=\"pic2\" load_mode=\"fast\"/>", "[Dataset:305] ",
     "load_mode 'fast' not supported, in element Texture, file data/bad.dts, line 4"},
    {"BadFilter", "<Texture filename=\"pic2\" filter=\"cubic\"/>", "[Dataset:319] ",
     "texture filter 'cubic' not supported, in element Texture, file data/bad.dts, line 4"},
    {"MissingTextureFile", "<Texture filename=\"nothing\"/>", "", "data/nothing"},
    {"SecondTexture", "<Texture filename=\"sub/../pic\"/>", "[Dataset:273] ",
     "Texture already exists: pic in bad, in element Texture, file data/bad.dts, line 4"},
    {"TakenImage", "<Texture filename=\"pic2\" prefix_images=\"0\"><Image name=\"pic/i\"/></Texture>", "[Dataset:407] ",
     "Image already exists: pic/i in bad, in element Image, file data/bad.dts, line 4"},
    {"TextureTakesImageName", "<CompositeImage name=\"pic2\" size=\"1,1\"/><Texture filename=\"./pic2\"/>",
     "[Dataset:335] ", "Texture already exists: pic2 in bad, in element Texture, file data/bad.dts, line 4"},
    {"TakenImageName", "<CompositeImage name=\"pic/i\" size=\"1,1\"/>", "[Dataset:448] ",
     "CompositeImage already exists: pic/i in bad, in element CompositeImage, file data/bad.dts, line 4"},
    {"MissingCompositeSize", "<CompositeImage name=\"c\" w=\"4\"/>", "",
     "XML property doesn't exist: h, in file data/bad.dts, line 4"},
    {"MissingImageRef", "<CompositeImage name=\"c\" size=\"1,1\">\n<ImageRef name=\"nope\"/></CompositeImage>",
     "[Dataset:1233] ", "Image doesn't exist: nope in bad, in element ImageRef, file data/bad.dts, line 5"},
    {"MissingGroupTexture", "<TextureGroup names=\"pic,nope\"/>", "[Dataset:1211] ",
     "Texture doesn't exist: nope in bad, in element TextureGroup, file data/bad.dts, line 4"},
    {"UnknownObjectType", "<Object type=\"Gizmo\" name=\"g\"/>", "[Dataset:638] ",
     "Unknown class detected in XML file: Gizmo, in file data/bad.dts, line 4"},
    {"TakenObjectName", "<Object type=\"Container\" name=\"kept\"/>", "[Dataset:611] ",
     "Object already exists: kept in bad, in element Object, file data/bad.dts, line 4"},
    {"AnimatorTakesObjectName",
     "<Object type=\"Container\" name=\"o\"><Animator type=\"Rotator\" name=\"good\"/></Object>", "[Dataset:611] ",
     "Object already exists: good in bad, in element Animator, file data/bad.dts, line 4"},
    {"ObjectTakesAnimatorName", "<Object type=\"Container\" name=\"turn\"/>", "[Dataset:611] ",
     "Object already exists: turn in bad, in element Object, file data/bad.dts, line 4"},
    {"MissingType", "<Object type=\"Container\" name=\"o\"><Thing/></Object>", "",
     "XML property doesn't exist: type, in file data/bad.dts, line 4"},
    {"BadRectangle", "<Object type=\"Container\" name=\"o\" rect=\"1,2,3\"/>", "",
     "Cannot convert string '1,2,3' to planar::Rectangle., in element Object, file data/bad.dts, line 4"},
    {"BrokenXml", "<Object type=\"Container\" name=\"o\">", "", "An error occcured parsing XML file 'data/bad.dts'"},
    {"MissingInclude", "<Include path=\"none.dts\"/>", "", "'data/none.dts' could not be opened!"},
    {"IncludeCycle", "<Include path=\"loop.dts\"/>", "",
     "File includes itself: data/bad.dts -> data/loop.dts -> data/loop2.dts -> data/bad.dts"},
    {"ObjectIncludeCycle", "<Object type=\"Container\" name=\"o\"><Include path=\"obj.xml\"/></Object>", "",
     "File includes itself: data/bad.dts -> data/obj.xml -> data/obj.xml"},
    {"IncludeFanOut", "<Include path=\"fan01.dts\"/><Include path=\"fan01.dts\"/>", "",
     "Dataset 'bad' reads more than 4096 files in one load (includes fanning out?): data/bad.dts -> data/fan01.dts -> "
     "data/fan02.dts -> "},
    {"ObjectFanOut", "<Include path=\"wide.dts\"/>", "",
     "Dataset 'bad' builds more than 65536 objects and animators in one load (includes repeated?): data/bad.dts -> "
     "data/wide.dts -> data/many.xml"},
    {"CompositeFanOut", "<Include path=\"composites.dts\"/>", "",
     "CompositeImage 'c7' would draw more than 4096 images through its parts, in element CompositeImage, file "
     "data/composites.dts, line 1"},
};

// Naming the cases by their first field lets a single one be selected by name and keeps that name
// when cases are added or reordered, which a running number would not.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedDataset, testing::ValuesIn(malformedCases),
                         [](const testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

} // namespace
