/*
 * Fills rectangles and triangle lists with one untextured colour and clears away images nobody
 * needs any more. Constructor and destructor keep a shared list of live images, which updateAll
 * walks to age them. Drawing sets an image's idle time back to 0; once the time passes the limit,
 * the datasets are searched for an object still holding the image before it is deleted.
 */
#include "engine/objects/ColorImage.h"

#include <algorithm>
#include <vector>

#include "base/hlog.h"
#include "platform/lumen.h"
#include "ui/Dataset.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace tarn
{

namespace
{

// Holds plain pointers without owning them; the destructor takes its image out, so no entry
// outlives its object.
harray<ColorImage*> instances;

bool isUsedBy(const lumenui::Dataset* dataset, const ColorImage* image)
{
    for (const auto& entry : dataset->getObjects())
    {
        if (entry.second->getUsedImages().contains(const_cast<ColorImage*>(image)))
        {
            return true;
        }
    }
    return false;
}

// Compares the pointer as well as the name, since a different image may be registered under the
// same name.
bool isRegisteredIn(const lumenui::Dataset* dataset, const ColorImage* image)
{
    const auto found = dataset->getImages().find(image->getName());
    return found != dataset->getImages().end() && found->second == image;
}

// With a null own dataset, the search covers every dataset that is loaded.
bool isUsedElsewhere(const lumenui::Dataset* own, const ColorImage* image)
{
    for (const auto& entry : lumenui::datasets)
    {
        if (entry.second != own && isUsedBy(entry.second, image))
        {
            return true;
        }
    }
    return false;
}

// The channel-wise product, scaled back to 0..255.
lumen::Color multiplied(const lumen::Color& a, const lumen::Color& b)
{
    // The products are computed as int, so they do not overflow a byte, and the division rounds
    // down: 128 * 128 / 255 gives 64.
    return lumen::Color(static_cast<unsigned char>(a.r * b.r / 255), static_cast<unsigned char>(a.g * b.g / 255),
                        static_cast<unsigned char>(a.b * b.b / 255), static_cast<unsigned char>(a.a * b.a / 255));
}

// Sets the image's blend mode for the draw and the default back afterwards, however the draw ends.
class BlendScope
{
public:
    // The render system must not be null; both draw methods check it before they create the scope.
    BlendScope(lumen::RenderSystem* rs, lumen::BlendMode mode) : rs(rs) { rs->setTextureBlendMode(mode); }
    ~BlendScope() { rs->setTextureBlendMode(lumen::BlendMode::Default); }
    BlendScope(const BlendScope&) = delete;
    BlendScope& operator=(const BlendScope&) = delete;

private:
    lumen::RenderSystem* rs;
};

} // namespace

// If the colour cannot be parsed, the exception leaves before the body runs, so a failed image
// never enters the list.
ColorImage::ColorImage(const stratum::String& name)
    : lumenui::Image(nullptr, name, planar::Rectangle(0.0f, 0.0f, 1.0f, 1.0f)), solid(name.c_str())
{
    instances.add(this);
}

ColorImage::~ColorImage()
{
    instances.remove(this);
}

const harray<ColorImage*>& ColorImage::getInstances()
{
    return instances;
}

void ColorImage::draw(const planar::Rectangle& rect, lumen::Color drawColor)
{
    const planar::Vector2 source = getSrcSize();
    // Avoids a division by zero below; such a call does not count as a use, as the idle time stays
    // untouched.
    if (source.x == 0.0f || source.y == 0.0f)
    {
        return;
    }
    planar::Rectangle area = rect;
    // A clip rectangle without width or height means no clipping. Otherwise it is scaled from
    // source to screen size: with a source 1 wide, a clip x and width of 0.5 turn x 100, width 200
    // into x 200, width 100.
    if (clipRect.w != 0.0f && clipRect.h != 0.0f)
    {
        area.x = rect.x + rect.w * clipRect.x / source.x;
        area.y = rect.y + rect.h * clipRect.y / source.y;
        area.w = rect.w * clipRect.w / source.x;
        area.h = rect.h * clipRect.h / source.y;
    }
    // The idle time and corners are updated before the render system is checked, so both stay
    // current even when nothing can be rendered.
    idleTime = 0.0f;
    quad[0] = lumen::PlainVertex{area.x, area.y, 0.0f};
    quad[1] = lumen::PlainVertex{area.x + area.w, area.y, 0.0f};
    quad[2] = lumen::PlainVertex{area.x, area.y + area.h, 0.0f};
    quad[3] = lumen::PlainVertex{area.x + area.w, area.y + area.h, 0.0f};
    lumen::RenderSystem* rs = lumen::mainRenderSystem;
    if (rs == nullptr)
    {
        return;
    }
    const BlendScope blend(rs, blendMode);
    rs->setTexture(nullptr);
    rs->render(lumen::RenderOperation::TriangleStrip, quad, 4, multiplied(solid, drawColor));
}

void ColorImage::draw(harray<lumen::TexturedVertex> list, lumen::Color drawColor)
{
    // Here even an empty list counts as a use.
    idleTime = 0.0f;
    lumen::RenderSystem* rs = lumen::mainRenderSystem;
    if (list.size() == 0 || rs == nullptr)
    {
        return;
    }
    const unsigned int native = rs->getNativeColorUInt(multiplied(solid, drawColor));
    std::vector<lumen::ColoredVertex> coloured;
    coloured.reserve(static_cast<size_t>(list.size()));
    for (const lumen::TexturedVertex& vertex : list)
    {
        coloured.push_back(lumen::ColoredVertex{vertex.x, vertex.y, 0.0f, native});
    }
    const BlendScope blend(rs, blendMode);
    rs->setTexture(nullptr);
    rs->render(lumen::RenderOperation::TriangleList, coloured.data(), static_cast<int>(coloured.size()));
}

void ColorImage::updateAll(float timeDelta)
{
    // Deletion waits until the loop is over, because each destructor removes its image from the
    // list being walked.
    harray<ColorImage*> expired;
    for (ColorImage* image : instances)
    {
        image->idleTime += timeDelta;
        if (image->idleTime <= IDLE_LIMIT)
        {
            continue;
        }
        lumenui::Dataset* dataset = image->getDataset();
        // An unloaded dataset has let its images go and frees them itself at the end of the frame.
        if (dataset != nullptr && !isRegisteredIn(dataset, image))
        {
            continue;
        }
        // An object can hold the image without drawing it, for example while hidden, so the
        // holders are asked too. Restarting the time also puts off the next search by a full idle
        // limit.
        if ((dataset != nullptr && isUsedBy(dataset, image)) || isUsedElsewhere(dataset, image))
        {
            image->idleTime = 0.0f;
            continue;
        }
        stratum::Log::debug("tarn", "Unregistering ColorImage from " +
                                        (dataset != nullptr ? dataset->getName() : stratum::String()) +
                                        " dataset: " + image->getName());
        if (dataset != nullptr)
        {
            // Unregistering comes before the delete, so the dataset is not left with a dangling
            // pointer.
            dataset->unregisterImage(image);
        }
        expired.add(image);
    }
    for (ColorImage* image : expired)
    {
        delete image;
    }
}

} // namespace tarn
