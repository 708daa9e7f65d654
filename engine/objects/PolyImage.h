// PolyImage and its kinds: quad generators attached to a poly object, each adding one textured rectangle that may
// sway, rotate, scroll its texture, pulse its alpha or shift with its owner's parent.
#pragma once

#include "platform/Color.h"

class PolyObject;

// The quad is in the owner's drawing space; the texture part is in texture pixels.
class PolyImage
{
public:
    PolyImage();
    PolyImage(const PolyImage& other) = default;
    PolyImage& operator=(const PolyImage&) = delete;
    virtual ~PolyImage();

    // Copies every field; whoever attaches the copy sets its owner.
    virtual PolyImage* clone() const;
    // Adds the quad's six vertices (two triangles) to the owner.
    virtual void addQuad();
    // Advances the animation; true when the quad must be rebuilt.
    virtual bool update(float timeDelta);

    PolyObject* owner = nullptr;
    lumen::Color color = lumen::Color(255, 255, 255, 255);
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    float u = 0.0f, v = 0.0f, uw = 0.0f, vh = 0.0f;

protected:
    // The plain quad at (qx, qy) in the given colour.
    void _addQuadAt(float qx, float qy, const lumen::Color& quadColor);
};

// Sways along a sine: moved by amplitude × sin(phase).
class PolyImageOscillate : public PolyImage
{
public:
    PolyImageOscillate* clone() const override;
    void addQuad() override;
    bool update(float timeDelta) override;

    float amplitudeX = 0.0f, amplitudeY = 0.0f;
    // Cycles per second.
    float speed = 0.0f;
    // Degrees.
    float phase = 0.0f;
};

// Sways as oscillate and rotates about its centre by angle + angleAmplitude × sin(anglePhase).
class PolyImageOscillateRotate : public PolyImageOscillate
{
public:
    PolyImageOscillateRotate* clone() const override;
    void addQuad() override;
    bool update(float timeDelta) override;

    float angle = 0.0f;
    float angleAmplitude = 0.0f;
    float angleSpeed = 0.0f;
    float anglePhase = 0.0f;
};

// Scrolls its texture horizontally, wrapped over two quads.
class PolyImageScroll : public PolyImage
{
public:
    PolyImageScroll* clone() const override;
    void addQuad() override;
    // Wraps the offset into [0, w); an image without width has nothing to wrap into and keeps offset 0.
    bool update(float timeDelta) override;

    // Units per second.
    float speed = 0.0f;
    float offset = 0.0f;
};

// Pulses its alpha between minAlpha and maxAlpha.
class PolyImageGlow : public PolyImage
{
public:
    // The phase starts at a random angle.
    PolyImageGlow();
    PolyImageGlow* clone() const override;
    void addQuad() override;
    bool update(float timeDelta) override;

    float minAlpha = 0.0f, maxAlpha = 255.0f;
    // Pulses per second.
    float speed = 0.0f;
    float phase = 0.0f;

protected:
    lumen::Color _glowColor() const;
};

// Shifted in x with the owner's parent's position, by factor over the parent's width; rebuilt every frame.
class PolyImageParallax : public PolyImage
{
public:
    PolyImageParallax* clone() const override;
    // Without a parent of non-zero width there is nothing to shift by, and the quad stays where it is.
    void addQuad() override;
    bool update(float timeDelta) override;

    float factor = 0.0f;
};

// The glow quad with the parallax shift.
class PolyImageParallaxGlow : public PolyImageGlow
{
public:
    PolyImageParallaxGlow* clone() const override;
    void addQuad() override;

    float factor = 0.0f;
};
