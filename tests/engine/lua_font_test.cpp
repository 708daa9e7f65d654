// The script table "font": fonts made from the game's font folder, the default font, measuring with a scale
// suffix, destroying, and the renderer's effect settings with the caches they clear.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "text/Font.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "text/ttf/scribttf.h"

namespace tarn::test
{
namespace
{

// Each test gets its own font files, running text libraries and a started script, then drives the
// script table "font" through run() or failureOf() and checks the result in the script or straight
// in the renderer. The constructor writes the files before SetUp() starts anything.
class FontNamespaceTest : public BindingFixture
{
protected:
    FontNamespaceTest()
    {
        // The installed DejaVu Sans, linked into the game's font folder and, under another name, outside it.
        const stratum::String file = scribttf::findSystemFontFile("DejaVu Sans");
        // gtest's ASSERT macros cannot be used in a constructor, so a missing font is only
        // recorded here and the constructor goes on with the path it has.
        EXPECT_NE(file, "") << "the DejaVu fonts are installed by scripts/setup";
        // The folder has to exist before the links are made, since create_symlink makes no parent
        // folders.
        game.makeFolder("data/ui/fonts");
        std::filesystem::create_symlink(std::string(file), game.path("data/ui/fonts/DejaVuSans.ttf"));
        // Seen from the font folder this is ../../Other.ttf, a real font that is there on disk. A
        // refusal to load it by such a path therefore comes from the path and not from a missing
        // file.
        std::filesystem::create_symlink(std::string(file), game.path("data/Other.ttf"));
        // Files in the font folder that are no font: a text, and the font's first 64 bytes.
        game.write("data/ui/fonts/notes.ttf", "These are no glyphs.\n");
        std::ifstream whole(std::string(file), std::ios::binary);
        std::string head(64, '\0');
        whole.read(head.data(), 64);
        game.write("data/ui/fonts/cut.ttf", head);
    }

    void SetUp() override
    {
        // The base fixture comes first and start() last, so both text libraries are already up
        // when the script starts.
        BindingFixture::SetUp();
        scrib::init();
        scribttf::init();
        start();
    }

    void TearDown() override
    {
        // The base is taken down while both libraries still exist, so whatever it closes can still
        // reach them.
        BindingFixture::TearDown();
        scrib::destroy();
        scribttf::destroy();
    }

    // Dereferenced without a null check, so it may be used only between scrib::init() in SetUp()
    // and scrib::destroy() in TearDown().
    static scrib::Renderer& renderer() { return *scrib::mainRenderer; }

    // Lays a text out through the renderer's line cache, so that a later clearing has an entry to report.
    static void fillCache()
    {
        // Needs a font named 'sans'. Text, font, colour and rectangle are the same on every call,
        // so repeated calls share one cache entry and a later clearing reports exactly 1.
        renderer().makeRenderLines("sans", "cached", scrib::Horizontal::Left, scrib::Vertical::Top,
                                   lumen::Color(255, 255, 255, 255), planar::Rectangle(0.0f, 0.0f, 500.0f, 100.0f));
    }

    static stratum::String effects()
    {
        // All settings go into one string, so a step that changes the wrong one fails as well. %g
        // drops trailing zeros: 1.0 reads "1" and 2.5 stays "2.5".
        const planar::Vector2 shadow = renderer().getShadowOffset();
        return stratum::format("shadow %g,%g border %g ideographs %d", shadow.x, shadow.y,
                               renderer().getBorderOffset(), renderer().getUseIdeographWords() ? 1 : 0);
    }
};

TEST_F(FontNamespaceTest, TheFirstFontCreatedBecomesTheDefault)
{
    EXPECT_EQ(run("return font.getDefaultFont()"), "");
    // The empty name stands for the default font, so while there is no default it names nothing.
    EXPECT_EQ(run("return font.exists('')"), "false");
    run("font.create('DejaVuSans.ttf', 'sans', 20, 1)");
    run("font.create('DejaVuSans.ttf', 'big', 40, 1)");
    // Creating 'big' afterwards does not move the default away from 'sans'.
    EXPECT_EQ(run("return font.getDefaultFont()"), "sans");
    EXPECT_EQ(run("return font.exists('')"), "true");
    EXPECT_EQ(run("return font.exists('big')"), "true");
    EXPECT_EQ(run("return font.exists('small')"), "false");
    // Has to be an ASSERT, because the next check dereferences the pointer.
    ASSERT_NE(renderer().getFont("big"), nullptr);
    EXPECT_TRUE(renderer().getFont("big")->isLoaded());

    run("font.setDefaultFont('big')");
    EXPECT_EQ(run("return font.getDefaultFont()"), "big");
    // The empty name is accepted here and removes the default, while an unknown name such as
    // 'serif' is an error.
    run("font.setDefaultFont('')");
    EXPECT_EQ(run("return font.getDefaultFont()"), "");
    EXPECT_EQ(run("return font.exists('')"), "false");
    // With no default left, the next font created takes the place.
    run("font.create('DejaVuSans.ttf', 'third', 12, 1)");
    EXPECT_EQ(run("return font.getDefaultFont()"), "third");
}

TEST_F(FontNamespaceTest, LineHeightAndDescenderArguments)
{
    // Rows 'a' and 'b' show that a line height left out and one of 0 both fall back to the font
    // height of 20. Row 'd' sets everything, so that scale, line height and line offset can be
    // told apart.
    const struct
    {
        const char* arguments;
        float scale;
        float lineHeight;
        float lineOffset; // below 0: the font file's descender
    } cases[] = {
        {"'a', 20, 1", 1.0f, 20.0f, -1.0f},
        {"'b', 20, 1, 0", 1.0f, 20.0f, -1.0f},
        {"'c', 20, 1, 30", 1.0f, 30.0f, -1.0f},
        {"'d', 20, 2, 30, 7", 2.0f, 30.0f, 7.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        run(stratum::String("font.create('DejaVuSans.ttf', ") + c.arguments + ")");
        // Takes the one letter after the opening quote, "'a', 20, 1" giving "a". A font name in
        // the table must therefore be a single character, and a different one in each row, as all
        // the fonts live in the same renderer.
        const stratum::String name = stratum::String(c.arguments).substring(1, 1);
        scrib::Font* font = renderer().getFont(name);
        ASSERT_NE(font, nullptr);
        // Stays 20 in row 'd' too, where the scale is 2: the scale is kept beside the height and
        // not multiplied into it.
        EXPECT_FLOAT_EQ(font->getHeight(), 20.0f);
        EXPECT_FLOAT_EQ(font->getBaseScale(), c.scale);
        EXPECT_FLOAT_EQ(font->getLineHeight(), c.lineHeight);
        // With a descender of 0 the next check could not tell a line offset taken from the font
        // file from one that was simply left at 0.
        EXPECT_NE(font->getDescender(), 0.0f);
        EXPECT_FLOAT_EQ(font->getLineOffset(), c.lineOffset < 0.0f ? font->getDescender() : c.lineOffset);
        // Two lines at the line height and the font's scale, plus the descender term.
        EXPECT_FLOAT_EQ(std::stof(run("return font.getTextHeight('" + name + "', 'one\\ntwo', 1000)")),
                        (2.0f * c.lineHeight + font->getDescender()) * c.scale);
    }
}

TEST_F(FontNamespaceTest, AScaleSuffixIsMeasuredButNotChecked)
{
    run("font.create('DejaVuSans.ttf', 'sans', 20, 1)");
    const float width = std::stof(run("return font.getTextWidth('sans', 'Hello')"));
    EXPECT_GT(width, 0.0f);
    EXPECT_FLOAT_EQ(width, renderer().getTextWidth("sans", "Hello"));
    // The number after the colon multiplies the measured width, and the font is looked up by the
    // part before it. In ':2' further down that part is empty, so the default font is measured at
    // double size.
    EXPECT_FLOAT_EQ(std::stof(run("return font.getTextWidth('sans:0.5', 'Hello')")), 0.5f * width);
    EXPECT_FLOAT_EQ(std::stof(run("return font.getTextWidth('', 'Hello')")), width) << "the default font";
    EXPECT_FLOAT_EQ(std::stof(run("return font.getTextWidth(':2', 'Hello')")), 2.0f * width);
    // The widest line; a width too small for one word wraps it into two lines.
    EXPECT_FLOAT_EQ(std::stof(run("return font.getTextWidth('sans', 'Hi\\nHello')")), width);
    // One 'Hello' fits into 1.5 widths but two need more than 2, so the text breaks at the space
    // and becomes higher than a single line.
    EXPECT_GT(std::stof(run("return font.getTextHeight('sans', 'Hello Hello', 1.5 * " + stratum::format("%g", width) +
                            ")")),
              std::stof(run("return font.getTextHeight('sans', 'Hello', 1000)")));
}

TEST_F(FontNamespaceTest, FailuresNameWhatIsMissing)
{
    // Serves the rows on duplicate names and on measuring, and as the first font it is also the
    // default that is checked at the end.
    run("font.create('DejaVuSans.ttf', 'sans', 20, 1)");
    // The refused calls use the names 'x' and 'y' for new fonts, so that the checks after the
    // loops can show that neither was registered. The path rows cover a font outside the folder,
    // two ways of climbing out of it and a name in the wrong letter case.
    const struct
    {
        const char* code;
        const char* failure;
    } cases[] = {
        {"font.create('Other.ttf', 'x', 20, 1)",
         "Unable to create font resource 'data/ui/fonts/Other.ttf', file not found!"},
        {"font.create('../../Other.ttf', 'x', 20, 1)",
         "Unable to create font resource 'data/ui/fonts/../../Other.ttf', file not found!"},
        {"font.create('a/../../../Other.ttf', 'x', 20, 1)",
         "Unable to create font resource 'data/ui/fonts/a/../../../Other.ttf', file not found!"},
        {"font.create('dejavusans.ttf', 'x', 20, 1)",
         "Unable to create font resource 'data/ui/fonts/dejavusans.ttf', file not found!"},
        {"font.create('notes.ttf', 'x', 20, 1)",
         "Unable to create font resource 'data/ui/fonts/notes.ttf', file is not a font!"},
        {"font.create('cut.ttf', 'x', 20, 1, 0, 2)",
         "Unable to create font resource 'data/ui/fonts/cut.ttf', file is not a font!"},
        {"font.create('DejaVuSans.ttf', 'sans', 20, 1)", "[Renderer:279] 'sans' 'font' already exists in 'scrib'"},
        {"font.create('DejaVuSans.ttf', 'y', 20)", "bad argument #4 to 'create' (number expected, got no value)"},
        {"font.create()", "bad argument #1 to 'create' (string expected, got no value)"},
        {"font.create('DejaVuSans.ttf', 'y', 20, 1, 0, 0, 0)",
         "Error calling create(string, string, number, number, number, number) with 7 arguments, function expects 0 "
         "to 6 arguments."},
        {"font.create('DejaVuSans.ttf', 'y', '20', 1)",
         "Error calling create(string, string, number, number, number, number), passed argument 3 as a string, "
         "expected number"},
        // A height of a billion spent most of a minute rasterising the first glyph texture.
        {"font.create('DejaVuSans.ttf', 'y', 1e9, 1)",
         "Unable to create font 'y', height 1e+09 is not within (0, 512] pixels!"},
        {"font.create('DejaVuSans.ttf', 'y', math.huge, 1)",
         "Unable to create font 'y', height inf is not within (0, 512] pixels!"},
        {"font.create('DejaVuSans.ttf', 'y', 0, 1)", "Unable to create font 'y', height 0 is not within (0, 512] pixels!"},
        {"font.create('DejaVuSans.ttf', 'y', 20, 1e9)", "Unable to create font 'y', scale 1e+09 is not within (0, 16]!"},
        {"font.create('DejaVuSans.ttf', 'y', 20, -1)", "Unable to create font 'y', scale -1 is not within (0, 16]!"},
        {"font.getTextWidth('serif', 'x')", "Error, font 'serif' not found!"},
        {"font.getTextWidth('serif:0.5', 'x')", "Error, font 'serif:0.5' not found!"},
        {"font.getTextHeight('serif', 'x', 100)", "Error, font 'serif' not found!"},
        {"font.getTextHeight('sans', 'x')",
         "Error calling getTextHeight(string, string, number) with 2 arguments, function expects 3 arguments."},
        {"font.exists()", "Error calling exists(string) with 0 arguments, function expects 1 argument."},
        {"font.setShadowOffset(1)",
         "Error calling setShadowOffset(number, number) with 1 arguments, function expects 2 arguments."},
        {"font.setDefaultFont('serif')", "[Renderer:241] 'serif' 'Font' does not exist in 'scrib'"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(failureOf(c.code), c.failure) << c.code;
    }
    // Kept apart because printf may write 0/0 as "nan" or "-nan", and the part compared matches
    // both. It also stops before the upper limit, which is 512 for the height and 16 for the
    // scale.
    for (const char* code : {"font.create('DejaVuSans.ttf', 'y', 0/0, 1)", "font.create('DejaVuSans.ttf', 'y', 20, 0/0)"})
    {
        EXPECT_TRUE(failureOf(code).contains("nan is not within (0, ")) << code << ": " << failureOf(code);
    }
    // Both upper limits belong to the allowed range, so exactly 512 and 16 must still work.
    EXPECT_EQ(run("font.create('DejaVuSans.ttf', 'tallest', 512, 16) return font.exists('tallest')"), "true");
    // The failed change is the 'serif' row. Creating 'tallest' does not touch the default either,
    // since there already is one.
    EXPECT_EQ(run("return font.getDefaultFont()"), "sans") << "a failed change keeps the default";
    EXPECT_EQ(run("return font.exists('x')"), "false");
    EXPECT_EQ(run("return font.exists('y')"), "false") << "a refused call registers nothing";
}

TEST_F(FontNamespaceTest, DestroyingAnUnknownFontOnlyWarnsOutsideDebugMode)
{
    run("font.create('DejaVuSans.ttf', 'sans', 20, 1)");
    run("font.create('DejaVuSans.ttf', 'big', 40, 1)");
    EXPECT_EQ(failureOf("font.destroy('big')"), "");
    EXPECT_EQ(run("return font.exists('big')"), "false");
    EXPECT_EQ(failureOf("font.getTextWidth('big', 'x')"), "Error, font 'big' not found!");

    // Drops earlier lines, so that the comparison below proves the second destroy logs this one
    // warning and nothing else.
    log.clear();
    EXPECT_EQ(failureOf("font.destroy('big')"), "");
    EXPECT_EQ(log.lines(),
              harray<stratum::String>({"[scripting warning] Unable to destroy font 'big', font not found."}));

    // The empty name stands for the default font.
    EXPECT_EQ(failureOf("font.destroy('')"), "");
    EXPECT_EQ(run("return font.exists('sans')"), "false");
    // 'big' went earlier, so no font is left that could be the default.
    EXPECT_EQ(run("return font.getDefaultFont()"), "");
}

TEST_F(FontNamespaceTest, DestroyingAnUnknownFontFailsInDebugMode)
{
    // Set after start(), so the switch works on a script that is already running. The same unknown
    // name that only logged a warning before now raises a script error.
    tarn::config["debug_mode"] = "1";
    EXPECT_EQ(failureOf("font.destroy('big')"), "WARNING: Unable to destroy font 'big', font not found.");
}

TEST_F(FontNamespaceTest, EffectSettingsClearTheTextCachesOnlyWhenTheyChange)
{
    run("font.create('DejaVuSans.ttf', 'sans', 20, 1)");
    // The starting values. The first step sets the shadow to these same numbers and so must clear
    // nothing.
    EXPECT_EQ(effects(), "shadow 1,1 border 1 ideographs 0");
    // The steps build on each other: each row's effects string is the whole state after it, and
    // reordering rows changes what counts as a change. Going from 1,2.5 to 3,2.5 clears, and
    // repeating 3,2.5 does not. In the last row nil counts as false, which is a change from true
    // and clears.
    const struct
    {
        const char* code;
        const char* failure;
        const char* effects;
        bool clears;
    } steps[] = {
        {"font.setShadowOffset(1, 1)", "", "shadow 1,1 border 1 ideographs 0", false},
        {"font.setShadowOffset(1, 2.5)", "", "shadow 1,2.5 border 1 ideographs 0", true},
        {"font.setShadowOffset(3, 2.5)", "", "shadow 3,2.5 border 1 ideographs 0", true},
        {"font.setShadowOffset(3, 2.5)", "", "shadow 3,2.5 border 1 ideographs 0", false},
        {"font.setBorderOffset(1)", "", "shadow 3,2.5 border 1 ideographs 0", false},
        {"font.setBorderOffset(1.5)", "", "shadow 3,2.5 border 1.5 ideographs 0", true},
        {"font.setBorderOffset('2')",
         "Error calling setBorderOffset(number), passed argument 1 as a string, expected number",
         "shadow 3,2.5 border 1.5 ideographs 0", false},
        {"font.setUseIdeographWords(false)", "", "shadow 3,2.5 border 1.5 ideographs 0", false},
        {"font.setUseIdeographWords(true)", "", "shadow 3,2.5 border 1.5 ideographs 1", true},
        {"font.setUseIdeographWords(true)", "", "shadow 3,2.5 border 1.5 ideographs 1", false},
        {"font.setUseIdeographWords(nil)", "", "shadow 3,2.5 border 1.5 ideographs 0", true},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.code);
        // Refilled for each step, because a clearing step leaves the cache without an entry for
        // the next one to report.
        fillCache();
        // Comes after the fill and before the step, so that the log holds only what the step
        // itself writes.
        log.clear();
        EXPECT_EQ(failureOf(step.code), step.failure);
        EXPECT_EQ(effects(), step.effects);
        // Compared with the flag and not just expected to be true, so rows marked false prove that
        // no clearing was logged.
        EXPECT_EQ(log.lines().contains("[scrib] Clearing 1 lines cache entries..."), step.clears);
    }
}

} // namespace
} // namespace tarn::test
