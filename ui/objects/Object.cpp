// lumenui::Object: attaching, detaching and copying children.
#include "ui/objects/Object.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "platform/RenderSystem.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "ui/Animator.h"
#include "ui/ClipScope.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/Exceptions.h"
#include "ui/lumenui.h"

namespace lumenui
{

namespace
{

// Removes a child that the list holds once, looking from both ends at once: a scene may hold thousands of
// siblings, and scripts mostly destroy what they made last, or a list in the order they made it.
template <typename T> void removeOnce(harray<T*>& children, T* child)
{
    // front is the next entry to test and back is one past the last untested one. In a list A, B,
    // C with B wanted, front tests A and moves on, back steps to C and tests it, then front finds
    // B.
    auto front = children.begin();
    auto back = children.end();
    // The ends step towards each other one at a time, so they meet at every length, odd or even.
    while (front != back)
    {
        if (*front == child)
        {
            children.erase(front);
            return;
        }
        ++front;
        // With an odd number of entries left, front has just tested the last one and now equals
        // back. Stepping back below front would make the two pass each other and the loop would
        // run on outside the list.
        if (front == back)
        {
            break;
        }
        --back;
        if (*back == child)
        {
            children.erase(back);
            return;
        }
    }
    // Reached when the child is not in the list, an empty list included.
    stratum::detail::throwContainerElementNotFound(__LINE__);
}

} // namespace

Object::Object(const stratum::String& name) : BaseObject(name)
{
}

// The remembered child under the cursor is left at its defaults, so a copy does not point into the
// source's tree. Copies of the children are attached separately, by copyChildren.
Object::Object(const Object& other)
    : BaseObject(other), rect(other.rect), pivot(other.pivot), color(other.color), visible(other.visible),
      scaleFactor(other.scaleFactor), angle(other.angle), anchorLeft(other.anchorLeft),
      anchorRight(other.anchorRight), anchorTop(other.anchorTop), anchorBottom(other.anchorBottom),
      retainAnchorAspect(other.retainAnchorAspect), hitTest(other.hitTest), clip(other.clip),
      inheritAlpha(other.inheritAlpha), useDisabledAlpha(other.useDisabledAlpha), focusIndex(other.focusIndex),
      isPointInsideCallback(other.isPointInsideCallback), debugColor(other.debugColor)
{
    // The destructor deletes the dynamic animators, so two objects must not share them and each is
    // cloned. The parent is set directly rather than through addChild: a dynamic animator is not
    // in childAnimators and gets no AttachedToObject here.
    for (Animator* animator : other.dynamicAnimators)
    {
        Animator* copy = animator->clone();
        copy->parent = this;
        dynamicAnimators.add(copy);
    }
}

Object::~Object()
{
    for (Animator* animator : dynamicAnimators)
    {
        delete animator;
    }
    dynamicAnimators.clear();
    // The dataset would otherwise go on naming a destroyed object as the focused one. The main
    // window may already be gone at this point, hence the null check before the keyboard is
    // hidden.
    if (dataset != nullptr && dataset->getFocusedObject() == this)
    {
        if (lumen::mainWindow != nullptr)
        {
            lumen::mainWindow->hideVirtualKeyboard();
        }
        dataset->_clearFocus();
    }
}

Object* Object::clone() const
{
    return new Object(*this);
}

stratum::String Object::getClassName() const
{
    return "Object";
}

Object* Object::asObject()
{
    return this;
}

namespace
{

// The levels of the subtree under object, itself included; counting stops once it passes limit.
int subtreeLevels(const Object* object, int limit)
{
    int below = 0;
    for (const Object* child : object->getChildObjects())
    {
        // One child already proves a level more than the object itself, so at limit 1 the answer
        // is known without going deeper. The result never exceeds limit, which bounds the
        // recursion even for a very deep subtree.
        if (below + 1 >= limit)
        {
            break;
        }
        below = std::max(below, subtreeLevels(child, limit - 1));
    }
    return below + 1;
}

} // namespace

void Object::addChild(BaseObject* child)
{
    // All the checks run before any list or parent link changes, so a refused child leaves both
    // trees as they were.
    if (child->parent != nullptr)
    {
        throw _ObjectHasParentException(child->getName(), name);
    }
    if (child == this || isDescendantOf(child))
    {
        throw stratum::_Exception("Cannot attach object '" + child->getName() + "' to object '" + name +
                                      "', the object would become its own descendant.",
                                  __FILE__, __LINE__);
    }
    Object* const childObject = child->asObject();
    if (childObject != nullptr)
    {
        // After the loop, levels is the level the child would take, and levels - 1 is the depth of
        // this object with the root as 1. For a parent at level 255 the limit passed is 2: a leaf
        // counts 1 and fits at 256, while a child with a child of its own counts 2, gives 257 and
        // is refused. A parent at level 256 is refused by the first test alone.
        int levels = 1;
        for (const BaseObject* node = this; node != nullptr && levels <= MAX_TREE_LEVELS; node = node->parent)
        {
            ++levels;
        }
        if (levels > MAX_TREE_LEVELS ||
            levels - 1 + subtreeLevels(childObject, MAX_TREE_LEVELS + 1 - (levels - 1)) > MAX_TREE_LEVELS)
        {
            throw stratum::_Exception(stratum::format("Cannot attach object '%s' to object '%s', the tree would be "
                                                      "deeper than %d levels.",
                                                      child->getName().c_str(), name.c_str(), MAX_TREE_LEVELS),
                                      __FILE__, __LINE__);
        }
    }
    if (Object* object = childObject)
    {
        // The list is kept sorted (setZOrder re-sorts it), so the child goes behind the last one whose z-order is
        // not greater: the order a stable sort after appending gives, without sorting every child again. Usually
        // that is the end, found without reading the z-order of every object the search would visit.
        const int z = object->getZOrder();
        if (childObjects.empty() || childObjects.back()->getZOrder() <= z)
        {
            childObjects.push_back(object);
        }
        else
        {
            // With z-orders 0, 1, 1, 5 a new child of z-order 1 goes in just before the 5, behind
            // its equals. The search relies on the list being sorted already.
            childObjects.insert(std::upper_bound(childObjects.begin(), childObjects.end(), z,
                                                 [](int value, const Object* other)
                                                 { return value < other->getZOrder(); }),
                                object);
        }
    }
    else if (Animator* animator = child->asAnimator())
    {
        childAnimators.add(animator);
    }
    // The list entry and the parent link are both in place before the notification, because its
    // handler may run a script that looks at the tree.
    child->parent = this;
    child->notifyEvent(Event::AttachedToObject, nullptr);
}

void Object::removeChild(BaseObject* child)
{
    if (child->parent != this)
    {
        throw _ObjectNotChildException(child->getName(), name);
    }
    child->notifyEvent(Event::DetachedFromObject, nullptr);
    if (Object* object = child->asObject())
    {
        removeOnce(childObjects, object);
    }
    else if (Animator* animator = child->asAnimator())
    {
        removeOnce(childAnimators, animator);
    }
    child->parent = nullptr;
    // This object or an ancestor may remember an object of the removed branch under the cursor until the frame's
    // update; the branch is usually destroyed next, by a handler that runs between two input events.
    for (Object* node = this; node != nullptr; node = node->getParent())
    {
        node->clearChildUnderCursor();
    }
}

void Object::registerChild(BaseObject* child)
{
    if (dataset != nullptr)
    {
        dataset->registerObjects(child);
    }
    addChild(child);
}

void Object::adoptChildNode(std::unique_ptr<BaseObject> child)
{
    // The raw pointer is taken first because child is empty once it has been moved into the
    // dataset.
    BaseObject* node = child.get();
    if (dataset == nullptr)
    {
        // Ownership is released only after the attach succeeded: if addChild throws, child still
        // owns the node and deletes it.
        addChild(node);
        child.release();
        return;
    }
    dataset->adoptNode(std::move(child));
    addChild(node);
}

void Object::unregisterChild(BaseObject* child)
{
    removeChild(child);
    if (dataset != nullptr)
    {
        dataset->unregisterObjects(child);
    }
}

void Object::destroyChildren()
{
    // Nodes are destroyed through the dataset, so without one the children stay attached and
    // nothing happens.
    if (dataset == nullptr)
    {
        return;
    }
    // The first entry is read afresh on each round instead of walking the list, since destroying a
    // node changes it. The loop ends only because destroyObjects takes the node off this list.
    while (!childAnimators.empty())
    {
        dataset->destroyObjects(childAnimators.first());
    }
    while (!childObjects.empty())
    {
        dataset->destroyObjects(childObjects.first());
    }
}

bool Object::isCopyable() const
{
    return true;
}

namespace
{
stratum::_Exception uncopyable(const Object& object)
{
    return stratum::_Exception("'" + object.getName() + "' is of class '" + object.getClassName() +
                                   "', which cannot be copied.",
                               __FILE__, __LINE__);
}
} // namespace

void Object::refuseUncopyable(const harray<Object*>& objects)
{
    // An explicit stack replaces recursion. Nodes are taken from its end, so the last of the given
    // objects and its subtree are looked at first. Animators are not asked.
    harray<const Object*> pending;
    pending.insert(pending.end(), objects.begin(), objects.end());
    while (!pending.empty())
    {
        const Object* each = pending.removeLast();
        if (!each->isCopyable())
        {
            throw uncopyable(*each);
        }
        pending.insert(pending.end(), each->childObjects.begin(), each->childObjects.end());
    }
}

void Object::cloneChildren(const harray<Object*>& objects, const harray<Animator*>& animators)
{
    refuseUncopyable(objects);
    copyChildren(objects, animators);
}

void Object::copyChildren(const harray<Object*>& objects, const harray<Animator*>& animators)
{
    // Attaching a copy may run a script (a frame animation's custom function shows its first frame), which may
    // destroy part of the source: the lists are walked as copies, and a source node destroyed meanwhile is skipped.
    const harray<Object*> objectList = objects;
    const harray<Animator*> animatorList = animators;
    for (Object* object : objectList)
    {
        if (object->isRetired())
        {
            continue;
        }
        // The tree was found copyable before the copy began, but a script run by an attach may have added to it.
        if (!object->isCopyable())
        {
            throw uncopyable(*object);
        }
        Object* copy = object->clone();
        // The copy is attached before it has any children, so a handler of its AttachedToObject
        // sees it without them.
        addChild(copy);
        // Asked a second time because the script run by the attach may have destroyed the source,
        // whose child lists must then not be copied.
        if (!object->isRetired())
        {
            copy->copyChildren(object->childObjects, object->childAnimators);
        }
    }
    for (Animator* animator : animatorList)
    {
        if (!animator->isRetired())
        {
            addChild(animator->clone());
        }
    }
}

namespace
{
// Size changes and scales smaller than this count as zero: the children are not laid out again,
// and an object scaled that small is not drawn.
constexpr float layoutEpsilon = 0.0001f;
constexpr double degreesToRadians = 0.017453292519943295;

bool isNearlyZero(float value)
{
    return std::fabs(value) < layoutEpsilon;
}
} // namespace

void Object::_orphanChildren()
{
    for (Object* child : childObjects)
    {
        child->parent = nullptr;
    }
    for (Animator* animator : childAnimators)
    {
        animator->parent = nullptr;
    }
    childObjects.clear();
    childAnimators.clear();
}

// The layout passes need the old size still in rect, both for the difference and to notice a size
// that was empty, so rect is stored after them. Resized goes out last, when the object and its
// children have their new sizes. The other size setters keep the same order.
void Object::setRect(const planar::Rectangle& value)
{
    _updateChildrenHorizontal(value.w - rect.w);
    _updateChildrenVertical(value.h - rect.h);
    rect = value;
    notifyEvent(Event::Resized, nullptr);
}

void Object::setRect(float x, float y, float w, float h)
{
    setRect(planar::Rectangle(x, y, w, h));
}

void Object::setWidth(float value)
{
    _updateChildrenHorizontal(value - rect.w);
    rect.w = value;
    notifyEvent(Event::Resized, nullptr);
}

void Object::setHeight(float value)
{
    _updateChildrenVertical(value - rect.h);
    rect.h = value;
    notifyEvent(Event::Resized, nullptr);
}

void Object::setSize(float w, float h)
{
    // The vertical pass starts from what the horizontal pass left, since a child that keeps its
    // aspect may already have a new height. Both run before a single Resized notification.
    _updateChildrenHorizontal(w - rect.w);
    _updateChildrenVertical(h - rect.h);
    rect.w = w;
    rect.h = h;
    notifyEvent(Event::Resized, nullptr);
}

void Object::setSize(const planar::Vector2& value)
{
    setSize(value.x, value.y);
}

// A child anchored only left stays, only right moves by d, with neither moves by d / 2, and with
// both grows by d. When the parent goes from 200 to 260 wide, d is 60: a right-anchored child at x
// 150 moves to 210, an unanchored one at 80 to 110, and one anchored on both sides grows from 100
// to 160.
void Object::_updateChildrenHorizontal(float d)
{
    if (isNearlyZero(d))
    {
        return;
    }
    // From width 0, d is the whole new width, so the pivot lands in the middle: growing to 100
    // sets it to 50.
    if (rect.w <= 0.0f)
    {
        pivot.x = d / 2;
    }
    // The list is walked as a copy because setWidth and setHeight notify Resized on the child, and
    // a handler may change childObjects.
    for (Object* child : harray<Object*>(childObjects))
    {
        const float oldW = child->rect.w;
        const float oldH = child->rect.h;
        if (!child->anchorLeft)
        {
            child->rect.x += child->anchorRight ? d : d / 2;
            continue;
        }
        if (!child->anchorRight)
        {
            continue;
        }
        const float newW = oldW + d;
        child->setWidth(newW);
        // The pivot keeps its relative place: 50 in a width of 100 becomes 80 in 160. From width 0
        // there is no ratio to keep, and setWidth has already centred the child's pivot.
        if (oldW != 0.0f)
        {
            child->pivot.x = newW * child->pivot.x / oldW;
        }
        // Without a width the aspect is undefined: the child keeps its height.
        if (!child->retainAnchorAspect || oldW == 0.0f)
        {
            continue;
        }
        // A child of 100 by 50 that widens by 60 gets dh = 50 * 60 / 100 = 30 and ends at 160 by
        // 80, still two to one.
        const float dh = oldH * d / oldW;
        const float newH = oldH + dh;
        child->setHeight(newH);
        // The added height is placed by the vertical anchors. With a dh of 30, y moves up 15 when
        // both or neither are set, so the child grows about its middle. It moves up 30 when only
        // the bottom is set, which holds the bottom edge, and stays when only the top is set.
        if (child->anchorTop == child->anchorBottom)
        {
            child->rect.y -= dh / 2;
        }
        else if (child->anchorBottom)
        {
            child->rect.y -= dh;
        }
        if (oldH != 0.0f)
        {
            child->pivot.y = newH * child->pivot.y / oldH;
        }
    }
}

// The mirror of _updateChildrenHorizontal, with the axes swapped; a change to one usually belongs
// in the other too.
void Object::_updateChildrenVertical(float d)
{
    if (isNearlyZero(d))
    {
        return;
    }
    if (rect.h <= 0.0f)
    {
        pivot.y = d / 2;
    }
    for (Object* child : harray<Object*>(childObjects))
    {
        const float oldW = child->rect.w;
        const float oldH = child->rect.h;
        if (!child->anchorTop)
        {
            child->rect.y += child->anchorBottom ? d : d / 2;
            continue;
        }
        if (!child->anchorBottom)
        {
            continue;
        }
        const float newH = oldH + d;
        child->setHeight(newH);
        if (oldH != 0.0f)
        {
            child->pivot.y = newH * child->pivot.y / oldH;
        }
        // Without a height the aspect is undefined: the child keeps its width.
        if (!child->retainAnchorAspect || oldH == 0.0f)
        {
            continue;
        }
        // A child of 100 by 50 that grows 25 taller gets dw = 100 * 25 / 50 = 50 and ends at 150
        // by 75. Anchored only right it then moves 50 to the left, and with both or neither side
        // anchored 25.
        const float dw = oldW * d / oldH;
        const float newW = oldW + dw;
        child->setWidth(newW);
        if (child->anchorLeft == child->anchorRight)
        {
            child->rect.x -= dw / 2;
        }
        else if (child->anchorRight)
        {
            child->rect.x -= dw;
        }
        if (oldW != 0.0f)
        {
            child->pivot.x = newW * child->pivot.x / oldW;
        }
    }
}

bool Object::isDerivedVisible() const
{
    return visible && color.a > 0 && (parent == nullptr || parent->isDerivedVisible());
}

// Multiplies the alphas up the chain as fractions of 255, cutting off the remainder at each level:
// 128 under a parent of 128 gives 64. An object that does not inherit alpha ends the chain with
// its own value. A parent that is the given ancestor is not multiplied in.
unsigned char Object::getDerivedAlpha(const Object* ancestor) const
{
    if (this == ancestor)
    {
        return color.a;
    }
    float factor = 1.0f;
    if (inheritAlpha && parent != nullptr && parent != ancestor)
    {
        factor = parent->getDerivedAlpha(ancestor) / 255.0f;
    }
    return static_cast<unsigned char>(color.a * factor);
}

float Object::getDerivedAngle(const Object* ancestor) const
{
    if (this == ancestor || parent == nullptr || parent == ancestor)
    {
        return angle;
    }
    return angle + parent->getDerivedAngle(ancestor);
}

planar::Vector2 Object::getDerivedScale(const Object* ancestor) const
{
    if (this == ancestor || parent == nullptr || parent == ancestor)
    {
        return scaleFactor;
    }
    return scaleFactor * parent->getDerivedScale(ancestor);
}

planar::Vector2 Object::getDerivedPosition(const Object* ancestor) const
{
    return transformToAncestorSpace(planar::Vector2(), ancestor);
}

planar::Vector2 Object::getDerivedPivot() const
{
    return transformToAncestorSpace(pivot, nullptr);
}

// Each level applies its own step and hands the result to its parent: relative to the pivot,
// scaled, rotated, then moved to the object's place. With pivot (50, 50), position (10, 20), scale
// 2 and no angle, the point (0, 0) becomes (-50, -50), then (-100, -100), then (-40, -30). The
// ancestor's own step is included, and an ancestor that is not on the chain lets the walk run to
// the root.
planar::Vector2 Object::transformToAncestorSpace(planar::Vector2 point, const Object* ancestor) const
{
    for (const Object* o = this; o != nullptr; o = o->parent)
    {
        point -= o->pivot;
        point *= o->scaleFactor;
        // The angle is negated so that points turn as draw() turns the picture, about the axis (0,
        // 0, -1): at 90 degrees (1, 0) becomes (0, -1). Both coordinates are copied first because
        // point.x is overwritten before point.y is computed.
        const double r = -o->angle * degreesToRadians;
        const double x = point.x;
        const double y = point.y;
        point.x = static_cast<float>(x * std::cos(r) - y * std::sin(r));
        point.y = static_cast<float>(y * std::cos(r) + x * std::sin(r));
        point += o->rect.getPosition() + o->pivot;
        if (o == ancestor)
        {
            break;
        }
    }
    return point;
}

harray<planar::Vector2> Object::transformToAncestorSpace(const harray<planar::Vector2>& points,
                                                         const Object* ancestor) const
{
    return points.mapped([&](const planar::Vector2& point) { return transformToAncestorSpace(point, ancestor); });
}

planar::Vector2 Object::transformToLocalSpace(planar::Vector2 point, const Object* ancestor) const
{
    harray<const Object*> chain;
    for (const Object* o = this; o != nullptr; o = o->parent)
    {
        chain.add(o);
        if (o == ancestor)
        {
            break;
        }
    }
    // The chain was collected from this object upwards, but the outermost transformation must be
    // undone first, so it is walked backwards, with the steps of transformToAncestorSpace
    // reversed. A scale of 0 has no inverse, so every object on the way needs a non-zero one.
    for (int i = chain.size() - 1; i >= 0; --i)
    {
        const Object* o = chain[i];
        point -= o->rect.getPosition() + o->pivot;
        point.rotate(o->angle);
        point /= o->scaleFactor;
        point += o->pivot;
    }
    return point;
}

harray<planar::Vector2> Object::transformToLocalSpace(const harray<planar::Vector2>& points,
                                                      const Object* ancestor) const
{
    return points.mapped([&](const planar::Vector2& point) { return transformToLocalSpace(point, ancestor); });
}

planar::Rectangle Object::getBoundingRect(const Object* ancestor) const
{
    // All four corners are needed because under rotation any of them can be the outermost. An
    // object of 100 by 50 turned by 90 degrees gets bounds of 50 by 100.
    const planar::Vector2 corners[] = {transformToAncestorSpace(planar::Vector2(0.0f, 0.0f), ancestor),
                                       transformToAncestorSpace(planar::Vector2(0.0f, rect.h), ancestor),
                                       transformToAncestorSpace(planar::Vector2(rect.w, 0.0f), ancestor),
                                       transformToAncestorSpace(planar::Vector2(rect.w, rect.h), ancestor)};
    planar::Vector2 low = corners[0];
    planar::Vector2 high = corners[0];
    for (const planar::Vector2& corner : corners)
    {
        low.x = std::min(low.x, corner.x);
        low.y = std::min(low.y, corner.y);
        high.x = std::max(high.x, corner.x);
        high.y = std::max(high.y, corner.y);
    }
    return planar::Rectangle(low, high - low);
}

planar::Rectangle Object::getDrawRect() const
{
    return planar::Rectangle(-pivot.x, -pivot.y, rect.w, rect.h);
}

lumen::Color Object::getDrawColor() const
{
    int a = color.a;
    if (inheritAlpha && parent != nullptr)
    {
        a = static_cast<int>(color.a * parent->getDerivedAlpha(nullptr) / 255.0f);
    }
    // The halving is applied once, however many ancestors are disabled, because getDerivedAlpha
    // knows nothing of it. An alpha of 200 under a parent of 128 gives 100, and 50 when disabled.
    if (useDisabledAlpha && (!enabled || (parent != nullptr && !parent->isDerivedEnabled())))
    {
        a = static_cast<int>(a * 0.5f);
    }
    return lumen::Color(color.r, color.g, color.b, static_cast<unsigned char>(a));
}

// Overrides of _getUsedImages may list their slots as they are, empty or repeated; the filtering
// happens here and keeps the order of first appearance.
harray<BaseImage*> Object::getUsedImages()
{
    harray<BaseImage*> result;
    for (BaseImage* image : _getUsedImages())
    {
        if (image != nullptr && !result.contains(image))
        {
            result.add(image);
        }
    }
    return result;
}

harray<BaseImage*> Object::_getUsedImages()
{
    return harray<BaseImage*>();
}

bool Object::releaseImages(const ImagesGoing& going)
{
    return _releaseImages(going);
}

bool Object::_releaseImages(const ImagesGoing&)
{
    return false;
}

stratum::String Object::releaseResourcesOf(const Dataset*)
{
    return "";
}

void Object::_draw()
{
}

// Only this object's own animators are asked, dynamic and attached; child objects are not, so a
// moving child does not make its parent animated.
bool Object::isAnimated() const
{
    for (Animator* animator : dynamicAnimators)
    {
        if (animator->isAnimated())
        {
            return true;
        }
    }
    for (Animator* animator : childAnimators)
    {
        if (animator->isAnimated())
        {
            return true;
        }
    }
    return false;
}

bool Object::isWaitingAnimation() const
{
    for (Animator* animator : dynamicAnimators)
    {
        if (animator->isWaitingAnimation())
        {
            return true;
        }
    }
    for (Animator* animator : childAnimators)
    {
        if (animator->isWaitingAnimation())
        {
            return true;
        }
    }
    return false;
}

int Object::getFocusIndex() const
{
    return focusIndex;
}

bool Object::isFocused() const
{
    return dataset != nullptr && dataset->getFocusedObject() == this;
}

void Object::setFocused(bool value)
{
    if (dataset == nullptr)
    {
        return;
    }
    if (value)
    {
        dataset->focus(this);
    }
    else if (dataset->getFocusedObject() == this)
    {
        dataset->removeFocus();
    }
}

// The members may be touched after a pass only when _updatePass returned true; false means that
// this object is gone. The passes are given copies of the lists, since handlers may change them.
void Object::update(float timeDelta)
{
    if (childUnderCursorValid)
    {
        clearChildUnderCursor();
    }
    // A child or a dynamic animator may delete this object (a handler destroying its own screen).
    if ((!childObjects.empty() || !childAnimators.empty()) &&
        !_updatePass(harray<BaseObject*>(childObjects.begin(), childObjects.end()),
                     harray<BaseObject*>(childAnimators.begin(), childAnimators.end()), timeDelta))
    {
        return;
    }
    if (dynamicAnimators.empty() ||
        !_updatePass({}, harray<BaseObject*>(dynamicAnimators.begin(), dynamicAnimators.end()), timeDelta))
    {
        return;
    }
    // The list is rebuilt in its old order from the animators worth keeping. One that is disabled
    // is deleted just like one that has expired.
    harray<Animator*> previous;
    previous.swap(dynamicAnimators);
    for (Animator* animator : previous)
    {
        if (animator->isEnabled() && !animator->isExpired())
        {
            dynamicAnimators.add(animator);
        }
        else
        {
            delete animator;
        }
    }
}

void Object::draw()
{
    // Returning here skips the whole subtree, so children of an object with alpha 0 stay undrawn
    // even when they do not inherit alpha.
    if (!visible || color.a == 0 || isNearlyZero(scaleFactor.x) || isNearlyZero(scaleFactor.y))
    {
        return;
    }
    lumen::RenderSystem* renderSystem = lumen::mainRenderSystem;
    const planar::Matrix4x4 savedModelview = renderSystem->getModelviewMatrix();
    // Declared at function level so that the clip lasts until draw() returns and covers the
    // children too.
    std::optional<ClipScope> clipped;
    if (clip && parent != nullptr)
    {
        // The clip area is the parent's axis-aligned bounds, even when the parent is rotated.
        // Nothing has been written to the render system's matrix yet, so the early return below
        // has nothing to restore.
        clipped.emplace(parent->getBoundingRect(nullptr));
        if (!clipped->isVisible())
        {
            return;
        }
    }
    // Translation, rotation and scale are multiplied in this order so that points are scaled first
    // and moved last, as in transformToAncestorSpace. A step that would change nothing is left
    // out.
    planar::Matrix4x4 modelview = savedModelview;
    const planar::Vector2 origin = rect.getPosition() + pivot;
    if (origin != planar::Vector2())
    {
        modelview.translate(origin.x, origin.y, 0.0f);
        renderSystem->setModelviewMatrix(modelview);
    }
    if (angle != 0.0f)
    {
        modelview.rotate(0.0f, 0.0f, -1.0f, angle);
        renderSystem->setModelviewMatrix(modelview);
    }
    if (scaleFactor != planar::Vector2(1.0f, 1.0f))
    {
        modelview.scale(scaleFactor.x, scaleFactor.y, 1.0f);
        renderSystem->setModelviewMatrix(modelview);
    }
    // Here the origin is at the pivot, which is why drawing code takes its area from
    // getDrawRect().
    _draw();
    if (debugEnabled)
    {
        _drawDebug();
    }
    // Moves the origin from the pivot to the object's top left corner, from which the children's
    // positions are measured.
    if (pivot != planar::Vector2())
    {
        modelview.translate(-pivot.x, -pivot.y, 0.0f);
        renderSystem->setModelviewMatrix(modelview);
    }
    // Lower z-orders are drawn first and end up beneath. The live list is walked, so drawing must
    // not add or remove children.
    for (Object* child : childObjects)
    {
        child->draw();
    }
    renderSystem->setModelviewMatrix(savedModelview);
}

void Object::_drawDebug()
{
    const planar::Rectangle drawRect = getDrawRect();
    if (debugColor.a > 0)
    {
        lumen::RenderSystem::drawFilledRect(drawRect, debugColor);
    }
    // Yellow marks Disabled, red DisabledRecursive and green Enabled. Cyan marks an object that is
    // Enabled itself but lies below a DisabledRecursive ancestor.
    lumen::Color outline(0, 255, 255, 224);
    if (hitTest == Disabled)
    {
        outline = lumen::Color(255, 255, 0, 224);
    }
    else if (hitTest == DisabledRecursive)
    {
        outline = lumen::Color(255, 0, 0, 224);
    }
    else if (hitTest == Enabled)
    {
        outline = lumen::Color(0, 255, 0, 224);
        for (const Object* o = parent; o != nullptr; o = o->parent)
        {
            if (o->hitTest == DisabledRecursive)
            {
                outline = lumen::Color(0, 255, 255, 224);
                break;
            }
        }
    }
    lumen::RenderSystem::drawRect(drawRect, outline);
    // The two small squares are centred on the origin of this frame and so mark the pivot.
    lumen::RenderSystem::drawRect(planar::Rectangle(-1.0f, -1.0f, 2.0f, 2.0f), lumen::Color(255, 255, 255, 255));
    lumen::RenderSystem::drawRect(planar::Rectangle(-3.0f, -3.0f, 6.0f, 6.0f), lumen::Color(0, 255, 0, 255));
}

} // namespace lumenui
