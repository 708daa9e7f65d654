/*
 * Creates particles over time and draws them as textured quads. In each step update or _update
 * prunes the particle list and settles the living count, then _run advances the delay, loop and
 * emission timers and calls _createParticle for the births that are due. With a space set, the
 * space can cut the number of births and takes ownership of new particles; the list here only
 * points to them. Drawing fills one vertex buffer shared by all emitters, so two emitters must not
 * draw at the same time.
 */
#include "particles/Emitter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/hlog.h"
#include "base/planar/Matrix3x3.h"
#include "particles/Affector.h"
#include "particles/Particle.h"
#include "particles/Space.h"
#include "particles/lumenparticle.h"
#include "platform/Texture.h"
#include "platform/lumen.h"
#include "platform/lumenUtil.h"

namespace lumenparticle
{

namespace
{

// One spelling a property accepts and the number it stands for.
struct Word
{
    const char* word;
    int value;
};

const Word typeWords[] = {{"Point", Emitter::Point},
                          {"Box", Emitter::Box},
                          {"HollowBox", Emitter::HollowBox},
                          {"Sphere", Emitter::Sphere},
                          {"HollowSphere", Emitter::HollowSphere},
                          {"Cylinder", Emitter::Cylinder},
                          {"HollowCylinder", Emitter::HollowCylinder}};
// setProperty casts these numbers straight to lumen::BlendMode, and those below to
// lumen::ColorMode, so they must match the values of those enums.
const Word blendWords[] = {{"default", 0}, {"alpha", 1}, {"add", 2}, {"subtract", 3}, {"overwrite", 4}};
const Word colorWords[] = {{"default", 0}, {"multiply", 1}, {"lerp", 2}, {"alpha_map", 3}};

// Takes whole periods off the timer at once: subtracting one period at a time never ends when the period is
// below the timer's float step (a duration of 1e-30 read from a file).
void wrapLoops(float& timer, float period, int& count)
{
    // A timer of 7.5 with a period of 2 holds 3 whole periods: the timer becomes 1.5 and count
    // rises by 3.
    const double periods = std::floor(static_cast<double>(timer) / period);
    timer = std::fmod(timer, period);
    // The sum is made in double and capped first, since converting a value beyond the int range is
    // undefined.
    count = static_cast<int>(std::min<double>(count + periods, std::numeric_limits<int>::max()));
}

// The word's value, or -1 (with the warning) for a word not in the table.
template <std::size_t N>
int lookUp(const Word (&table)[N], const stratum::String& value, const stratum::String& property,
           const stratum::String& owner)
{
    for (const Word& entry : table)
    {
        if (value == entry.word)
        {
            return entry.value;
        }
    }
    stratum::Log::warningFormatted(logTag, "Value '%s' does not exist for property '%s' in '%s'!", value.c_str(),
                                   property.c_str(), owner.c_str());
    return -1;
}

constexpr float kRandomScale = 3.0517578125e-05f; // 2^-15

float randomAngle(float range)
{
    // random15 gives 0..32767, so the angle starts at 0 and stays just below range; 16384 gives
    // half of it.
    return static_cast<float>(random15()) * range * kRandomScale;
}

float dsin(float angle)
{
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}

float dcos(float angle)
{
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}

// Exact comparison on purpose: it tells whether a range has collapsed to one value, not whether
// two vectors are close.
bool equal(const planar::Vector3& a, const planar::Vector3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

const float kPi = 3.14159265358979f;

// One buffer for every emitter: drawing is on the main thread and the render call copies the vertices, so a
// buffer per emitter sized for its limit (megabytes per copy of a system) bought nothing.
std::vector<lumen::ColoredTexturedVertex>& scratchVertices()
{
    static std::vector<lumen::ColoredTexturedVertex> vertices;
    return vertices;
}

// The buffer with room for quads quads; every quad's texture coordinates are written once, when it is added.
lumen::ColoredTexturedVertex* reserveQuads(std::size_t quads)
{
    std::vector<lumen::ColoredTexturedVertex>& vertices = scratchVertices();
    const std::size_t old = vertices.size();
    // The buffer only grows. Its size stays a multiple of 6, so i % 6 below names the same corner
    // in each quad, and vertices from earlier calls keep their texture coordinates.
    if (quads * 6 > old)
    {
        static const float us[6] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
        static const float vs[6] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f};
        vertices.resize(quads * 6);
        for (std::size_t i = old; i < vertices.size(); ++i)
        {
            vertices[i].u = us[i % 6];
            vertices[i].v = vs[i % 6];
        }
    }
    // The pointer holds until a later call has to grow the buffer.
    return vertices.data();
}

} // namespace

Emitter::Emitter(const stratum::String& name)
    : SpaceObject(name, "Emitter"), blendMode(lumen::BlendMode::Default), colorMode(lumen::ColorMode::Default)
{
}

// Copies the settings and the state of the timers, but not particles, texture, space or slot: the
// copy must not point at the particles of the original. inLoopDelay is left out too, as _run sets
// it afresh in every step that uses it. A new member has to be added here by hand.
Emitter::Emitter(const Emitter& other)
    : SpaceObject(other), type(other.type), dimensions(other.dimensions), blendMode(other.blendMode),
      colorMode(other.colorMode), colorModeFactor(other.colorModeFactor), emissionRate(other.emissionRate),
      duration(other.duration), delay(other.delay), loopDelay(other.loopDelay), loops(other.loops),
      limit(other.limit), reverseRendering(other.reverseRendering), minLife(other.minLife), maxLife(other.maxLife),
      minDirection(other.minDirection), maxDirection(other.maxDirection), minSize(other.minSize),
      maxSize(other.maxSize), minScale(other.minScale), maxScale(other.maxScale), minAngle(other.minAngle),
      maxAngle(other.maxAngle), emissionTimer(other.emissionTimer), loopTimer(other.loopTimer), time(other.time),
      running(other.running), loopCount(other.loopCount), alive(other.alive)
{
}

Emitter::~Emitter() = default;

harray<lumenui::PropertyDescription> Emitter::getPropertyDescriptions() const
{
    static const harray<lumenui::PropertyDescription> own =
        SpaceObject::getPropertyDescriptions() +
        harray<lumenui::PropertyDescription>(
            {describe("type", PropertyType::Enum), describe("dimensions", PropertyType::Vector3),
             describe("blend_mode", PropertyType::Enum), describe("color_mode", PropertyType::Enum),
             describe("color_mode_factor", PropertyType::Float), describe("emission_rate", PropertyType::Float),
             describe("duration", PropertyType::Float), describe("delay", PropertyType::Float),
             describe("loop_delay", PropertyType::Float), describe("loops", PropertyType::Int),
             describe("limit", PropertyType::Int), describe("reverse_rendering", PropertyType::Bool),
             describe("life", PropertyType::RangeFloat), describe("direction", PropertyType::RangeVector3),
             describe("size", PropertyType::RangeVector2), describe("scale", PropertyType::RangeFloat),
             describe("angle", PropertyType::RangeFloat)});
    return own;
}

// Lists the spellings from the same tables setProperty searches, in table order; a property
// without a table gives an empty list.
harray<stratum::String> Emitter::words(const stratum::String& property)
{
    harray<stratum::String> result;
    const auto add = [&result](const auto& table) {
        for (const Word& entry : table)
        {
            result.add(entry.word);
        }
    };
    if (property == "type")
    {
        add(typeWords);
    }
    else if (property == "blend_mode")
    {
        add(blendWords);
    }
    else if (property == "color_mode")
    {
        add(colorWords);
    }
    return result;
}

// The result tells whether the property exists, not whether the value was accepted: an unknown
// word for type, blend_mode or color_mode logs a warning, keeps the old value and still returns
// true.
bool Emitter::setProperty(const stratum::String& property, const stratum::String& value)
{
    if (property == "name")
    {
        name = value;
    }
    else if (property == "type")
    {
        const int found = lookUp(typeWords, value, property, name);
        if (found >= 0)
        {
            type = static_cast<Type>(found);
        }
    }
    else if (property == "blend_mode")
    {
        const int found = lookUp(blendWords, value, property, name);
        if (found >= 0)
        {
            blendMode = static_cast<lumen::BlendMode>(found);
        }
    }
    else if (property == "color_mode")
    {
        const int found = lookUp(colorWords, value, property, name);
        if (found >= 0)
        {
            colorMode = static_cast<lumen::ColorMode>(found);
        }
    }
    else if (property == "dimensions")
    {
        dimensions = lumen::stringToVector3(value);
    }
    else if (property == "color_mode_factor")
    {
        colorModeFactor = readFloat(value);
    }
    else if (property == "emission_rate")
    {
        emissionRate = readFloat(value);
    }
    else if (property == "duration")
    {
        duration = readFloat(value);
    }
    else if (property == "delay")
    {
        delay = readFloat(value);
    }
    else if (property == "loop_delay")
    {
        loopDelay = readFloat(value);
    }
    else if (property == "loops")
    {
        // Not range-checked; _run takes 0 or less as endless.
        loops = value.toInt();
    }
    else if (property == "reverse_rendering")
    {
        reverseRendering = value.toBool();
    }
    else if (property == "limit")
    {
        int requested = value.toInt();
        if (requested < 0 || requested > kMaxLimit)
        {
            // The limit caps the births and sizes the vertex buffer, so it must not be negative. A
            // request of -5 becomes 0, with which nothing is emitted.
            const int clamped = std::clamp(requested, 0, kMaxLimit);
            stratum::Log::warningFormatted(logTag, "Emitter '%s': limit %d is outside 0..%d, using %d", name.c_str(),
                                           requested, kMaxLimit, clamped);
            requested = clamped;
        }
        limit = requested;
    }
    else if (property == "life" || property == "scale" || property == "angle")
    {
        stratum::String first;
        stratum::String last;
        splitRange(value, first, last);
        // The three float ranges share one branch; the references pick the pair to write.
        float& low = property == "life" ? minLife : property == "scale" ? minScale : minAngle;
        float& high = property == "life" ? maxLife : property == "scale" ? maxScale : maxAngle;
        low = readFloat(first);
        high = readFloat(last);
    }
    else if (property == "direction")
    {
        stratum::String first;
        stratum::String last;
        splitRange(value, first, last);
        // Both halves are parsed before either member changes. If one of them throws, the old pair
        // stays whole instead of mixing a new bound with an old one.
        const planar::Vector3 low = lumen::stringToVector3(first);
        maxDirection = lumen::stringToVector3(last);
        minDirection = low;
    }
    else if (property == "size")
    {
        stratum::String first;
        stratum::String last;
        splitRange(value, first, last);
        // Same order as for direction: neither bound changes until both halves are parsed.
        const planar::Vector2 low = lumen::stringToVector2(first);
        maxSize = lumen::stringToVector2(last);
        minSize = low;
    }
    else
    {
        return SpaceObject::setProperty(property, value);
    }
    return true;
}

void Emitter::setDirection(const planar::Vector3& min, const planar::Vector3& max)
{
    minDirection = min;
    maxDirection = max;
}

void Emitter::setSize(const planar::Vector2& min, const planar::Vector2& max)
{
    minSize = min;
    maxSize = max;
}

// The buffer is common to all emitters, so this is the largest demand so far, not the need of one
// emitter.
std::size_t Emitter::scratchVertexCount()
{
    return scratchVertices().size();
}

void Emitter::restart()
{
    emissionTimer = 0.0f;
    loopTimer = 0.0f;
    time = 0.0f;
    loopCount = 0;
    running = true;
    alive = 0;
    // Only the pointers go; the particles themselves belong to the space and are not deleted here.
    particles.clear();
}

void Emitter::pruneDead()
{
    // Removes only the unbroken run of dead particles at the front. Births are appended, so the
    // oldest usually die first, and one erase is cheaper than compacting the whole list. A dead
    // particle behind a living one stays for now, which is why the other loops still test isAlive.
    int dead = 0;
    while (dead < particles.size() && !particles[dead]->isAlive())
    {
        ++dead;
    }
    if (dead > 0)
    {
        particles.erase(particles.begin(), particles.begin() + dead);
    }
}

void Emitter::dropDead()
{
    // Unlike pruneDead, removes dead particles wherever they are; the living keep their order, on
    // which the drawing order depends.
    particles.erase(std::remove_if(particles.begin(), particles.end(),
                                   [](const Particle* particle) { return !particle->isAlive(); }),
                    particles.end());
}

void Emitter::update(float timeDelta)
{
    pruneDead();
    // Counted anew because the list may still hold dead particles behind living ones.
    alive = 0;
    for (const Particle* particle : particles)
    {
        if (particle->isAlive())
        {
            ++alive;
        }
    }
    _run(timeDelta);
}

void Emitter::_update(float timeDelta, int living)
{
    pruneDead();
    // The caller has already counted, which saves a pass over the list. The number must be right,
    // since _run measures the room under the limit with it.
    alive = living;
    _run(timeDelta);
}

void Emitter::_run(float timeDelta)
{
    // Returns before any timer moves, so a disabled emitter later resumes where it stopped.
    if (!enabled)
    {
        return;
    }
    time += timeDelta;
    loopTimer += timeDelta;
    if (delay > 0.0f)
    {
        if (delay >= time)
        {
            return;
        }
        // Only the step that crosses the end of the delay gets here. With a delay of 1.0 and steps
        // of 0.4, time goes from 0.8 to 1.2: loopTimer drops to 0.2, and timeDelta becomes 0.2, so
        // births are counted only for the part after the delay.
        if (delay > time - timeDelta)
        {
            loopTimer -= delay;
            if (loopTimer <= timeDelta)
            {
                timeDelta = loopTimer;
            }
        }
    }
    if (running)
    {
        inLoopDelay = false;
        // A duration of 0 or less makes one loop without end, and loopCount never rises.
        if (duration > 0.0f && loopTimer >= duration)
        {
            if (loopDelay > 0.0f)
            {
                // The pause belongs to the loop. With duration 2 and loopDelay 1, a timer of 2.5
                // lies in the pause; at 3.2 one loop is counted, the timer becomes 0.2 and
                // emission goes on. The count therefore rises after the pause, not before it.
                const float period = duration + loopDelay;
                wrapLoops(loopTimer, period, loopCount);
                if (loopTimer >= duration)
                {
                    inLoopDelay = true;
                }
            }
            else
            {
                wrapLoops(loopTimer, duration, loopCount);
            }
        }
        // Zero or less loops forever. Once running is false, restart sets it again.
        if (loops > 0 && loopCount >= loops)
        {
            running = false;
        }
    }
    // Leaves before emissionTimer advances, so a pause does not save up births.
    if (!running || inLoopDelay)
    {
        return;
    }
    emissionTimer += timeDelta;
    if (emissionRate > 0.0f)
    {
        const float interval = 1.0f / emissionRate;
        // Kept as a float until capped by the room left, so a huge rate cannot overflow the count.
        const float wanted = std::trunc(emissionRate * emissionTimer);
        bool full = alive >= limit;
        // With a rate of 10 and a timer of 0.25, wanted is 2; two births take 0.2 off the timer,
        // and the remaining 0.05 counts towards the next step.
        if (!full && emissionTimer >= interval)
        {
            int count = static_cast<int>(std::min(wanted, static_cast<float>(limit - alive)));
            if (space != nullptr)
            {
                // The space may grant fewer births than asked for; that counts as full, just like
                // reaching the emitter's own limit.
                const int allowed = space->_allowed(*this, count);
                full = allowed < count;
                count = allowed;
            }
            alive += count;
            for (int i = 0; i < count; ++i)
            {
                // Spreads the births over the step so they do not appear in clumps: 4 wanted in
                // 0.1 get offsets 0, 0.025, 0.05 and 0.075. The divisor is wanted, not count, so a
                // capped batch keeps the same spacing. When wanted is 0 the loop does not run, so
                // nothing is divided by it.
                _createParticle(static_cast<float>(i) * timeDelta / wanted);
            }
            emissionTimer -= static_cast<float>(count) * interval;
        }
        // A full emitter or system does not save up births for later.
        if (full || alive >= limit)
        {
            emissionTimer = 0.0f;
        }
    }
}

planar::Vector3 Emitter::_startOffset()
{
    const planar::Vector3& d = dimensions;
    switch (type)
    {
    case Box:
    {
        // Separate statements fix the order of the random draws; as constructor arguments they
        // could be evaluated in any order. Subtracting a half centres the box on the emitter.
        const float x = d.x * (randomUnit() - 0.5f);
        const float y = d.y * (randomUnit() - 0.5f);
        const float z = d.z * (randomUnit() - 0.5f);
        return planar::Vector3(x, y, z);
    }
    case HollowBox:
    {
        // Each axis takes one end or the other with equal chance, so the result is one of the
        // eight corners: dimensions (4, 2, 6) give x = 2 or -2, y = 1 or -1, z = 3 or -3.
        const float x = random15() < 16384 ? d.x * 0.5f : -d.x * 0.5f;
        const float y = random15() < 16384 ? d.y * 0.5f : -d.y * 0.5f;
        const float z = random15() < 16384 ? d.z * 0.5f : -d.z * 0.5f;
        return planar::Vector3(x, y, z);
    }
    case Sphere:
    case HollowSphere:
    {
        // The fraction of the radius: the hollow form stays on the surface and draws no number for
        // it.
        const float rho = type == Sphere ? randomUnit() : 1.0f;
        const float phi = randomAngle(2.0f * kPi);
        const float theta = randomAngle(kPi);
        const float s = dsin(phi) * rho;
        // The dimensions are diameters, so unequal ones give an ellipsoid. For (4, 4, 4), rho 1,
        // phi a quarter turn and theta 0, the offset is (0, 0, 2).
        return planar::Vector3(dcos(phi) * d.x * 0.5f * rho, dsin(theta) * d.y * 0.5f * s,
                               dcos(theta) * d.z * 0.5f * s);
    }
    case Cylinder:
    case HollowCylinder:
    {
        const float rho = type == Cylinder ? randomUnit() : 1.0f;
        const float phi = randomAngle(2.0f * kPi);
        (void)randomAngle(kPi); // drawn so that the sequence of random numbers stays as for a sphere
        // The cylinder stands along y: x and z lie on an ellipse, and y is spread evenly over the
        // height.
        const float x = dcos(phi) * d.x * 0.5f * rho;
        const float y = d.y * (randomUnit() - 0.5f);
        return planar::Vector3(x, y, dsin(phi) * d.z * 0.5f * rho);
    }
    default:
        // Point starts right at the emitter and draws no random number.
        return planar::Vector3();
    }
}

void Emitter::_createParticle(float timeOffset)
{
    planar::Vector3 start = _startOffset() + position;
    if (space != nullptr)
    {
        // The emitter's position is relative to its space.
        start += space->getPosition();
    }
    Particle* particle = new Particle();
    if (space != nullptr)
    {
        // _addNewParticle receives only the time offset, so the particle is handed over through
        // this field, which must be set before that call.
        space->pendingParticle = particle;
        particle->emitterSlot = slot;
    }
    // Equal bounds draw no random number, here and in the ranges below. Both that and the order of
    // these lines shape the random sequence, so changing either changes the particles that follow.
    particle->life = minLife == maxLife ? minLife : (maxLife - minLife) * randomUnit() + minLife;
    particle->position = start;
    // One random number serves all three components, so the direction lies on the line between the
    // bounds: from (0, 0, 0) to (2, 4, 0), 0.25 gives (0.5, 1, 0).
    particle->direction = equal(minDirection, maxDirection)
                              ? minDirection
                              : minDirection + (maxDirection - minDirection) * randomUnit();
    // One number for both axes again: when the bounds have the same proportions, so does every
    // size between them.
    particle->size = minSize == maxSize ? minSize : minSize + (maxSize - minSize) * randomUnit();
    particle->scale = minScale == maxScale ? minScale : (maxScale - minScale) * randomUnit() + minScale;
    particle->angle = minAngle == maxAngle ? minAngle : (maxAngle - minAngle) * randomUnit() + minAngle;
    // Appended at the end, which keeps the list in order of birth for pruneDead and for drawing.
    particles.add(particle);
    if (space != nullptr)
    {
        space->_addNewParticle(timeOffset);
    }
    else
    {
        // Only a space owns particles; an emitter outside one (never made by the loader) keeps none.
        particles.removeLast();
        delete particle;
    }
}

void Emitter::draw(const planar::Vector2& offset)
{
    // Null means no tint: the particles keep their own colours.
    _draw(nullptr, offset);
}

void Emitter::draw(const lumen::Color& color, const planar::Vector2& offset)
{
    _draw(&color, offset);
}

void Emitter::_draw(const lumen::Color* color, const planar::Vector2& offset)
{
    if (texture == nullptr || lumen::mainRenderSystem == nullptr)
    {
        return;
    }
    texture->load();
    const float width = static_cast<float>(texture->getWidth());
    const float height = static_cast<float>(texture->getHeight());
    // Only a warning: the quads then have no width, but drawing goes on.
    if (width == 0.0f)
    {
        stratum::Log::warningFormatted("lumen", "Texture '%s' has width = 0 (possibly not loaded yet?)",
                                       texture->getFilename().c_str());
    }
    if (height == 0.0f)
    {
        stratum::Log::warningFormatted("lumen", "Texture '%s' has height = 0 (possibly not loaded yet?)",
                                       texture->getFilename().c_str());
    }
    lumen::RenderSystem* renderSystem = lumen::mainRenderSystem;
    planar::Matrix3x3 rotation;
    const planar::Vector3 axis(0.0f, 0.0f, -1.0f);
    planar::Vector3 corners[4];
    int written = 0;
    const int count = particles.size();
    // Living particles never outnumber the limit (a limit lowered since may leave more, drawn up to the limit).
    lumen::ColoredTexturedVertex* const vertices = reserveQuads(static_cast<std::size_t>(std::min(count, limit)));
    // Colours repeat across neighbouring particles (a fade changes slowly), so the native form is cached.
    lumen::Color lastColor(0, 0, 0, 0);
    // Converted up front so that the cached pair already matches if the first shade equals
    // lastColor.
    unsigned int lastNative = renderSystem->getNativeColorUInt(lastColor);
    // Stops once limit quads are written. Skipped particles write nothing, so they take no room
    // from the ones after them.
    for (int n = 0; n < count && written + 6 <= limit * 6; ++n)
    {
        // Later triangles cover earlier ones, so the newest particle normally ends up on top, and
        // the oldest with reverseRendering.
        Particle* particle = particles[reverseRendering ? count - 1 - n : n];
        if (space != nullptr)
        {
            space->pendingParticle = particle;
        }
        // Looks at the particle's own alpha, before any tint.
        if (!particle->isAlive() || particle->color.a == 0)
        {
            continue;
        }
        // Half the width and height: a texture 64 wide with size 0.5 and scale 2 gives w = 32, a
        // quad 64 wide.
        const float w = particle->size.x * width * particle->scale * 0.5f;
        const float h = particle->size.y * height * particle->scale * 0.5f;
        corners[0] = planar::Vector3(-w, -h, 0.0f);
        corners[1] = planar::Vector3(w, -h, 0.0f);
        corners[2] = planar::Vector3(-w, h, 0.0f);
        corners[3] = planar::Vector3(w, h, 0.0f);
        // Depth is dropped; only x and y place the quad.
        const planar::Vector3 centre(particle->position.x + offset.x, particle->position.y + offset.y, 0.0f);
        if (particle->angle == 0.0f)
        {
            for (planar::Vector3& corner : corners)
            {
                corner = corner + centre;
            }
        }
        else
        {
            // The corners are turned around the origin and moved afterwards, so the quad spins
            // about its own centre.
            rotation.setRotation(particle->angle, axis);
            for (planar::Vector3& corner : corners)
            {
                corner = rotation * corner + centre;
            }
        }
        const lumen::Color shade = color != nullptr ? particle->color * *color : particle->color;
        if (!(shade == lastColor))
        {
            lastColor = shade;
            lastNative = renderSystem->getNativeColorUInt(shade);
        }
        // Two triangles sharing the edge between corners 1 and 2. The order must match the us and
        // vs tables in reserveQuads, because u and v are not written here.
        static const int order[6] = {0, 1, 2, 1, 2, 3};
        for (int corner : order)
        {
            lumen::ColoredTexturedVertex& vertex = vertices[written++];
            vertex.x = corners[corner].x;
            vertex.y = corners[corner].y;
            vertex.z = 0.0f;
            vertex.color = lastNative;
        }
    }
    // One render call covers the whole emitter; with nothing visible the render state is left
    // untouched.
    if (written > 0)
    {
        renderSystem->setTexture(texture);
        renderSystem->setTextureBlendMode(blendMode);
        renderSystem->setTextureColorMode(colorMode, colorModeFactor);
        renderSystem->render(lumen::RenderOperation::TriangleList, vertices, written);
    }
}

} // namespace lumenparticle
