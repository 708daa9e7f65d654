// lumenui::Object: one-call animations that create, queue and stop the object's own dynamic animators.
#include "ui/objects/Object.h"

#include "platform/lumenUtil.h"
#include "ui/animators/Animators.h"

namespace lumenui
{

using namespace Animators;

// Starts, queues and stops animations by managing the animators the object keeps in
// dynamicAnimators. The immediate calls go through _animate, which first deletes existing
// animators of the same type and then sets one up from the current value to the target; the Queue
// calls go through _animateQueue, which leaves earlier ones in place. Both create through
// _createDynamicAnimator, which registers the animator under a generated name and gives it a
// speed, a single period and this object as parent.
template <typename A> A* Object::_createDynamicAnimator(float speed)
{
    A* animator = new A(lumen::generateName("dynamic_animator_"));
    dynamicAnimators.add(animator);
    animator->setSpeed(speed);
    animator->setPeriods(1.0f);
    animator->parent = this;
    return animator;
}

// dynamic_cast also matches types derived from A. The index advances only when nothing was
// removed, because removeAt moves the next element into the freed place: with two MoverX followed
// by a MoverY, stopping MoverX removes at index 0 twice and then steps over the MoverY.
template <typename A> void Object::_stopAnimators()
{
    for (int i = 0; i < dynamicAnimators.size();)
    {
        if (dynamic_cast<A*>(dynamicAnimators[i]) != nullptr)
        {
            delete dynamicAnimators.removeAt(i);
        }
        else
        {
            ++i;
        }
    }
}

// The stop has to come before the create, or the new animator would be deleted along with the old
// ones. The amplitude is the signed distance, not the end value: going from 100 to 40 gives offset
// 100 and amplitude -60.
template <typename A> void Object::_animate(float current, float target, float speed)
{
    _stopAnimators<A>();
    A* animator = _createDynamicAnimator<A>(speed);
    animator->setOffset(current);
    animator->setAmplitude(target - current);
}

template <typename A> void Object::_animateQueue(float current, float target, float speed, float delay)
{
    A* animator = _createDynamicAnimator<A>(speed);
    // Without a delay the start value is known now, so offset and amplitude are fixed at once as
    // in _animate. With a delay, current goes unused.
    if (delay == 0.0f)
    {
        animator->setOffset(current);
        animator->setAmplitude(target - current);
        return;
    }
    // Starts from whatever value the object has when the delay runs out.
    animator->setTarget(target);
    animator->setDelay(delay);
}

void Object::moveX(float x, float speed)
{
    _animate<MoverX>(rect.x, x, speed);
}

void Object::moveY(float y, float speed)
{
    _animate<MoverY>(rect.y, y, speed);
}

void Object::move(float x, float y, float speed)
{
    stopMove();
    moveX(x, speed);
    moveY(y, speed);
}

void Object::scaleX(float x, float speed)
{
    _animate<ScalerX>(scaleFactor.x, x, speed);
}

void Object::scaleY(float y, float speed)
{
    _animate<ScalerY>(scaleFactor.y, y, speed);
}

void Object::scale(float x, float y, float speed)
{
    stopScale();
    scaleX(x, speed);
    scaleY(y, speed);
}

void Object::resizeX(float w, float speed)
{
    _animate<ResizerX>(rect.w, w, speed);
}

void Object::resizeY(float h, float speed)
{
    _animate<ResizerY>(rect.h, h, speed);
}

void Object::rotate(float angle, float speed)
{
    _animate<Rotator>(this->angle, angle, speed);
}

void Object::fadeAlpha(unsigned char alpha, float speed)
{
    // Channel and target widen to float in the call, so fading down does not wrap: 255 to 55 gives
    // amplitude -200.
    _animate<AlphaChanger>(color.a, alpha, speed);
}

void Object::fadeRed(unsigned char red, float speed)
{
    _animate<RedChanger>(color.r, red, speed);
}

void Object::fadeGreen(unsigned char green, float speed)
{
    _animate<GreenChanger>(color.g, green, speed);
}

void Object::fadeBlue(unsigned char blue, float speed)
{
    _animate<BlueChanger>(color.b, blue, speed);
}

void Object::moveXQueue(float x, float speed, float delay)
{
    _animateQueue<MoverX>(rect.x, x, speed, delay);
}

void Object::moveYQueue(float y, float speed, float delay)
{
    _animateQueue<MoverY>(rect.y, y, speed, delay);
}

void Object::moveQueue(float x, float y, float speed, float delay)
{
    moveXQueue(x, speed, delay);
    moveYQueue(y, speed, delay);
}

void Object::scaleXQueue(float x, float speed, float delay)
{
    _animateQueue<ScalerX>(scaleFactor.x, x, speed, delay);
}

void Object::scaleYQueue(float y, float speed, float delay)
{
    _animateQueue<ScalerY>(scaleFactor.y, y, speed, delay);
}

void Object::scaleQueue(float x, float y, float speed, float delay)
{
    scaleXQueue(x, speed, delay);
    scaleYQueue(y, speed, delay);
}

void Object::resizeXQueue(float w, float speed, float delay)
{
    _animateQueue<ResizerX>(rect.w, w, speed, delay);
}

void Object::resizeYQueue(float h, float speed, float delay)
{
    _animateQueue<ResizerY>(rect.h, h, speed, delay);
}

void Object::rotateQueue(float angle, float speed, float delay)
{
    _animateQueue<Rotator>(this->angle, angle, speed, delay);
}

void Object::fadeAlphaQueue(unsigned char alpha, float speed, float delay)
{
    _animateQueue<AlphaChanger>(color.a, alpha, speed, delay);
}

void Object::stopMoveX()
{
    _stopAnimators<MoverX>();
}

void Object::stopMoveY()
{
    _stopAnimators<MoverY>();
}

void Object::stopMove()
{
    stopMoveX();
    stopMoveY();
}

void Object::stopScaleX()
{
    _stopAnimators<ScalerX>();
}

void Object::stopScaleY()
{
    _stopAnimators<ScalerY>();
}

void Object::stopScale()
{
    stopScaleX();
    stopScaleY();
}

void Object::stopResizeX()
{
    _stopAnimators<ResizerX>();
}

void Object::stopResizeY()
{
    _stopAnimators<ResizerY>();
}

void Object::stopResize()
{
    stopResizeX();
    stopResizeY();
}

void Object::stopRotate()
{
    _stopAnimators<Rotator>();
}

void Object::stopFadeAlpha()
{
    _stopAnimators<AlphaChanger>();
}

// Covers alpha too, so it also ends a fadeAlpha.
void Object::stopChangeColor()
{
    _stopAnimators<RedChanger>();
    _stopAnimators<GreenChanger>();
    _stopAnimators<BlueChanger>();
    _stopAnimators<AlphaChanger>();
}

// Adds a sine motion without stopping other MoverY animators. With periods 3, speed 2 and
// startPeriod 0.5, the animator gets speed 6 and 3.5 periods, and its timer starts at 0.5 / 6,
// about 0.083. A negative periods leaves the speed unscaled and sets the period count to -1.
void Object::animateY(float offset, float amplitude, float speed, float startPeriod, float periods, float delay)
{
    MoverY* animator = _createDynamicAnimator<MoverY>(periods >= 0.0f ? speed * periods : speed);
    animator->setPeriods(periods >= 0.0f ? startPeriod + periods : -1.0f);
    animator->setOffset(offset);
    animator->setAmplitude(amplitude);
    animator->setFunction(Animator::Sine);
    animator->setTimer(startPeriod / animator->getSpeed());
    animator->setDelay(delay);
}

} // namespace lumenui
