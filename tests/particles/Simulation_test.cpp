// Spaces and emitters: fixed and variable steps, the pre-update, emission timing and shapes, removal of dead
// particles and drawing through the render system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "base/hexception.h"
#include "base/hrand.h"
#include "particles/Emitter.h"
#include "particles/Particle.h"
#include "particles/Space.h"
#include "particles/affectors/CallbackAffector.h"
#include "particles/affectors/Changers.h"
#include "particles/affectors/Forces.h"
#include "particles/affectors/SphereAffectors.h"
#include "particles/affectors/TimedAffectors.h"
#include "platform/Texture.h"
#include "tests/particles/ParticleFixture.h"

namespace
{

using lumenparticle::Emitter;
using lumenparticle::Particle;
using lumenparticle::Space;

// A space with one emitter configured by attribute pairs; the space owns the emitter.
Emitter* addEmitter(Space& space, std::initializer_list<std::pair<const char*, const char*>> properties)
{
    Emitter* emitter = new Emitter();
    // The space takes ownership before the properties are set, because setProperty() can throw on
    // a malformed text and the emitter would otherwise leak. The returned pointer is borrowed and
    // valid only while the space lives.
    space.addEmitter(emitter);
    for (const auto& [name, value] : properties)
    {
        // Pairs are applied in the order written, so a later pair wins over an earlier one. The
        // result is ignored here, which means a misspelt name does not fail the test by itself.
        emitter->setProperty(name, value);
    }
    return emitter;
}

TEST(SpaceSteps, FixedStepsRunPerFrameAndCarryTheRest)
{
    struct Case
    {
        float fixed;
        std::vector<float> frames;
        std::vector<int> steps;
    };
    // In the first row, 0.05 holds two steps of 0.02 and leaves 0.01. The next frame then has
    // 0.06, which is three steps with nothing left, and the third frame again gives two. A fixed
    // step of 0 means one step per frame, as long as the frame itself.
    const Case cases[] = {
        {0.02f, {0.05f, 0.05f, 0.05f}, {2, 3, 2}},
        {0.1f, {0.05f}, {0}},
        {0.0f, {0.05f, 0.3f}, {1, 1}},
    };
    for (const Case& c : cases)
    {
        Space space;
        space.setProperty("fixed_time_step", stratum::String(c.fixed));
        // The emitter needs no properties, since only its clock is read to find out how many steps
        // ran.
        Emitter* emitter = addEmitter(space, {});
        float previous = 0.0f;
        for (std::size_t i = 0; i < c.frames.size(); ++i)
        {
            space.update(c.frames[i]);
            const float step = c.fixed > 0.0f ? c.fixed : c.frames[i];
            // Steps are counted from the time the emitter gained: 0.04 gained at 0.02 per step is
            // 2. Rounding absorbs the small float error in the sum.
            EXPECT_EQ(std::lround((emitter->getTime() - previous) / step), c.steps[i]) << c.fixed << " frame " << i;
            previous = emitter->getTime();
        }
        if (c.fixed == 0.1f)
        {
            EXPECT_FALSE(space.isPreUpdated()) << "no step ran, so neither did the pre-update";
        }
    }
}

TEST(SpaceSteps, PreUpdateRunsTenCallsPerSecondOnceUntilReset)
{
    Space space;
    space.setProperty("pre_update", "0.5");
    Emitter* emitter = addEmitter(space, {});
    // The remainder is almost a full call and not 0 because the floating-point 0.05 lies slightly
    // above one twentieth, so it fits into 0.5 only nine times.
    space.update(0.1f);
    // 5 calls of 0.05 and one of fmod(0.5, 0.05), just under 0.05, before the frame's own 0.1.
    EXPECT_NEAR(emitter->getTime(), 0.25f + 0.05f + 0.1f, 1e-4f);
    // Adds only its own 0.1 to the 0.4 reached before, which shows that the pre-update did not run
    // a second time.
    space.update(0.1f);
    EXPECT_NEAR(emitter->getTime(), 0.5f, 1e-4f);
    space.reset();
    EXPECT_EQ(emitter->getTime(), 0.0f);
    space.update(0.1f);
    EXPECT_NEAR(emitter->getTime(), 0.4f, 1e-4f) << "reset makes the pre-update run again";
}

TEST(SpaceSteps, DisabledSpaceFreezesItsParticles)
{
    Space space;
    addEmitter(space, {{"emission_rate", "10"}, {"direction", "10,0,0"}, {"life", "5"}});
    space.update(0.1f);
    ASSERT_EQ(space.getParticles().size(), 1);
    // A copy by value: the pointer in the list refers to the live particle, which would change
    // along with whatever it is compared to.
    const Particle before = *space.getParticles()[0];
    space.setEnabled(false);
    // A full second would make ten births due and move the particle by 10 units, so any step that
    // still ran would show clearly.
    space.update(1.0f);
    EXPECT_EQ(space.getParticles()[0]->timer, before.timer);
    EXPECT_EQ(space.getParticles()[0]->position.x, before.position.x);
    space.setEnabled(true);
    space.update(0.1f);
    EXPECT_GT(space.getParticles()[0]->timer, before.timer);
}

TEST(Emission, RateTenOverThreeHundredFiftyMillisecondsMakesThreeParticlesSpreadOverTheStep)
{
    Space space;
    Emitter* emitter = addEmitter(space, {{"emission_rate", "10"}, {"limit", "100"}, {"direction", "10,0,0"}});
    // At a rate of 10 one birth is due per 0.1 seconds: 0.35 gives three and leaves 0.05 on the
    // timer for the next step.
    space.update(0.35f);
    ASSERT_EQ(space.getParticles().size(), 3);
    // Each new particle is advanced by its time offset i x 0.35 / 3.
    const float offsets[3] = {0.0f, 0.35f / 3.0f, 0.7f / 3.0f};
    for (int i = 0; i < 3; ++i)
    {
        // With a speed of 10 the positions are 0, about 1.17 and about 2.33. Without the offsets
        // all three would sit on the same spot.
        EXPECT_NEAR(space.getParticles()[i]->position.x, 10.0f * offsets[i], 1e-4f) << i;
    }
    EXPECT_NEAR(emitter->getEmissionTimer(), 0.05f, 1e-5f);
}

TEST(Emission, LimitCapsLivingParticlesAndRestartsTheInterval)
{
    Space space;
    // The second birth comes at about 0.2 seconds and the third would be due at 0.3, before the
    // first particle dies, so the cap really takes effect.
    Emitter* emitter = addEmitter(space, {{"emission_rate", "10"}, {"limit", "2"}, {"life", "0.45"}});
    int most = 0;
    for (int i = 0; i < 20; ++i)
    {
        space.update(0.05f);
        most = std::max(most, emitter->getAlive());
        if (emitter->getAlive() == 2)
        {
            // While the emitter is full its timer stays at 0, so a death is followed by a full
            // interval and not by an immediate replacement from time saved up.
            EXPECT_EQ(emitter->getEmissionTimer(), 0.0f);
        }
    }
    // Equality checks both sides: the cap was reached and was never exceeded.
    EXPECT_EQ(most, 2);
}

TEST(Emission, LoopsDelaysAndDurations)
{
    struct Case
    {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> properties;
        float step;
        // Whether particles are made during the step that ends at each whole second 1, 2, ...
        std::vector<bool> emitting;
    };
    // In the first row, two seconds of emission, one of pause and two more of emission end the
    // second loop after five seconds, so seconds 6 and 7 are silent. In the second row, 3 loops of
    // 2 seconds fill six seconds without a gap.
    const Case cases[] = {
        {"pause between two loops",
         {{"duration", "2"}, {"loop_delay", "1"}, {"loops", "2"}},
         0.25f,
         {true, true, false, true, true, false, false}},
        {"three loops without pause", {{"duration", "2"}, {"loops", "3"}}, 0.25f, {true, true, true, true, true, true, false, false}},
    };
    for (const Case& c : cases)
    {
        Space space;
        Emitter* emitter = addEmitter(space, c.properties);
        // Set for both rows so that only the loop timing decides: at most about 120 particles are
        // born, well below the limit, and none dies within the test.
        emitter->setProperty("emission_rate", "20");
        emitter->setProperty("limit", "1000");
        emitter->setProperty("life", "100");
        const int perSecond = static_cast<int>(std::lround(1.0f / c.step));
        for (std::size_t second = 0; second < c.emitting.size(); ++second)
        {
            bool made = false;
            for (int i = 0; i < perSecond; ++i)
            {
                // As nothing dies, the list grows only through births. An emitting step of 0.25
                // seconds at a rate of 20 has five due, so a running loop cannot be mistaken for a
                // pause.
                const int before = space.getParticles().size();
                space.update(c.step);
                // The second step of each second, away from the loop ends, decides.
                if (i == 1)
                {
                    made = space.getParticles().size() > before;
                }
            }
            EXPECT_EQ(made, c.emitting[second]) << c.name << ", second " << second + 1;
        }
        EXPECT_EQ(emitter->isRunning(), false) << c.name;
    }
}

TEST(Emission, DurationBelowTheTimersPrecisionEndsItsLoopsInOneStep)
{
    // Subtracting 1e-30 from a float near 0.1 leaves it unchanged, so a loop that waits for its
    // timer to run down would never end. The second value puts the pause between loops into the
    // same situation.
    for (const char* loopDelay : {"0", "1e-30"})
    {
        Space space;
        Emitter* emitter = addEmitter(space, {{"duration", "1e-30"}, {"loop_delay", loopDelay}, {"loops", "3"}});
        emitter->setProperty("emission_rate", "20");
        space.update(0.1f);
        EXPECT_FALSE(emitter->isRunning()) << "loop_delay " << loopDelay;
        // At least three, not exactly three: what matters is that the count gets past the number
        // of loops within a single update.
        EXPECT_GE(emitter->getLoopCount(), 3) << "loop_delay " << loopDelay;
    }
}

TEST(Emission, DelayWaitsThenEmitsWithTheRestOfTheStep)
{
    Space space;
    Emitter* emitter = addEmitter(space, {{"delay", "1"}, {"emission_rate", "10"}, {"limit", "100"}});
    // Three steps reach 0.9 seconds, still inside the delay of 1. The fourth reaches 1.2 and so
    // crosses its end in mid-step.
    for (int i = 0; i < 3; ++i)
    {
        space.update(0.3f);
        EXPECT_EQ(space.getParticles().size(), 0) << "step " << i + 1;
    }
    space.update(0.3f);
    // The 0.2 seconds after the delay give two particles.
    EXPECT_EQ(space.getParticles().size(), 2);
    // The two births use up the 0.2 seconds completely. Time spent waiting must not count towards
    // emission, or more than two would appear.
    EXPECT_NEAR(emitter->getEmissionTimer(), 0.0f, 1e-5f);
}

TEST(Emission, HollowBoxStartsParticlesOnlyAtTheCorners)
{
    Space space;
    // No direction is set, so the particles stay where they start and the coordinates can be
    // compared exactly. A width of 10 around the centre puts the corners at plus and minus 5.
    addEmitter(space, {{"type", "HollowBox"}, {"dimensions", "10,10,0"}, {"emission_rate", "100"}, {"limit", "100"},
                       {"life", "10"}});
    space.update(0.5f);
    // About 50 births are due. So many random picks make it very unlikely that one of the four
    // corners is missed by chance.
    ASSERT_GT(space.getParticles().size(), 20);
    bool seen[2][2] = {};
    for (const Particle* particle : space.getParticles())
    {
        EXPECT_EQ(std::fabs(particle->position.x), 5.0f);
        EXPECT_EQ(std::fabs(particle->position.y), 5.0f);
        EXPECT_EQ(particle->position.z, 0.0f);
        // The signs of x and y serve as indices, giving each corner a flag of its own.
        seen[particle->position.x > 0][particle->position.y > 0] = true;
    }
    EXPECT_TRUE(seen[0][0] && seen[0][1] && seen[1][0] && seen[1][1]) << "all four corners are used";
}

TEST(Emission, RangesAndSingleValues)
{
    Space space;
    addEmitter(space, {{"emission_rate", "100"}, {"limit", "100"}, {"life", "2"}, {"size", "1,1;3,3"},
                       {"scale", "0.5;0.5"}});
    space.update(0.5f);
    // Keeps the loop below from passing on an empty or nearly empty list.
    ASSERT_GT(space.getParticles().size(), 10);
    for (const Particle* particle : space.getParticles())
    {
        EXPECT_EQ(particle->life, 2.0f);
        EXPECT_GE(particle->size.x, 1.0f);
        EXPECT_LE(particle->size.x, 3.0f);
        EXPECT_EQ(particle->size.x, particle->size.y) << "one random number for both components";
        // A range with equal ends must give exactly that value, with no rounding from the
        // interpolation.
        EXPECT_EQ(particle->scale, 0.5f);
    }
}

TEST(EmitterProperties, WordsLimitsAndMalformedTexts)
{
    particles_test::LogCapture log;
    Emitter emitter;
    // Words must match in case: simulate() below writes this type as "Box". The lower-case word is
    // reported and the new emitter remains a Point.
    emitter.setProperty("type", "box");
    EXPECT_EQ(emitter.getType(), Emitter::Point);
    EXPECT_TRUE(log.contains("Value 'box' does not exist for property 'type'"));
    emitter.setProperty("blend_mode", "add");
    EXPECT_EQ(emitter.getBlendMode(), lumen::BlendMode::Add);

    struct Limit
    {
        const char* text;
        int expected;
        bool warned;
    };
    // Negative values are raised to 0 and huge ones cut to the maximum, both with a warning. "abc"
    // also reads as 0, but setProperty() writes no line about the limit for it.
    const Limit limits[] = {{"25", 25, false}, {"-5", 0, true}, {"2000000000", Emitter::kMaxLimit, true},
                            {"abc", 0, false}};
    for (const Limit& limit : limits)
    {
        // A new capture for each row, so that a warning from the row before is not taken for this
        // one's.
        particles_test::LogCapture lines;
        emitter.setProperty("limit", limit.text);
        EXPECT_EQ(emitter.getLimit(), limit.expected) << limit.text;
        EXPECT_EQ(lines.contains("limit"), limit.warned) << limit.text;
    }
    // Each end of a direction range needs three components and the first has only two. Likewise a
    // size takes two and the dimensions take three.
    EXPECT_THROW(emitter.setProperty("direction", "1,2;3,4,5"), stratum::_Exception);
    EXPECT_THROW(emitter.setProperty("size", "1,2,3"), stratum::_Exception);
    EXPECT_THROW(emitter.setProperty("dimensions", "1,2"), stratum::_Exception);
    // Common number parsers accept "nan" as a value. It has to become 0, because comparisons with
    // a NaN are false and range checks would let it through.
    emitter.setProperty("emission_rate", "nan");
    EXPECT_EQ(emitter.getEmissionRate(), 0.0f) << "not-a-number texts read as 0";
    EXPECT_FALSE(emitter.setProperty("speed", "3"));
}

TEST(ParticleRemoval, ParticlesBornDeadAreDeletedOnceAndNeverTouchedAfterwards)
{
    // life 0: each particle is dead as soon as it is made, after its emitter pruned its list for the step.
    Space space;
    Emitter* emitter = addEmitter(space, {{"emission_rate", "100"}, {"limit", "100"}, {"life", "0"}});
    // Each step makes five births due. Repeating the step matters: a pointer left behind in the
    // emitter's list would be followed in the next update, after the particle had been deleted.
    for (int i = 0; i < 10; ++i)
    {
        space.update(0.05f);
        EXPECT_EQ(space.getParticles().size(), 0);
        EXPECT_EQ(emitter->getParticles().size(), 0) << "the emitter holds no particle the space deleted";
    }
}

TEST(ParticleRemoval, ShortLivedParticleBehindALongLivedOneWaitsForIt)
{
    Space space;
    Emitter* emitter = addEmitter(space, {{"emission_rate", "10"}, {"limit", "10"}});
    emitter->setProperty("life", "3");
    space.update(0.1f);
    // A changed life applies only to particles born from now on, so the first keeps its 3 seconds
    // and the second gets 0.5.
    emitter->setProperty("life", "0.5");
    space.update(0.1f);
    ASSERT_EQ(space.getParticles().size(), 2);
    // Stops the births, so from here on the counts can change only through deaths and removal.
    emitter->setProperty("emission_rate", "0");
    space.update(1.0f);
    EXPECT_EQ(space.getParticles().size(), 2) << "the dead one stays behind the living one";
    EXPECT_EQ(space.getAlive(), 1);
    // The first particle is now about 3.1 seconds old and dead as well. Nothing living is left at
    // the front, so both go in the same update.
    space.update(2.0f);
    EXPECT_EQ(space.getParticles().size(), 0);
}

TEST(ParticleRemoval, ANearImmortalFirstParticleKeepsTheListBounded)
{
    Space space;
    // This particle outlives the whole run of 1000 seconds, so removal from the front of the list
    // alone could never clear the dead ones behind it.
    Emitter* emitter = addEmitter(space, {{"emission_rate", "10"}, {"limit", "100"}, {"life", "100000"}});
    space.update(0.1f);
    ASSERT_EQ(space.getParticles().size(), 1);
    emitter->setProperty("life", "0.2");
    // Over the run this makes up to 200000 births, which would pile up behind the first particle
    // if nothing else removed them.
    emitter->setProperty("emission_rate", "200");
    int most = 0;
    int mostInEmitter = 0;
    for (int i = 0; i < 20000; ++i) // 1000 seconds
    {
        space.update(0.05f);
        most = std::max(most, space.getParticles().size());
        mostInEmitter = std::max(mostInEmitter, emitter->getParticles().size());
        int living = 0;
        for (const Particle* particle : space.getParticles())
        {
            living += particle->isAlive() ? 1 : 0;
        }
        // Compares the stored counts with a fresh recount after each step, since removing dead
        // particles from the middle could upset them. ASSERT stops at the first mismatch instead
        // of repeating it thousands of times.
        ASSERT_EQ(space.getAlive(), living) << "step " << i;
        ASSERT_EQ(emitter->getAlive(), living) << "step " << i;
    }
    EXPECT_TRUE(space.getParticles()[0]->isAlive()) << "the first particle still lives";
    // About 40 living at a time (200 per second for 0.2 seconds): dead ones never outnumber them for long.
    EXPECT_LE(most, 2 * 100 + 1);
    EXPECT_LE(mostInEmitter, 2 * 100 + 1);
    // Proves that dead particles do build up for a time. Without that, the upper bounds above
    // would hold trivially.
    EXPECT_GT(most, 40) << "the run did keep dead particles behind the first one for a while";
}

// An affector that only forwards to its class's update: the space must call it rather than the class's own
// step, and a space of these runs every affector through update, particle by particle.
template <typename Base> class Forwarding : public Base
{
public:
    Forwarding() : Base("") {}
    void update(Particle* particle, float timeDelta, planar::Vector3& movement) override
    {
        // Counts the call before passing it on unchanged, so the results must match those of the
        // plain class while the counter shows which way the space went.
        ++calls;
        Base::update(particle, timeDelta, movement);
    }
    int calls = 0;
};

template <typename T> int callsOf(const T& affector)
{
    // Only the Forwarding classes have this counter. The compile-time test drops the branch for
    // the plain ones, where naming the member would not compile, and they report 0.
    if constexpr (requires { affector.calls; })
    {
        return affector.calls;
    }
    return 0;
}

struct Snapshot
{
    // Whole particles rather than pointers, because the space deletes its own when simulate()
    // returns.
    std::vector<Particle> particles;
    std::vector<int> emitterAlive;
    int spaceAlive = 0;
    // The number drawn right after the run. Both runs start from the same seed, so a different
    // count of draws shows up here even if no particle gives it away.
    int nextRandom = 0;
};

// Two emitters whose particles die out of order, and every built-in affector kind with the two that draw
// random numbers around a force field that draws only inside its sphere.
template <template <typename> class Wrap> Snapshot simulate(int steps, int* forwarded = nullptr)
{
    namespace A = lumenparticle::Affectors;
    // The affectors belong to this function and the space gets plain pointers. They are declared
    // before the space, so they are destroyed after it and its pointers stay valid throughout.
    auto linear = std::make_unique<Wrap<A::LinearForce>>();
    linear->setProperty("direction", "0,30,0");
    linear->setProperty("randomness", "0.5;1.5");
    auto field = std::make_unique<Wrap<A::ForceField>>();
    // The sphere covers only part of the area the particles cross, so the number of random draws
    // depends on their positions. A tiny difference in movement would shift each draw that
    // follows.
    field->setProperty("position", "20,20,0");
    field->setProperty("radius", "25");
    field->setProperty("randomness", "0;2");
    auto spin = std::make_unique<Wrap<A::Rotator>>();
    spin->setProperty("rotation_speed", "90");
    spin->setProperty("randomness", "-1;1");
    auto colorKeys = std::make_unique<Wrap<A::ColorChangerTimed>>();
    colorKeys->setProperty("timings", "0:FFFFFFFF 0.3:FF9933CC 1:FF331A00");
    auto scaleKeys = std::make_unique<Wrap<A::ScalerTimed>>();
    scaleKeys->setProperty("timings", "0:1.5 0.5:1 1:0.5");
    auto sizeKeys = std::make_unique<Wrap<A::ResizerTimed>>();
    // The keys cover only 0.2 to 0.9, so particles also pass through the stretches before the
    // first key and after the last.
    sizeKeys->setProperty("timings", "0.2:1,2 0.9:3,1");
    auto color = std::make_unique<Wrap<A::ColorChanger>>();
    color->setProperty("end_color", "00FF0080");
    auto scale = std::make_unique<Wrap<A::Scaler>>();
    auto size = std::make_unique<Wrap<A::Resizer>>();
    std::vector<lumenparticle::Affector*> order = {linear.get(), field.get(),    spin.get(), color.get(), scale.get(),
                                                  size.get(),   colorKeys.get(), scaleKeys.get(), sizeKeys.get()};

    // Seeded before the first update, so both variants draw from the same sequence.
    stratum::seedRand15(99);
    Space space;
    // The ranges of life let a later particle die before an earlier one, which leaves dead ones in
    // the middle of the lists. Braces evaluate their entries from left to right, so the emitters
    // always enter the space in this order.
    std::vector<Emitter*> emitters = {
        addEmitter(space, {{"type", "Box"}, {"dimensions", "40,40,0"}, {"emission_rate", "200"}, {"limit", "40"},
                           {"life", "0.2;1.5"}, {"direction", "-20,-20,0;20,20,0"}}),
        addEmitter(space, {{"emission_rate", "90"}, {"limit", "25"}, {"life", "0.5;1"}, {"angle", "0;90"}}),
    };
    for (lumenparticle::Affector* affector : order)
    {
        space.addAffector(affector);
    }
    for (int i = 0; i < steps; ++i)
    {
        space.update(1.0f / 60.0f);
        for (Emitter* emitter : emitters)
        {
            int living = 0;
            for (const Particle* particle : emitter->getParticles())
            {
                living += particle->isAlive() ? 1 : 0;
            }
            EXPECT_EQ(emitter->getAlive(), living) << "step " << i;
        }
    }
    Snapshot result;
    for (const Particle* particle : space.getParticles())
    {
        result.particles.push_back(*particle);
    }
    for (Emitter* emitter : emitters)
    {
        result.emitterAlive.push_back(emitter->getAlive());
    }
    result.spaceAlive = space.getAlive();
    // Must come after the last update and before anything else draws a number, or it would no
    // longer show how many draws the run made.
    result.nextRandom = stratum::rand15();
    if (forwarded != nullptr)
    {
        *forwarded = callsOf(*linear) + callsOf(*spin) + callsOf(*colorKeys);
    }
    return result;
}

// Passes a type through unchanged, so simulate() can run the built-in classes themselves through
// the same template parameter that takes Forwarding.
template <typename T> using Plain = T;

TEST(SpaceSteps, BuiltInAffectorsStepLikeTheirUpdateCalls)
{
    // 150 steps of a sixtieth are 2.5 seconds, longer than the longest life of 1.5, so particles
    // are born, die and are removed during the run.
    constexpr int kSteps = 150;
    int forwarded = 0;
    const Snapshot stepped = simulate<Plain>(kSteps);
    const Snapshot called = simulate<Forwarding>(kSteps, &forwarded);
    EXPECT_GT(forwarded, 0) << "a subclass's update is called";
    EXPECT_EQ(stepped.nextRandom, called.nextRandom) << "the same random numbers were drawn";
    EXPECT_EQ(stepped.spaceAlive, called.spaceAlive);
    EXPECT_EQ(stepped.emitterAlive, called.emitterAlive);
    ASSERT_EQ(stepped.particles.size(), called.particles.size());
    ASSERT_GT(stepped.particles.size(), static_cast<std::size_t>(stepped.spaceAlive))
        << "the fixture keeps dead particles behind living ones";
    for (std::size_t i = 0; i < stepped.particles.size(); ++i)
    {
        const Particle& a = stepped.particles[i];
        const Particle& b = called.particles[i];
        // The fields are gathered into arrays so that memcmp can compare exact bits, which tells 0
        // from -0 and treats identical NaNs as equal. Comparing whole particles this way could
        // also pick up padding bytes. Both arrays must list the fields in the same order.
        const float fieldsA[] = {a.timer, a.life,   a.position.x, a.position.y, a.position.z, a.direction.x,
                                 a.direction.y, a.direction.z, a.size.x, a.size.y, a.scale, a.angle};
        const float fieldsB[] = {b.timer, b.life,   b.position.x, b.position.y, b.position.z, b.direction.x,
                                 b.direction.y, b.direction.z, b.size.x, b.size.y, b.scale, b.angle};
        EXPECT_EQ(std::memcmp(fieldsA, fieldsB, sizeof fieldsA), 0) << "particle " << i;
        EXPECT_TRUE(a.color == b.color) << "particle " << i;
        EXPECT_EQ(a.emitterSlot, b.emitterSlot);
    }
}

class EmitterDraw : public particles_test::ParticleFixture
{
protected:
    lumen::Texture* dot()
    {
        lumenparticle::Texture* record = lumenparticle::loadTexture("dot.png", false);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // The null case is therefore handled on the next line. The caller must not delete the
        // result, since the cached record provides it.
        EXPECT_NE(record, nullptr);
        return record != nullptr ? record->getTexture() : nullptr;
    }
};

// Must match the vertex layout handed to the device field by field, because verticesOf() copies
// raw bytes into it: three floats, a 32-bit colour and two texture coordinates, 24 bytes in all.
struct Vertex
{
    float x, y, z;
    unsigned int color;
    float u, v;
};

std::vector<Vertex> verticesOf(const host::gfx::CallLog::Draw& draw)
{
    // The number of vertices follows from the byte count, so a draw of 288 bytes gives 12. Copying
    // with memcpy avoids reading the byte buffer through a pointer of another type.
    std::vector<Vertex> result(draw.vertices.size() / sizeof(Vertex));
    std::memcpy(result.data(), draw.vertices.data(), result.size() * sizeof(Vertex));
    return result;
}

TEST_F(EmitterDraw, SixVerticesPerLivingParticleAndOneCallPerEmitter)
{
    Space space;
    Emitter* first = addEmitter(space, {{"emission_rate", "10"}, {"limit", "10"}, {"life", "10"}});
    Emitter* second = addEmitter(space, {{"emission_rate", "30"}, {"limit", "10"}, {"life", "10"}});
    Emitter* bare = addEmitter(space, {{"emission_rate", "30"}, {"limit", "10"}, {"life", "10"}});
    first->setTexture(dot());
    second->setTexture(dot());
    (void)bare; // never given a texture: skipped, not drawn with whatever texture is bound
    // 0.2 seconds give 2 births at a rate of 10 and 6 at a rate of 30, both below the limit. At
    // six vertices each that makes the 12 and 36 expected below.
    space.update(0.2f);
    ASSERT_EQ(first->getAlive(), 2);
    ASSERT_EQ(second->getAlive(), 6);
    // Drops whatever was recorded before, so the counts below cover this one draw call.
    setup->log.clear();
    space.draw(lumen::Color::White, planar::Vector2(100.0f, 50.0f));
    ASSERT_EQ(setup->log.draws.size(), 2u);
    EXPECT_EQ(verticesOf(setup->log.draws[0]).size(), 12u);
    EXPECT_EQ(verticesOf(setup->log.draws[1]).size(), 36u);
    EXPECT_EQ(setup->log.draws[0].type, host::gfx::PrimitiveType::TriangleList);
    // A 32 x 32 texture at size 1 and scale 1 around the offset, the quad's corners in the order V1 V2 V3 V2 V3 V4.
    const std::vector<Vertex> quad = verticesOf(setup->log.draws[0]);
    // The particle has not moved, so its quad is centred on the offset (100, 50). Half of 32 is
    // 16, which gives 84 to 116 across and 34 to 66 down.
    const float expected[6][4] = {{84, 34, 0, 0}, {116, 34, 1, 0}, {84, 66, 0, 1},
                                  {116, 34, 1, 0}, {84, 66, 0, 1}, {116, 66, 1, 1}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(quad[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(quad[i].y, expected[i][1]) << i;
        EXPECT_EQ(quad[i].u, expected[i][2]) << i;
        EXPECT_EQ(quad[i].v, expected[i][3]) << i;
    }
}

TEST_F(EmitterDraw, TransparentParticlesAndTransparentSpacesDrawNothing)
{
    Space space;
    Emitter* emitter = addEmitter(space, {{"emission_rate", "10"}, {"limit", "10"}, {"life", "10"}});
    emitter->setTexture(dot());
    space.update(0.1f);
    setup->log.clear();
    // The colour passed in has zero alpha while the particle itself is opaque. The second half of
    // the test swaps the two.
    space.draw(lumen::Color(255, 255, 255, 0), planar::Vector2());
    EXPECT_EQ(setup->log.draws.size(), 0u);
    // Written straight into the particle and drawn without an update in between, so no step can
    // change the value first.
    space.getParticles()[0]->color.a = 0;
    space.draw(lumen::Color::White, planar::Vector2());
    EXPECT_EQ(setup->log.draws.size(), 0u);
}

TEST_F(EmitterDraw, ReverseRenderingDrawsTheNewestFirst)
{
    Space space;
    Emitter* emitter = addEmitter(space, {{"emission_rate", "10"}, {"limit", "10"}, {"life", "10"},
                                          {"direction", "100,0,0"}, {"reverse_rendering", "1"}});
    emitter->setTexture(dot());
    // Two separate steps give one particle each. The older has moved about 10 units by the end of
    // the second, while the newer is still at the start.
    space.update(0.1f);
    space.update(0.1f);
    ASSERT_EQ(space.getParticles().size(), 2);
    setup->log.clear();
    space.draw(lumen::Color::White, planar::Vector2());
    const std::vector<Vertex> quads = verticesOf(setup->log.draws.at(0));
    ASSERT_EQ(quads.size(), 12u);
    // Index 6 is the first vertex of the second quad, so this compares the same corner of the two
    // particles.
    EXPECT_LT(quads[0].x, quads[6].x) << "the newer particle, nearer the start, comes first";
}

TEST_F(EmitterDraw, EmittersShareOneVertexBufferSizedByTheLargestDraw)
{
    // The buffer is shared by the whole process and may already have grown in earlier tests, so
    // only the change from this value means anything.
    const std::size_t before = Emitter::scratchVertexCount();
    Space space;
    // The limit is large on purpose: a buffer sized by it would need 65536 x 6 = 393216 vertices,
    // while only three particles are drawn.
    Emitter* drawn = addEmitter(space, {{"emission_rate", "10"}, {"limit", "65536"}, {"life", "10"}});
    drawn->setTexture(dot());
    std::vector<std::unique_ptr<Emitter>> copies;
    for (int i = 0; i < 50; ++i)
    {
        copies.push_back(std::make_unique<Emitter>(*drawn));
    }
    EXPECT_EQ(Emitter::scratchVertexCount(), before) << "making emitters allocates no vertices";
    space.update(0.35f);
    ASSERT_EQ(drawn->getAlive(), 3);
    setup->log.clear();
    space.draw(lumen::Color::White, planar::Vector2());
    ASSERT_EQ(setup->log.draws.size(), 1u);
    EXPECT_EQ(verticesOf(setup->log.draws[0]).size(), 18u);
    // Three particles need 18 vertices. The buffer grows to the largest draw so far and does not
    // shrink, so a larger earlier size stays as it was.
    EXPECT_EQ(Emitter::scratchVertexCount(), std::max<std::size_t>(before, 18u));
}

} // namespace
