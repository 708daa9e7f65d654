// lumenparticle::Emitter: creates the particles of its space over time in a shape around its position and draws
// them as textured quads, one render call per frame.
#pragma once

#include <cstddef>

#include "base/hcontainer.h"
#include "base/planar/Vector2.h"
#include "base/planar/Vector3.h"
#include "particles/ActiveObject.h"
#include "platform/Color.h"
#include "platform/RenderSystem.h"

namespace lumen
{
class Texture;
}

namespace lumenparticle
{
class Particle;
class Space;

class Emitter : public SpaceObject
{
public:
    enum Type
    {
        Point = 0,
        Box = 1,
        HollowBox = 2,
        Sphere = 3,
        HollowSphere = 4,
        Cylinder = 5,
        HollowCylinder = 6,
    };
    // "limit" is kept within 0..kMaxLimit (with a warning).
    static constexpr int kMaxLimit = 65536;

    explicit Emitter(const stratum::String& name = "");
    // Properties and timers; no texture, space or particles.
    Emitter(const Emitter& other);
    // The particles belong to the space.
    ~Emitter() override;

    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    // The words an enumerated property ("type", "blend_mode", "color_mode") takes, in value order; none for others.
    static harray<stratum::String> words(const stratum::String& property);
    // Vector and vector range texts that do not parse throw; unknown enumeration words keep the old value.
    bool setProperty(const stratum::String& name, const stratum::String& value);

    void update(float timeDelta);
    // update with the number of this emitter's living particles already counted by the space.
    void _update(float timeDelta, int living);
    // An emitter without a texture draws nothing.
    void draw(const planar::Vector2& offset);
    void draw(const lumen::Color& color, const planar::Vector2& offset);
    // What Space::reset does to each emitter.
    void restart();
    // Drops the leading run of dead particles from this emitter's list (the space deletes them).
    void pruneDead();
    // Drops every dead particle from this emitter's list, keeping the order of the living ones.
    void dropDead();
    // Vertices in the buffer that every emitter draws through: as many as the largest draw so far needed.
    static std::size_t scratchVertexCount();

    Type getType() const { return type; }
    const planar::Vector3& getDimensions() const { return dimensions; }
    void setDimensions(const planar::Vector3& value) { dimensions = value; }
    lumen::BlendMode getBlendMode() const { return blendMode; }
    lumen::ColorMode getColorMode() const { return colorMode; }
    float getColorModeFactor() const { return colorModeFactor; }
    float getEmissionRate() const { return emissionRate; }
    float getDuration() const { return duration; }
    float getDelay() const { return delay; }
    float getLoopDelay() const { return loopDelay; }
    int getLoops() const { return loops; }
    int getLimit() const { return limit; }
    bool isReverseRendering() const { return reverseRendering; }
    float getMinLife() const { return minLife; }
    float getMaxLife() const { return maxLife; }
    const planar::Vector3& getMinDirection() const { return minDirection; }
    const planar::Vector3& getMaxDirection() const { return maxDirection; }
    void setDirection(const planar::Vector3& min, const planar::Vector3& max);
    const planar::Vector2& getMinSize() const { return minSize; }
    const planar::Vector2& getMaxSize() const { return maxSize; }
    void setSize(const planar::Vector2& min, const planar::Vector2& max);
    float getMinScale() const { return minScale; }
    float getMaxScale() const { return maxScale; }
    float getMinAngle() const { return minAngle; }
    float getMaxAngle() const { return maxAngle; }

    float getEmissionTimer() const { return emissionTimer; }
    float getLoopTimer() const { return loopTimer; }
    float getTime() const { return time; }
    bool isRunning() const { return running; }
    int getLoopCount() const { return loopCount; }
    int getAlive() const { return alive; }
    bool isInLoopDelay() const { return inLoopDelay; }
    lumen::Texture* getTexture() const { return texture; }
    void setTexture(lumen::Texture* value) { texture = value; }
    Space* getSpace() const { return space; }
    // A space set here gets no counts from that space's walk; Space::addEmitter gives the emitter its place.
    void setSpace(Space* value)
    {
        space = value;
        slot = -1;
    }
    int _getSlot() const { return slot; }
    void _setSlot(int value) { slot = value; }
    const harray<Particle*>& getParticles() const { return particles; }

protected:
    void _createParticle(float timeOffset);
    planar::Vector3 _startOffset();
    void _draw(const lumen::Color* color, const planar::Vector2& offset);
    void _run(float timeDelta);

    Type type = Point;
    planar::Vector3 dimensions = planar::Vector3(1.0f, 1.0f, 1.0f);
    lumen::BlendMode blendMode;
    lumen::ColorMode colorMode;
    float colorModeFactor = 1.0f;
    float emissionRate = 0.0f;
    float duration = -1.0f;
    float delay = 0.0f;
    float loopDelay = 0.0f;
    int loops = -1;
    int limit = 10;
    bool reverseRendering = false;
    float minLife = 1.0f;
    float maxLife = 1.0f;
    planar::Vector3 minDirection;
    planar::Vector3 maxDirection;
    planar::Vector2 minSize = planar::Vector2(1.0f, 1.0f);
    planar::Vector2 maxSize = planar::Vector2(1.0f, 1.0f);
    float minScale = 1.0f;
    float maxScale = 1.0f;
    float minAngle = 0.0f;
    float maxAngle = 0.0f;

    float emissionTimer = 0.0f;
    float loopTimer = 0.0f;
    float time = 0.0f;
    bool running = true;
    int loopCount = 0;
    int alive = 0;
    bool inLoopDelay = false;
    lumen::Texture* texture = nullptr;
    Space* space = nullptr;
    int slot = -1; // place in the space's emitter list
    harray<Particle*> particles;
};

} // namespace lumenparticle
