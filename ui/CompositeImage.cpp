// lumenui::CompositeImage: scaling and clipping its parts; the dataset rectangle reader and the alpha product.
#include "ui/CompositeImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/hlog.h"
#include "base/hmap.h"
#include "base/xml/Node.h"
#include "base/xml/Property.h"
#include "platform/lumenUtil.h"

namespace lumenui
{

// Draws a list of other images as one, each placed by a rectangle on a canvas of the given size.
// draw scales those rectangles to the target and, under a clip rectangle, hands each part a clip
// converted to that part's source pixels. Parts may be composites and may be shared, so wouldCycle
// and drawnImages walk the graph without recursion, one to detect a loop, the other to count the
// images a draw reaches. Two free helpers read a rectangle from XML attributes and multiply alpha
// values.
CompositeImage::CompositeImage(const stratum::String& name, const planar::Vector2& size) : BaseImage(name), size(size)
{
}

CompositeImage::~CompositeImage() = default;

CompositeImage* CompositeImage::clone() const
{
    return new CompositeImage(*this);
}

planar::Vector2 CompositeImage::getSrcSize() const
{
    return size;
}

// The parts' rectangles stay in canvas units, so a larger canvas makes each part smaller within
// the same target.
void CompositeImage::setSrcSize(const planar::Vector2& value)
{
    size = value;
}

float CompositeImage::getSrcWidth() const
{
    return size.x;
}

void CompositeImage::setSrcWidth(float value)
{
    size.x = value;
}

float CompositeImage::getSrcHeight() const
{
    return size.y;
}

void CompositeImage::setSrcHeight(float value)
{
    size.y = value;
}

// Parts are drawn in the order they are added, so later ones land on top of earlier ones.
void CompositeImage::addImageRef(BaseImage* image, const planar::Rectangle& rect)
{
    imageRefs.add(ImageRef{image, rect});
}

// An image used by several entries loses all of them. Entries with a null image are kept.
bool CompositeImage::releaseImages(const ImagesGoing& going)
{
    const int before = imageRefs.size();
    imageRefs.erase(std::remove_if(imageRefs.begin(), imageRefs.end(),
                                   [&](const ImageRef& ref) { return ref.image != nullptr && going(ref.image); }),
                    imageRefs.end());
    return imageRefs.size() != before;
}

bool CompositeImage::wouldCycle(const BaseImage* image) const
{
    // Iterative and each composite once: the graph a script builds may be long and share parts.
    std::vector<const BaseImage*> pending{image};
    std::unordered_set<const BaseImage*> seen;
    while (!pending.empty())
    {
        const BaseImage* next = pending.back();
        pending.pop_back();
        // Tested before the node is expanded, so passing the composite itself already counts as a
        // cycle.
        if (next == this)
            return true;
        // Plain images, and a null start, fail the cast and end their branch; a composite already
        // seen is not expanded again.
        const auto* composite = dynamic_cast<const CompositeImage*>(next);
        if (composite == nullptr || !seen.insert(composite).second)
            continue;
        for (const ImageRef& ref : composite->imageRefs)
        {
            if (ref.image != nullptr)
                pending.push_back(ref.image);
        }
    }
    return false;
}

// Counts images once per use, not once each: a composite of 2 images placed 3 times adds 6. Null
// parts add nothing.
int CompositeImage::drawnImages() const
{
    // One above the limit, so a result equal to cap means "too many" without the exact number
    // being worked out.
    constexpr std::int64_t cap = kMaxDrawnImages + 1;
    // Depth first without recursion (a script's chain of composites may be long), each composite's count kept.
    struct Frame
    {
        const CompositeImage* composite;
        // Index of the part to look at next; total covers the parts before it.
        int next;
        std::int64_t total;
    };
    std::unordered_map<const CompositeImage*, std::int64_t> counted;
    // Composites whose count is still open; meeting one of them again means a cycle.
    std::unordered_set<const CompositeImage*> onPath{this};
    std::vector<Frame> path{Frame{this, 0, 0}};
    while (!path.empty())
    {
        Frame& frame = path.back();
        // Done when the parts run out or the cap is reached. The total is copied out before
        // pop_back, which destroys the frame, and is then added to the composite that contains
        // this one.
        if (frame.next == frame.composite->imageRefs.size() || frame.total >= cap)
        {
            const std::int64_t total = std::min(frame.total, cap);
            counted[frame.composite] = total;
            onPath.erase(frame.composite);
            path.pop_back();
            if (!path.empty())
                path.back().total += total;
            continue;
        }
        // The index advances before a nested composite is pushed, so the parent resumes at its
        // following part.
        const BaseImage* part = frame.composite->imageRefs[frame.next++].image;
        if (part == nullptr)
            continue;
        const auto* composite = dynamic_cast<const CompositeImage*>(part);
        if (composite == nullptr)
        {
            ++frame.total;
            continue;
        }
        const auto found = counted.find(composite);
        // A finished composite adds its kept count. One still on the path would never finish, so
        // it sets the total to the cap.
        if (found != counted.end())
            frame.total += found->second;
        else if (onPath.count(composite) != 0)
            frame.total = cap;
        else
        {
            onPath.insert(composite);
            // push_back may move the frames, so the reference frame must not be used after this.
            path.push_back(Frame{composite, 0, 0});
        }
    }
    // The bottom frame is popped last, so the entry for this composite exists by now.
    return static_cast<int>(counted[this]);
}

harray<PropertyDescription> CompositeImage::getPropertyDescriptions() const
{
    static const harray<PropertyDescription> own = {
        PropertyDescription("restore_clip_rects", PropertyDescription::BOOL),
    };
    return BaseImage::getPropertyDescriptions() + own;
}

stratum::String CompositeImage::getProperty(const stratum::String& property)
{
    if (property == "restore_clip_rects")
        return imageProperty::fromBool(restoreClipRects);
    return BaseImage::getProperty(property);
}

bool CompositeImage::setProperty(const stratum::String& property, const stratum::String& value)
{
    if (property == "restore_clip_rects")
    {
        restoreClipRects = value.toBool();
        return true;
    }
    return BaseImage::setProperty(property, value);
}

void CompositeImage::draw(harray<lumen::TexturedVertex> vertices, lumen::Color color)
{
    (void)vertices;
    (void)color;
    // Caller-made triangles are not mapped onto the parts; the call draws nothing.
    stratum::Log::warning("lumenui",
                          "CompositeImage::draw(harray<lumen::TexturedVertex>, lumen::Color) is not supported!");
}

void CompositeImage::draw(const planar::Rectangle& rect, lumen::Color color)
{
    // An empty canvas has no scale to place its parts with.
    if (color.a == 0 || size.x <= 0.0f || size.y <= 0.0f)
        return;
    // A 200x100 canvas drawn into 400x100 gives factors 2 and 1, so a part at x 50 with width 40
    // lands 100 from the left edge, 80 wide.
    const planar::Vector2 f(rect.w / size.x, rect.h / size.y);
    const bool clipping = clipRect.w != 0.0f && clipRect.h != 0.0f;
    for (const ImageRef& ref : imageRefs)
    {
        if (ref.image == nullptr)
            continue;
        const planar::Rectangle r = ref.rect;
        const planar::Rectangle destination(rect.x + r.x * f.x, rect.y + r.y * f.y, r.w * f.x, r.h * f.y);
        if (!clipping)
        {
            ref.image->draw(destination, color);
            continue;
        }
        // Also keeps the division by the part's size below from dividing by zero.
        if (r.w <= 0.0f || r.h <= 0.0f)
            continue;
        // The composite's clip in the part's canvas rectangle, then in the part's own source pixels.
        planar::Rectangle local(0.0f, 0.0f, r.w, r.h);
        // Example: a part at x 50, 100 wide, under a clip from 0 to 100 keeps its left 50 units.
        // If its source is 200 pixels wide, the scale is 2 and the part's clip is 100 pixels wide.
        local.clip(clipRect - r.getPosition());
        const planar::Vector2 s = ref.image->getSrcSize() / r.getSize();
        const planar::Rectangle partClip(local.x * s.x, local.y * s.y, local.w * s.x, local.h * s.y);
        // An empty clip must be skipped here: passed on as all zeros, it would mean no clipping
        // and show the whole part.
        if (partClip.w <= 0.0f || partClip.h <= 0.0f)
            continue;
        const planar::Rectangle saved = ref.image->getClipRect();
        // Replaces the part's own clip instead of intersecting with it. The destination stays the
        // full rectangle; the clip does the cutting.
        ref.image->setClipRect(partClip);
        ref.image->draw(destination, color);
        // Without the restore the part keeps this clip, which also affects other users of the same
        // image.
        if (restoreClipRects)
            ref.image->setClipRect(saved);
    }
}

// "rect" overrides all the other attributes; otherwise "position" overrides x and y, and "size"
// overrides w and h. Attributes x="5" and w="30" alone give 5, 0, 30, 0.
planar::Rectangle readRectNode(stratxml::Node* node)
{
    // The first attribute of each name counts, as with the node's own getters. One pass over the attributes:
    // this runs for every element of a dataset.
    enum Key
    {
        RECT,
        POSITION,
        X,
        Y,
        SIZE,
        W,
        H,
        KEY_COUNT
    };
    // Indexed by Key, so both lists must keep the same order.
    static const char* const names[KEY_COUNT] = {"rect", "position", "x", "y", "size", "w", "h"};
    const char* values[KEY_COUNT] = {};
    bool found[KEY_COUNT] = {};
    for (stratxml::Property* property = node->firstProperty(); property != nullptr; property = property->next())
    {
        const char* name = property->nameText();
        for (int key = 0; key < KEY_COUNT; ++key)
        {
            // Comparing first letters spares most strcmp calls; the found flag makes a repeated
            // attribute lose to its first occurrence.
            if (!found[key] && name[0] == names[key][0] && std::strcmp(name, names[key]) == 0)
            {
                found[key] = true;
                values[key] = property->valueText();
                break;
            }
        }
    }
    if (found[RECT])
        return lumen::stringToRectangle(values[RECT]);
    // A vector attribute when present, else its two single-number attributes (0 when absent).
    auto pair = [&](int vectorKey, int first, int second)
    {
        if (found[vectorKey])
            return lumen::stringToVector2(values[vectorKey]);
        planar::Vector2 result;
        if (found[first])
            result.x = imageProperty::toFloat(stratum::String(values[first]));
        if (found[second])
            result.y = imageProperty::toFloat(stratum::String(values[second]));
        return result;
    };
    return planar::Rectangle(pair(POSITION, X, Y), pair(SIZE, W, H));
}

// Colour comes from a; the alpha is the product over 255, truncated: 128 and 128 give 64, and 255
// in b leaves a's alpha unchanged.
lumen::Color multiplyAlpha(const lumen::Color& a, const lumen::Color& b)
{
    lumen::Color result = a;
    result.a = static_cast<unsigned char>(static_cast<float>(b.a) * 0.003921569f * static_cast<float>(a.a));
    return result;
}

} // namespace lumenui
