// lumenui::ButtonBase: the button behaviour mixed into UI objects: hover, press and the click decision.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"

namespace lumenui
{

class Object;

// Mixed into an Object subclass as a second base; the owner is that same instance seen as an object, found on
// first use. Keys and controller buttons not in the allowed lists are ignored by every button.
class ButtonBase
{
public:
    ButtonBase();
    // The copy finds its own owner again.
    ButtonBase(const ButtonBase& other);
    ButtonBase& operator=(const ButtonBase&) = delete;
    virtual ~ButtonBase();

    virtual ButtonBase* clone() const = 0;
    // The mix-in has no properties of its own.
    virtual stratum::String getProperty(const stratum::String& name);
    virtual bool setProperty(const stratum::String& name, const stratum::String& value);
    virtual void update(float timeDelta);
    // The owner while it holds the focus with its focus index; otherwise what lies under the cursor in the
    // owner's tree (remembered for the frame), or the owner itself when the cursor is inside it.
    virtual Object* getHoverObject();
    bool hasHoverObject();
    // Whether the cursor lies inside the owner.
    bool isCursorInside();
    // Recomputes hovered (a disabled owner is neither hovered nor pushed) and triggers HoverStarted or
    // HoverFinished on a change.
    void updateHover();

    bool isHovered() const { return hovered; }
    bool isPushed() const { return pushed; }

    static harray<int> allowedKeys;
    static harray<int> allowedButtons;

protected:
    virtual bool _onMouseDown(int keyCode);
    // True for a click: an allowed key released while pushed and hovered. Any release ends the press.
    virtual bool _onMouseUp(int keyCode);
    virtual void _onMouseCancel(int keyCode);
    virtual bool _onMouseMove();
    virtual bool _onButtonDown(int buttonCode);
    virtual bool _onButtonUp(int buttonCode);

    Object* _getOwner();

    bool hovered = false;
    bool pushed = false;

private:
    bool press(const harray<int>& allowed, int code);
    bool release(const harray<int>& allowed, int code);

    Object* owner = nullptr;
};

} // namespace lumenui
