// lumenui::Animator: a child node that drives one value of its parent object over time.
#pragma once

#include "ui/BaseObject.h"

namespace lumenui
{

// The value is a wave of the elapsed time: offset + wave(speed * time) * amplitude, run for a number of
// periods after a start delay, optionally accelerated, growing with time and quantised. Concrete animators
// say which value of the parent they read and write.
class Animator : public BaseObject
{
public:
    enum AnimationFunction
    {
        Linear = 0,
        Sine = 1,
        SineAbs = 2,
        Square = 3,
        Saw = 4,
        Triangle = 5,
        Noise = 6,
        Custom = 7,
    };

    // Gives the value at the time; false when the call destroyed the animator or its object (a script did), which
    // must then not be touched again.
    using CustomFunction = bool (*)(Animator* animator, float time, float& value);

    explicit Animator(const stratum::String& name);
    // Copies every setting, the running timer, delay and value included; the copy has no parent.
    Animator(const Animator& other);
    ~Animator() override;

    Animator* clone() const override = 0;
    // Takes the parent's value as offset on AttachedToObject, and on AnimationDelayExpired with inherit_value;
    // with a target in use the amplitude then becomes target minus that value.
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    stratum::String getClassName() const override;
    Animator* asAnimator() override;
    // Enabled, no delay left and not expired.
    bool isAnimated() const override;
    // Enabled and not expired; a delay may remain.
    bool isWaitingAnimation() const override;
    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    // The timing step: counts the delay down, then advances the timer and the speed, notifying
    // AnimationDelayExpired and AnimationExpired (immediately, on itself) as they happen.
    void update(float timeDelta) override;

    // Periods not negative and |speed| * timer at least periods.
    bool isExpired() const;
    // The animation's value in the current state, in result; timeDelta only matters to the noise wave. False when
    // the custom function destroyed the animator or its object: the caller returns without touching either.
    [[nodiscard]] bool _calculateValue(float timeDelta, float& result);

    // Seeds the generator of the noise wave.
    static void seedNoise(unsigned int seed);
    // The next value of the noise generator, 0 to 32767.
    static int nextNoise();

    // The word of a function code ("linear", ...), and the code of a word (-1 when unknown).
    static stratum::String functionName(AnimationFunction function);
    static int functionCode(const stratum::String& word);

    float getTimeDelta() const { return timeDelta; }
    float getValue() const { return value; }
    void setValue(float value) { this->value = value; }
    AnimationFunction getFunction() const { return function; }
    void setFunction(AnimationFunction value) { function = value; }
    float getTimer() const { return timer; }
    void setTimer(float value) { timer = value; }
    float getDelay() const { return delay; }
    void setDelay(float value) { delay = value; }
    float getPeriods() const { return periods; }
    void setPeriods(float value) { periods = value; }
    float getAmplitude() const { return amplitude; }
    void setAmplitude(float value) { amplitude = value; }
    float getSpeed() const { return speed; }
    void setSpeed(float value) { speed = value; }
    float getOffset() const { return offset; }
    void setOffset(float value) { offset = value; }
    float getMultiplier() const { return multiplier; }
    void setMultiplier(float value) { multiplier = value; }
    float getAcceleration() const { return acceleration; }
    void setAcceleration(float value) { acceleration = value; }
    int getDiscreteStep() const { return discreteStep; }
    void setDiscreteStep(int value) { discreteStep = value; }
    bool isResetOnExpire() const { return resetOnExpire; }
    void setResetOnExpire(bool value) { resetOnExpire = value; }
    bool isInheritValue() const { return inheritValue; }
    void setInheritValue(bool value) { inheritValue = value; }
    float getTarget() const { return target; }
    // Also sets the target in use and inherit_value, as the "target" property does.
    void setTarget(float value);
    bool isUseTarget() const { return useTarget; }
    CustomFunction getCustomFunction() const { return customFunction; }
    void setCustomFunction(CustomFunction value) { customFunction = value; }

protected:
    // Read and write the driven value of the parent; only called while there is a parent.
    virtual float _getObjectValue() = 0;
    virtual void _setObjectValue(float value) = 0;

    // The value steps of the concrete animators: the timing step, then the value written on every active
    // frame, on the frame of expiry and on the frame the delay runs out. The channel form clamps to 0..255
    // and writes only when the byte changes.
    void _updateValue(float timeDelta);
    void _updateChannel(float timeDelta);

    float timeDelta = 0.0f;
    float value = 0.0f;
    AnimationFunction function = Linear;
    float timer = 0.0f;
    float delay = 0.0f;
    float periods = 1.0f;
    float amplitude = 0.5f;
    float speed = 1.0f;
    float offset = 0.0f;
    float multiplier = 0.0f;
    float acceleration = 0.0f;
    int discreteStep = 0;
    bool resetOnExpire = false;
    bool inheritValue = false;
    float target = 0.0f;
    bool useTarget = false;
    CustomFunction customFunction = nullptr;

private:
    // Whether the value step should write after a timing step that started from these.
    bool _runValueStep(float timeDelta);
};

} // namespace lumenui
