// The font registry, font lookup with scales, colour names, settings and cache clearing.
#include <gtest/gtest.h>

#include "tests/base/LogCapture.h"
#include "TestFont.h"
#include "base/hexception.h"
#include "text/Renderer.h"
#include "text/scrib.h"

using tarn::test::LogCapture;

namespace
{

// Counts deletions so ownership can be checked.
class CountedFont : public TestFont
{
public:
    CountedFont(const stratum::String& name, int* deleted) : TestFont(name), deleted(deleted) {}
    ~CountedFont() override { ++*deleted; }
    // Belongs to the test and must outlive the font, because the destructor writes to it.
    int* deleted;
};

} // namespace

TEST(Renderer, DefaultFontIsTheFirstRegisteredAsDefault)
{
    scrib::Renderer renderer;
    renderer.registerFont(new TestFont("a"), true);
    // Asking for the default a second time does not replace the first one.
    renderer.registerFont(new TestFont("b"), true);
    EXPECT_EQ(std::string("a"), std::string(renderer.getDefaultFontName()));
    renderer.setDefaultFont("b");
    EXPECT_EQ(std::string("b"), std::string(renderer.getDefaultFontName()));
    // An empty name is accepted and leaves the renderer without a default, while an unknown name
    // throws, as RegistryFailures checks.
    renderer.setDefaultFont("");
    EXPECT_EQ(std::string(""), std::string(renderer.getDefaultFontName()));
    // An empty name stands for the default font, so without a default there is nothing to find.
    EXPECT_EQ(nullptr, renderer.getFont(""));
    EXPECT_FALSE(renderer.hasFont(""));
}

TEST(Renderer, LookupSetsTheSharedScale)
{
    scrib::Renderer renderer;
    TestFont* a = new TestFont("a");
    TestFont* colon = new TestFont("x:2");
    renderer.registerFont(a, true);
    renderer.registerFont(colon, false);

    // The part after ':' becomes the font's scale. The lookup returns the registered font itself,
    // so the scale changes for everyone who holds it, until the next lookup sets it again.
    EXPECT_EQ(a, renderer.getFont("a:0.5"));
    EXPECT_FLOAT_EQ(0.5f, a->getScale());
    // A name without a scale resets it to 1 instead of leaving the 0.5 of the lookup before.
    EXPECT_EQ(a, renderer.getFont("a"));
    EXPECT_FLOAT_EQ(1.0f, a->getScale());
    // Nothing before the ':' means the default font, here at scale 2.
    EXPECT_EQ(a, renderer.getFont(":2"));
    EXPECT_FLOAT_EQ(2.0f, a->getScale());
    // A scale that is not a number is read as 0; the lookup still succeeds.
    EXPECT_EQ(a, renderer.getFont("a:x"));
    EXPECT_FLOAT_EQ(0.0f, a->getScale());
    EXPECT_EQ(a, renderer.getFont(""));
    EXPECT_FLOAT_EQ(1.0f, a->getScale());
    EXPECT_EQ(nullptr, renderer.getFont("nosuch:2"));
    // A registered name containing ':' is found whole.
    EXPECT_EQ(colon, renderer.getFont("x:2"));
    EXPECT_FLOAT_EQ(1.0f, colon->getScale());
    // Splitting happens at the first ':' only.
    EXPECT_EQ(nullptr, renderer.getFont("x:2:3"));

    EXPECT_TRUE(renderer.hasFont(""));
    EXPECT_TRUE(renderer.hasFont("a"));
    // Unlike getFont(), hasFont() does not split off a scale, so it finds whole registered names
    // only.
    EXPECT_FALSE(renderer.hasFont("a:2"));
}

TEST(Renderer, EmptyNameFindsOnlyARegisteredEmptyName)
{
    scrib::Renderer renderer;
    TestFont* unnamed = new TestFont("");
    renderer.registerFont(unnamed, false);
    // The font was not registered as default, so the lookups below find it by its own empty name
    // and not through the default.
    EXPECT_EQ(std::string(""), std::string(renderer.getDefaultFontName()));
    EXPECT_EQ(unnamed, renderer.getFont(""));
    EXPECT_TRUE(renderer.hasFont(""));
}

TEST(Renderer, UnregisteringTheDefaultPicksTheFirstRemainingName)
{
    scrib::Renderer renderer;
    TestFont* c = new TestFont("c");
    TestFont* b = new TestFont("b");
    TestFont* d = new TestFont("d");
    renderer.registerFont(c, true);
    // 'd' is registered before 'b', yet 'b' becomes the next default: the choice follows the order
    // of the names, not of registration.
    renderer.registerFont(d, false);
    renderer.registerFont(b, false);
    renderer.unregisterFont(c);
    EXPECT_EQ(std::string("b"), std::string(renderer.getDefaultFontName()));
    EXPECT_FALSE(renderer.hasFont("c"));
    delete c; // unregistering does not delete
    renderer.unregisterFont(b);
    renderer.unregisterFont(d);
    // With no font left, the default name becomes empty.
    EXPECT_EQ(std::string(""), std::string(renderer.getDefaultFontName()));
    delete b;
    delete d;
}

TEST(Renderer, RegistryFailures)
{
    scrib::Renderer renderer;
    TestFont* first = new TestFont("a");
    renderer.registerFont(first, true);
    // On the stack on purpose: a refused registration must not take ownership, or the renderer
    // would later delete an object that was never allocated with new.
    TestFont second("a");
    try
    {
        renderer.registerFont(&second, false);
        FAIL() << "a second font named 'a' was accepted";
    }
    catch (const stratum::_Exception& e)
    {
        // The message is compared whole, bracketed prefix included, so a change to any part of it
        // fails here.
        EXPECT_EQ(std::string("[Renderer:279] 'a' 'font' already exists in 'scrib'"), std::string(e.getMessage()));
    }
    // The refused font has not displaced the one already registered.
    EXPECT_EQ(first, renderer.getFont("a"));

    TestFont stranger("s");
    EXPECT_THROW(renderer.unregisterFont(&stranger), stratum::_ResourceNotExistsException);
    EXPECT_THROW(renderer.setDefaultFont("nosuch"), stratum::_ResourceNotExistsException);
    // A failed change of default leaves the old one in place.
    EXPECT_EQ(std::string("a"), std::string(renderer.getDefaultFontName()));
    try
    {
        renderer.destroyFont(nullptr);
        FAIL() << "a null font was accepted";
    }
    catch (const stratum::_Exception& e)
    {
        EXPECT_EQ(std::string("[Renderer:345] Unable to destroy font, NULL argument passed to "
                              "scrib::Renderer::destroyFont()"),
                  std::string(e.getMessage()));
    }
}

TEST(Renderer, DeletesWhatIsStillRegistered)
{
    // Declared outside the block, because the fonts still count their deletion while the renderer
    // is destroyed at its end.
    int deleted = 0;
    {
        scrib::Renderer renderer;
        renderer.registerFont(new CountedFont("a", &deleted), true);
        CountedFont* b = new CountedFont("b", &deleted);
        renderer.registerFont(b, false);
        renderer.destroyFont(b);
        // destroyFont() deletes at once and does not wait for the renderer to go.
        EXPECT_EQ(1, deleted);
        renderer.registerFont(new CountedFont("c", &deleted), false);
    }
    // 'a' and 'c' went with the renderer. 'b' was no longer registered and is not deleted twice,
    // which would give 4.
    EXPECT_EQ(3, deleted);
}

TEST(Renderer, ColourNames)
{
    scrib::Renderer renderer;
    const auto& colors = renderer.getColors();
    // Adding or removing a colour name means changing this count.
    EXPECT_EQ(41u, colors.size());
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"white", "FFFFFFFF"},  {"black", "000000FF"},     {"light_grey", "BFBFBFFF"}, {"dark_aqua", "003F7FFF"},
        {"orange", "FF7F00FF"}, {"dark_pink", "7F003FFF"}, {"light_neon", "BFFF7FFF"}, {"purple", "7F00FFFF"},
    };
    for (const auto& [name, hex] : expected)
    {
        ASSERT_TRUE(colors.hasKey(name)) << name;
        EXPECT_EQ(std::string(hex), std::string(colors.at(name))) << name;
    }
    // Names are case-sensitive.
    EXPECT_FALSE(colors.hasKey("Grey"));
}

TEST(Renderer, ModuleCreatesAndDestroysTheRenderer)
{
    LogCapture log;
    scrib::init();
    ASSERT_NE(nullptr, scrib::mainRenderer);
    scrib::destroy();
    EXPECT_EQ(nullptr, scrib::mainRenderer);
    // A second destroy() must do nothing, not even log: the two lines expected below would
    // otherwise be three.
    scrib::destroy();
    const auto lines = log.texts(LogCapture::Plain);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(std::string("Initializing Scrib."), std::string(lines[0]));
    EXPECT_EQ(std::string("Destroying Scrib."), std::string(lines[1]));
}

TEST(Renderer, SettingsClearTheCachesOnlyWhenTheyChange)
{
    scrib::Renderer renderer;
    TestFont* font = new TestFont("a");
    font->addAscii();
    renderer.registerFont(font, true);
    LogCapture log;
    // Puts entries into the caches, since clearing an empty one logs nothing and could not be
    // counted.
    auto fill = [&]
    {
        renderer.getTextWidth("a", "ab");
        renderer.makeRenderLines("a", "ab", scrib::Horizontal::Left, scrib::Vertical::Top, lumen::Color(),
                                 planar::Rectangle(0, 0, 100, 100));
    };
    // Counts the caches cleared since the last call, then empties the log so that the next count
    // starts from zero.
    auto clears = [&]
    {
        int count = 0;
        for (const auto& text : log.texts(LogCapture::Plain))
        {
            count += text.startsWith("Clearing ") ? 1 : 0;
        }
        log.clear();
        return count;
    };
    fill();
    // These four calls set the values already in force, so the filled caches must survive them.
    renderer.setShadowOffset(planar::Vector2(1, 1));
    renderer.setBorderOffset(1.0f);
    renderer.setUseIdeographWords(false);
    renderer.setDefaultFont("a");
    EXPECT_EQ(0, clears());
    renderer.setShadowOffset(planar::Vector2(2, 2));
    EXPECT_EQ(2, clears()); // lines and line calculation held entries
    renderer.clearCache();
    EXPECT_EQ(0, clears()); // empty caches log nothing
    fill();
    renderer.setBorderOffset(2.0f);
    // Drops the lines logged by the border change, so that the check below sees only those of the
    // ideograph setting.
    log.clear();
    fill();
    renderer.setUseIdeographWords(true);
    const auto texts = log.texts(LogCapture::Plain);
    // Exactly two lines, compared in order: the lines cache is cleared before the line calculation
    // cache, and each held the single entry made by fill().
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ(std::string("Clearing 1 lines cache entries..."), std::string(texts[0]));
    EXPECT_EQ(std::string("Clearing 1 line calculation cache entries..."), std::string(texts[1]));
}
