// The script table "image": properties and composite references, textures made from game data only, images made
// and destroyed by scripts, and the refusals that keep images and textures from being freed while in use.
#include <filesystem>

#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "base/hresource.h"
#include "tests/TestPaths.h"
#include "tests/engine/RecordingRenderer.h"
#include "ui/objects/ImageBox.h"

// Drives the Lua table "image" through scripts and checks the returned text, the error text and,
// for images in use, the C++ objects that hold them. The fixture puts one PNG into the game folder
// and makes a texture of it, which most images created here share. An empty string from failureOf
// means that the script ran without an error. Steps inside a test build on each other, since
// images and references made by one script are read by the next. The path is a macro so that it
// can be joined to the string literals around it.
#define TEXTURE "data/chapters/intro/pic.png"

namespace tarn::test
{
namespace
{

class ImageTest : public BindingFixture
{
protected:
    // The base set-up comes first because game.path is used right after it. The picture has to be
    // in place before createTexture runs, as a file that is not there is refused.
    void SetUp() override
    {
        BindingFixture::SetUp();
        // Without options copy_file throws if the source is missing or the target already exists,
        // so a broken set-up fails here and not in a later check.
        std::filesystem::copy_file(std::filesystem::path(testpaths::data) / "pngsuite" / "basn2c08.png",
                                   game.path("data/chapters/intro/pic.png"));
        start();
        texture = run("return image.createTexture('intro', 'pic.png')");
    }

    // The script error without the source position an engine exception's message starts with.
    stratum::String failureText(const stratum::String& code)
    {
        // For "[a.cpp] Bad" the mark "] " is found at 6 and the text from 8 on, "Bad", is
        // returned. A message without the leading bracket or the mark comes back whole, so the
        // helper also suits errors that carry no position.
        const stratum::String text = failureOf(code);
        const int end = static_cast<int>(text.find("] "));
        return text.startsWith("[") && end > 0 ? text.substring(end + 2, -1) : text;
    }

    // Records what is drawn; the last test reads its log to see that a frame really drew
    // something.
    RecordingRenderer renderer;
    // The name createTexture returned, kept so that the first test can check it.
    stratum::String texture;
};

TEST_F(ImageTest, TexturesComeFromTheGameDataOnly)
{
    EXPECT_EQ(texture, "data/chapters/intro/pic.png");
    EXPECT_EQ(run("return image.textureExists('intro', 'pic.png')"), "true");
    EXPECT_EQ(run("return image.textureExists('intro', 'other.png')"), "false");
    // Remembered before the refused calls, since a lookup that changed the directory and then
    // failed would make later relative paths point elsewhere. It is compared after every row.
    const stratum::String workingDirectory = stratum::Resource::getWorkingDirectory();
    struct Case
    {
        const char* file;
        const char* error;
    };
    // Each element is spelled Case{...} because a bare nested brace list would give the loop no
    // element type to deduce.
    for (const Case& c : {
             // The folder data/chapters/intro lies three levels deep, so four steps up leave the
             // game folder altogether. The backslashes of the drive row are unescaped twice, by
             // C++ and by Lua, which leaves C:\pic.png; the error shows it with a forward slash.
             Case{"/etc/passwd", "Unable to create texture, '/etc/passwd' lies outside the game data"},
             Case{"../../../../pic.png", "Unable to create texture, '../../../../pic.png' lies outside the game data"},
             // A drive letter means nothing here: the name is a file of the chapter's folder.
             Case{"C:\\\\pic.png", "Unable to create texture, 'data/chapters/intro/C:/pic.png' not found"},
             Case{"missing.png", "Unable to create texture, 'data/chapters/intro/missing.png' not found"},
         })
    {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(failureOf(stratum::String("image.createTexture('intro', '") + c.file + "')"), c.error);
        EXPECT_EQ(stratum::Resource::getWorkingDirectory(), workingDirectory);
    }
    // Only the dataset's name is looked for, so the rest of this message may be reworded freely.
    EXPECT_EQ(failureOf("image.createTexture('nowhere', 'pic.png')").contains("nowhere"), true);
}

TEST_F(ImageTest, CreateMakesEveryKindAndLeavesNothingWhenRefused)
{
    struct Case
    {
        const char* code;
        const char* error;
    };
    // The table form makes a plain Image when no type is given, as the error for 'bare' shows, and
    // a CompositeImage needs no texture. The positional form takes dataset, texture, name and four
    // numbers, seven in all; 'short' leaves out the last and is counted as six. The images 'plain'
    // and 'canvas' made here are needed by the checks after the loop.
    for (const Case& c : {
             Case{"image.create({ dataset = 'intro', name = 'plain', texture = '" TEXTURE "', x = 1, y = 2, w = 3, "
                  "h = 4 })",
                  ""},
             Case{"image.create({ type = 'TileImage', dataset = 'intro', name = 'tile', texture = '" TEXTURE "' })",
                  ""},
             Case{"image.create({ type = 'SkinImage', dataset = 'intro', name = 'skin', texture = '" TEXTURE "' })",
                  ""},
             Case{"image.create({ type = 'CompositeImage', dataset = 'intro', name = 'canvas', w = 100, h = 50 })", ""},
             Case{"image.create('intro', '" TEXTURE "', 'positional', 0, 0, 8, 8)", ""},
             Case{"image.create()", "image.create expects at least 1 argument"},
             Case{"image.create({ dataset = 'intro', name = 'bare' })", "Unable to create Image, invalid texture"},
             Case{"image.create({ type = 'Sprite', dataset = 'intro', name = 'odd', texture = '" TEXTURE "' })",
                  "Unable to create image of unknown type 'Sprite'"},
             Case{"image.create('intro', '" TEXTURE "', 'short', 0, 0, 8)", "Error calling image.create(string, "
                                                                            "string, string, number, number, number, "
                                                                            "number) with 6 arguments, function "
                                                                            "expects 7 arguments)"},
         })
    {
        SCOPED_TRACE(c.code);
        // failureText is used because these errors may start with a source position, which would
        // break an exact comparison.
        EXPECT_EQ(failureText(c.code), c.error);
    }
    // The width 3 of 'plain' and the height 50 of 'canvas' add up to 53, so one check proves that
    // both images kept their sizes.
    EXPECT_EQ(run("return image.getProperty('intro.plain', 'w') + image.getProperty('intro.canvas', 'h')"), "53");
    for (const char* name : {"bare", "odd", "short"})
    {
        EXPECT_EQ(run(stratum::String("return image.exists('intro', '") + name + "')"), "false");
    }
    // A taken name, a failing reference and a failing property each leave the new image unregistered and freed.
    EXPECT_FALSE(failureOf("image.create({ dataset = 'intro', name = 'plain', texture = '" TEXTURE "' })").empty());
    // The reference names an image that does not exist, so the creation fails although the
    // composite's own values are in order.
    EXPECT_FALSE(failureOf("image.create({ type = 'CompositeImage', dataset = 'intro', name = 'broken', "
                           "references = { { image = 'intro.nothing', x = 0, y = 0, w = 1, h = 1 } } })")
                     .empty());
    EXPECT_EQ(run("return image.exists('intro', 'broken')"), "false");
    // The second argument is the name inside the dataset, so the full name 'intro.plain' finds
    // nothing even though 'plain' exists.
    EXPECT_EQ(run("return image.exists('intro', 'intro.plain')"), "false");
}

TEST_F(ImageTest, PropertiesAndReferences)
{
    // The plain image has to be created first, because the composite's references look it up by
    // name.
    run("image.create({ dataset = 'intro', name = 'plain', texture = '" TEXTURE "', w = 8, h = 6 }) "
        "image.create({ type = 'CompositeImage', dataset = 'intro', name = 'canvas', w = 100, h = 50, "
        "  references = { { image = 'intro.plain', x = 1, y = 2, w = 3, h = 4 } } })");
    // The result is the number of references, the name, then x, y, w and h run together as 1234.
    // The name comes back without its dataset although it was given as 'intro.plain'.
    EXPECT_EQ(run("local r = image.getProperty('intro.canvas', 'references') "
                  "return #r .. ' ' .. r[1].name .. ' ' .. r[1].x .. r[1].y .. r[1].w .. r[1].h"),
              "1 plain 1234");
    // A name without a dataset is found too.
    EXPECT_EQ(run("return type(image.getProperty('plain', 'w'))"), "number");
    EXPECT_EQ(failureOf("image.setProperty('intro.canvas', 'references', {})"), "");
    EXPECT_EQ(run("return #image.getProperty('intro.canvas', 'references')"), "0");
    // The entry lacks w and h. The list was emptied just before, so the 0 read afterwards shows
    // that no half-read entry was added.
    EXPECT_EQ(failureOf("image.setProperty('intro.canvas', 'references', { { image = 'plain', x = 5, y = 6 } })"),
              "No key in Lua table: 'w'");
    EXPECT_EQ(run("return #image.getProperty('intro.canvas', 'references')"), "0");
    EXPECT_EQ(failureOf("image.getProperty('intro.plain', 'references')"),
              "Unable to get 'references' property on image 'intro.plain', image not a CompositeImage");
    EXPECT_EQ(failureOf("image.getProperty('intro.plain', 'sparkle')"),
              "Image 'intro.plain' has no property named: sparkle");
    EXPECT_EQ(failureOf("image.getProperty('nowhere.plain', 'w')"),
              "Failed fetching image 'nowhere.plain', dataset 'nowhere' not found!");
    // A number is no image name; only the refusal is checked, not its wording.
    EXPECT_EQ(failureOf("image.setProperty(5, 'w', 1)").empty(), false);
    EXPECT_EQ(failureOf("image.setProperty('intro.plain', 'w', 20)"), "");
    EXPECT_EQ(run("return image.getProperty('intro.plain', 'w')"), "20");
}

// A composite drawing itself, directly or through another, would recurse for ever: such a reference is refused and
// the references stay as they were. Shared parts without a cycle are fine.
TEST_F(ImageTest, CompositeReferencesThatCloseACycleAreRefused)
{
    // Both composites start empty so that either can refer to the other later. The function part
    // is a global because the rows below run as scripts of their own and call it.
    run("image.create({ dataset = 'intro', name = 'plain', texture = '" TEXTURE "', w = 8, h = 6 }) "
        "for _, name in ipairs({ 'a', 'b' }) do "
        "  image.create({ type = 'CompositeImage', dataset = 'intro', name = name, w = 10, h = 10 }) end "
        "function part(name) return { image = name, x = 0, y = 0, w = 5, h = 5 } end");
    struct Case
    {
        const char* code;
        const char* error;
    };
    // The order of the rows matters. The first is a composite showing itself, the next two build a
    // to b to plain, and only then would b showing a close the loop. Moved up before the third
    // row, the last one would be accepted.
    for (const Case& c : {
             Case{"image.setProperty('intro.a', 'references', { part('plain'), part('intro.a') })",
                  "Image 'intro.a' cannot refer to image 'intro.a', the reference would close a cycle"},
             Case{"image.setProperty('intro.b', 'references', { part('plain') })", ""},
             Case{"image.setProperty('intro.a', 'references', { part('intro.b'), part('plain') })", ""},
             Case{"image.setProperty('intro.b', 'references', { part('plain'), part('intro.a') })",
                  "Image 'intro.b' cannot refer to image 'intro.a', the reference would close a cycle"},
         })
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(failureOf(c.code), c.error);
    }
    // Two references in the order they were given, b and then plain.
    EXPECT_EQ(run("local r = image.getProperty('intro.a', 'references') return #r .. r[1].name .. r[2].name"),
              "2bplain");
    // The refused list began with a valid part, so a count of 1 shows that the old list stayed and
    // nothing was added to it.
    EXPECT_EQ(run("local r = image.getProperty('intro.b', 'references') return #r .. r[1].name"), "1plain");
}

// Fourteen composites each showing the one before four times drew 4^13 pictures in one frame. References that make
// any composite draw more than the bound are refused, whether the composite changed or one it shows, and the
// references stay as they were.
TEST_F(ImageTest, CompositeReferencesThatFanOutTooFarAreRefused)
{
    // Each level shows the one below four times, so level n draws 4^n pictures once c1 shows four
    // plain ones. fourOf is global for use by the later scripts.
    run("image.create({ dataset = 'intro', name = 'plain', texture = '" TEXTURE "', w = 8, h = 6 }) "
        "for level = 1, 14 do "
        "  image.create({ type = 'CompositeImage', dataset = 'intro', name = 'c' .. level, w = 4, h = 4 }) end "
        "function fourOf(name) "
        "  local parts = {} "
        "  for i = 1, 4 do parts[i] = { image = name, x = i - 1, y = 0, w = 1, h = 1 } end "
        "  return parts end");
    // Built from the top while the lowest is empty: nothing draws anything yet.
    run("for level = 2, 14 do image.setProperty('intro.c' .. level, 'references', fourOf('intro.c' .. (level - 1))) end");
    // The change gives c1 only four pictures, but c7 above it would reach 4^7 = 16384. The refusal
    // therefore names another image than the one being changed, and the checks leave open which of
    // the higher levels it is.
    const stratum::String failure = failureOf("image.setProperty('intro.c1', 'references', fourOf('plain'))");
    EXPECT_TRUE(failure.startsWith("Image 'intro.c1' cannot take these references, image 'intro.c")) << failure;
    EXPECT_TRUE(failure.endsWith("' would draw more than 4096 images through its parts")) << failure;
    // The refused change left c1 empty, so the chain above it still draws nothing.
    EXPECT_EQ(run("return #image.getProperty('intro.c1', 'references')"), "0");
    // Built from the bottom: 4^6 pictures are allowed, 4^7 are not.
    run("for level = 7, 14 do image.setProperty('intro.c' .. level, 'references', {}) end "
        "image.setProperty('intro.c1', 'references', fourOf('plain'))");
    // With c1 showing four pictures, c6 draws 4^6 = 4096, exactly the bound, which is still
    // allowed. Levels 7 and up were emptied before c1 was filled, as c7 would have exceeded the
    // bound and blocked that step.
    EXPECT_EQ(failureOf("for level = 2, 6 do image.setProperty('intro.c' .. level, 'references', "
                        "fourOf('intro.c' .. (level - 1))) end"),
              "");
    // Four times the 4096 pictures of c6 make 16384. Here the image that changes is also the one
    // over the bound, so the message names c7 twice.
    EXPECT_EQ(failureOf("image.setProperty('intro.c7', 'references', fourOf('intro.c6'))"),
              "Image 'intro.c7' cannot take these references, image 'intro.c7' would draw more than 4096 images "
              "through its parts");
    EXPECT_EQ(run("return #image.getProperty('intro.c7', 'references')"), "0");
    // The image shown by the refused composite is untouched and still has its four references to
    // c5.
    EXPECT_EQ(run("local r = image.getProperty('intro.c6', 'references') return #r .. r[1].name"), "4c5");
}

TEST_F(ImageTest, ImagesAndTexturesInUseAreNotDestroyed)
{
    run("image.create({ dataset = 'intro', name = 'shown', texture = '" TEXTURE "', w = 8, h = 8 })");
    auto* box = new lumenui::ImageBox("viewer");
    // The box is registered with the UI chapter and also put under the root, so it is part of the
    // live tree. The error names it as ui.viewer.
    ui->getChapter()->registerObjects(box);
    ui->getRootObject()->addChild(box);
    box->setImageByName("intro.shown");
    EXPECT_EQ(failureOf("image.destroy('intro', 'shown')"),
              "Error destroying image 'intro.shown', another object is using it: ui.viewer");
    // Uses form a chain: the box holds the image and the image holds the texture. Each refusal
    // names the next holder up.
    EXPECT_EQ(failureOf("image.destroyTexture('intro', '" TEXTURE "')"),
              "Error destroying texture '" TEXTURE "', image 'intro.shown' is using it");
    EXPECT_EQ(run("return image.exists('intro', 'shown') and image.textureExists('intro', 'pic.png')"), "true");

    // Letting go of the image is enough; the box itself stays in the tree.
    box->setImage(nullptr);
    // The image goes first, since the texture is refused while an image still uses it.
    EXPECT_EQ(failureOf("image.destroy('intro', 'shown') image.destroyTexture('intro', '" TEXTURE "')"), "");
    // Joined with "or", the answer is false only when both are gone.
    EXPECT_EQ(run("return image.exists('intro', 'shown') or image.textureExists('intro', 'pic.png')"), "false");
    // Missing ones are warnings outside debug mode.
    EXPECT_EQ(failureOf("image.destroy('intro', 'shown') image.destroyTexture('intro', 'gone') "
                        "image.preload('intro', 'gone')"),
              "");
}

// A composite of another dataset and an object registered outside the live tree keep raw pointers to the image
// too: both refuse its destroy, so the next frame draws a live image.
TEST_F(ImageTest, ImagesUsedOutsideTheLiveTreeAreNotDestroyed)
{
    // The composite lives in the dataset 'ui' and its part in 'intro', so a search for users
    // within the image's own dataset would miss it.
    run("image.create({ dataset = 'intro', name = 'part', texture = '" TEXTURE "', w = 8, h = 8 }) "
        "image.create({ dataset = 'intro', name = 'held', texture = '" TEXTURE "', w = 8, h = 8 }) "
        "image.create({ type = 'CompositeImage', dataset = 'ui', name = 'canvas', w = 16, h = 16, "
        "  references = { { image = 'intro.part', x = 0, y = 0, w = 8, h = 8 } } })");
    auto* viewer = new lumenui::ImageBox("viewer");
    ui->getChapter()->registerObjects(viewer);
    ui->getRootObject()->addChild(viewer);
    // The viewer gets an area of its own, the size of the composite it shows, so that it has
    // something to draw.
    viewer->setRect(planar::Rectangle(0.0f, 0.0f, 16.0f, 16.0f));
    viewer->setImageByName("ui.canvas");
    auto* holder = new lumenui::ImageBox("holder");
    // The holder is registered but not added to the root, so walking the tree from there would not
    // find it.
    ui->getChapter()->registerObjects(holder);
    holder->setImageByName("intro.held");

    // The direct user is named, the composite, and not the viewer that shows it.
    EXPECT_EQ(failureOf("image.destroy('intro', 'part')"),
              "Error destroying image 'intro.part', another object is using it: ui.canvas");
    EXPECT_EQ(failureOf("image.destroy('intro', 'held')"),
              "Error destroying image 'intro.held', another object is using it: ui.holder");
    EXPECT_EQ(run("return image.exists('intro', 'part') and image.exists('intro', 'held')"), "true");
    lumen::RenderSystem::waitForAsyncTextures(0.0f);
    // Emptied so that the draws counted below come from this one frame. The wait before it lets
    // pending texture loads settle.
    renderer.setup->log.clear();
    ui->draw();
    // An empty log would mean that nothing was drawn, and then the frame would prove nothing about
    // the images being alive.
    EXPECT_FALSE(renderer.setup->log.draws.empty());

    // Released by both, the images go.
    run("image.setProperty('ui.canvas', 'references', {})");
    holder->setImage(nullptr);
    // The composite's list was emptied and the holder's image unset, so neither refusal applies
    // any longer.
    EXPECT_EQ(failureOf("image.destroy('intro', 'part') image.destroy('intro', 'held')"), "");
    EXPECT_EQ(run("return image.exists('intro', 'part') or image.exists('intro', 'held')"), "false");
}

} // namespace
} // namespace tarn::test
