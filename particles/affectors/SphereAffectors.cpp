/*
 * Moves particles that lie inside a sphere by pushing them, turning them about an axis or pulling
 * them to the centre. The base class Space holds the sphere and its properties, and the derived
 * classes pass property names they don't know down to it. Each update measures the particle's
 * distance from _centre, leaves outside particles alone and adds a displacement to movement that
 * weakens towards the rim, without writing the particle's position. ForceField can also draw
 * itself from tables shared by its instances, which initDrawTables must fill beforehand.
 */
#include "particles/affectors/SphereAffectors.h"

#include <cmath>

#include "particles/Particle.h"
#include "particles/Space.h"
#include "platform/RenderSystem.h"
#include "platform/lumen.h"
#include "platform/lumenUtil.h"

namespace lumenparticle
{
namespace Affectors
{

namespace
{

constexpr int kRingVertices = 91;
constexpr float kRingStep = 0.069777f;

// Unit circles in the xy, yz and xz planes, written by initDrawTables and then just scaled and
// shifted by draw.
planar::Vector3 ringOffsets[3][kRingVertices];
// Scratch buffers shared by the ForceField instances: a draw overwrites the positions left by the
// one before and keeps the colours, so two draws must not run at the same time.
lumen::ColoredVertex ringVertices[3][kRingVertices];
lumen::ColoredVertex lineVertices[2];

float lengthSquared(const planar::Vector3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

void setPosition(lumen::ColoredVertex& vertex, const planar::Vector3& position)
{
    vertex.x = position.x;
    vertex.y = position.y;
    vertex.z = position.z;
}

} // namespace

Space::Space(const stratum::String& name) : Affector(name) {}

harray<lumenui::PropertyDescription> Space::getPropertyDescriptions() const
{
    static const harray<lumenui::PropertyDescription> own =
        Affector::getPropertyDescriptions() +
        harray<lumenui::PropertyDescription>(
            {describe("position", PropertyType::Vector3), describe("radius", PropertyType::Float)});
    return own;
}

stratum::String Space::getProperty(const stratum::String& property)
{
    if (property == "position")
    {
        return lumen::vector3ToString(position);
    }
    if (property == "radius")
    {
        return floatText(radius);
    }
    return Affector::getProperty(property);
}

bool Space::setProperty(const stratum::String& property, const stratum::String& value)
{
    if (property == "position")
    {
        position = lumen::stringToVector3(value);
        return true;
    }
    if (property == "radius")
    {
        radius = readFloat(value);
        return true;
    }
    return Affector::setProperty(property, value);
}

planar::Vector3 Space::_centre() const
{
    // The position property is an offset from the space. Without a space it serves as the centre
    // by itself.
    return space != nullptr ? position + space->getPosition() : position;
}

ForceField::ForceField(const stratum::String& name) : Space(name) {}

Affector* ForceField::createInstance(const stratum::String& name)
{
    return new ForceField(name);
}

void ForceField::initDrawTables()
{
    const unsigned int white = 0xFFFFFFFF;
    for (int i = 0; i < kRingVertices; ++i)
    {
        const float a = static_cast<float>(i) * kRingStep;
        const float s = std::sin(a);
        const float c = std::cos(a);
        ringOffsets[0][i] = planar::Vector3(s, c, 0.0f);
        ringOffsets[1][i] = planar::Vector3(0.0f, c, s);
        ringOffsets[2][i] = planar::Vector3(c, 0.0f, s);
        // The colour is set here once because draw rewrites positions only.
        for (auto& ring : ringVertices)
        {
            ring[i].color = white;
        }
    }
    lineVertices[0].color = white;
    lineVertices[1].color = white;
}

harray<lumenui::PropertyDescription> ForceField::getPropertyDescriptions() const
{
    static const harray<lumenui::PropertyDescription> own =
        Space::getPropertyDescriptions() +
        harray<lumenui::PropertyDescription>({describe("direction", PropertyType::Vector3)});
    return own;
}

void ForceField::update(Particle* particle, float timeDelta, planar::Vector3& movement)
{
    // Written as a negated comparison so that a NaN radius returns as well as zero or a negative
    // one; the division by radius below relies on this.
    if (!(radius > 0.0f))
    {
        return;
    }
    const planar::Vector3 d = _centre() - particle->position;
    const float q = lengthSquared(d);
    // Comparing squares spares outside particles the square root. A particle exactly on the rim
    // passes, but its ratio is 0.
    if (q > radius * radius)
    {
        return;
    }
    // Runs from 1 at the centre to 0 at the rim and is applied twice below, giving a quadratic
    // falloff. With radius 10 and distance 5 the ratio is 0.5, so the particle gets 0.25 of
    // direction, times the random factor and the time step.
    const float ratio = (radius - std::sqrt(q)) / radius;
    movement += direction * (ratio * _randomFactor() * ratio * timeDelta);
}

void ForceField::draw()
{
    // The centre depends on the space and the output on the render system, so nothing is drawn
    // until both exist.
    if (space == nullptr || lumen::mainRenderSystem == nullptr)
    {
        return;
    }
    const planar::Vector3 centre = _centre();
    // The rings show the strength of the push, not its reach: their size is the length of
    // direction, and the radius property plays no part.
    const float r = std::sqrt(lengthSquared(direction));
    for (int ring = 0; ring < 3; ++ring)
    {
        for (int i = 0; i < kRingVertices; ++i)
        {
            setPosition(ringVertices[ring][i], centre + ringOffsets[ring][i] * r);
        }
        lumen::mainRenderSystem->render(lumen::RenderOperation::LineStrip, ringVertices[ring], kRingVertices);
    }
    setPosition(lineVertices[0], centre);
    setPosition(lineVertices[1], centre + direction);
    lumen::mainRenderSystem->render(lumen::RenderOperation::LineStrip, lineVertices, 2);
}

stratum::String ForceField::getProperty(const stratum::String& property)
{
    if (property == "direction")
    {
        return lumen::vector3ToString(direction);
    }
    return Space::getProperty(property);
}

bool ForceField::setProperty(const stratum::String& property, const stratum::String& value)
{
    if (property == "direction")
    {
        direction = lumen::stringToVector3(value);
        return true;
    }
    return Space::setProperty(property, value);
}

Revolutor::Revolutor(const stratum::String& name) : Space(name) {}

Affector* Revolutor::createInstance(const stratum::String& name)
{
    return new Revolutor(name);
}

harray<lumenui::PropertyDescription> Revolutor::getPropertyDescriptions() const
{
    static const harray<lumenui::PropertyDescription> own =
        Space::getPropertyDescriptions() +
        harray<lumenui::PropertyDescription>({describe("axis", PropertyType::Vector3),
                                              describe("evolution_speed", PropertyType::Float),
                                              describe("clockwise", PropertyType::Bool)});
    return own;
}

void Revolutor::update(Particle* particle, float timeDelta, planar::Vector3& movement)
{
    const planar::Vector3 centre = _centre();
    const planar::Vector3 d = particle->position - centre;
    const float q = lengthSquared(d);
    // A radius of 0 also returns here, since no square is below 0, so the division by radius
    // further down never sees it. The negated form turns NaN distances away too.
    if (!(q < radius * radius))
    {
        return;
    }
    // The turn is fastest near the centre and fades to none at the rim. With radius 10, distance
    // 5, speed 1, factor 1, clockwise -360 and a step of 0.1, it is 0.5 * -360 * 0.1 = -18
    // degrees.
    const float degrees = (1.0f - std::sqrt(q) / radius) * _randomFactor() * evolutionSpeed * clockwise * timeDelta;
    const double a = static_cast<double>(degrees) * 0.017453292519943295;
    // The rotation matrix below holds only for an axis of unit length, so the property may be
    // given at other lengths.
    const planar::Vector3 n = axis.normalized();
    const float c = static_cast<float>(std::cos(a));
    const float s = static_cast<float>(std::sin(a));
    const float k = 1.0f - c;
    // Rotates the offset d about n by the axis-angle matrix. For the axis (0, 1, 0), d = (5, 0, 0)
    // and -18 degrees, c is 0.951 and s is -0.309, so turned is about (4.755, 0, 1.545).
    const planar::Vector3 turned(
        (k * n.x * n.x + c) * d.x + (k * n.x * n.y - s * n.z) * d.y + (k * n.x * n.z + s * n.y) * d.z,
        (k * n.x * n.y + s * n.z) * d.x + (k * n.y * n.y + c) * d.y + (k * n.y * n.z - s * n.x) * d.z,
        (k * n.x * n.z - s * n.y) * d.x + (k * n.y * n.z + s * n.x) * d.y + (k * n.z * n.z + c) * d.z);
    // Movement takes a displacement, so the old position is subtracted from the turned one; the
    // example above adds about (-0.245, 0, 1.545).
    movement += (centre + turned) - particle->position;
}

stratum::String Revolutor::getProperty(const stratum::String& property)
{
    if (property == "axis")
    {
        return lumen::vector3ToString(axis);
    }
    if (property == "evolution_speed")
    {
        return floatText(evolutionSpeed);
    }
    if (property == "clockwise")
    {
        // The flag has no field of its own: the sign of the degrees per revolution carries it, and
        // setProperty writes -360 for true and 360 for false.
        return clockwise < 0.0f ? "1" : "0";
    }
    return Space::getProperty(property);
}

bool Revolutor::setProperty(const stratum::String& property, const stratum::String& value)
{
    if (property == "axis")
    {
        axis = lumen::stringToVector3(value);
        return true;
    }
    if (property == "evolution_speed")
    {
        evolutionSpeed = readFloat(value);
        return true;
    }
    if (property == "clockwise")
    {
        clockwise = value.toBool() ? -360.0f : 360.0f;
        return true;
    }
    return Space::setProperty(property, value);
}

Attractor::Attractor(const stratum::String& name) : Space(name) {}

Affector* Attractor::createInstance(const stratum::String& name)
{
    return new Attractor(name);
}

harray<lumenui::PropertyDescription> Attractor::getPropertyDescriptions() const
{
    static const harray<lumenui::PropertyDescription> own =
        Space::getPropertyDescriptions() +
        harray<lumenui::PropertyDescription>(
            {describe("force", PropertyType::Float), describe("exponent", PropertyType::Float)});
    return own;
}

void Attractor::update(Particle* particle, float timeDelta, planar::Vector3& movement)
{
    const planar::Vector3 d = _centre() - particle->position;
    const float q = lengthSquared(d);
    // Within about 0.14 units of the centre (the square root of 0.02) the pull stops, which keeps
    // d long enough to normalize. This also covers a radius of 0, where one of the two tests holds
    // for any distance and the division is not reached.
    if (q <= 0.02f || q > radius * radius)
    {
        return;
    }
    float ratio = (radius - std::sqrt(q)) / radius;
    // The exponent shapes the falloff: at half the radius the ratio 0.5 becomes 0.25 with the
    // default 2. An exponent of 1 leaves the ratio as it is, so the costly pow is skipped.
    if (exponent != 1.0f)
    {
        ratio = std::pow(ratio, exponent);
    }
    // Since d points from the particle to the centre, a positive force pulls and a negative one
    // pushes away.
    movement += d.normalized() * (force * _randomFactor() * ratio * timeDelta);
}

stratum::String Attractor::getProperty(const stratum::String& property)
{
    if (property == "force")
    {
        return floatText(force);
    }
    if (property == "exponent")
    {
        return floatText(exponent);
    }
    return Space::getProperty(property);
}

bool Attractor::setProperty(const stratum::String& property, const stratum::String& value)
{
    if (property == "force")
    {
        force = readFloat(value);
        return true;
    }
    if (property == "exponent")
    {
        exponent = readFloat(value);
        return true;
    }
    return Space::setProperty(property, value);
}

} // namespace Affectors
} // namespace lumenparticle
