// The affectors: base properties and the random factor, the changers with their truncating colour arithmetic, the
// forces inside and outside their spheres and the timed curves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "base/hexception.h"
#include "base/hrand.h"
#include "particles/Particle.h"
#include "particles/Space.h"
#include "particles/affectors/CallbackAffector.h"
#include "particles/affectors/Changers.h"
#include "particles/affectors/Forces.h"
#include "particles/affectors/SphereAffectors.h"
#include "particles/affectors/TimedAffectors.h"
#include "tests/particles/ParticleFixture.h"

namespace
{

using namespace lumenparticle;

// Drives single affectors by hand: a test sets properties as text, builds a particle of a chosen
// age, calls update with a time step and compares what changed. Changers and timed curves write
// into the particle itself, while the sphere forces report a displacement through the movement
// vector, which the caller has to apply. LinearForce runs through a real Space instead, because
// its effect on the position shows only once the space moves the particle. Age counts relative to
// life, so a timer of 1 with a life of 2 is halfway.
Particle particleAt(float timer, float life)
{
    Particle particle;
    particle.timer = timer;
    particle.life = life;
    return particle;
}

// Compares the hex texts, so that one check covers all four channels and a failure prints both
// colours in the RRGGBBAA form that the properties use.
void expectColor(const lumen::Color& actual, const lumen::Color& expected, const char* label)
{
    EXPECT_EQ(actual.hex(), expected.hex()) << label;
}

TEST(AffectorBase, NamesRandomnessAndUnknownProperties)
{
    Affectors::Scaler unnamed("");
    // An empty name is replaced by "Affector" and a number; the 8 in the next check is the length
    // of that prefix.
    EXPECT_TRUE(unnamed.getName().startsWith("Affector"));
    EXPECT_TRUE(unnamed.getName().substring(8, -1).isNumber());
    Affectors::Scaler wind("wind");
    EXPECT_EQ(wind.getName(), "wind");

    // Each row is the text set and the text read back. One number sets both ends of the range and
    // is written back as one number; of three numbers the first and last count, so "0.5;1;2"
    // becomes 0.5 to 2. Empty or non-numeric text reads as 0 and is not an error.
    const std::pair<const char*, const char*> randomness[] = {
        {"0.5", "0.500000"}, {"0.5;1.5", "0.500000;1.500000"}, {"0.5;1;2", "0.500000;2.000000"},
        {"", "0.000000"},    {"abc", "0.000000"},
    };
    for (const auto& [text, written] : randomness)
    {
        wind.setProperty("randomness", text);
        EXPECT_EQ(wind.getProperty("randomness"), written) << text;
    }
    particles_test::LogCapture log;
    // An unknown name fails softly: no exception, just false from the setter and an empty text
    // from the getter. Both calls log the same message, hence the count of 2.
    EXPECT_FALSE(wind.setProperty("speed", "3"));
    EXPECT_EQ(wind.getProperty("speed"), "");
    EXPECT_EQ(log.count("Affector property 'speed' does not exist in 'wind'!"), 2);
}

TEST(AffectorBase, OnlyADifferingRandomnessRangeDrawsRandomNumbers)
{
    Affectors::Rotator rotator("spin");
    rotator.setProperty("rotation_speed", "90");
    Particle particle;
    planar::Vector3 movement;
    // Notes the first number that seed 7 gives, then seeds again. If update draws nothing, the
    // next rand15 still returns that first number; if it draws one, the next call returns the
    // second number of the sequence.
    stratum::seedRand15(7);
    const int expected = stratum::rand15();
    stratum::seedRand15(7);
    rotator.update(&particle, 0.5f, movement);
    // 90 degrees per second for 0.5 s is 45, with a random factor of exactly 1.
    EXPECT_FLOAT_EQ(particle.angle, 45.0f);
    EXPECT_EQ(stratum::rand15(), expected) << "randomness (1, 1) draws nothing";
    rotator.setProperty("randomness", "0;2");
    stratum::seedRand15(7);
    rotator.update(&particle, 0.5f, movement);
    EXPECT_NE(stratum::rand15(), expected) << "randomness (0, 2) draws one number";
}

TEST(Changers, ColourScaleAndSizeFollowTheRelativeAge)
{
    Affectors::ColorChanger colors;
    planar::Vector3 movement;
    struct Case
    {
        float timer;
        float life;
        lumen::Color expected;
    };
    // Besides the start, middle and end of a life, the rows cover a timer beyond the life (3 of 2)
    // and a life of 0. Both take the end colour, so neither overshoots the curve nor divides by
    // zero.
    const Case cases[] = {
        {0.0f, 2.0f, lumen::Color(255, 255, 255, 255)},
        {1.0f, 2.0f, lumen::Color(254, 254, 254, 127)}, // 255 x 0.5 truncates to 127, twice
        {2.0f, 2.0f, lumen::Color(255, 255, 255, 0)},
        {3.0f, 2.0f, lumen::Color(255, 255, 255, 0)},
        {0.0f, 0.0f, lumen::Color(255, 255, 255, 0)},
    };
    for (const Case& c : cases)
    {
        Particle particle = particleAt(c.timer, c.life);
        colors.update(&particle, 0.1f, movement);
        expectColor(particle.color, c.expected, stratum::format("%g of %g", c.timer, c.life).c_str());
    }
    EXPECT_EQ(colors.getProperty("end_color"), "FFFFFF00");
    // A malformed colour throws, unlike the malformed randomness text above, which becomes 0.
    EXPECT_THROW(colors.setProperty("start_color", "red"), stratum::_Exception);

    Affectors::Scaler scaler;
    scaler.setProperty("start_scale", "2");
    scaler.setProperty("end_scale", "1");
    // Halfway between 2 and 1 is 1.5. The same particle serves the Resizer below, which changes
    // its size and not its scale.
    Particle half = particleAt(1.0f, 2.0f);
    scaler.update(&half, 0.1f, movement);
    EXPECT_FLOAT_EQ(half.scale, 1.5f);

    Affectors::Resizer resizer;
    // The start size stays at its default of 1,1, so halfway gives (1 + 3) / 2 = 2 and (1 + 5) / 2
    // = 3.
    resizer.setProperty("end_size", "3,5");
    resizer.update(&half, 0.1f, movement);
    EXPECT_FLOAT_EQ(half.size.x, 2.0f);
    EXPECT_FLOAT_EQ(half.size.y, 3.0f);
    // A size needs two numbers; a single one is rejected and not used for both axes.
    EXPECT_THROW(resizer.setProperty("start_size", "1"), stratum::_Exception);
}

TEST(Forces, LinearForceAcceleratesAndTheSpaceMovesByTheNewDirection)
{
    Space space;
    Affectors::LinearForce force;
    force.setProperty("direction", "0,10,0");
    space.addAffector(&force);
    Particle* particle = new Particle();
    // The life must be longer than the step of 0.1 s, so that the particle is still there to be
    // measured.
    particle->life = 10.0f;
    // A particle reaches the space in two steps: it is set as pending, then _addNewParticle takes
    // it in, here with no time already elapsed.
    space.pendingParticle = particle;
    space._addNewParticle(0.0f);
    space.update(0.1f);
    // An acceleration of 10 for 0.1 s gives a speed of 1, and that speed for 0.1 s gives 0.1.
    // Moving the particle before applying the force would leave it at 0.
    EXPECT_FLOAT_EQ(particle->direction.y, 1.0f);
    EXPECT_FLOAT_EQ(particle->position.y, 0.1f);
}

TEST(Forces, SphereAffectorsInsideOnAndOutsideTheirRadius)
{
    struct Case
    {
        const char* label;
        // Points at one of the three affectors declared below, so rows that name the same one
        // share its settings.
        Affector* affector;
        float distance;
        planar::Vector3 expected; // movement for a step of 1 s, particle at (distance, 0, 0) from the centre
    };
    Affectors::ForceField field;
    field.setProperty("direction", "1,0,0");
    Affectors::Attractor attractor;
    Affectors::Revolutor revolutor;
    // The default radius is 10, so a distance of 5 is halfway and gives 0.25 of movement. The
    // effect fades to 0 at the radius itself, so a particle crossing it feels no jump. Close to
    // the centre the attractor stops pulling, and the revolutor has no arm to turn.
    const Case cases[] = {
        {"force field at 5", &field, 5.0f, {0.25f, 0.0f, 0.0f}},
        {"force field at the radius", &field, 10.0f, {0.0f, 0.0f, 0.0f}},
        {"force field outside", &field, 10.5f, {0.0f, 0.0f, 0.0f}},
        {"attractor at 5 pulls back", &attractor, 5.0f, {-0.25f, 0.0f, 0.0f}},
        {"attractor at 0.1", &attractor, 0.1f, {0.0f, 0.0f, 0.0f}},
        {"revolutor at the radius", &revolutor, 10.0f, {0.0f, 0.0f, 0.0f}},
        {"revolutor at the centre", &revolutor, 0.0f, {0.0f, 0.0f, 0.0f}},
    };
    Space space;
    // The sphere's centre moves with its space. An affector that ignored this position would see
    // the particles over 100 units away and give no movement, which the two rows at distance 5
    // would catch.
    space.setProperty("position", "100,50,0");
    for (const Case& c : cases)
    {
        Particle particle;
        particle.position = planar::Vector3(100.0f + c.distance, 50.0f, 0.0f);
        planar::Vector3 movement;
        // Linked by hand because the affectors are never added to the space; update needs the link
        // to find the centre.
        c.affector->space = &space;
        c.affector->update(&particle, 1.0f, movement);
        EXPECT_NEAR(movement.x, c.expected.x, 1e-5f) << c.label;
        EXPECT_NEAR(movement.y, c.expected.y, 1e-5f) << c.label;
        EXPECT_NEAR(movement.z, c.expected.z, 1e-5f) << c.label;
    }
}

TEST(Forces, RevolutorTurnsAboutItsAxis)
{
    // No space is set here, so the sphere is centred on the origin and the particle's position is
    // also its offset from the centre.
    Affectors::Revolutor revolutor;
    revolutor.setProperty("axis", "0,0,1");
    revolutor.setProperty("clockwise", "false");
    // Booleans are written back as "0" or "1", whichever word was used to set them.
    EXPECT_EQ(revolutor.getProperty("clockwise"), "0");
    Particle particle;
    particle.position = planar::Vector3(5.0f, 0.0f, 0.0f);
    planar::Vector3 movement;
    // Half way to the radius: half a turn per second, a quarter turn in 0.5 s, counter-clockwise about +z.
    revolutor.update(&particle, 0.5f, movement);
    // update leaves the position alone and returns the displacement, so the two are added: (5, 0)
    // turned by a quarter about +z is (0, 5).
    EXPECT_NEAR(particle.position.x + movement.x, 0.0f, 1e-4f);
    EXPECT_NEAR(particle.position.y + movement.y, 5.0f, 1e-4f);
    revolutor.setProperty("clockwise", "yes");
    EXPECT_EQ(revolutor.getProperty("clockwise"), "1");
}

// The distance and the radius are both 0 here, and 0 / 0 in the falloff would be NaN. Once added
// to a position, NaN would stay there for the rest of the particle's life.
TEST(Forces, ForceFieldOfRadiusZeroNeverMakesNaN)
{
    Affectors::ForceField field;
    field.setProperty("radius", "0");
    Particle particle; // exactly at the centre
    planar::Vector3 movement;
    field.update(&particle, 0.1f, movement);
    EXPECT_FALSE(std::isnan(movement.x) || std::isnan(movement.y) || std::isnan(movement.z));
    EXPECT_EQ(movement.z, 0.0f);
}

TEST(CallbackAffectorTest, StoresAnyPropertyAndCallsTheCallback)
{
    particles_test::LogCapture log;
    Affectors::CallbackAffector affector("cb");
    // This affector keeps names it does not know, where the others refuse them. Reading a name
    // that was never set still logs, and that is the one message counted below.
    EXPECT_TRUE(affector.setProperty("color", "red"));
    EXPECT_EQ(affector.getProperty("color"), "red");
    EXPECT_EQ(affector.getProperty("speed"), "");
    EXPECT_EQ(log.count("Affector property"), 1);
    Particle particle;
    planar::Vector3 movement;
    affector.update(&particle, 0.1f, movement); // no callback: nothing
    // The callback gets the particle, the time step and the movement by reference, so it can
    // change both outputs. 0.25 and 2 are exact as floats, which allows EXPECT_EQ below.
    affector.updateCallback = [](Affectors::CallbackAffector*, Particle* p, float dt, planar::Vector3& m) {
        p->angle = dt;
        m.x = 2.0f;
    };
    affector.update(&particle, 0.25f, movement);
    EXPECT_EQ(particle.angle, 0.25f);
    EXPECT_EQ(movement.x, 2.0f);
}

TEST(TimedAffectors, ColourKeysInterpolateInAnyOrder)
{
    // The same three keys, sorted and shuffled; both texts must give the same curve.
    for (const char* timings : {"0:FFFFFFFF 0.5:FF0000FF 1:FFFFFF00", "1:FFFFFF00 0:FFFFFFFF 0.5:FF0000FF"})
    {
        Affectors::ColorChangerTimed affector;
        affector.setProperty("timings", timings);
        planar::Vector3 movement;
        Particle quarter = particleAt(0.25f, 1.0f);
        affector.update(&quarter, 0.1f, movement);
        // Age 0.25 lies midway between the white key at 0 and the red one at 0.5. Red and alpha
        // are 127 + 127 = 254, green and blue 127 + 0 = 127, as each product truncates before the
        // sum.
        expectColor(quarter.color, lumen::Color(254, 127, 127, 254), timings);
        Particle half = particleAt(0.5f, 1.0f);
        affector.update(&half, 0.1f, movement);
        expectColor(half.color, lumen::Color(255, 0, 0, 255), timings);
    }
}

// The curve's blend computes all four channels at once; it must give what lumen::Color's operators give,
// including the truncation and the clamping of factors outside 0..1 and of NaN.
TEST(TimedAffectors, ColourBlendMatchesTheColourOperators)
{
    // The loop takes these first and random factors after them; its bound of 11 is the length of
    // this list and has to change with it.
    const float factors[] = {0.0f, 1.0f, 0.5f, 0.25f, 0.999999f, 1e-7f, -0.5f, 1.5f, 3.0f, -2.0f, NAN};
    stratum::seedRand15(5);
    // The order in which the four channel arguments are evaluated is unspecified in C++, but it
    // doesn't matter here: both sides of the comparison use the same a and b.
    const auto channel = [] { return static_cast<unsigned char>(stratum::rand15() & 0xFF); };
    for (int i = 0; i < 400; ++i)
    {
        const lumen::Color a(channel(), channel(), channel(), channel());
        const lumen::Color b(channel(), channel(), channel(), channel());
        const float r = i < 11 ? factors[i] : static_cast<float>(stratum::rand15()) / 32767.0f;
        // The factor weighs the first colour and 1 - r the second, so a factor of 1.5 also tests a
        // weight of -0.5, and NaN makes both weights NaN.
        const lumen::Color expected = a * r + b * (1.0f - r);
        EXPECT_EQ(Affectors::ColorTraits::blend(a, r, b).hex(), expected.hex())
            << a.hex() << " x " << r << " + " << b.hex();
    }
}

TEST(TimedAffectors, ScaleCurvesFromTimingTexts)
{
    struct Case
    {
        const char* timings;
        bool warned;
        // Scale at 0%, 20%, 50%, 80% and 100% of the life; -1 where the particle keeps its own scale (7).
        float scales[5];
    };
    // Ages outside the keys hold the nearest key's value. A comma does not separate keys, so
    // "0:1,1:0" counts as fewer than two and leaves the scale alone, while a double space is
    // harmless. Of two keys at the same time the later one wins: 5 at 0, then 5 x 0.8 = 4 at 20%.
    const Case cases[] = {
        {"0.2:1 0.8:3", false, {1, 1, 2, 3, 3}},
        {"0:1", true, {-1, -1, -1, -1, -1}},
        {"0:1,1:0", true, {-1, -1, -1, -1, -1}},
        {"0:1  1:0", false, {1, 0.8f, 0.5f, 0.2f, 0}},
        {"0:1 0:5 1:0", false, {5, 4, 2.5f, 1, 0}},
    };
    for (const Case& c : cases)
    {
        Affectors::ScalerTimed scaler;
        // Setting succeeds even for a text with too few keys; only the count tells such a text
        // apart.
        EXPECT_TRUE(scaler.setProperty("timings", c.timings));
        // The particle file's loader warns for these (ParticleSystem_test).
        EXPECT_EQ(Affectors::countTimingKeys(c.timings) < 2, c.warned) << c.timings;
        const float ages[5] = {0.0f, 0.2f, 0.5f, 0.8f, 1.0f};
        for (int i = 0; i < 5; ++i)
        {
            Particle particle = particleAt(ages[i] * 2.0f, 2.0f);
            // No row expects 7, so finding it afterwards proves that the affector did not write
            // the scale.
            particle.scale = 7.0f;
            planar::Vector3 movement;
            scaler.update(&particle, 0.1f, movement);
            EXPECT_NEAR(particle.scale, c.scales[i] < 0 ? 7.0f : c.scales[i], 1e-5f) << c.timings << " at " << ages[i];
        }
    }
    Affectors::ScalerTimed lifeless;
    Particle dead = particleAt(0.0f, 0.0f);
    planar::Vector3 movement;
    lifeless.update(&dead, 0.1f, movement);
    EXPECT_EQ(dead.scale, 0.0f) << "a particle without life takes the last key";
}

TEST(TimedAffectors, WrittenTimingsReadBackAsTheSameKeys)
{
    Affectors::ResizerTimed resizer;
    EXPECT_EQ(resizer.getProperty("timings"), "0.000000:1.000000,1.000000 1.000000:0.000000,0.000000");
    resizer.setProperty("timings", "0:1,2 0.25:3,4 1:5,6");
    Affectors::ResizerTimed copy;
    // Properties are written with six decimals. The times and sizes chosen here survive that
    // exactly, so the keys can be compared without a tolerance.
    copy.setProperty("timings", resizer.getProperty("timings"));
    EXPECT_EQ(copy.getTimes(), resizer.getTimes());
    ASSERT_EQ(copy.getValues().size(), 3);
    EXPECT_EQ(copy.getValues()[1], planar::Vector2(3.0f, 4.0f));

    Affectors::ScalerTimed scaler;
    scaler.setProperty("timings", "0.5:2 1:0");
    EXPECT_EQ(scaler.getProperty("timings"), "0.500000:2.000000 1.000000:0.000000");

    Affectors::ColorChangerTimed colors;
    // The first key of this text is valid and the second is not. The whole text must be parsed
    // before any key is replaced, or the curve would be left half changed.
    EXPECT_THROW(colors.setProperty("timings", "0:FFFFFFFF 1:nothex"), stratum::_Exception);
    EXPECT_EQ(colors.getProperty("timings"), "0.000000:FFFFFFFF 1.000000:FFFFFF00") << "old keys kept";
}

} // namespace
