// lumenui::Object: the visual node of the UI tree; here its attach, detach, register and clone operations.
#pragma once

#include <memory>

#include "base/hcontainer.h"
#include "base/planar/Rectangle.h"
#include "base/planar/Vector2.h"
#include "platform/Color.h"
#include "ui/BaseObject.h"
#include "ui/ImagesGoing.h"

namespace lumenui
{

class BaseImage;

class Object : public BaseObject
{
public:
    explicit Object(const stratum::String& name);
    Object(const Object& other);
    ~Object() override;

    Object* clone() const override;
    // False for a class whose clone() refuses (gives null): callers ask before they make any copy.
    virtual bool isCopyable() const;
    stratum::String getClassName() const override;
    Object* asObject() override;

    // The most levels an object tree may have, its root included: as deep as a dataset file can nest. Drawing,
    // updating and destroying walk a tree recursively.
    static constexpr int MAX_TREE_LEVELS = 256;

    // Child objects join the z-ordered object list, animators the animator list; the child is then notified
    // AttachedToObject. Throws _ObjectHasParentException for a child that has a parent, and refuses to attach
    // this object or one of its ancestors, which would make a cycle, or an object whose subtree would reach
    // deeper than MAX_TREE_LEVELS.
    void addChild(BaseObject* child);
    // Notifies DetachedFromObject while the child is still attached, then detaches it; throws
    // _ObjectNotChildException for a node that is not a child of this object.
    void removeChild(BaseObject* child);
    // Registers the child and its subtree in this object's dataset (when it has one), then attaches it; a
    // taken name throws before anything is attached.
    void registerChild(BaseObject* child);
    // Takes over a child made by hand: adopted by this object's dataset when it has one (all or nothing, see
    // Dataset::adopt; a refused child is deleted and the exception passes on), then attached.
    template <typename T> T* adoptChild(std::unique_ptr<T> child)
    {
        T* object = child.get();
        adoptChildNode(std::unique_ptr<BaseObject>(child.release()));
        return object;
    }
    void adoptChildNode(std::unique_ptr<BaseObject> child);
    // Detaches the child, then unregisters it and its subtree from this object's dataset.
    void unregisterChild(BaseObject* child);
    // Destroys every child animator, then every child object, through this object's dataset.
    void destroyChildren();
    // Attaches copies of the given objects (with copies of their subtrees, depth first) and animators. A node of the
    // trees that cannot be copied throws (refuseUncopyable) before any copy is made; one that a script run by an attach
    // adds to the trees meanwhile throws the same when its turn comes, and the copies made so far stay attached.
    void cloneChildren(const harray<Object*>& objects, const harray<Animator*>& animators);
    // Throws stratum::_Exception naming the first node of these objects' trees (the objects included) whose class
    // cannot be copied.
    static void refuseUncopyable(const harray<Object*>& objects);

    enum HitTest
    {
        Enabled = 0,
        Disabled = 1,
        DisabledRecursive = 2,
    };
    // Replaces the rectangle test of isPointInside; the point is in screen space.
    using PointInsideCallback = bool (*)(Object* object, const planar::Vector2& point);

    bool isAnimated() const override;
    bool isWaitingAnimation() const override;
    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    // Scripts read and write Object's own number and flag properties without their text, where the object's
    // class hands the very name it was given on to Object's getProperty or setProperty: every override before that
    // still runs, and a class that answers or takes the name itself is not passed by. An override hands Object's
    // answer back as it is or replaces it; it never reads it.
    //
    // One property's text read (null: not readable) and write (false: value refused); for a number or flag also
    // the value without its text (null for the others): read as its text reads back (false: only the text tells)
    // and written as a whole number's text sets it.
    struct PropertyAccess
    {
        const char* key;
        stratum::String (*get)(Object& object);
        bool (*set)(Object& object, const stratum::String& value);
        bool flag = false;
        bool (*read)(Object& object, double& value) = nullptr;
        bool (*write)(Object& object, double value) = nullptr;
    };
    // Object's own accessor of the number (flag false) or flag property of that name; null for any other name.
    // Found once per name, as a hashed look-up costs as much as the read.
    static const PropertyAccess* findNumberAccess(const stratum::String& name, bool flag);
    // getProperty's answer to that property, as a script reads it: true with the value its text reads back as (a
    // flag as 1 or 0) where Object's accessor answered without text; otherwise false with the text in `text`. Any
    // node may be asked: only Objects answer without text.
    static bool getPropertyNumber(BaseObject& object, const stratum::String& name, const PropertyAccess& access,
                                  double& value, stratum::String& text);
    // setProperty(name, text) of that property, where `text` is the decimal text of the whole number `value`
    // (|value| < 10^9, not -0) or, for a flag written as a boolean, "1" or "0": Object's accessor takes the number
    // without reading the text, as its text would set it.
    static bool setPropertyNumber(BaseObject& object, const stratum::String& name, const PropertyAccess& access,
                                  const stratum::String& text, double value);
    // Forgets the remembered cursor hit test, updates the tree, then the dynamic animators, deleting the
    // expired ones.
    void update(float timeDelta) override;

    virtual int getFocusIndex() const;
    virtual bool isFocused() const;
    virtual void setFocused(bool value);
    virtual void clearChildUnderCursor();
    virtual bool isPointInside(const planar::Vector2& point);

    // Input travels topmost child first; the first that consumes it ends the walk, else the object's own hook
    // decides. Hidden and disabled objects take nothing but cancellations.
    virtual bool onMouseDown(int keyCode);
    // A release consumed below cancels the press of this object and of the children tried before the consumer.
    virtual bool onMouseUp(int keyCode);
    virtual bool onMouseCancel(int keyCode);
    virtual bool onMouseMove();
    virtual bool onMouseScroll(float x, float y);
    virtual bool onKeyDown(int keyCode);
    virtual bool onKeyUp(int keyCode);
    virtual bool onChar(int charCode);
    virtual bool onTouch(const harray<planar::Vector2>& touches);
    virtual bool onButtonDown(int buttonCode);
    virtual bool onButtonUp(int buttonCode);

    // One-call animations with dynamic animators: the immediate forms replace the running animators of their
    // kind and run from the current value to the target in 1 / speed seconds; the queued forms keep them and,
    // with a delay, start from the value found when the delay runs out; the stop forms delete them.
    void moveX(float x, float speed);
    void moveY(float y, float speed);
    void move(float x, float y, float speed);
    void scaleX(float x, float speed);
    void scaleY(float y, float speed);
    void scale(float x, float y, float speed);
    void resizeX(float w, float speed);
    void resizeY(float h, float speed);
    void rotate(float angle, float speed);
    void fadeAlpha(unsigned char alpha, float speed);
    void fadeRed(unsigned char red, float speed);
    void fadeGreen(unsigned char green, float speed);
    void fadeBlue(unsigned char blue, float speed);
    void moveXQueue(float x, float speed, float delay);
    void moveYQueue(float y, float speed, float delay);
    void moveQueue(float x, float y, float speed, float delay);
    void scaleXQueue(float x, float speed, float delay);
    void scaleYQueue(float y, float speed, float delay);
    void scaleQueue(float x, float y, float speed, float delay);
    void resizeXQueue(float w, float speed, float delay);
    void resizeYQueue(float h, float speed, float delay);
    void rotateQueue(float angle, float speed, float delay);
    void fadeAlphaQueue(unsigned char alpha, float speed, float delay);
    void stopMoveX();
    void stopMoveY();
    void stopMove();
    void stopScaleX();
    void stopScaleY();
    void stopScale();
    void stopResizeX();
    void stopResizeY();
    void stopResize();
    void stopRotate();
    void stopFadeAlpha();
    void stopChangeColor();
    // Slides the object vertically along a sine from startPeriod over periods (endless when negative),
    // keeping the running animators; the cross-promotion screen's entrance and exit.
    void animateY(float offset, float amplitude, float speed, float startPeriod, float periods, float delay);

    // The topmost visible, hit-testable object at a screen point in this subtree, or null.
    Object* getChildUnderPoint(const planar::Vector2& point);
    Object* getChildUnderPoint(float x, float y);
    // getChildUnderPoint at the cursor, remembered until clearChildUnderCursor.
    Object* getChildUnderCursor();

    // Clears the parent of every child and empties the child lists, without notifications; for an owner
    // about to delete every node.
    void _orphanChildren();

    // Draws the object and its subtree through the main render system.
    void draw();

    planar::Rectangle getRect() const { return rect; }
    planar::Vector2 getPosition() const { return rect.getPosition(); }
    planar::Vector2 getSize() const { return rect.getSize(); }
    float getX() const { return rect.x; }
    float getY() const { return rect.y; }
    float getWidth() const { return rect.w; }
    float getHeight() const { return rect.h; }
    void setX(float value) { rect.x = value; }
    void setY(float value) { rect.y = value; }
    void setPosition(const planar::Vector2& value) { rect.x = value.x, rect.y = value.y; }
    void setPosition(float x, float y) { rect.x = x, rect.y = y; }
    // The size setters lay out the anchored children and notify Resized, also for an unchanged size.
    void setRect(const planar::Rectangle& value);
    void setRect(float x, float y, float w, float h);
    void setWidth(float value);
    void setHeight(float value);
    void setSize(float w, float h);
    void setSize(const planar::Vector2& value);
    planar::Vector2 getPivot() const { return pivot; }
    void setPivot(const planar::Vector2& value) { pivot = value; }
    void setPivotX(float value) { pivot.x = value; }
    void setPivotY(float value) { pivot.y = value; }
    lumen::Color getColor() const { return color; }
    void setColor(const lumen::Color& value) { color = value; }
    unsigned char getRed() const { return color.r; }
    unsigned char getGreen() const { return color.g; }
    unsigned char getBlue() const { return color.b; }
    unsigned char getAlpha() const { return color.a; }
    void setRed(unsigned char value) { color.r = value; }
    void setGreen(unsigned char value) { color.g = value; }
    void setBlue(unsigned char value) { color.b = value; }
    void setAlpha(unsigned char value) { color.a = value; }
    bool isVisible() const { return visible; }
    void setVisible(bool value) { visible = value; }
    planar::Vector2 getScale() const { return scaleFactor; }
    void setScale(const planar::Vector2& value) { scaleFactor = value; }
    void setScaleX(float value) { scaleFactor.x = value; }
    void setScaleY(float value) { scaleFactor.y = value; }
    float getAngle() const { return angle; }
    void setAngle(float value) { angle = value; }
    bool isAnchorLeft() const { return anchorLeft; }
    bool isAnchorRight() const { return anchorRight; }
    bool isAnchorTop() const { return anchorTop; }
    bool isAnchorBottom() const { return anchorBottom; }
    void setAnchorLeft(bool value) { anchorLeft = value; }
    void setAnchorRight(bool value) { anchorRight = value; }
    void setAnchorTop(bool value) { anchorTop = value; }
    void setAnchorBottom(bool value) { anchorBottom = value; }
    bool isRetainAnchorAspect() const { return retainAnchorAspect; }
    void setRetainAnchorAspect(bool value) { retainAnchorAspect = value; }
    HitTest getHitTest() const { return hitTest; }
    void setHitTest(HitTest value) { hitTest = value; }
    bool isClip() const { return clip; }
    void setClip(bool value) { clip = value; }
    bool isInheritAlpha() const { return inheritAlpha; }
    void setInheritAlpha(bool value) { inheritAlpha = value; }
    bool isUseDisabledAlpha() const { return useDisabledAlpha; }
    void setUseDisabledAlpha(bool value) { useDisabledAlpha = value; }
    void setFocusIndex(int value) { focusIndex = value; }
    PointInsideCallback getIsPointInsideCallback() const { return isPointInsideCallback; }
    void setIsPointInsideCallback(PointInsideCallback value) { isPointInsideCallback = value; }
    lumen::Color getDebugColor() const { return debugColor; }
    void setDebugColor(const lumen::Color& value) { debugColor = value; }
    const harray<Animator*>& getDynamicAnimators() const { return dynamicAnimators; }

    // Visible with an alpha above 0, and so is every ancestor.
    bool isDerivedVisible() const;
    // The ancestor ends the chain (null: the root); the ancestor's own value counts.
    unsigned char getDerivedAlpha(const Object* ancestor = nullptr) const;
    float getDerivedAngle(const Object* ancestor = nullptr) const;
    planar::Vector2 getDerivedScale(const Object* ancestor = nullptr) const;
    planar::Vector2 getDerivedPosition(const Object* ancestor = nullptr) const;
    planar::Vector2 getDerivedPivot() const;
    // The axis-aligned bounds of the transformed rectangle in the outer space of ancestor (null: screen).
    planar::Rectangle getBoundingRect(const Object* ancestor = nullptr) const;
    // From the outer space of ancestor (null: screen) into this object's local space, and back.
    planar::Vector2 transformToLocalSpace(planar::Vector2 point, const Object* ancestor = nullptr) const;
    harray<planar::Vector2> transformToLocalSpace(const harray<planar::Vector2>& points,
                                                  const Object* ancestor = nullptr) const;
    planar::Vector2 transformToAncestorSpace(planar::Vector2 point, const Object* ancestor = nullptr) const;
    harray<planar::Vector2> transformToAncestorSpace(const harray<planar::Vector2>& points,
                                                     const Object* ancestor = nullptr) const;
    // The object's area in the frame _draw runs in (origin at the pivot).
    planar::Rectangle getDrawRect() const;
    // The colour with the inherited alpha, halved while disabled.
    lumen::Color getDrawColor() const;
    // The images the object draws, without nulls or repeats.
    harray<BaseImage*> getUsedImages();
    // Shows no image wherever it shows one that is going, so that nothing draws it once freed; true when it did.
    bool releaseImages(const ImagesGoing& going);
    // Lets go of every other resource it uses that the dataset owns and is about to free (an action map, a sound
    // it plays), then works as an object without it: the names of what it let go of ("action map 'intro.door'"),
    // "" when it used none. Each class that holds such a resource overrides it.
    virtual stratum::String releaseResourcesOf(const Dataset* going);

protected:
    virtual harray<BaseImage*> _getUsedImages();
    // Each class clears its own image slots and calls its base class's.
    virtual bool _releaseImages(const ImagesGoing& going);
    virtual void _draw();
    virtual void _drawDebug();
    virtual bool _onMouseDown(int keyCode);
    virtual bool _onMouseUp(int keyCode);
    virtual void _onMouseCancel(int keyCode);
    virtual bool _onMouseMove();
    virtual bool _onMouseScroll(float x, float y);
    virtual bool _onKeyDown(int keyCode);
    virtual bool _onKeyUp(int keyCode);
    virtual bool _onChar(int charCode);
    virtual bool _onTouch(const harray<planar::Vector2>& touches);
    virtual bool _onButtonDown(int buttonCode);
    virtual bool _onButtonUp(int buttonCode);

    // Anchor layout of the children for a change d of this object's width or height, run before the new
    // size is stored.
    void _updateChildrenHorizontal(float d);
    void _updateChildrenVertical(float d);

    planar::Rectangle rect;
    planar::Vector2 pivot;
    lumen::Color color = lumen::Color(255, 255, 255, 255);
    bool visible = true;
    planar::Vector2 scaleFactor = planar::Vector2(1.0f, 1.0f);
    float angle = 0.0f;
    bool anchorLeft = true;
    bool anchorRight = false;
    bool anchorTop = true;
    bool anchorBottom = false;
    bool retainAnchorAspect = false;
    HitTest hitTest = Enabled;
    bool clip = false;
    bool inheritAlpha = true;
    bool useDisabledAlpha = true;
    int focusIndex = -1;
    PointInsideCallback isPointInsideCallback = nullptr;
    harray<Animator*> dynamicAnimators;
    lumen::Color debugColor = lumen::Color(0, 0, 0, 32);
    Object* childUnderCursor = nullptr;
    bool childUnderCursorValid = false;

private:
    // cloneChildren's copying once the whole tree was found copyable: the whole check is made once, not at every level;
    // each node is still asked before its own copy.
    void copyChildren(const harray<Object*>& objects, const harray<Animator*>& animators);
    // The gates of the input dispatch.
    bool _isInputEligible() const;
    bool _isPointerEligible() const;
    static const PropertyAccess* _findPropertyAccess(const stratum::String& name);
    template <typename A> A* _createDynamicAnimator(float speed);
    template <typename A> void _stopAnimators();
    template <typename A> void _animate(float current, float target, float speed);
    template <typename A> void _animateQueue(float current, float target, float speed, float delay);
    bool _setHitTestWord(const stratum::String& value);
    bool _setAnchors(const stratum::String& value);
};

} // namespace lumenui
