// The animator's timing model driving a stand-in parent's value: delay, periods, expiry, waves, quantisation,
// growth, acceleration, inherited values, targets and the animator's properties.
#include <gtest/gtest.h>

#include <memory>

#include "../base/LogCapture.h"
#include "StandIn.h"
#include "ui/Event.h"

using namespace lumenui;
using tarn::test::LogCapture;
using tarn::test::ValueAnimator;
using tarn::test::ValueObject;

namespace
{
// A parent holding one value with an animator attached to it, the animator configured after attachment.
struct Rig
{
    // The animator is attached with its default settings, so it has already taken the parent's
    // start value as its offset when a test begins to call set.
    explicit Rig(float start = 0.0f, bool channel = false) : parent("parent", start), animator("animator", channel)
    {
        parent.addChild(&animator);
    }
    // Detaches before either member is destroyed. The animator is declared last and so dies first,
    // while the parent would still hold a pointer to it.
    ~Rig() { parent.removeChild(&animator); }
    // A failed ASSERT_TRUE returns from this function only; the calling test is marked as failed
    // but goes on running.
    void set(const char* key, const char* value) { ASSERT_TRUE(animator.setProperty(key, value)) << key; }
    // Advances in whole steps and never shortens the last one: 1.0 second makes four updates of
    // 0.25, while 0.3 would make two and cover 0.5. The small tolerance keeps rounding in the
    // running sum from adding one more step.
    void run(float seconds, float step = 0.25f)
    {
        for (float done = 0.0f; done < seconds - 1e-4f; done += step)
        {
            parent.update(step);
        }
    }

    ValueObject parent;
    ValueAnimator animator;
};

TEST(Animator, Defaults)
{
    ValueAnimator animator("a");
    EXPECT_EQ(animator.getProperty("function"), "linear");
    EXPECT_EQ(animator.getProperty("periods"), "1.000000");
    EXPECT_EQ(animator.getProperty("amplitude"), "0.500000");
    EXPECT_EQ(animator.getProperty("speed"), "1.000000");
    // Peak to peak is twice the amplitude, here 2 * 0.5.
    EXPECT_EQ(animator.getProperty("peak_to_peak"), "1.000000");
    EXPECT_EQ(animator.getClassName(), "Animator");
    EXPECT_TRUE(animator.isAnimated());
}

TEST(Animator, DelayRunsOutInsideAStep)
{
    Rig rig(7.0f);
    rig.set("delay", "0.3");
    // Attachment took the parent's 7 as the offset; it is replaced so that the expected value
    // comes from the wave alone.
    rig.set("offset", "0");
    rig.set("amplitude", "10");
    // The first step only uses up delay, 0.3 - 0.2 = 0.1, and the parent is not written to while
    // the animator waits.
    rig.parent.update(0.2f);
    EXPECT_NEAR(rig.animator.getDelay(), 0.1f, 1e-5f);
    EXPECT_EQ(rig.parent.writes, 0);
    EXPECT_FALSE(rig.animator.isAnimated());
    EXPECT_TRUE(rig.animator.isWaitingAnimation());
    // The remaining 0.1 of delay is taken from this step and the other 0.1 goes to the timer, so
    // the first value written is 10 * 0.1 = 1 and no time is lost at the boundary.
    rig.parent.update(0.2f);
    EXPECT_TRUE(rig.animator.notifications.contains(Event::AnimationDelayExpired));
    EXPECT_NEAR(rig.animator.getTimer(), 0.1f, 1e-5f);
    EXPECT_EQ(rig.parent.writes, 1);
    EXPECT_NEAR(rig.parent.value, 1.0f, 1e-4f);
}

TEST(Animator, LinearRunEndsOnItsLastValue)
{
    // At speed 0.5 one period takes two seconds. After one second the value is 10 + 20 * 0.5 = 20.
    // At two seconds the run ends, either on 10 + 20 = 30 or, with reset on expiry, back on the
    // offset of 10. The three-second rows show that the final value then stays.
    struct Case
    {
        bool resetOnExpire;
        float seconds;
        float expected;
    } cases[] = {{false, 1.0f, 20.0f}, {false, 2.0f, 30.0f}, {false, 3.0f, 30.0f},
                 {true, 1.0f, 20.0f},  {true, 2.0f, 10.0f},  {true, 3.0f, 10.0f}};
    for (const Case& test : cases)
    {
        Rig rig;
        rig.set("offset", "10");
        rig.set("amplitude", "20");
        rig.set("speed", "0.5");
        rig.set("reset_on_expire", test.resetOnExpire ? "1" : "0");
        rig.run(test.seconds);
        EXPECT_FLOAT_EQ(rig.parent.value, test.expected) << test.resetOnExpire << " after " << test.seconds;
    }
}

TEST(Animator, ExpiryIsNotifiedOnceAndThenNothingIsWritten)
{
    Rig rig;
    rig.set("amplitude", "4");
    rig.set("speed", "2");
    rig.set("periods", "1");
    // At speed 2 a single period lasts half a second, so this step reaches the middle of the run
    // and the next one ends it.
    rig.run(0.25f);
    EXPECT_FALSE(rig.animator.isExpired());
    rig.run(0.5f);
    EXPECT_TRUE(rig.animator.isExpired());
    EXPECT_FALSE(rig.animator.isAnimated());
    EXPECT_EQ(rig.animator.notifications.indexesOf(Event::AnimationExpired).size(), 1);
    EXPECT_FLOAT_EQ(rig.parent.value, 4.0f);
    // The count is taken after expiry, so any write during the following second would show up as a
    // difference.
    const int writes = rig.parent.writes;
    rig.run(1.0f);
    EXPECT_EQ(rig.parent.writes, writes);
    // Winding the timer back makes it move again.
    rig.set("timer", "0.5");
    // More periods are needed as well as the earlier timer. The next step brings the timer to
    // 0.75, which is 1.5 periods at speed 2, and the linear function keeps climbing past the first
    // period: 4 * 1.5 = 6.
    rig.set("periods", "4");
    rig.run(0.25f);
    EXPECT_FLOAT_EQ(rig.parent.value, 6.0f);
}

TEST(Animator, PeriodsEdgeCases)
{
    ValueAnimator none("none"), standing("standing"), endless("endless");
    // With zero periods there is nothing to run, so the animator counts as expired while its timer
    // is still at the start.
    none.setPeriods(0.0f);
    // At zero speed no part of a period is ever covered, so even a timer of 100 seconds does not
    // expire it.
    standing.setSpeed(0.0f);
    standing.setTimer(100.0f);
    // A negative number of periods means endless, whatever the timer says.
    endless.setPeriods(-1.0f);
    endless.setTimer(1e6f);
    EXPECT_TRUE(none.isExpired());
    EXPECT_FALSE(standing.isExpired());
    EXPECT_FALSE(endless.isExpired());
}

// Calls the calculation directly, without a parent or an update. The time delta is passed apart
// from the timer, which lets the noise checks compare a zero delta with a positive one at the same
// timer value.
float valueOf(Animator& animator, float timeDelta)
{
    float value = 0.0f;
    EXPECT_TRUE(animator._calculateValue(timeDelta, value));
    return value;
}

// Speed stays at its default of 1, so the time equals the phase in periods. Periods are endless so
// that times beyond 1 remain valid, and the offset of 100 shows that each wave is added to it.
float calculateAt(Animator::AnimationFunction function, float time)
{
    ValueAnimator animator("wave");
    animator.setFunction(function);
    animator.setPeriods(-1.0f);
    animator.setAmplitude(5.0f);
    animator.setOffset(100.0f);
    animator.setTimer(time);
    return valueOf(animator, 0.0f);
}

TEST(Animator, WavesAtTheirCharacteristicPoints)
{
    // The values swing 5 around 100. Square is already low at exactly 0.5, and Saw climbs from 0
    // and drops to its lowest value at that same point. Times past 1 repeat the period: Triangle
    // at 1.125 equals 0.125, half way up, giving 102.5. Custom with no function set leaves the
    // bare offset.
    struct Case
    {
        Animator::AnimationFunction function;
        float time;
        float expected;
    } cases[] = {
        {Animator::Linear, 0.5f, 102.5f},   {Animator::Sine, 0.25f, 105.0f},     {Animator::Sine, 0.75f, 95.0f},
        {Animator::SineAbs, 0.75f, 105.0f}, {Animator::Square, 0.25f, 105.0f},  {Animator::Square, 0.5f, 95.0f},
        {Animator::Square, 0.75f, 95.0f},   {Animator::Square, 1.25f, 105.0f},   {Animator::Saw, 0.0f, 100.0f},
        {Animator::Saw, 0.25f, 102.5f},     {Animator::Saw, 0.5f, 95.0f},        {Animator::Saw, 0.75f, 97.5f},
        {Animator::Triangle, 0.25f, 105.0f}, {Animator::Triangle, 0.5f, 100.0f}, {Animator::Triangle, 0.75f, 95.0f},
        {Animator::Triangle, 1.125f, 102.5f}, {Animator::Custom, 0.5f, 100.0f},
    };
    for (const Case& test : cases)
    {
        EXPECT_NEAR(calculateAt(test.function, test.time), test.expected, 1e-4f)
            << Animator::functionName(test.function) << " at " << test.time;
    }
}

TEST(Animator, NegativeSpeedReversesTheWaveAndFractionsWrap)
{
    ValueAnimator animator("back");
    animator.setFunction(Animator::Square);
    animator.setPeriods(-1.0f);
    animator.setAmplitude(1.0f);
    animator.setSpeed(-1.0f);
    // The expected -1 depends on the negative phase wrapping upwards to 0.75, in the low half of
    // the square wave; a phase of 0.25 would give +1.
    animator.setTimer(0.25f);
    // Phase -0.25 lies three quarters into its period.
    EXPECT_FLOAT_EQ(valueOf(animator, 0.0f), -1.0f);
}

// Writes its result through the reference and returns true, the same success flag that valueOf
// expects from the calculation.
bool doubled(Animator*, float time, float& value)
{
    value = time * 2.0f;
    return true;
}

TEST(Animator, CustomNoiseQuantisationAndGrowth)
{
    ValueAnimator animator("a");
    animator.setPeriods(-1.0f);
    animator.setFunction(Animator::Custom);
    animator.setCustomFunction(&doubled);
    animator.setTimer(1.5f);
    // The custom result is used as it is: 1.5 * 2 = 3, not scaled by the default amplitude of 0.5.
    EXPECT_FLOAT_EQ(valueOf(animator, 0.0f), 3.0f);

    animator.setFunction(Animator::Noise);
    animator.setAmplitude(10.0f);
    animator.setSpeed(2.0f);
    animator.setOffset(50.0f);
    Animator::seedNoise(42);
    // Draws the number that the calculation will draw next. Seeding again with 42 afterwards
    // rewinds the sequence, so the expected value can be worked out from r.
    const int r = Animator::nextNoise();
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 32767);
    Animator::seedNoise(42);
    // The noise spans amplitude * speed = 20 on both sides of the offset. With r from 0 to 32767
    // the result starts at 30 and stays just below 70; r = 16384 would give exactly 50.
    EXPECT_FLOAT_EQ(valueOf(animator, 0.1f), 50.0f - 20.0f + r * 40.0f / 32768.0f);
    // With no time elapsed there is no noise, and the bare offset comes back.
    EXPECT_FLOAT_EQ(valueOf(animator, 0.0f), 50.0f);
    animator.setAmplitude(-3.0f);
    // A negative amplitude makes the random span negative, and no random part is added. What
    // remains is the fixed end of the span, 50 - (-3 * 2) = 56.
    EXPECT_FLOAT_EQ(valueOf(animator, 0.1f), 56.0f);

    animator.setFunction(Animator::Linear);
    animator.setAmplitude(1.0f);
    animator.setSpeed(1.0f);
    animator.setTimer(0.5f);
    animator.setOffset(0.0f);
    animator.setMultiplier(2.0f);
    // (|speed| * t * multiplier + 1) * wave: (0.5 * 2 + 1) * 0.5.
    EXPECT_FLOAT_EQ(valueOf(animator, 0.0f), 1.0f);
    struct Step
    {
        float offset;
        float expected;
    } steps[] = {{27.0f, 20.0f}, {-1.0f, -10.0f}, {9.4f, 0.0f}};
    // Values are rounded down to a multiple of 10, also below zero: 27.5 gives 20 and -0.5 gives
    // -10. The 9.4 row shows that the multiplier is left out: 9.4 + 0.5 = 9.9 gives 0, while a
    // multiplied wave of 1 would make 10.4 and give 10.
    animator.setDiscreteStep(10);
    for (const Step& step : steps)
    {
        // The wave adds 0.5 at this time; the multiplier does not apply once quantised.
        animator.setOffset(step.offset);
        EXPECT_FLOAT_EQ(valueOf(animator, 0.0f), step.expected) << step.offset;
    }
}

TEST(Animator, AccelerationBelowTheThresholdIsIgnored)
{
    Rig slow, fast;
    slow.set("periods", "-1");
    slow.set("acceleration", "0.00005");
    fast.set("periods", "-1");
    fast.set("acceleration", "0.5");
    slow.run(1.0f);
    fast.run(1.0f);
    // Had the small acceleration been applied, the speed would be about 1.00005, which this
    // comparison would tell apart from 1. The larger one gives 1 + 0.5 * 1 = 1.5.
    EXPECT_FLOAT_EQ(slow.animator.getSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(fast.animator.getSpeed(), 1.5f);
}

TEST(Animator, AttachmentTakesTheParentsValueAndTargetSetsTheAmplitude)
{
    ValueObject parent("parent", 40.0f);
    ValueAnimator animator("move");
    // Setting a target also turns value inheritance on. The amplitude cannot be known yet, because
    // it is the distance from the parent's value, which is read on attachment.
    ASSERT_TRUE(animator.setProperty("target", "100"));
    EXPECT_TRUE(animator.isInheritValue());
    parent.addChild(&animator);
    EXPECT_FLOAT_EQ(animator.getOffset(), 40.0f);
    EXPECT_FLOAT_EQ(animator.getAmplitude(), 60.0f);
    // Half of the one-second run covers half the distance: 40 + 60 * 0.5 = 70.
    parent.update(0.5f);
    EXPECT_FLOAT_EQ(parent.value, 70.0f);
    parent.update(0.5f);
    EXPECT_FLOAT_EQ(parent.value, 100.0f);
    // A later target waits for the next attachment.
    ASSERT_TRUE(animator.setProperty("target", "0"));
    EXPECT_FLOAT_EQ(animator.getAmplitude(), 60.0f);
    parent.removeChild(&animator);
    parent.addChild(&animator);
    EXPECT_FLOAT_EQ(animator.getOffset(), 100.0f);
    // The second attachment starts from 100, where the first run ended, so reaching the target of
    // 0 takes an amplitude of 0 - 100.
    EXPECT_FLOAT_EQ(animator.getAmplitude(), -100.0f);
    parent.removeChild(&animator);
}

TEST(Animator, InheritValueTakesTheParentsValueWhenTheDelayRunsOut)
{
    for (const bool inherit : {false, true})
    {
        Rig rig(5.0f);
        rig.set("delay", "0.5");
        rig.set("amplitude", "10");
        rig.set("inherit_value", inherit ? "1" : "0");
        rig.parent.update(0.25f);
        // The parent's value changes while the delay is still running. The next update ends the
        // delay exactly; an inheriting animator then reads 20 as its offset, while the other keeps
        // the 5 it took on attachment.
        rig.parent.value = 20.0f;
        rig.parent.update(0.25f);
        EXPECT_FLOAT_EQ(rig.animator.getOffset(), inherit ? 20.0f : 5.0f) << inherit;
        rig.run(1.0f);
        EXPECT_FLOAT_EQ(rig.parent.value, inherit ? 30.0f : 15.0f) << inherit;
    }
}

TEST(Animator, ChannelStepClampsAndWritesOnlyChangedBytes)
{
    Rig rig(0.0f, true);
    rig.set("amplitude", "300");
    rig.set("speed", "1");
    rig.run(2.0f, 0.5f);
    EXPECT_FLOAT_EQ(rig.parent.value, 255.0f);
    // The first step writes 150 and the second clamps 300 to 255 and ends the run, so the two
    // steps left have nothing to write.
    EXPECT_EQ(rig.parent.writes, 2);

    Rig full(255.0f, true);
    // Every value from 260 upwards clamps to 255, which the parent already holds, so no write is
    // needed.
    full.set("offset", "260");
    full.set("amplitude", "10");
    full.run(1.0f);
    EXPECT_EQ(full.parent.writes, 0);

    Rig falling(100.0f, true);
    // The run would end at 100 - 200 = -100, which clamps to 0.
    falling.set("amplitude", "-200");
    falling.run(1.0f);
    EXPECT_FLOAT_EQ(falling.parent.value, 0.0f);
}

TEST(Animator, PropertyWarningsAndDeprecatedKeys)
{
    ValueAnimator animator("a");
    LogCapture log;
    EXPECT_FALSE(animator.setProperty("function", "wobble"));
    // The refused value left the function unchanged, and the short key reads the same setting as
    // the long one.
    EXPECT_EQ(animator.getProperty("func"), "linear");
    EXPECT_TRUE(animator.setProperty("func", "triangle"));
    EXPECT_EQ(animator.getProperty("function"), "triangle");
    // A time of zero or less is logged and ignored but still reported as handled; the speed stays
    // at 1. A valid time sets the speed to its reciprocal, so 4 gives 0.25.
    EXPECT_TRUE(animator.setProperty("time", "0"));
    EXPECT_TRUE(animator.setProperty("time", "-2"));
    EXPECT_FLOAT_EQ(animator.getSpeed(), 1.0f);
    EXPECT_TRUE(animator.setProperty("time", "4"));
    EXPECT_FLOAT_EQ(animator.getSpeed(), 0.25f);
    EXPECT_EQ(animator.getProperty("time"), "");
    EXPECT_TRUE(animator.setProperty("reset", "1"));
    EXPECT_TRUE(animator.isResetOnExpire());
    // Reading the deprecated key works but logs a warning too, worded differently from the one
    // logged on setting it.
    EXPECT_EQ(animator.getProperty("reset"), "1");
    EXPECT_TRUE(animator.setProperty("peak_to_peak", "3"));
    EXPECT_EQ(animator.getProperty("amplitude"), "1.500000");
    EXPECT_TRUE(animator.setProperty("discrete_step", "4"));
    EXPECT_EQ(animator.getProperty("discrete_step"), "4");
    EXPECT_TRUE(animator.setProperty("zorder", "2"));
    // The whole log is compared in order, which also proves that the func, peak_to_peak and zorder
    // keys are accepted without a warning.
    EXPECT_EQ(log.lines(), harray<stratum::String>({
                               "[lumenui] WARNING: 'function=' does not support value 'wobble'.",
                               "[lumenui] WARNING: Cannot set \"time\" to 0 or less.",
                               "[lumenui] WARNING: Cannot set \"time\" to 0 or less.",
                               "[lumenui] WARNING: 'reset=' is deprecated. Use 'reset_on_expire=' instead.",
                               "[lumenui] WARNING: 'reset' is deprecated. Use 'reset_on_expire' instead.",
                           }));
    const harray<PropertyDescription> descriptions = animator.getPropertyDescriptions();
    ASSERT_EQ(descriptions.size(), 22);
    EXPECT_EQ(descriptions[0].name, "name");
    EXPECT_EQ(descriptions[6].name, "function");
    EXPECT_EQ(descriptions[6].type, PropertyDescription::ENUM);
    EXPECT_EQ(descriptions[17].name, "discrete_step");
    EXPECT_EQ(descriptions[17].type, PropertyDescription::INT);
    EXPECT_EQ(descriptions[21].name, "time");
    // A second call must return an equal list; appending to the same list again would make it
    // grow.
    EXPECT_EQ(animator.getPropertyDescriptions(), descriptions);
}

TEST(Animator, CloneCopiesTheRunningState)
{
    Rig rig;
    rig.set("amplitude", "8");
    rig.set("function", "sine");
    rig.set("delay", "0.1");
    rig.run(0.5f);
    // After half a second the delay of 0.1 is used up and the timer stands at 0.4. The copy
    // carries on from that state instead of starting over, but belongs to no parent, so the test
    // owns it.
    std::unique_ptr<Animator> copy(rig.animator.clone());
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getFunction(), Animator::Sine);
    EXPECT_FLOAT_EQ(copy->getTimer(), rig.animator.getTimer());
    EXPECT_FLOAT_EQ(copy->getDelay(), rig.animator.getDelay());
    EXPECT_FLOAT_EQ(copy->getValue(), rig.animator.getValue());
    EXPECT_FLOAT_EQ(copy->getAmplitude(), 8.0f);
}
} // namespace
