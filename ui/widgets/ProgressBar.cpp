// lumenui::ProgressBar: an image box that fills its rectangle from one side by its progress.
#include "ui/widgets/ProgressBar.h"

#include "base/hlog.h"
#include "ui/BaseImage.h"
#include "ui/Event.h"
#include "ui/lumenui.h"

namespace lumenui
{

namespace
{

// Draws up to four layers in one rectangle: the box's own image, the part still to go, the part
// done and a mask on top. A direction code chooses the side the bar grows from, and
// _getPartialRect turns that code and a ratio into the part to paint. When the bar is
// interactable, a press starts a drag, and mouse moves and frame updates then set the progress
// from the cursor until release or cancel. Opposite directions in this table add up to 10, which
// the drawing relies on.
const DirectionWord barDirections[] = {{"right", 6}, {"left", 4}, {"down", 2}, {"up", 8}};

} // namespace

ProgressBar::ProgressBar(const stratum::String& name) : ImageBox(name), ProgressBase()
{
}

ProgressBar::ProgressBar(const ProgressBar& other)
    : ImageBox(other), ProgressBase(other), stretching(other.stretching), direction(other.direction),
      interactable(other.interactable), pushed(other.pushed)
{
}

ProgressBar::~ProgressBar() = default;

ProgressBar* ProgressBar::clone() const
{
    return new ProgressBar(*this);
}

stratum::String ProgressBar::getClassName() const
{
    return "ProgressBar";
}

Object* ProgressBar::createInstance(const stratum::String& name)
{
    return new ProgressBar(name);
}

Dataset* ProgressBar::getDataset() const
{
    return ImageBox::getDataset();
}

harray<PropertyDescription> ProgressBar::getPropertyDescriptions() const
{
    // Built once and shared by all progress bars; the descriptions of both bases are put in front
    // of it on each call.
    static harray<PropertyDescription> own;
    if (own.empty())
    {
        own += PropertyDescription("stretching", PropertyDescription::BOOL);
        own += PropertyDescription("direction", PropertyDescription::ENUM);
        own += PropertyDescription("interactable", PropertyDescription::BOOL);
    }
    return ImageBox::getPropertyDescriptions() + ProgressBase::getPropertyDescriptions() + own;
}

stratum::String ProgressBar::getProperty(const stratum::String& name)
{
    if (name == "stretching")
    {
        return stretching ? "1" : "0";
    }
    if (name == "direction")
    {
        for (const DirectionWord& entry : barDirections)
        {
            if (entry.code == direction)
            {
                return entry.word;
            }
        }
        // Reached only when the stored code is not one of the four in the table.
        return "";
    }
    if (name == "interactable")
    {
        return interactable ? "1" : "0";
    }
    const stratum::String value = ProgressBase::getProperty(name);
    // An empty answer from ProgressBase counts as "not its property", and the image box is asked
    // next.
    return value != "" ? value : ImageBox::getProperty(name);
}

bool ProgressBar::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "stretching")
    {
        stretching = value.toBool();
        return true;
    }
    if (name == "direction")
    {
        for (const DirectionWord& entry : barDirections)
        {
            if (value == entry.word)
            {
                direction = entry.code;
                return true;
            }
        }
        // An unknown word leaves the direction as it was, and the base classes are not tried.
        stratum::Log::warning(logTag, "'direction=' does not support value '" + value + "'.");
        return false;
    }
    if (name == "interactable")
    {
        interactable = value.toBool();
        return true;
    }
    // ImageBox sees only the names that ProgressBase did not accept.
    return ProgressBase::setProperty(name, value) || ImageBox::setProperty(name, value);
}

planar::Rectangle ProgressBar::_getPartialRect(const planar::Rectangle& rect, float ratio, int code)
{
    // The part touches the side the bar grows from. For a rectangle at 10, 20 sized 200 by 50 and
    // a ratio of 0.25, code 6 gives x 10 and width 50, code 4 gives x 160 and width 50, and code 8
    // gives y 57.5 and height 12.5. An unknown code gives the whole rectangle.
    switch (code)
    {
    case 2:
        return planar::Rectangle(rect.x, rect.y, rect.w, rect.h * ratio);
    case 4:
        return planar::Rectangle(rect.x + rect.w - rect.w * ratio, rect.y, rect.w * ratio, rect.h);
    case 6:
        return planar::Rectangle(rect.x, rect.y, rect.w * ratio, rect.h);
    case 8:
        return planar::Rectangle(rect.x, rect.y + rect.h - rect.h * ratio, rect.w, rect.h * ratio);
    default:
        return rect;
    }
}

bool ProgressBar::_releaseImages(const ImagesGoing& going)
{
    const bool released = ImageBox::_releaseImages(going);
    // The progress images are released on the left of the "or" so that the call is made in every
    // case; with the operands swapped, a true result from ImageBox would skip it.
    return _releaseProgressImages(going) || released;
}

harray<BaseImage*> ProgressBar::_getUsedImages()
{
    return ImageBox::_getUsedImages() + _getProgressImages();
}

void ProgressBar::_drawPart(BaseImage* part, float ratio, int code, const planar::Rectangle& drawRect,
                            const lumen::Color& color)
{
    if (stretching)
    {
        // Squeezes the whole image into the part, so its picture is distorted as the progress
        // changes.
        part->draw(_getPartialRect(drawRect, ratio, code), color);
        return;
    }
    // The image draws only its clipped part, into the matching part of the rectangle.
    const planar::Rectangle saved = part->getClipRect();
    const planar::Vector2 size = part->getSrcSize();
    // The clip is in the image's own coordinates: an image of 100 by 40 at ratio 0.25 and code 6
    // is clipped to 0, 0, 25, 40.
    part->setClipRect(_getPartialRect(planar::Rectangle(0.0f, 0.0f, size.x, size.y), ratio, code));
    part->draw(drawRect, color);
    // The clip belongs to the image, not to this bar, so it must be put back or later draws of the
    // same image would be cut too.
    part->setClipRect(saved);
}

void ProgressBar::_draw()
{
    const planar::Rectangle drawRect = getDrawRect();
    const lumen::Color color = getDrawColor();
    if (image != nullptr)
    {
        image->draw(drawRect, color);
    }
    const float p = getClampedProgress();
    if (antiProgressImage != nullptr && p < 1.0f)
    {
        // The rest grows from the opposite side, so the two parts meet without overlapping. At
        // progress 0.25 with direction 6, the progress image takes the left quarter and this one,
        // with code 10 - 6 = 4, the right three quarters.
        _drawPart(antiProgressImage, 1.0f - p, 10 - direction, drawRect, color);
    }
    if (progressImage != nullptr && p > 0.0f)
    {
        _drawPart(progressImage, p, direction, drawRect, color);
    }
    if (maskImage != nullptr)
    {
        maskImage->draw(drawRect, color);
    }
}

void ProgressBar::_updateInteractionProgress()
{
    const planar::Vector2 local = transformToLocalSpace(getCursorPosition());
    const bool vertical = direction == 2 || direction == 8;
    // Only the axis the bar runs along is tested, because that size is the divisor below.
    if ((vertical ? rect.h : rect.w) == 0.0f)
    {
        return;
    }
    float ratio = 0.0f;
    switch (direction)
    {
    case 2:
        ratio = local.y / rect.h;
        break;
    case 4:
        // Measured from the right edge: in a bar 200 wide, a cursor at 50 gives 0.75 here and 0.25
        // for code 6.
        ratio = 1.0f - local.x / rect.w;
        break;
    case 6:
        ratio = local.x / rect.w;
        break;
    case 8:
        ratio = 1.0f - local.y / rect.h;
        break;
    default:
        break;
    }
    // A drag may leave the rectangle, so the ratio is held at the nearest end.
    ratio = ratio < 0.0f ? 0.0f : (ratio > 1.0f ? 1.0f : ratio);
    // This runs on every frame of a drag, so the event is raised only when the value really
    // changes.
    if (ratio != progress)
    {
        progress = ratio;
        triggerEvent(Event::SetProgressValue);
    }
}

void ProgressBar::update(float timeDelta)
{
    ImageBox::update(timeDelta);
    // Repeated each frame so that the value also follows when the bar moves under a cursor that
    // stays still.
    if (interactable && pushed)
    {
        _updateInteractionProgress();
    }
}

bool ProgressBar::_onMouseDown(int keyCode)
{
    if (!interactable || !isPointInside(getCursorPosition()))
    {
        return ImageBox::_onMouseDown(keyCode);
    }
    pushed = true;
    // The press itself already moves the progress to the cursor, without waiting for a move.
    _updateInteractionProgress();
    return true;
}

bool ProgressBar::_onMouseMove()
{
    if (interactable && pushed)
    {
        _updateInteractionProgress();
    }
    // A move is not claimed even during a drag.
    return false;
}

bool ProgressBar::_onMouseUp(int keyCode)
{
    // Worked out before pushed is cleared, as it depends on it. A release outside the bar still
    // ends the drag but is passed on to ImageBox.
    const bool taken = interactable && pushed && isPointInside(getCursorPosition());
    pushed = false;
    return taken || ImageBox::_onMouseUp(keyCode);
}

void ProgressBar::_onMouseCancel(int keyCode)
{
    // A cancelled press ends the drag but keeps the progress reached so far.
    pushed = false;
    ImageBox::_onMouseCancel(keyCode);
}

} // namespace lumenui
