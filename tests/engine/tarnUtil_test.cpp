// Engine utilities: the user folder from the settings, the fatal error path, relative times and path parts.
#include "engine/tarnUtil.h"

#include <gtest/gtest.h>

#include "base/hexception.h"
#include "engine/TarnLumenEventDelegate.h"
#include "engine/ui/UI.h"
#include "host/sys/MessageBox.h"
#include "ui/CompositeImage.h"
#include "ui/Image.h"
#include "ui/Texture.h"
#include "ui/objects/Object.h"
#include "tests/base/LogCapture.h"
#include "tests/engine/EngineFolders.h"

#include <cstdio>
#include <new>
#include <stdexcept>

using tarn::test::EngineFolders;

namespace
{

// Checks the engine's utility functions: tables of inputs for relative times and path parts, real
// folders for the user folder, and object trees for the two collectors. The fatal error path ends
// the process, so those tests run it in a child and match what its hooks print on stderr. The
// collector tests build their trees from stack objects and take them apart again before the
// objects go out of scope.
TEST(TimeAgo, Table)
{
    const struct
    {
        // The rows sit on both sides of each limit: 59.9 is still "Just now", 60 is a minute.
        // Units round down, so 3599 / 60 = 59.98 gives 59 minutes. A negative age counts as now.
        // The last row is too large for a 32-bit integer as seconds, while its 11574074 days fit.
        float seconds;
        const char* text;
    } cases[] = {
        {-5.0f, "Just now"},
        {0.0f, "Just now"},
        {59.9f, "Just now"},
        {60.0f, "a minute ago"},
        {119.0f, "a minute ago"},
        {120.0f, "a few minutes ago"},
        {299.0f, "a few minutes ago"},
        {300.0f, "5 minutes ago"},
        {3599.0f, "59 minutes ago"},
        {3600.0f, "an hour ago"},
        {7199.0f, "an hour ago"},
        {7200.0f, "2 hours ago"},
        {86399.0f, "23 hours ago"},
        {86400.0f, "a day ago"},
        {3 * 86400.0f, "3 days ago"},
        {1.0e12f, "11574074 days ago"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(tarn::formatTimeAgo(c.seconds), c.text) << c.seconds;
    }
}

TEST(DirectoryOf, Table)
{
    // The cut is made at the last forward slash if there is one, even when a backslash follows:
    // "data/mixed\one.dts" gives "data". Backslashes count only in a path without forward slashes.
    // A path with no separator comes back whole, not empty, while "/one.dts" gives an empty
    // directory.
    const struct
    {
        const char* path;
        const char* directory;
    } cases[] = {
        {"data/chapters/one/one.dts", "data/chapters/one"},
        {"data\\chapters\\one.dts", "data\\chapters"},
        {"data\\mixed/one.dts", "data\\mixed"},
        {"data/mixed\\one.dts", "data"},
        {"one.dts", "one.dts"},
        {"/one.dts", ""},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(tarn::getDirectoryOf(c.path), c.directory) << c.path;
    }
}

// With user_folder_no_unicode at "1" the user's folder is used even with SPM_WIN32_LOCAL_USER,
// which leaves it out in the row with "0". The name is then folded to ASCII: ä is U+00E4, 228 % 26
// = 20, and '@' + 20 is 'T', hence plTyer.
TEST(UserFolder, MethodComesFromTheSettingsAndTheFolderIsKept)
{
    const struct
    {
        const char* noUnicode;
        const char* method;
        const char* expected; // below the data home
    } cases[] = {
        {"", "", "Vostra Games/Game/pl\xc3\xa4yer/"},
        {"0", "SPM_WIN32_LOCAL_USER", "Vostra Games/Game/"},
        {"1", "SPM_WIN32_LOCAL_USER", "Vostra Games/Game/plTyer/"},
        {"1", "", "Vostra Games/Game/plTyer/"},
    };
    for (const auto& c : cases)
    {
        // getUserFolder keeps its first answer, so each case needs its own EngineFolders to start
        // afresh.
        EngineFolders folders;
        // Set after EngineFolders is built, so that this name and not the one from the test
        // folders is in effect.
        host::sys::setEnvironmentVariable("USER", "pl\xc3\xa4yer");
        tarn::config = {{"title", "Game"}, {"user_folder_no_unicode", c.noUnicode}, {"user_folder_method", c.method}};
        const std::string expected = folders.folder.path("home/data/") + c.expected;
        EXPECT_EQ(tarn::getUserFolder(), expected);
        // Asking for the folder also creates it.
        EXPECT_TRUE(std::filesystem::is_directory(expected));

        // A changed title would lead to another path if the folder were worked out again.
        tarn::config["title"] = "Other";
        EXPECT_EQ(tarn::getUserFolder(), expected) << "the first answer stays";
    }
}

// EXPECT_EXIT runs its statement in a child process, so the hooks set there never reach the test
// program and need no restoring.
class FatalError : public ::testing::Test
{
protected:
    // In the dying child: every box and the exit hook report on stderr, where the death test reads them.
    static void reportOnStderr()
    {
        host::sys::setMessageBoxHook(
            [](const host::sys::BoxRequest& request)
            {
                std::fprintf(stderr, "[box %s|%s|icon %d]\n", request.title.c_str(), request.text.c_str(),
                             static_cast<int>(request.icon));
                // Answering at once stands for the user closing the box, so the child goes on to
                // its exit.
                return host::sys::BoxAnswer::Ok;
            });
        stratum::Log::setCallback(
            [](const stratum::String& tag, const stratum::String& text)
            { std::fprintf(stderr, "[log %s|%s]\n", tag.c_str(), text.c_str()); });
        // Printed after the box, this line proves the order: the user sees the message before the
        // exit work starts.
        tarn::exitHook = [] { std::fprintf(stderr, "[exit hook]\n"); };
    }
};

TEST_F(FatalError, ReportLogsTheBlockShowsTheBoxAndExitsWithCodeOne)
{
    // The expected text is a regular expression searched for in stderr, so brackets and bars of
    // the printed format are escaped. It spans log, box and exit hook in one piece, which fixes
    // their order as well as their wording.
    EXPECT_EXIT(
        {
            reportOnStderr();
            tarn::reportFatalException(stratum::_Exception("disk on fire", "where.cpp", 7));
        },
        ::testing::ExitedWithCode(1),
        "\\[log tarn\\|ERROR: \n----------------------\nEXCEPTION: \\[where.cpp:7\\] disk on fire\n"
        "----------------------\n\\]\n"
        "\\[box TARN ERROR!\\|An error has ocurred!\n\nDetails:\n\\[where.cpp:7\\] disk on fire\n---------------\n"
        "Please check if you're running the latest version of the game, it's possible this issue has previously "
        "been reported and fixed.\nIf not, please contact Tech Support responsible for your copy of the game.\n\n"
        "Sorry for the inconvenience!\\|icon 3\\]\n"
        "\\[exit hook\\]");
}

TEST_F(FatalError, ASecondBoxWhileOneShowsReturnsAtOnce)
{
    // reportOnStderr still supplies the exit hook; only its box hook is replaced. The three lines
    // must follow each other directly, so a box line for "Second" would fail the match.
    EXPECT_EXIT(
        {
            reportOnStderr();
            host::sys::setMessageBoxHook(
                [](const host::sys::BoxRequest& request)
                {
                    std::fprintf(stderr, "[box %s]\n", request.title.c_str());
                    // Called while the first box is still open. It must return without a box and
                    // without ending the process, otherwise the next line would not be printed.
                    tarn::showFatalErrorBox("Second", "nested");
                    std::fprintf(stderr, "[second returned]\n");
                    return host::sys::BoxAnswer::Ok;
                });
            tarn::showFatalErrorBox("First", "text");
        },
        ::testing::ExitedWithCode(1), "\\[box First\\]\n\\[second returned\\]\n\\[exit hook\\]");
}

// A UI whose key handling fails with the exception the test names.
class FailingUI : public UI
{
public:
    explicit FailingUI(int kind) : kind(kind) {}
    bool onKeyDown(int) override
    {
        // 0 and 1 pick standard exceptions, any other value the engine's own with its position.
        if (kind == 0)
        {
            throw std::bad_alloc();
        }
        if (kind == 1)
        {
            throw std::runtime_error("disk gone");
        }
        throw stratum::_Exception("engine broke", "where.cpp", 9);
    }

private:
    int kind;
};

// Not only the engine's own exceptions: anything a handler throws is logged and ends in the fatal box and exit code
// 1, not in std::terminate.
TEST_F(FatalError, AnyExceptionOutOfAnInputHandlerIsLoggedAndEndsInTheBox)
{
    // Indexed by kind, so the order must follow the branches of FailingUI::onKeyDown. Standard
    // exceptions appear as "Unexpected failure: " plus their what() text, with a position the
    // pattern leaves open; the engine's exception keeps its own where.cpp:9. The [^\n]* after each
    // stands for the dashed line that closes the block.
    const char* expected[] = {
        "EXCEPTION: \\[[^]]*\\] Unexpected failure: std::bad_alloc\n[^\n]*\n\\]\n\\[box TARN ERROR!",
        "EXCEPTION: \\[[^]]*\\] Unexpected failure: disk gone\n[^\n]*\n\\]\n\\[box TARN ERROR!",
        "EXCEPTION: \\[where.cpp:9\\] engine broke\n[^\n]*\n\\]\n\\[box TARN ERROR!",
    };
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        // The key goes through the event delegate, since a direct call to onKeyDown would bypass
        // the handling under test. The delegate is never handed the UI: constructing it is enough
        // to make it receive the key.
        EXPECT_EXIT(
            {
                reportOnStderr();
                FailingUI failing(kind);
                tarn::eventDelegate.onKeyDown(65);
            },
            ::testing::ExitedWithCode(1), expected[kind]);
    }
}

} // namespace

namespace
{

class ImageHolder : public lumenui::Object
{
public:
    // The images are borrowed, not owned; they have to outlive the holder.
    ImageHolder(const stratum::String& name, harray<lumenui::BaseImage*> images) : Object(name), images(images) {}
    harray<lumenui::BaseImage*> _getUsedImages() override { return images; }
    harray<lumenui::BaseImage*> images;
};

TEST(CollectTextures, EachTextureOnceWithLinksAfterTheirFirstUserAndCompositePartsInOrder)
{
    lumenui::Texture a("a.png", nullptr, false), b("b.png", nullptr, false), linked("a_alpha.png", nullptr, false),
        c("c.png", nullptr, false);
    // linked is used by no image, so it can enter the list only through this link.
    a.addLink(&linked);
    // Two images share texture a to show that it is listed once, and noTexture shows that an image
    // without a texture is skipped.
    lumenui::Image imageA(&a, "ia", planar::Rectangle(0, 0, 1, 1)), imageA2(&a, "ia2", planar::Rectangle(0, 0, 2, 2)),
        imageB(&b, "ib", planar::Rectangle(0, 0, 1, 1)), imageC(&c, "ic", planar::Rectangle(0, 0, 1, 1)),
        noTexture(nullptr, "none", planar::Rectangle(0, 0, 1, 1));
    lumenui::CompositeImage composite("both", planar::Vector2(4, 4));
    // imageC goes in before imageB, so the order of the parts decides when c is found.
    composite.addImageRef(&imageC, planar::Rectangle(0, 0, 2, 2));
    composite.addImageRef(&imageB, planar::Rectangle(2, 2, 2, 2));

    ImageHolder root("root", {&imageB, &noTexture});
    ImageHolder first("first", {&imageA, &imageA2});
    ImageHolder second("second", {&composite});
    root.addChild(&first);
    root.addChild(&second);

    harray<lumenui::Texture*> list;
    tarn::collectTextures(&root, list);
    // root gives b, first gives a and then its link, and second gives c; the composite's b is
    // already listed and is not added again.
    EXPECT_EQ(list, (harray<lumenui::Texture*>{&b, &a, &linked, &c}));
    // A null root adds nothing and leaves the entries already in the list.
    tarn::collectTextures(nullptr, list);
    EXPECT_EQ(list.size(), 4);
    // The children are destroyed before root, as they were declared after it, so they are detached
    // while all three are alive.
    root.removeChild(&first);
    root.removeChild(&second);
}

} // namespace

namespace
{

// An object of the engine's video object class, as the factory will make it.
class VideoStandIn : public lumenui::Object
{
public:
    using Object::Object;
    // The collector cannot know this test class, so it must recognise video objects by the class
    // name they return.
    stratum::String getClassName() const override { return "tarn.VideoObject"; }
};

TEST(CollectVideoObjects, EveryVideoObjectOfTheTreeDepthFirst)
{
    VideoStandIn root("root");
    // panel and other are plain objects: they are not collected, but the walk has to pass through
    // them to reach nested and last.
    lumenui::Object panel("panel");
    VideoStandIn nested("nested");
    VideoStandIn last("last");
    lumenui::Object other("other");
    panel.addChild(&nested);
    root.addChild(&panel);
    root.addChild(&other);
    other.addChild(&last);

    harray<lumenui::Object*> list;
    tarn::collectVideoObjects(&root, list);
    // The starting object counts too. nested comes before last because panel's branch is finished
    // before other is visited.
    EXPECT_EQ(list, (harray<lumenui::Object*>{&root, &nested, &last}));
    tarn::collectVideoObjects(nullptr, list);
    EXPECT_EQ(list.size(), 3);
    // Every link is undone while both of its ends still exist, as these objects also live on the
    // stack.
    other.removeChild(&last);
    root.removeChild(&other);
    root.removeChild(&panel);
    panel.removeChild(&nested);
}

} // namespace
