// Particle files: definitions and references in any order, the error texts, the cache that parses each key once
// and hands out copies, and the module's start and stop.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/hexception.h"
#include "particles/Affector.h"
#include "particles/Emitter.h"
#include "particles/Space.h"
#include "particles/System.h"
#include "particles/affectors/TimedAffectors.h"
#include "platform/Texture.h"
#include "tests/particles/ParticleFixture.h"

namespace
{

using lumenparticle::System;

// Shared affectors, and texture and affector references both before and after their definitions.
const char* const SHARED = R"(<ParticleSystem name="sparks">
  <Space name="upper" position="0,10,0">
    <Affector reference="fade"/>
    <Emitter name="a" emission_rate="10" limit="20">
      <Texture reference="dot"/>
    </Emitter>
    <Affector type="Scaler" name="shrink" start_scale="2" end_scale="1"/>
    <Affector reference="shrink"/>
  </Space>
  <Space name="lower">
    <Affector reference="shrink"/>
    <Emitter name="b" emission_rate="10">
      <Texture filename="dot.png" name="dot"/>
    </Emitter>
    <Emitter name="c">
      <Texture filename="dot.png" name="dot"/>
    </Emitter>
  </Space>
  <Affector type="ColorChanger" name="fade" end_color="FF000000"/>
  <Affector type="Rotator" name="unused"/>
  <Affector type="Scaler" name="curve" timings="0:1 1:3"/>
</ParticleSystem>
)";

// Adds nothing to the fixture and only gives these tests a suite of their own. What they take from
// it is write(), whose result is passed on as the system's file name, and the folder behind it.
class ParticleSystemTest : public particles_test::ParticleFixture
{
};

// Keeps the order in which the space holds its affectors and keeps repeats, so comparing the
// result with a list checks order and duplicates at once.
harray<stratum::String> affectorNames(const lumenparticle::Space* space)
{
    harray<stratum::String> names;
    for (const lumenparticle::Affector* affector : space->getAffectors())
    {
        names += affector->getName();
    }
    return names;
}

TEST_F(ParticleSystemTest, DefinitionsAndReferencesResolveInAnyOrder)
{
    // Constructing a System reads nothing yet. The file is parsed in load(), so the getters below
    // are meaningful only after that call.
    System system(write("sparks.xml", SHARED));
    system.load();
    EXPECT_EQ(system.getName(), "sparks");
    ASSERT_EQ(system.getSpaces().size(), 2);
    // "upper" refers to "fade" long before the root defines it, then defines "shrink" in place and
    // refers to it again. The second mention must not add a second entry, hence two names and not
    // three.
    EXPECT_EQ(affectorNames(system.getSpace("upper")), harray<stratum::String>({"fade", "shrink"}))
        << "a space holds each affector once, in document order";
    EXPECT_EQ(affectorNames(system.getSpace("lower")), harray<stratum::String>({"shrink"}));
    // Compares addresses, not names: index 1 in "upper" and index 0 in "lower" are both "shrink",
    // defined in the first space and only referred to in the second.
    EXPECT_EQ(system.getSpace("upper")->getAffectors()[1], system.getSpace("lower")->getAffectors()[0])
        << "one shared object";
    // The four are "shrink", defined inside a space, and "fade", "unused" and "curve" from the
    // root. "unused" counts although no space refers to it.
    EXPECT_EQ(system.getAffectors().size(), 4) << "root-level affectors belong to the system too";
    EXPECT_NE(dynamic_cast<lumenparticle::Affectors::ScalerTimed*>(system.getAffector("curve")), nullptr)
        << "timings turn a Scaler into a ScalerTimed";

    const auto textures = system.getTextures();
    // Emitters "b" and "c" both define "dot" for the same file, and "a" refers to it before either
    // definition. All of that must end in a single entry.
    ASSERT_EQ(textures.size(), 1u) << "one name for the file, defined twice";
    EXPECT_TRUE(textures.hasKey("dot"));
    // Checked before the comparison below, because two null textures would also compare equal.
    EXPECT_NE(system.getEmitter("a")->getTexture(), nullptr);
    EXPECT_EQ(system.getEmitter("a")->getTexture(), system.getEmitter("b")->getTexture());
    EXPECT_EQ(system.getEmitters().size(), 3);
    EXPECT_FLOAT_EQ(system.getSpace("upper")->getPosition().y, 10.0f);
}

TEST_F(ParticleSystemTest, ErrorsNameTheirTextTheFileAndTheLine)
{
    // One broken document and the fragments its error must contain. The label only appears in
    // failure output, and "where" is usually the line but is part of the picture's path in the row
    // about a missing texture file.
    struct Case
    {
        const char* label;
        const char* xml;
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {"unknown affector type", "<S>\n<Space>\n<Affector type=\"Blower\"/></Space></S>",
         "Affector type 'Blower' does not exist!", "line 3"},
        {"misspelt timed type", "<S>\n<Affector type=\"ColourChanger\" timings=\"0:FFFFFFFF 1:FFFFFF00\"/></S>",
         "Affector type 'ColourChanger' does not exist!", "line 2"},
        {"timed type with timings", "<S>\n<Affector type=\"ColorChangerTimed\" timings=\"0:FFFFFFFF 1:FFFFFF00\"/></S>",
         "Affector type 'ColorChangerTimed' cannot have 'timings'! A timed affector is written with the type it times "
         "and 'timings', as in type=\"ColorChanger\".",
         "line 2"},
        {"untimed type with timings", "<S>\n<Affector type=\"Rotator\" timings=\"0:1 1:2\"/></S>",
         "Affector type 'Rotator' cannot have 'timings'!", "line 2"},
        {"dangling affector reference", "<S><Space>\n\n<Affector reference=\"wind\"/></Space></S>",
         "Affector reference 'wind' does not exist!", "line 3"},
        {"dangling texture reference", "<S><Space><Emitter>\n<Texture reference=\"spark\"/></Emitter></Space></S>",
         "Texture reference 'spark' does not exist!", "line 2"},
        {"texture file that cannot be made", "<S><Space><Emitter><Texture filename=\"missing.png\"/></Emitter></Space></S>",
         "] Texture reference 'missing.png' does not exist! Its picture file '", "/missing.png' is missing, in file "},
        {"second name of a registered file",
         "<S><Texture filename=\"dot.png\" name=\"one\"/><Texture filename=\"dot.png\" name=\"two\"/>"
         "<Space><Emitter><Texture reference=\"two\"/></Emitter></Space></S>",
         "Texture reference 'two' does not exist!", "line 1"},
        {"malformed vector", "<S>\n\n<Space position=\"1,2\"/></S>", "Cannot convert string '1,2'", "line 3"},
        {"malformed colour", "<S>\n<Affector type=\"ColorChanger\" start_color=\"white\"/></S>", "Color format",
         "line 2"},
        {"malformed timed vector", "<S>\n<Affector type=\"Resizer\" timings=\"0:1 1:2\"/></S>", "Cannot convert",
         "line 2"},
    };
    for (const Case& c : cases)
    {
        // Each round overwrites the same file and builds its System directly instead of through
        // loadSystem(), so no cached parse of an earlier row can answer for this one.
        System system(write("broken.xml", c.xml));
        try
        {
            system.load();
            // Reached only when load() did not throw. It records the failure without leaving the
            // loop, so the remaining rows still run.
            ADD_FAILURE() << c.label << ": loaded";
        }
        catch (const stratum::_Exception& error)
        {
            // Three separate checks, so a failure shows whether the wording, the file name or the
            // place is missing. Matching fragments leaves the rest of the message free to change.
            EXPECT_TRUE(error.getMessage().contains(c.text)) << c.label << ": " << error.getMessage();
            EXPECT_TRUE(error.getMessage().contains("broken.xml")) << c.label << ": " << error.getMessage();
            EXPECT_TRUE(error.getMessage().contains(c.where)) << c.label << ": " << error.getMessage();
        }
    }
}

TEST_F(ParticleSystemTest, MalformedXmlAndWarningsForUnknownAttributes)
{
    System malformed(write("bad.xml", "<S><Space></S>"));
    EXPECT_THROW(malformed.load(), stratum::_Exception);
    // Nothing was written under this name. The constructor accepts it all the same, and the
    // exception comes from load().
    System missing("absent.xml");
    EXPECT_THROW(missing.load(), stratum::_Exception);

    particles_test::LogCapture log;
    // Unlike the broken documents above, this one must load: an unknown attribute or an unknown
    // word for a known attribute costs a warning, not an exception.
    System system(write("odd.xml", "<S><Space speed=\"3\"><Emitter type=\"box\" colour=\"1\"/></Space></S>"));
    system.load();
    EXPECT_TRUE(log.contains("Property 'speed' does not exist in 'Space"));
    EXPECT_TRUE(log.contains("Property 'colour' does not exist in 'Emitter"));
    EXPECT_TRUE(log.contains("Value 'box' does not exist for property 'type'"));
    // The fragment is common to "is not a number" and "is not a whole number", so this rules out
    // both kinds of numeric warning.
    EXPECT_FALSE(log.contains("' is not a")) << "words are not numbers to check";
}

// A text read as a number that is not one is read as before (0, or the number it starts with) and warned about
// with the file, the line, the attribute and the text.
TEST_F(ParticleSystemTest, TextsThatAreNotNumbersAreWarnedAboutAndReadAsBefore)
{
    particles_test::LogCapture log;
    System system(write("odd.xml", R"(<S>
<Space name="s" pre_update="soon" fixed_time_step="0.02">
<Emitter name="e" emission_rate="lots" life="banana" loops="2.5" limit="20" size="1,1;2,2" scale="1;big"/>
<Affector type="Rotator" name="spin" rotation_speed="fast" randomness="0.5;1.5"/>
<Affector type="Scaler" name="steps" timings="0:1 x:2 1:0"/>
<Affector type="Scaler" name="fine" timings="0:1 0.5:two 1:0"/>
<Affector type="ColorChanger" name="keys" timings="0:FFFFFFFF 1.0:FFFFFF00 nonsense"/>
</Space></S>)"));
    system.load();
    lumenparticle::Space* space = system.getSpace("s");
    ASSERT_NE(space, nullptr);
    lumenparticle::Emitter* emitter = system.getEmitter("e");
    ASSERT_NE(emitter, nullptr);
    // "lots", "banana" and "soon" start with no digits and read as 0, while "2.5" for the whole
    // number of loops reads as 2, the part before the point.
    EXPECT_EQ(emitter->getEmissionRate(), 0.0f);
    EXPECT_EQ(emitter->getMinLife(), 0.0f);
    EXPECT_EQ(emitter->getLoops(), 2);
    EXPECT_EQ(space->getPreUpdate(), 0.0f);
    struct Case
    {
        const char* attribute;
        const char* owner;
        const char* value;
        const char* line;
    };
    // Each row gives the attribute's entire text, not just the bad part: "1;big" is quoted whole
    // although its first half is a number. The "keys" affector has no row, since its colour
    // timings cause no warning of this form even with "nonsense" at the end.
    const Case warned[] = {
        {"pre_update", "s", "soon", "line 2"},     {"emission_rate", "e", "lots", "line 3"},
        {"life", "e", "banana", "line 3"},         {"loops", "e", "2.5", "line 3"},
        {"scale", "e", "1;big", "line 3"},         {"rotation_speed", "spin", "fast", "line 4"},
        {"timings", "steps", "0:1 x:2 1:0", "line 5"}, {"timings", "fine", "0:1 0.5:two 1:0", "line 6"},
    };
    for (const Case& c : warned)
    {
        // The attribute is turned into a std::string because comparing two character pointers with
        // == would compare addresses.
        const char* what = std::string(c.attribute) == "loops" ? "a whole number" : "a number";
        const std::string text = std::string("Attribute '") + c.attribute + "' of '" + c.owner + "' is not " + what +
                                 ": '" + c.value + "', in file odd.xml, " + c.line;
        EXPECT_EQ(log.count(text.c_str()), 1) << text;
    }
    // The total equals the number of rows above. Together with one hit per row, it proves that the
    // valid values, such as the size "1,1;2,2" and the randomness "0.5;1.5", caused no line.
    EXPECT_EQ(log.count("' is not a"), 8) << "numbers, ranges of numbers, vectors and colours pass";
}

// Timings with fewer than two keys are warned about once, where the file has them, however many copies are made.
TEST_F(ParticleSystemTest, TimingsWithoutACurveAreWarnedAboutOnceWithTheirPlace)
{
    particles_test::LogCapture log;
    const stratum::String file = write("timing.xml", "<S><Space>\n<Affector type=\"Scaler\" name=\"one\" "
                                                     "timings=\"0:1\"/></Space></S>");
    // Three systems come from one file: the first call parses it, the second is served from the
    // cache, and the third is made with the copy constructor. Only the parse may warn, since a
    // copy has no file and line to report.
    std::unique_ptr<System> first(lumenparticle::loadSystem(file));
    std::unique_ptr<System> second(lumenparticle::loadSystem(file));
    System third(*first);
    EXPECT_EQ(log.count("Incorrect usage of 'timings' for Affector 'one': '0:1' needs at least two 'time:value' "
                        "keys of different times, in file timing.xml, line 2"),
              1);
    // Counts the shorter fragment as well, so a second warning with a different ending, for
    // instance one without its place, would be noticed.
    EXPECT_EQ(log.count("Incorrect usage of 'timings'"), 1);
}

TEST_F(ParticleSystemTest, SystemNamesComeFromTheRootOrThePath)
{
    // Without a name on the root, the path supplies one. "my.fire.xml" loses everything from its
    // first dot, not just the extension, and "./fx/fire.xml" loses its leading dot but keeps the
    // slash.
    const std::pair<const char*, const char*> cases[] = {
        {"fx/my.fire.xml", "fx/my"},
        {"./fx/fire.xml", "/fx/fire"},
    };
    folder.makeFolder("fx");
    for (const auto& [file, name] : cases)
    {
        folder.write("fx/my.fire.xml", "<S/>");
        folder.write("fx/fire.xml", "<S/>");
        System system(file);
        system.load();
        EXPECT_EQ(system.getName(), name) << file;
    }
    // The name attribute on the root wins over the second constructor argument.
    System named(write("n.xml", "<S name=\"given\"/>"), "other");
    named.load();
    EXPECT_EQ(named.getName(), "given");
}

TEST_F(ParticleSystemTest, OneParsePerKeyAndIndependentCopies)
{
    particles_test::LogCapture log;
    const stratum::String file = write("sparks.xml", SHARED);
    // loadSystem() hands ownership to the caller, so each result goes into its own unique_ptr.
    std::unique_ptr<System> first(lumenparticle::loadSystem(file));
    std::unique_ptr<System> second(lumenparticle::loadSystem(file));
    // The shared texture decodes on the loader thread, which logs too: the lines are counted once it is done.
    lumen::RenderSystem::waitForAsyncTextures();
    EXPECT_EQ(log.count("Loading system: sparks.xml"), 1);
    ASSERT_NE(first.get(), second.get());
    EXPECT_NE(first->getSpace("upper"), second->getSpace("upper"));
    EXPECT_NE(first->getAffector("shrink"), second->getAffector("shrink"));
    // Copying must also redirect the spaces' affector pointers. If they still pointed into the
    // source system, they would dangle once that system is destroyed.
    EXPECT_EQ(first->getSpace("upper")->getAffectors()[1], first->getAffector("shrink"))
        << "a copy's spaces use the copy's own affectors";
    EXPECT_EQ(first->getEmitter("a")->getTexture(), second->getEmitter("a")->getTexture()) << "shared textures";
    // The file says "2", so the text "2.000000" shows that the property is read back from the
    // stored float, not from the original string.
    EXPECT_EQ(first->getAffector("shrink")->getProperty("start_scale"), "2.000000");

    // At a rate of 10, half a second makes about five births due. They must appear in the updated
    // system alone.
    first->getSpaces()[0]->update(0.5f);
    EXPECT_GT(first->getSpaces()[0]->getParticles().size(), 0);
    EXPECT_EQ(second->getSpaces()[0]->getParticles().size(), 0);
    // With the first system gone, the update below would touch freed memory if the second still
    // borrowed spaces or affectors from it.
    first.reset();
    second->getSpaces()[0]->update(0.5f);
    EXPECT_GT(second->getSpaces()[0]->getParticles().size(), 0);

    // The second argument is part of the cache key, so the same file is parsed again. Textures are
    // kept per file instead, which is why the emitter still gets the identical texture object.
    std::unique_ptr<System> renamed(lumenparticle::loadSystem(file, "another"));
    EXPECT_EQ(log.count("Loading system: sparks.xml"), 2) << "another key parses again";
    EXPECT_EQ(renamed->getEmitter("a")->getTexture(), second->getEmitter("a")->getTexture());

    // Forgets the parsed systems and unloads the textures, but the texture objects stay alive: the
    // second system still holds its pointer and can ask it whether it is loaded.
    lumenparticle::clearCache();
    EXPECT_EQ(lumenparticle::findSystem(file), nullptr);
    EXPECT_FALSE(second->getEmitter("a")->getTexture()->isLoaded());
    // Gives draw() living particles to show, because the texture is loaded again only when
    // something is drawn with it.
    second->getSpaces()[0]->update(0.1f);
    second->draw(lumen::Color::White, planar::Vector2());
    EXPECT_TRUE(second->getEmitter("a")->getTexture()->isLoaded()) << "drawing loads it again";
    std::unique_ptr<System> again(lumenparticle::loadSystem(file));
    lumen::RenderSystem::waitForAsyncTextures();
    // Three parses in all: the first load, the one under "another" and the one after the cache was
    // cleared.
    EXPECT_EQ(log.count("Loading system: sparks.xml"), 3);
}

TEST_F(ParticleSystemTest, AFailedLoadIsNeverServedFromTheCache)
{
    // The first space is valid and the second holds the dangling reference, so the error strikes
    // when part of the system has already been built.
    const stratum::String file = write("half.xml", "<S><Space><Emitter/></Space>\n<Space><Affector reference=\"x\"/></Space></S>");
    // The second attempt is the real check: had the first left its half-built system in the cache,
    // this call would return it instead of throwing.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // The delete only matters if the call returns after all. The system is then the caller's
        // to free, and the missing exception is still reported.
        EXPECT_THROW(delete lumenparticle::loadSystem(file), stratum::_Exception) << "attempt " << attempt;
        EXPECT_EQ(lumenparticle::findSystem(file), nullptr);
    }
    write("half.xml", "<S><Space><Emitter/></Space></S>");
    std::unique_ptr<System> mended(lumenparticle::loadSystem(file));
    EXPECT_EQ(mended->getSpaces().size(), 1) << "the mended file is read";
}

TEST_F(ParticleSystemTest, TexturesAreCachedOncePerFile)
{
    // Even with false as the second argument the record ends up in the cache, and the later call
    // with true returns the same object.
    lumenparticle::Texture* uncached = lumenparticle::loadTexture("dot.png", false);
    ASSERT_NE(uncached, nullptr);
    EXPECT_TRUE(uncached->isCached());
    EXPECT_EQ(lumenparticle::loadTexture("dot.png", true), uncached);
    // A missing picture gives null here, not an exception, and must leave no entry under its name.
    EXPECT_EQ(lumenparticle::loadTexture("nothing.png", true), nullptr);
    EXPECT_FALSE(lumenparticle::textureCache.hasKey("nothing.png"));
}

// Forty emitters at their own cap, in two spaces: the system as a whole stops at its bound, says so once, and
// saves up no births for later.
TEST_F(ParticleSystemTest, LivingParticlesOfAllEmittersStopAtTheSystemsBound)
{
    std::string xml = "<ParticleSystem name=\"swarm\">";
    for (const char* space : {"left", "right"})
    {
        xml += std::string("<Space name=\"") + space + "\">";
        for (int i = 0; i < 20; ++i)
        {
            // One step of 0.1 makes 10000 births due per emitter, so about seven of the forty are
            // enough to reach 65536. With a life of 100 nothing dies during the test, so the total
            // cannot dip.
            xml += "<Emitter emission_rate=\"100000\" limit=\"65536\" life=\"100\"/>";
        }
        xml += "</Space>";
    }
    xml += "</ParticleSystem>";
    particles_test::LogCapture log;
    System system(write("swarm.xml", xml));
    system.load();
    ASSERT_EQ(system.getEmitters().size(), 40);
    const auto living = [&] {
        int count = 0;
        for (const lumenparticle::Space* space : system.getSpaces())
        {
            count += space->getAlive();
        }
        return count;
    };
    // The first step already reaches the bound. The other two show that the total neither creeps
    // above it nor falls back.
    for (int step = 0; step < 3; ++step)
    {
        for (lumenparticle::Space* space : system.getSpaces())
        {
            space->update(0.1f);
        }
        EXPECT_EQ(living(), System::kMaxLiving) << step;
    }
    EXPECT_GT(system.getEmitters()[0]->getAlive(), 0);
    // Emitters are served in order, so the first gets its share and the last finds no room.
    EXPECT_EQ(system.getEmitters()[39]->getAlive(), 0);
    // A timer left running would have stored 0.3 seconds, or 30000 births, to be released in one
    // burst as soon as room appeared.
    EXPECT_EQ(system.getEmitters()[39]->getEmissionTimer(), 0.0f);
    EXPECT_EQ(log.count("Particle system 'swarm' ("), 1);
    EXPECT_TRUE(log.contains("keeps at most 65536 living particles; emitter '"));
}

// Forty systems each at its own bound held 2.6 million particles and stalled every frame: all systems together stop
// at one bound, and each space that is cut says so once.
TEST_F(ParticleSystemTest, ParticlesOfAllSystemsTogetherStopAtOneBound)
{
    using lumenparticle::Space;
    // The count covers the whole process, not one system, so the checks below work with the
    // difference from this starting value.
    const int before = Space::heldEverywhere();
    const stratum::String path = write("full.xml", "<ParticleSystem name=\"full\"><Space><Emitter emission_rate=\"10000000\" "
                                               "limit=\"65536\" life=\"100\"/></Space></ParticleSystem>");
    particles_test::LogCapture log;
    std::vector<std::unique_ptr<System>> systems;
    for (int i = 0; i < 40; ++i)
    {
        // Built directly, so each of the forty is a parsed system of its own and not a copy from
        // the cache.
        systems.push_back(std::make_unique<System>(path));
        systems.back()->load();
    }
    for (int step = 0; step < 3; ++step)
    {
        for (const auto& system : systems)
        {
            // 0.1 seconds at this rate makes a million births due, far above the limit of 65536,
            // so one update fills a system if the common bound leaves room.
            system->getSpaces()[0]->update(0.1f);
        }
        EXPECT_EQ(Space::heldEverywhere() - before, Space::kMaxHeldEverywhere) << step;
    }
    // The next lines rest on this ratio: systems 0 and 1 use up the common bound, system 2 is the
    // first to get nothing, and 40 - 2 = 38 spaces report being cut.
    ASSERT_EQ(Space::kMaxHeldEverywhere, 2 * System::kMaxLiving);
    EXPECT_EQ(systems[1]->getSpaces()[0]->getAlive(), System::kMaxLiving);
    EXPECT_EQ(systems[2]->getSpaces()[0]->getAlive(), 0);
    EXPECT_EQ(log.count("All particle systems together hold at most 131072 particles; emitter '"), 38);
    // Destroying the systems must give their share back, or later spaces in the same process would
    // find the bound already used up.
    systems.clear();
    EXPECT_EQ(Space::heldEverywhere(), before);
}

TEST_F(ParticleSystemTest, FactoriesAreRegisteredOnce)
{
    EXPECT_EQ(lumenparticle::affectorFactories.size(), 12u);
    try
    {
        // The factory passed in is a valid one belonging to another type, so the name already
        // being taken is the only reason to refuse it.
        lumenparticle::registerAffectorFactory("Scaler", lumenparticle::affectorFactories["Rotator"]);
        ADD_FAILURE() << "registered twice";
    }
    catch (const stratum::_Exception& error)
    {
        EXPECT_TRUE(error.getMessage().contains("Affector Factory 'Scaler' already exists!"));
    }
}

} // namespace
