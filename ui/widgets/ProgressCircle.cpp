// lumenui::ProgressCircle: an image box that fills its rectangle by its progress as a pie sector.
#include "ui/widgets/ProgressCircle.h"

#include <cmath>

#include "base/hlog.h"
#include "base/planar/Vector2.h"
#include "ui/BaseImage.h"
#include "ui/lumenui.h"

namespace lumenui
{

namespace
{

// Draws up to four layers over one rectangle, two of them as pie sectors that share a start edge
// and turn in opposite directions until they meet. The direction property is translated between
// words and codes by one table, and a second table gives each code its path around the unit
// square. On each draw the clamped progress picks the ratios, and _drawSector() chooses between
// nothing, the whole image and a triangle list from _calcVertices(). Each code in the word table
// needs an entry in the sweep table.
const DirectionWord circleDirections[] = {
    {"clockwise", 6},         {"clockwise90", 8},         {"clockwise180", 4},         {"clockwise270", 2},
    {"counterclockwise", 60}, {"counterclockwise90", 80}, {"counterclockwise180", 40}, {"counterclockwise270", 20}};

// The start point and the four corners in the order the sector sweeps them, in unit coordinates.
struct Sweep
{
    int code;
    // Index 0 is the middle of the start edge, 1 to 4 are corners. As y grows downwards, code 6
    // goes from (1, 0.5) to (1, 1) first, which is clockwise on the screen.
    planar::Vector2 points[5];
};

const Sweep sweeps[] = {
    {6, {{1, 0.5f}, {1, 1}, {0, 1}, {0, 0}, {1, 0}}},  {8, {{0.5f, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
    {4, {{0, 0.5f}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}},  {2, {{0.5f, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}}},
    {60, {{1, 0.5f}, {1, 0}, {0, 0}, {0, 1}, {1, 1}}}, {80, {{0.5f, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0}}},
    {40, {{0, 0.5f}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}}, {20, {{0.5f, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}}},
};

// Turns degrees into radians for std::tan.
const double degrees = 3.14159265358979323846 / 180.0;

} // namespace

ProgressCircle::ProgressCircle(const stratum::String& name) : ImageBox(name), ProgressBase()
{
}

ProgressCircle::ProgressCircle(const ProgressCircle& other)
    : ImageBox(other), ProgressBase(other), direction(other.direction)
{
}

ProgressCircle::~ProgressCircle() = default;

ProgressCircle* ProgressCircle::clone() const
{
    return new ProgressCircle(*this);
}

stratum::String ProgressCircle::getClassName() const
{
    return "ProgressCircle";
}

Object* ProgressCircle::createInstance(const stratum::String& name)
{
    return new ProgressCircle(name);
}

// Both bases declare getDataset(); this one override answers for both, so the mix-in looks up its
// images in the image box's dataset.
Dataset* ProgressCircle::getDataset() const
{
    return ImageBox::getDataset();
}

harray<PropertyDescription> ProgressCircle::getPropertyDescriptions() const
{
    static harray<PropertyDescription> own;
    if (own.empty())
    {
        own += PropertyDescription("direction", PropertyDescription::ENUM);
    }
    return ImageBox::getPropertyDescriptions() + ProgressBase::getPropertyDescriptions() + own;
}

stratum::String ProgressCircle::getProperty(const stratum::String& name)
{
    if (name == "direction")
    {
        for (const DirectionWord& entry : circleDirections)
        {
            if (entry.code == direction)
            {
                return entry.word;
            }
        }
        return "";
    }
    const stratum::String value = ProgressBase::getProperty(name);
    // "" stands for an unknown name as well as an empty image name, so in both cases the image box
    // is asked next.
    return value != "" ? value : ImageBox::getProperty(name);
}

bool ProgressCircle::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "direction")
    {
        for (const DirectionWord& entry : circleDirections)
        {
            if (value == entry.word)
            {
                direction = entry.code;
                return true;
            }
        }
        // An unknown word leaves the direction unchanged and is not offered to the base classes.
        stratum::Log::warning(logTag, "'direction=' does not support value '" + value + "'.");
        return false;
    }
    return ProgressBase::setProperty(name, value) || ImageBox::setProperty(name, value);
}

int ProgressCircle::reverseDirection(int code)
{
    // Single-digit codes are clockwise and their tenfold counter-clockwise, so 6 gives 60 and 60
    // gives 6; applying it twice returns the original code.
    return code < 10 ? code * 10 : code / 10;
}

// Walks the edge from the start point, closing one triangle at each corner passed, then ends at
// the point where the sector's angle meets the edge. For code 6 and ratio 0.5 it passes (1, 1) and
// (0, 1) and ends at (0, 0.5): three triangles, nine vertices.
harray<lumen::TexturedVertex> ProgressCircle::_calcVertices(const planar::Rectangle& rect, float ratio, int code)
{
    planar::Vector2 points[5];
    for (const Sweep& sweep : sweeps)
    {
        if (sweep.code == code)
        {
            std::copy(std::begin(sweep.points), std::end(sweep.points), points);
        }
    }
    harray<lumen::TexturedVertex> vertices;
    auto add = [&vertices, &rect](const planar::Vector2& unit)
    { vertices += lumen::TexturedVertex{rect.x + unit.x * rect.w, rect.y + unit.y * rect.h, 0.0f, unit.x, unit.y}; };
    const planar::Vector2 centre(0.5f, 0.5f);
    add(centre);
    add(points[0]);
    // The edge segment the sector currently ends on; it starts as K4 to K1, with the start point in its middle.
    planar::Vector2 from = points[4];
    planar::Vector2 to = points[1];
    // The start is mid-edge, so the first corner comes after 45 degrees, an eighth of the turn,
    // and the others follow at quarter-turn steps.
    const float passes[] = {0.125f, 0.375f, 0.625f, 0.875f};
    for (int i = 0; i < 4; ++i)
    {
        // Equality must count as passed: at exactly 0.125 the angle below wraps to m = 0 and t =
        // 0, which is the corner only if from has already moved on to it.
        if (ratio >= passes[i])
        {
            const planar::Vector2 corner = points[i + 1];
            // The corner closes the open triangle; centre and corner then open the next one, which
            // the following corner or the end point completes.
            add(corner);
            add(centre);
            add(corner);
            from = corner;
            // The modulo leads from the last corner back to the first, since the sector ends on
            // the edge it started from.
            to = points[(i + 1) % 4 + 1];
        }
    }
    // The 45 degrees shift the count so that each edge covers one full range of 90, from corner to
    // corner.
    const double angle = ratio * 360.0 + 45.0;
    double m = std::fmod(angle, 90.0);
    if (angle < 0.0)
    {
        // std::fmod keeps the sign of its first argument, so a negative angle is brought into [0,
        // 90) here: -30 becomes 60. The outer call turns 90 into 0.
        m = std::fmod(90.0 - std::fmod(-angle, 90.0), 90.0);
    }
    // Equal angles do not cover equal lengths of a straight edge, hence the tangent: m = 45 gives
    // the middle, t = 0.5, and m = 67.5 gives about 0.707.
    const float t = static_cast<float>(std::tan((m - 45.0) * degrees) * 0.5 + 0.5);
    add(from + (to - from) * t);
    return vertices;
}

bool ProgressCircle::_releaseImages(const ImagesGoing& going)
{
    // Called before the || below, so that both the image box and the progress slots release their
    // images; a short-circuit would skip one.
    const bool released = ImageBox::_releaseImages(going);
    return _releaseProgressImages(going) || released;
}

harray<BaseImage*> ProgressCircle::_getUsedImages()
{
    return ImageBox::_getUsedImages() + _getProgressImages();
}

void ProgressCircle::_drawSector(BaseImage* part, float ratio, int code, const planar::Rectangle& drawRect,
                                 const lumen::Color& color)
{
    // A full sector is drawn as a plain rectangle, and a ratio of 0 draws nothing.
    if (ratio >= 1.0f)
    {
        part->draw(drawRect, color);
    }
    else if (ratio > 0.0f)
    {
        part->draw(_calcVertices(drawRect, ratio, code), color);
    }
}

void ProgressCircle::_draw()
{
    const planar::Rectangle drawRect = getDrawRect();
    const lumen::Color color = getDrawColor();
    if (image != nullptr)
    {
        image->draw(drawRect, color);
    }
    const float p = getClampedProgress();
    if (antiProgressImage != nullptr)
    {
        // The remainder turns the other way from the same edge, so both sectors end at the same
        // point: with direction 6 and p = 0.25, both reach (0.5, 1).
        _drawSector(antiProgressImage, 1.0f - p, reverseDirection(direction), drawRect, color);
    }
    if (progressImage != nullptr)
    {
        _drawSector(progressImage, p, direction, drawRect, color);
    }
    if (maskImage != nullptr)
    {
        maskImage->draw(drawRect, color);
    }
}

} // namespace lumenui
