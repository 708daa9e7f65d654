#include "ui/widgets/ScrollBar.h"

#include <cmath>
#include <memory>

#include "base/hlog.h"
#include "base/hutil.h"
#include "platform/RenderSystem.h"
#include "platform/lumenUtil.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/EventArgs.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageButton.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/ScrollArea.h"
#include "ui/widgets/ScrollBarButtons.h"

namespace lumenui
{

float ScrollBar::defaultGridSize = 0.0f;

namespace
{

const char* const SCROLL_SKIN_CHANGED = "ScrollSkinChanged";
const float MIN_SLIDER_LENGTH = 8.0f;
const float WHEEL_STEP = 32.0f;

float& along(planar::Vector2& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}

float along(const planar::Vector2& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}

float positionOf(const Object* object, int axis)
{
    return along(object->getPosition(), axis);
}

float lengthOf(const Object* object, int axis)
{
    return along(object->getSize(), axis);
}

void setPositionOf(Object* object, int axis, float value)
{
    axis == 0 ? object->setX(value) : object->setY(value);
}

// Through the size setter: anchored children are laid out again and "Resized" is notified.
void setLengthOf(Object* object, int axis, float value)
{
    axis == 0 ? object->setWidth(value) : object->setHeight(value);
}

// The length of a slider showing the visible part of the content, never shorter than 8 nor longer than its track.
float sliderLength(float ratio, float track)
{
    float length = (1.0f - ratio) * track;
    if (length < MIN_SLIDER_LENGTH)
    {
        length = MIN_SLIDER_LENGTH;
    }
    return length > track ? track : length;
}

// The area's position along the axis, kept inside the part of the content that does not fit into its parent.
float clampAreaPosition(const ScrollArea* area, int axis, float position)
{
    const Object* parent = area->getParent();
    if (parent == nullptr)
    {
        return position;
    }
    const float lower = std::min(lengthOf(parent, axis) - lengthOf(area, axis), 0.0f);
    if (position < lower)
    {
        return lower;
    }
    return position > 0.0f ? 0.0f : position;
}

const char* const SKIN = "skin";
const char* const GRID_SIZE = "grid_size";

const char* const SKIN_BUTTON_PREFIXES[] = {"lumenui::ScrollButtonBackground", "lumenui::ScrollButtonSlider",
                                            "lumenui::ScrollButtonForward", "lumenui::ScrollButtonBackward"};

ScrollBar* barOf(EventArgs* args)
{
    return args != nullptr && args->object != nullptr ? dynamic_cast<ScrollBar*>(args->object->getParent())
                                                       : nullptr;
}

} // namespace

ScrollBar::ScrollBar(const stratum::String& name) : Object(name), gridSize(defaultGridSize) {}

ScrollBar::ScrollBar(const ScrollBar& other)
    : Object(other), skinName(other.skinName), gridSize(other.gridSize), useFading(other.useFading),
      heightHide(other.heightHide), useStretchedSlider(other.useStretchedSlider),
      disabledWhileScrolling(other.disabledWhileScrolling)
{
}

ScrollBar::~ScrollBar()
{
    // Built buttons in a dataset go with it; those of a bar outside any dataset have no other owner.
    for (ImageButton*& button : skinnedButtons)
    {
        if (button != nullptr && button->getDataset() == nullptr && button->getParent() == this)
        {
            ImageButton* orphan = button;
            removeChild(orphan);
            delete orphan;
        }
        button = nullptr;
    }
}

stratum::String ScrollBar::getClassName() const
{
    return "ScrollBar";
}

void ScrollBar::notifyEvent(const stratum::String& type, EventArgs* args)
{
    Object::notifyEvent(type, args);
    if (type == Event::AttachedToObject)
    {
        if (dynamic_cast<Container*>(parent) == nullptr)
        {
            stratum::Log::warningFormatted(logTag, "ScrollBar '%s' not attached to object of class Container!",
                                           name.c_str());
        }
    }
    else if (type == SCROLL_SKIN_CHANGED)
    {
        _rebuildSkin();
    }
}

harray<PropertyDescription> ScrollBar::getPropertyDescriptions() const
{
    static harray<PropertyDescription> own;
    if (own.empty())
    {
        own += PropertyDescription(SKIN, PropertyDescription::STRING);
        own += PropertyDescription(GRID_SIZE, PropertyDescription::FLOAT);
        for (const auto& flag : _flagProperties())
        {
            own += PropertyDescription(flag.first, PropertyDescription::BOOL);
        }
    }
    return Object::getPropertyDescriptions() + own;
}

stratum::String ScrollBar::getProperty(const stratum::String& name)
{
    if (name == SKIN)
    {
        return skinName;
    }
    if (name == GRID_SIZE)
    {
        return stratum::format("%f", static_cast<double>(gridSize));
    }
    for (const auto& [flag, field] : _flagProperties())
    {
        if (name == flag)
        {
            return this->*field ? "1" : "0";
        }
    }
    return Object::getProperty(name);
}

bool ScrollBar::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == SKIN)
    {
        skinName = value;
        notifyEvent(SCROLL_SKIN_CHANGED, nullptr);
        return true;
    }
    if (name == GRID_SIZE)
    {
        gridSize = value.toFloat();
        return true;
    }
    for (const auto& [flag, field] : _flagProperties())
    {
        if (name == flag)
        {
            this->*field = value.toBool();
            return true;
        }
    }
    return Object::setProperty(name, value);
}

const harray<std::pair<const char*, bool ScrollBar::*>>& ScrollBar::_flagProperties()
{
    static const harray<std::pair<const char*, bool ScrollBar::*>> flags = {
        {"use_fading", &ScrollBar::useFading},
        {"height_hide", &ScrollBar::heightHide},
        {"use_stretched_slider", &ScrollBar::useStretchedSlider},
        {"disabled_while_scrolling", &ScrollBar::disabledWhileScrolling},
    };
    return flags;
}

void ScrollBar::update(float timeDelta)
{
    Object::update(timeDelta);
    updateBar();
    if (skinName == "" && placedButtons[Slider] == nullptr && _getArea() != nullptr && retainTime > 0.0f)
    {
        retainTime -= timeDelta;
    }
}

ImageButton* ScrollBar::getButton(ButtonRole role) const
{
    return placedButtons[role] != nullptr ? placedButtons[role] : skinnedButtons[role];
}

Container* ScrollBar::_getContainer() const
{
    return dynamic_cast<Container*>(parent);
}

ScrollArea* ScrollBar::_getArea() const
{
    const Container* container = _getContainer();
    return container != nullptr ? container->getScrollArea() : nullptr;
}

void ScrollBar::_resetAreaCoast()
{
    ScrollArea* area = _getArea();
    if (area == nullptr)
    {
        return;
    }
    // An axis at rest restarts where it stands too: its start may be stale after the offset was set directly,
    // and the area's next coasting frame would put the content back there.
    area->lastScrollOffset = area->getScrollOffset();
    area->dragTimer = planar::Vector2();
}

bool ScrollBar::_isInteractable() const
{
    if (!disabledWhileScrolling)
    {
        return true;
    }
    if (_getContainer() == nullptr)
    {
        return false;
    }
    const ScrollArea* area = _getArea();
    return area == nullptr || !area->isScrolling();
}

void ScrollBar::_draw()
{
    ScrollArea* area = _getArea();
    if (skinName != "" || placedButtons[Slider] != nullptr || area == nullptr)
    {
        return;
    }
    if (area->isDragging() || area->isScrolling())
    {
        retainTime = 1.0f;
    }
    if ((useFading && retainTime <= 0.0f) || (heightHide && !isScrollable()))
    {
        return;
    }
    lumen::Color color = getDrawColor();
    if (useFading && retainTime < 0.25f)
    {
        const float alpha = color.a * retainTime * 4.0f;
        color.a = static_cast<unsigned char>(alpha < 0.0f ? 0.0f : (alpha > 255.0f ? 255.0f : alpha));
    }
    lumen::RenderSystem::drawFilledRect(calcSliderRect(), color);
}

bool ScrollBar::_onMouseMove()
{
    ImageButton* slider = getButton(Slider);
    ImageButton* background = getButton(Background);
    if (slider != nullptr && background != nullptr && slider->isPushed())
    {
        scrollToSliderPosition(background->transformToLocalSpace(getCursorPosition()) - clickPosition);
    }
    return false;
}

void ScrollBar::_addScrollValue(int axis, float value)
{
    ScrollArea* area = _getArea();
    if (area == nullptr)
    {
        return;
    }
    const float inertia = area->getInertia();
    if (inertia <= 0.0f)
    {
        setPositionOf(area, axis, clampAreaPosition(area, axis, positionOf(area, axis) - value));
        updateBar();
        return;
    }
    _resetAreaCoast();
    const float speed = along(area->dragSpeed, axis);
    float distance = value;
    if (speed != 0.0f)
    {
        // Adds what the running motion still has to travel, so that both requests are kept.
        const float t = along(area->dragTimer, axis);
        const float stop = std::fabs(speed) / inertia;
        const float remaining =
            static_cast<float>(stratum::roundInt(stratum::sign(speed) * inertia * stop * stop / 2.0f -
                                                 (t * speed - stratum::sign(speed) * inertia * t * t / 2.0f)));
        distance = value - remaining;
    }
    else if (gridSize > 0.0f && std::fabs(value) < gridSize)
    {
        distance = stratum::sign(value) * gridSize;
    }
    along(area->dragSpeed, axis) = -stratum::sign(distance) * std::sqrt(std::fabs(distance) * 2.0f * inertia);
    snapToGrid();
    updateBar();
}

float ScrollBar::_calcScrollMove(float steps)
{
    return static_cast<float>(stratum::roundInt(steps * WHEEL_STEP));
}

planar::Rectangle ScrollBar::_calcSliderRect(int axis)
{
    planar::Rectangle slider = getDrawRect();
    const Container* container = _getContainer();
    const ScrollArea* area = _getArea();
    if (skinName != "" || area == nullptr)
    {
        return slider;
    }
    const float content = lengthOf(area, axis);
    const float ratio = (content - lengthOf(container, axis)) / content;
    if (!(ratio > 0.0f))
    {
        return slider;
    }
    const float length = axis == 0 ? slider.w : slider.h;
    const float offset = -positionOf(area, axis);
    const float shift = std::trunc(offset * length / content);
    const float size = sliderLength(ratio, length);
    if (axis == 0)
    {
        slider.x += shift;
        slider.w = size;
    }
    else
    {
        slider.y += shift;
        slider.h = size;
    }
    return slider;
}

float ScrollBar::_calcPageJump(int axis, const planar::Vector2& position, const planar::Vector2& size)
{
    const Container* container = _getContainer();
    const ScrollArea* area = _getArea();
    if (getButton(Slider) == nullptr || area == nullptr || !(along(size, axis) > 0.0f))
    {
        return 0.0f;
    }
    const float content = lengthOf(area, axis);
    const float page = lengthOf(container, axis);
    const float clicked = along(position, axis) / along(size, axis) * content;
    const float offset = -positionOf(area, axis);
    if (offset > clicked)
    {
        return std::max(-page, -offset);
    }
    return std::min(page, content - page - offset);
}

void ScrollBar::_layoutButtons(int axis)
{
    ImageButton* background = skinnedButtons[Background];
    ImageButton* slider = skinnedButtons[Slider];
    ImageButton* forward = skinnedButtons[Forward];
    ImageButton* backward = skinnedButtons[Backward];
    const float forwardLength = forward != nullptr ? lengthOf(forward, axis) : 0.0f;
    const float backwardLength = backward != nullptr ? lengthOf(backward, axis) : 0.0f;
    const bool vertical = axis == 1;
    if (background != nullptr)
    {
        setPositionOf(background, axis, backwardLength);
        const float track = lengthOf(this, axis) - backwardLength - forwardLength;
        vertical ? background->setSize(rect.w, track) : background->setSize(track, rect.h);
        background->setAnchorLeft(!vertical);
        background->setAnchorRight(!vertical);
        background->setAnchorTop(vertical);
        background->setAnchorBottom(vertical);
    }
    // The slider and the backward button hold on to the start, the forward button to the end.
    for (ImageButton* startButton : {slider, backward})
    {
        if (startButton != nullptr)
        {
            startButton->setAnchorLeft(!vertical);
            startButton->setAnchorRight(false);
            startButton->setAnchorTop(vertical);
            startButton->setAnchorBottom(false);
        }
    }
    if (forward != nullptr)
    {
        setPositionOf(forward, axis, lengthOf(this, axis) - forwardLength);
        forward->setAnchorLeft(false);
        forward->setAnchorRight(!vertical);
        forward->setAnchorTop(false);
        forward->setAnchorBottom(vertical);
    }
}

void ScrollBar::_scrollToSliderPosition(int axis, const planar::Vector2& position)
{
    ImageButton* slider = getButton(Slider);
    ImageButton* background = getButton(Background);
    const Container* container = _getContainer();
    ScrollArea* area = _getArea();
    if (slider == nullptr || background == nullptr || area == nullptr)
    {
        return;
    }
    // A slider as long as its track has nowhere to go; the content stays.
    const float travel = lengthOf(background, axis) - lengthOf(slider, axis);
    if (travel > 0.0f)
    {
        const float range = lengthOf(area, axis) - lengthOf(container, axis);
        const float value = static_cast<float>(stratum::roundInt(range * along(position, axis) / travel));
        setPositionOf(area, axis, clampAreaPosition(area, axis, -value));
    }
    updateBar();
}

void ScrollBar::_updateBar(int axis)
{
    ImageButton* slider = getButton(Slider);
    ImageButton* background = getButton(Background);
    const Container* container = _getContainer();
    const ScrollArea* area = _getArea();
    if (slider == nullptr || background == nullptr || area == nullptr)
    {
        return;
    }
    const float content = lengthOf(area, axis);
    const float range = content - lengthOf(container, axis);
    const float ratio = range / content;
    const bool scrolls = ratio > 0.0f;
    const float progress = scrolls ? -positionOf(area, axis) / range : 0.0f;
    const float start = positionOf(background, axis);
    const float track = lengthOf(background, axis);
    ImageButton* placed = placedButtons[Slider];
    if (placed != nullptr)
    {
        // Centred when nothing scrolls; never resized.
        const float place = scrolls ? progress : 0.5f;
        setPositionOf(placed, axis,
                      static_cast<float>(stratum::roundInt(start + (track - lengthOf(placed, axis)) * place)));
    }
    ImageButton* built = skinnedButtons[Slider];
    if (built == nullptr)
    {
        return;
    }
    if (useStretchedSlider)
    {
        setLengthOf(built, axis, scrolls ? sliderLength(ratio, track) : track);
    }
    else
    {
        built->resizeToFitImage();
    }
    const float place =
        scrolls ? static_cast<float>(stratum::roundInt(start + (track - lengthOf(built, axis)) * progress)) : start;
    setPositionOf(built, axis, place);
}

void ScrollBar::_snapToGrid(int axis)
{
    const Container* container = _getContainer();
    ScrollArea* area = _getArea();
    if (gridSize <= 0.0f || area == nullptr || area->getInertia() <= 0.0f)
    {
        return;
    }
    const float grid = gridSize;
    const float inertia = area->getInertia();
    const float speed = along(area->dragSpeed, axis);
    // What the motion would still move the offset from its start, and how far that start lies off the grid.
    const float travel = -stratum::sign(speed) * speed * speed / (2.0f * inertia);
    const float start = along(area->lastScrollOffset, axis);
    const float offGrid = start - grid * stratum::roundInt(start / grid);
    float distance = 0.0f;
    if (lengthOf(container, axis) > grid)
    {
        distance = static_cast<float>(stratum::roundInt(grid * stratum::roundInt(travel / grid) - offGrid));
    }
    else if (offGrid == 0.0f)
    {
        distance = stratum::sign(travel) * grid;
    }
    else if (std::fabs(offGrid) > std::fabs(travel) || stratum::sign(travel) != stratum::sign(offGrid))
    {
        distance = -offGrid;
    }
    else
    {
        distance = stratum::sign(travel) * (grid - std::fabs(offGrid));
    }
    along(area->dragSpeed, axis) = -stratum::sign(distance) * std::sqrt(2.0f * inertia * std::fabs(distance));
}

bool ScrollBar::_isScrollable(int axis)
{
    const Container* container = _getContainer();
    const ScrollArea* area = _getArea();
    return area == nullptr || lengthOf(area, axis) > lengthOf(container, axis);
}

void ScrollBar::_linkToContainer(int axis, const stratum::String& type)
{
    Container* container = _getContainer();
    if (container == nullptr)
    {
        return;
    }
    ScrollBar* current = axis == 0 ? container->getScrollBarH() : container->getScrollBarV();
    ScrollBar* linked = current;
    if (type == Event::AttachedToObject)
    {
        linked = this;
    }
    else if (type == Event::DetachedFromObject && current == this)
    {
        linked = nullptr;
    }
    axis == 0 ? container->setScrollBarH(linked) : container->setScrollBarV(linked);
}

void ScrollBar::_rebuildSkin()
{
    if (skinName == "")
    {
        _removeSkinnedButtons();
        return;
    }
    for (int role = Background; role <= Backward; ++role)
    {
        if (skinnedButtons[role] != nullptr)
        {
            continue;
        }
        std::unique_ptr<ImageButton> button;
        const stratum::String buttonName = lumen::generateName(SKIN_BUTTON_PREFIXES[role]);
        switch (role)
        {
        case Background:
            button = std::make_unique<ScrollBarButtonBackground>(buttonName);
            break;
        case Slider:
            button = std::make_unique<ScrollBarButtonSlider>(buttonName);
            break;
        case Forward:
            button = std::make_unique<ScrollBarButtonForward>(buttonName);
            break;
        default:
            button = std::make_unique<ScrollBarButtonBackward>(buttonName);
            break;
        }
        // Known as built before it is attached, so that it does not take the placed button's place.
        skinnedButtons[role] = button.get();
        try
        {
            adoptChild(std::move(button));
        }
        catch (...)
        {
            skinnedButtons[role] = nullptr;
            throw;
        }
    }
    const stratum::String prefix = skinName + "/";
    const stratum::String names[4][3] = {
        {getSkinNameBackground(), getSkinNameBackground(), getSkinNameBackground()},
        {getSkinNameSliderNormal(), getSkinNameSliderHover(), getSkinNameSliderPushed()},
        {getSkinNameForwardNormal(), getSkinNameForwardHover(), getSkinNameForwardPushed()},
        {getSkinNameBackwardNormal(), getSkinNameBackwardHover(), getSkinNameBackwardPushed()},
    };
    for (int role = Background; role <= Backward; ++role)
    {
        ImageButton* button = skinnedButtons[role];
        button->trySetImageByName(prefix + names[role][0]);
        button->trySetHoverImageByName(prefix + names[role][1]);
        button->trySetPushedImageByName(prefix + names[role][2]);
        button->resizeToFitImage();
        button->setVisible(placedButtons[role] == nullptr);
    }
    layoutButtons();
    updateBar();
}

void ScrollBar::_removeSkinnedButtons()
{
    for (int role = Background; role <= Backward; ++role)
    {
        ImageButton* button = skinnedButtons[role];
        if (button == nullptr)
        {
            continue;
        }
        skinnedButtons[role] = nullptr;
        // A script may be running in the button (its click handler took the skin away): one of a dataset is
        // destroyed through it (unless it is already), its memory freed at the frame's end.
        if (Dataset* owner = button->getDataset())
        {
            if (!button->isRetired())
            {
                owner->destroyObjects(button);
            }
            continue;
        }
        if (button->getParent() == this)
        {
            removeChild(button);
        }
        delete button;
    }
}

void ScrollBar::_notifyButton(ImageButton* button, ButtonRole role, const stratum::String& type)
{
    ScrollBar* bar = dynamic_cast<ScrollBar*>(button->getParent());
    if (bar == nullptr)
    {
        return;
    }
    const bool built = bar->skinnedButtons[role] == button;
    if (type == Event::AttachedToObject)
    {
        if (!built)
        {
            bar->placedButtons[role] = button;
        }
    }
    else if (type == Event::DetachedFromObject)
    {
        if (built)
        {
            // Taken out of the bar by someone else: it is theirs now.
            bar->skinnedButtons[role] = nullptr;
        }
        else if (bar->placedButtons[role] == button)
        {
            bar->placedButtons[role] = nullptr;
        }
    }
    else
    {
        return;
    }
    if (bar->skinnedButtons[role] != nullptr)
    {
        bar->skinnedButtons[role]->setVisible(bar->placedButtons[role] == nullptr);
    }
}

void ScrollBar::_clickScrollBackground(EventArgs* args)
{
    ScrollBar* bar = barOf(args);
    if (bar == nullptr)
    {
        return;
    }
    const Object* button = args->object;
    const float jump =
        bar->calcPageJump(button->transformToLocalSpace(getCursorPosition()), button->getSize());
    if (bar->_isInteractable())
    {
        bar->addScrollValue(jump);
    }
}

namespace
{

float stepOf(const ScrollBar* bar)
{
    return std::max(std::fabs(bar->getGridSize()), WHEEL_STEP);
}

} // namespace

void ScrollBar::_clickScrollForward(EventArgs* args)
{
    ScrollBar* bar = barOf(args);
    if (bar != nullptr && bar->_isInteractable())
    {
        bar->addScrollValue(stepOf(bar));
    }
}

void ScrollBar::_clickScrollBackward(EventArgs* args)
{
    ScrollBar* bar = barOf(args);
    if (bar != nullptr && bar->_isInteractable())
    {
        bar->addScrollValue(-stepOf(bar));
    }
}

void ScrollBar::_mouseDownSlider(EventArgs* args)
{
    ScrollBar* bar = barOf(args);
    ImageButton* background = bar != nullptr ? bar->getButton(Background) : nullptr;
    if (background == nullptr)
    {
        return;
    }
    // The grab point's distance from the slider's origin, in the background's space.
    const Object* slider = args->object;
    const planar::Vector2 inSlider = slider->transformToLocalSpace(getCursorPosition());
    const planar::Vector2 inBar = slider->transformToAncestorSpace(inSlider, slider);
    const planar::Vector2 grab = inBar - slider->getPosition() + background->getPosition();
    bar->clickPosition = background->transformToLocalSpace(grab, background);
}

void ScrollBar::_clickSlider(EventArgs* args)
{
    ScrollBar* bar = barOf(args);
    if (bar != nullptr)
    {
        bar->_resetAreaCoast();
        bar->snapToGrid();
    }
}

} // namespace lumenui
