// PolyImage and its kinds: quad generators attached to a poly object.
#include "engine/objects/PolyImage.h"

#include <cmath>
#include <cstdlib>

#include "base/hrand.h"
#include "engine/objects/PolyObject.h"

namespace
{

const double degrees = 3.14159265358979323846 / 180.0;

float sinDegrees(float angle)
{
    return static_cast<float>(std::sin(angle * degrees));
}

// Advances a phase in degrees by speed cycles per second, taking one full turn off above 360.
float advancePhase(float phase, float speed, float timeDelta)
{
    phase += speed * 360.0f * timeDelta;
    // At phase 350 with speed 0.5 and a step of 0.1 s the phase gains 18 and becomes 8.
    return phase > 360.0f ? phase - 360.0f : phase;
}

// Six vertices of a textured rectangle: two triangles, top-left first.
void addRect(PolyObject& owner, float x, float y, float w, float h, float u, float v, float uw, float vh,
             const lumen::Color& color)
{
    // The triangles share the diagonal from top-left to bottom-right;
    // PolyImageOscillateRotate::addQuad emits its corners in the same order.
    owner.addVertex(x, y, u, v, color);
    owner.addVertex(x + w, y, u + uw, v, color);
    owner.addVertex(x + w, y + h, u + uw, v + vh, color);
    owner.addVertex(x + w, y + h, u + uw, v + vh, color);
    owner.addVertex(x, y + h, u, v + vh, color);
    owner.addVertex(x, y, u, v, color);
}

// The quad's x shifted with the owner's parent: x × (1 + k) + parent x × k with k = factor / parent width. Without
// a parent of non-zero width there is nothing to shift by.
float parallaxX(const PolyImage& image, float factor)
{
    const lumenui::Object* parent = image.owner != nullptr ? image.owner->getParent() : nullptr;
    if (parent == nullptr || parent->getWidth() == 0.0f)
    {
        return image.x;
    }
    // With factor 50 and a parent 1000 wide k is 0.05; x 200 and parent x -100 then give 210 - 5 =
    // 205.
    const float k = factor / parent->getWidth();
    return image.x * (1.0f + k) + parent->getX() * k;
}

} // namespace

PolyImage::PolyImage() = default;

PolyImage::~PolyImage() = default;

PolyImage* PolyImage::clone() const
{
    return new PolyImage(*this);
}

void PolyImage::_addQuadAt(float qx, float qy, const lumen::Color& quadColor)
{
    if (owner != nullptr)
    {
        addRect(*owner, qx, qy, w, h, u, v, uw, vh, quadColor);
    }
}

void PolyImage::addQuad()
{
    _addQuadAt(x, y, color);
}

bool PolyImage::update(float)
{
    // False because nothing changes with time here; the animated kinds return true.
    return false;
}

PolyImageOscillate* PolyImageOscillate::clone() const
{
    return new PolyImageOscillate(*this);
}

bool PolyImageOscillate::update(float timeDelta)
{
    phase = advancePhase(phase, speed, timeDelta);
    return true;
}

void PolyImageOscillate::addQuad()
{
    // One sine drives both axes, so the quad swings along a straight line: amplitudes 10 and 5
    // shift it by (10, 5) at phase 90 and by (-10, -5) at 270.
    const float s = sinDegrees(phase);
    _addQuadAt(x + amplitudeX * s, y + amplitudeY * s, color);
}

PolyImageOscillateRotate* PolyImageOscillateRotate::clone() const
{
    return new PolyImageOscillateRotate(*this);
}

bool PolyImageOscillateRotate::update(float timeDelta)
{
    PolyImageOscillate::update(timeDelta);
    anglePhase = advancePhase(anglePhase, angleSpeed, timeDelta);
    return true;
}

void PolyImageOscillateRotate::addQuad()
{
    // The vertices go straight to the owner, past the null check in _addQuadAt.
    if (owner == nullptr)
    {
        return;
    }
    const float s = sinDegrees(phase);
    // The tilt swings around the resting angle: angle 10 with amplitude 20 is 30 degrees at
    // anglePhase 90 and -10 at 270.
    const double theta = (angle + angleAmplitude * sinDegrees(anglePhase)) * degrees;
    const float c = static_cast<float>(std::cos(theta));
    const float n = static_cast<float>(std::sin(theta));
    const float mx = x + amplitudeX * s + w / 2;
    const float my = y + amplitudeY * s + h / 2;
    // Turns a corner given relative to the centre (mx, my): at 90 degrees c is 0 and n is 1, so
    // (a, b) lands at (-b, a).
    auto corner = [&](float a, float b, float cu, float cv)
    { owner->addVertex(mx + a * c - b * n, my + a * n + b * c, cu, cv, color); };
    corner(-w / 2, -h / 2, u, v);
    corner(w / 2, -h / 2, u + uw, v);
    corner(w / 2, h / 2, u + uw, v + vh);
    corner(w / 2, h / 2, u + uw, v + vh);
    corner(-w / 2, h / 2, u, v + vh);
    corner(-w / 2, -h / 2, u, v);
}

PolyImageScroll* PolyImageScroll::clone() const
{
    return new PolyImageScroll(*this);
}

bool PolyImageScroll::update(float timeDelta)
{
    // Handled first because fmod by a zero width gives NaN, which would stay in offset for good.
    if (w <= 0.0f)
    {
        offset = 0.0f;
        return true;
    }
    offset += speed * timeDelta;
    offset = std::fmod(offset, w);
    // fmod keeps the sign of offset, so a negative speed ends up here: -30 with a width of 100
    // becomes 70.
    if (offset < 0.0f)
    {
        offset += w;
    }
    // Rounding can leave a value just below 0 at exactly w.
    if (offset >= w)
    {
        offset -= w;
    }
    return true;
}

void PolyImageScroll::addQuad()
{
    if (owner == nullptr)
    {
        return;
    }
    // The part pushed out on the right comes back on the left. With w 100, offset 25 and uw 0.5, k
    // is 0.125: the left strip, 25 wide, shows the last 0.125 of the texture range and the right
    // one, 75 wide, the first 0.375.
    const float k = w != 0.0f ? uw * offset / w : 0.0f;
    addRect(*owner, x, y, offset, h, u + uw - k, v, k, vh, color);
    addRect(*owner, x + offset, y, w - offset, h, u, v, uw - k, vh, color);
}

// A random starting phase keeps glows made together from pulsing in step; a draw of 16384 gives
// 180 degrees.
PolyImageGlow::PolyImageGlow() : phase(static_cast<float>(stratum::rand15()) * 360.0f / 32768.0f)
{
}

PolyImageGlow* PolyImageGlow::clone() const
{
    return new PolyImageGlow(*this);
}

bool PolyImageGlow::update(float timeDelta)
{
    phase += timeDelta * 360.0f * speed;
    // Unlike advancePhase this takes off as many turns as a long step adds: 1100 becomes 20.
    while (phase > 360.0f)
    {
        phase -= 360.0f;
    }
    return true;
}

lumen::Color PolyImageGlow::_glowColor() const
{
    lumen::Color result = color;
    // Replaces the colour's own alpha with one swinging between the limits: 100 and 200 give 150
    // at phase 0, 200 at 90 and 100 at 270. The limits must lie within 0 to 255 to fit the byte.
    result.a = static_cast<unsigned char>(
        static_cast<int>(sinDegrees(phase) * (maxAlpha - minAlpha) / 2 + (maxAlpha + minAlpha) / 2));
    return result;
}

void PolyImageGlow::addQuad()
{
    _addQuadAt(x, y, _glowColor());
}

PolyImageParallax* PolyImageParallax::clone() const
{
    return new PolyImageParallax(*this);
}

bool PolyImageParallax::update(float)
{
    // The position depends on the owner's parent, which can move without this image being told, so
    // it always reports a change.
    return true;
}

void PolyImageParallax::addQuad()
{
    // The shift is worked out at each call and not stored, so x stays the unshifted position and
    // shifts do not add up.
    _addQuadAt(parallaxX(*this, factor), y, color);
}

PolyImageParallaxGlow* PolyImageParallaxGlow::clone() const
{
    return new PolyImageParallaxGlow(*this);
}

void PolyImageParallaxGlow::addQuad()
{
    _addQuadAt(parallaxX(*this, factor), y, _glowColor());
}
