// lumenui::ScrollBar: the shared part of the vertical and horizontal scroll bars that show and change the scroll
// offset of their container's scroll area.
#pragma once

#include <utility>

#include "base/hcontainer.h"
#include "base/planar/Rectangle.h"
#include "base/planar/Vector2.h"
#include "ui/objects/Object.h"

namespace lumenui
{

class Container;
class EventArgs;
class ImageButton;
class ScrollArea;

// A bar is a child of a container, beside its scroll area. Skinless it draws a filled slider in its own colour
// that fades out once the area stops; with a skin it builds a background, a slider and two step buttons from the
// skin's images. Buttons of the four roles placed into the bar by a dataset take precedence over the built ones.
// With the area's inertia at 0 the bar moves the content directly, otherwise it gives the area a coasting speed
// that travels the asked distance, landing on the grid when grid_size is set.
class ScrollBar : public Object
{
public:
    enum ButtonRole
    {
        Background = 0,
        Slider = 1,
        Forward = 2,
        Backward = 3,
    };

    explicit ScrollBar(const stratum::String& name);
    // Copies the properties. The copy refers to no button: the built and the placed ones are children, and the
    // copies of the children link themselves to the copy when they are attached to it.
    ScrollBar(const ScrollBar& other);
    ScrollBar& operator=(const ScrollBar&) = delete;
    ~ScrollBar() override;

    ScrollBar* clone() const override = 0;
    stratum::String getClassName() const override;
    // Warns when attached to anything but a container; "ScrollSkinChanged" rebuilds the skin's buttons.
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    // Keeps the slider in step with the offset and counts the skinless slider's fade down.
    void update(float timeDelta) override;

    // Scrolls the content forward (down or right) by value pixels, backward for a negative value.
    virtual void addScrollValue(float value) = 0;
    virtual stratum::String getSkinNameBackground() const = 0;
    virtual stratum::String getSkinNameSliderNormal() const = 0;
    virtual stratum::String getSkinNameSliderHover() const = 0;
    virtual stratum::String getSkinNameSliderPushed() const = 0;
    virtual stratum::String getSkinNameForwardNormal() const = 0;
    virtual stratum::String getSkinNameForwardHover() const = 0;
    virtual stratum::String getSkinNameForwardPushed() const = 0;
    virtual stratum::String getSkinNameBackwardNormal() const = 0;
    virtual stratum::String getSkinNameBackwardHover() const = 0;
    virtual stratum::String getSkinNameBackwardPushed() const = 0;
    // The skinless slider in the bar's drawing space.
    virtual planar::Rectangle calcSliderRect() = 0;
    // The distance a click at position on a background of size scrolls: a page (the container's length) toward
    // the click, no further than the content's start or end.
    virtual float calcPageJump(const planar::Vector2& position, const planar::Vector2& size) = 0;
    // 32 pixels per wheel step along the bar's axis, in whole pixels.
    virtual float calcScrollMove(float x, float y) = 0;
    // Places the skin-built buttons along the bar; placed buttons keep their own rectangles.
    virtual void layoutButtons() = 0;
    // Scrolls so that the slider's top (left) stands at position in the background's space.
    virtual void scrollToSliderPosition(const planar::Vector2& position) = 0;
    // Places the slider (and sizes a built, stretched one) from the scroll offset.
    virtual void updateBar() = 0;
    // Changes the area's coasting speed so that the motion ends on a grid line.
    virtual void snapToGrid() = 0;
    // The content is longer than the container along the axis (true without a container or area).
    virtual bool isScrollable() = 0;

    stratum::String getSkinName() const { return skinName; }
    float getGridSize() const { return gridSize; }
    void setGridSize(float value) { gridSize = value; }
    bool isUseFading() const { return useFading; }
    void setUseFading(bool value) { useFading = value; }
    bool isHeightHide() const { return heightHide; }
    void setHeightHide(bool value) { heightHide = value; }
    bool isUseStretchedSlider() const { return useStretchedSlider; }
    void setUseStretchedSlider(bool value) { useStretchedSlider = value; }
    bool isDisabledWhileScrolling() const { return disabledWhileScrolling; }
    void setDisabledWhileScrolling(bool value) { disabledWhileScrolling = value; }
    float getRetainTime() const { return retainTime; }

    // The button of a role the bar works with: the placed one when there is one, else the built one.
    ImageButton* getButton(ButtonRole role) const;
    ImageButton* getPlacedButton(ButtonRole role) const { return placedButtons[role]; }
    ImageButton* getSkinnedButton(ButtonRole role) const { return skinnedButtons[role]; }

    // The attach and detach handling of the four button classes: a button of a role attached to a bar is
    // that bar's placed button, unless the bar built it; the built button of the role shows only without one.
    static void _notifyButton(ImageButton* button, ButtonRole role, const stratum::String& type);
    // The built-in handlers of the buttons' events; the bar is the button's parent.
    static void _clickScrollBackground(EventArgs* args);
    static void _clickScrollForward(EventArgs* args);
    static void _clickScrollBackward(EventArgs* args);
    static void _mouseDownSlider(EventArgs* args);
    static void _clickSlider(EventArgs* args);

    // The grid size a new bar starts with (0: none).
    static float defaultGridSize;

protected:
    void _draw() override;
    // Drags the slider while it is pushed; never consumes the move.
    bool _onMouseMove() override;

    // The container the bar is attached to and its scroll area, or null.
    Container* _getContainer() const;
    ScrollArea* _getArea() const;
    // Ends the area's coasting where it stands now, so that a new motion starts from there.
    void _resetAreaCoast();
    // The buttons' clicks count unless the bar ignores them while the area coasts.
    bool _isInteractable() const;

    // The shared work of the two bars along one axis (0: x and widths, 1: y and heights).
    void _addScrollValue(int axis, float value);
    static float _calcScrollMove(float steps);
    planar::Rectangle _calcSliderRect(int axis);
    float _calcPageJump(int axis, const planar::Vector2& position, const planar::Vector2& size);
    void _layoutButtons(int axis);
    void _scrollToSliderPosition(int axis, const planar::Vector2& position);
    void _updateBar(int axis);
    void _snapToGrid(int axis);
    bool _isScrollable(int axis);
    // Stores the bar in the container as its bar of the axis, or clears it there.
    void _linkToContainer(int axis, const stratum::String& type);

    stratum::String skinName;
    float gridSize = 0.0f;
    bool useFading = true;
    bool heightHide = true;
    bool useStretchedSlider = true;
    bool disabledWhileScrolling = false;
    ImageButton* placedButtons[4] = {nullptr, nullptr, nullptr, nullptr};
    // Children the bar made and deletes.
    ImageButton* skinnedButtons[4] = {nullptr, nullptr, nullptr, nullptr};
    planar::Vector2 clickPosition;
    float retainTime = 0.0f;

private:
    // The four switches among the properties, by name.
    static const harray<std::pair<const char*, bool ScrollBar::*>>& _flagProperties();
    void _rebuildSkin();
    void _removeSkinnedButtons();
};

// The bar's own operations along one axis (0: horizontal, 1: vertical); the two bars add their names.
template <int Axis> class ScrollBarAlong : public ScrollBar
{
public:
    using ScrollBar::ScrollBar;

    // Also registers the bar as its container's bar of the axis, and clears that when it is detached.
    void notifyEvent(const stratum::String& type, EventArgs* args) override
    {
        ScrollBar::notifyEvent(type, args);
        _linkToContainer(Axis, type);
    }
    void addScrollValue(float value) override { _addScrollValue(Axis, value); }
    planar::Rectangle calcSliderRect() override { return _calcSliderRect(Axis); }
    float calcPageJump(const planar::Vector2& position, const planar::Vector2& size) override
    {
        return _calcPageJump(Axis, position, size);
    }
    float calcScrollMove(float x, float y) override { return _calcScrollMove(Axis == 0 ? x : y); }
    void layoutButtons() override { _layoutButtons(Axis); }
    void scrollToSliderPosition(const planar::Vector2& position) override
    {
        _scrollToSliderPosition(Axis, position);
    }
    void updateBar() override { _updateBar(Axis); }
    void snapToGrid() override { _snapToGrid(Axis); }
    bool isScrollable() override { return _isScrollable(Axis); }
};

} // namespace lumenui
