// lumenui::BaseObject: names, z-order, child look-ups, the base properties and the update pass.
#include "ui/BaseObject.h"

#include <algorithm>
#include <new>
#include <utility>

#include "base/hblockheap.h"
#include "base/hlog.h"
#include "ui/Animator.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/PropertyText.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace lumenui
{
namespace
{
// Covers the node side of the UI tree: allocation, names, order and flags, look-ups and the timed
// update. update copies the child lists into an UpdatePass on the stack, linked to the passes
// already running, and updates the awake children, which can nest passes of their own. The
// destructor and _retire both go through forgetInPasses, which blanks the node in those passes, so
// a handler can destroy nodes in mid-update. The text properties go through the ordinary setters,
// so notifications, re-sorting and the refusal to rename apply to them too.
constexpr bool nodesInBlockHeap = !stratum::SANITIZED_HEAP;

// Never deleted: nodes may be deleted while the program's statics are being destroyed.
stratum::BlockHeap& nodeHeap()
{
    static stratum::BlockHeap* heap = new stratum::BlockHeap;
    return *heap;
}

// The child lists an update pass walks and the node that runs it. A node deleted while passes run clears
// itself from them, so a child that a handler or animator deletes mid-pass is never visited afterwards,
// and a node deleted by its own child learns of it before it touches itself again.
struct UpdatePass
{
    // Copies of the child lists, so children may be added, removed or re-sorted while the pass
    // runs; a child added meanwhile is not visited by it.
    harray<BaseObject*> objects;
    harray<BaseObject*> animators;
    // Null once the node running the pass is gone, which ends the loops in updateAwake.
    BaseObject* owner;
    UpdatePass* outer;
};

// Innermost running pass (passes nest down the tree); main thread only.
UpdatePass* runningPasses = nullptr;

// Entries are blanked, not erased, so the index of a loop in updateAwake stays valid. The whole
// chain is searched because a node may be listed in an outer pass, or own one, while an inner pass
// runs.
void forgetInPasses(const BaseObject* node)
{
    for (UpdatePass* pass = runningPasses; pass != nullptr; pass = pass->outer)
    {
        std::replace(pass->objects.begin(), pass->objects.end(), const_cast<BaseObject*>(node),
                     static_cast<BaseObject*>(nullptr));
        std::replace(pass->animators.begin(), pass->animators.end(), const_cast<BaseObject*>(node),
                     static_cast<BaseObject*>(nullptr));
        if (pass->owner == node)
        {
            pass->owner = nullptr;
        }
    }
}

void updateAwake(const harray<BaseObject*>& nodes, const UpdatePass& pass, float timeDelta)
{
    // Indexed: entries may be cleared while the loop runs. The children of a deleted owner are left alone.
    for (int i = 0; i < nodes.size() && pass.owner != nullptr; ++i)
    {
        BaseObject* node = nodes[i];
        // Awake is read when the node's turn comes, so a sibling updated earlier can still wake it
        // or put it to sleep for this pass.
        if (node != nullptr && node->isAwake())
        {
            node->update(timeDelta);
        }
    }
}

} // namespace

// Sizes above LARGEST, and all sizes in sanitizer builds, go to the global heap. operator delete
// repeats the same test on the same size; if the two differed, a block would go back to the wrong
// heap.
void* BaseObject::operator new(std::size_t size)
{
    if (!nodesInBlockHeap || size > stratum::BlockHeap::LARGEST)
    {
        return ::operator new(size);
    }
    void* block = nodeHeap().take(stratum::BlockHeap::classOf(size));
    if (block == nullptr)
    {
        // A throwing operator new must not return null, so an exhausted heap is reported as
        // bad_alloc.
        throw std::bad_alloc();
    }
    return block;
}

// The virtual destructor makes size that of the object really destroyed, even through a BaseObject
// pointer, so it selects the block class that operator new took from.
void BaseObject::operator delete(void* block, std::size_t size) noexcept
{
    if (block == nullptr)
    {
        return;
    }
    if (!nodesInBlockHeap || size > stratum::BlockHeap::LARGEST)
    {
        ::operator delete(block);
        return;
    }
    nodeHeap().give(block, stratum::BlockHeap::classOf(size));
}

BaseObject::BaseObject(const stratum::String& name) : name(name)
{
}

BaseObject::BaseObject(const BaseObject& other)
    : EventReceiver(other), name(other.name), tag(other.tag), enabled(other.enabled), awake(other.awake),
      zOrder(other.zOrder)
{
}

BaseObject::~BaseObject()
{
    // Outside an update there is no pass to search, so destroying a node then costs one test.
    if (runningPasses != nullptr)
    {
        forgetInPasses(this);
    }
}

void BaseObject::_retire()
{
    retired = true;
    if (runningPasses != nullptr)
    {
        forgetInPasses(this);
    }
    // Called last, so the hook runs with the node already out of all running passes.
    _onRetired();
}

void BaseObject::_onRetired()
{
}

BaseObject* BaseObject::clone() const
{
    return new BaseObject(*this);
}

stratum::String BaseObject::getClassName() const
{
    return "BaseObject";
}

Dataset* BaseObject::getDataset() const
{
    return dataset;
}

Object* BaseObject::asObject()
{
    return nullptr;
}

Animator* BaseObject::asAnimator()
{
    return nullptr;
}

bool BaseObject::isAnimated() const
{
    return false;
}

bool BaseObject::isWaitingAnimation() const
{
    return false;
}

void BaseObject::setName(const stratum::String& value)
{
    if (dataset != nullptr)
    {
        stratum::Log::errorFormatted(logTag, "Cannot set name of object '%s', it is already registered in a dataset!",
                                     name.c_str());
        return;
    }
    name = value;
}

stratum::String BaseObject::getFullName() const
{
    if (dataset == nullptr)
    {
        return name;
    }
    return dataset->getName() + "." + name;
}

void BaseObject::setZOrder(int value)
{
    if (zOrder == value)
    {
        return;
    }
    zOrder = value;
    if (parent != nullptr)
    {
        // Sorts the parent's own list; a pass already running keeps walking its copy in the old
        // order.
        parent->sortChildren();
    }
}

// Recurses up the parents and stops at the first disabled node, so one disabled ancestor is enough
// for false.
bool BaseObject::isDerivedEnabled() const
{
    return enabled && (parent == nullptr || parent->isDerivedEnabled());
}

harray<BaseObject*> BaseObject::getChildren() const
{
    harray<BaseObject*> result;
    result.reserve(childObjects.size() + childAnimators.size());
    result.insert(result.end(), childObjects.begin(), childObjects.end());
    result.insert(result.end(), childAnimators.begin(), childAnimators.end());
    return result;
}

// With objects A and B and animator N as children, and C below A, the result is A, B, N, C: the
// direct children come first, then whole subtrees. Only child objects are descended into.
harray<BaseObject*> BaseObject::getDescendants() const
{
    harray<BaseObject*> result = getChildren();
    for (Object* child : childObjects)
    {
        harray<BaseObject*> below = child->getDescendants();
        result.insert(result.end(), below.begin(), below.end());
    }
    return result;
}

// Objects are searched before animators, so an object wins a shared name; within a list the first
// match wins.
BaseObject* BaseObject::findChildByName(const stratum::String& name) const
{
    for (Object* child : childObjects)
    {
        if (child->getName() == name)
        {
            return child;
        }
    }
    for (Animator* child : childAnimators)
    {
        if (child->getName() == name)
        {
            return child;
        }
    }
    return nullptr;
}

BaseObject* BaseObject::findDescendantByName(const stratum::String& name) const
{
    BaseObject* found = findChildByName(name);
    // Depth first: all of the first child's subtree is searched before the second child's, so a
    // deep match under the first beats a shallower one under the second.
    for (int i = 0; found == nullptr && i < childObjects.size(); ++i)
    {
        found = childObjects[i]->findDescendantByName(name);
    }
    return found;
}

bool BaseObject::isDescendantOf(const BaseObject* ancestor) const
{
    if (ancestor == nullptr)
    {
        return false;
    }
    for (const BaseObject* node = parent; node != nullptr; node = node->parent)
    {
        if (node == ancestor)
        {
            return true;
        }
    }
    return false;
}

// Z-orders A=2, B=1, C=1 become B, C, A: equal values keep their relative order. Animators are not
// sorted.
void BaseObject::sortChildren()
{
    std::stable_sort(childObjects.begin(), childObjects.end(),
                     [](const Object* a, const Object* b) { return a->getZOrder() < b->getZOrder(); });
}

void BaseObject::update(float timeDelta)
{
    // Leaves return here without building the two list copies.
    if (childObjects.empty() && childAnimators.empty())
    {
        return;
    }
    _updatePass(harray<BaseObject*>(childObjects.begin(), childObjects.end()),
                harray<BaseObject*>(childAnimators.begin(), childAnimators.end()), timeDelta);
}

bool BaseObject::_updatePass(harray<BaseObject*> objects, harray<BaseObject*> animators, float timeDelta)
{
    // The pass lives on this stack frame and becomes the innermost one, linked to the pass that
    // was running before.
    UpdatePass pass{std::move(objects), std::move(animators), this, runningPasses};
    runningPasses = &pass;
    // Declared after pass and so destroyed before it: the chain is unlinked while the pass still
    // exists, also when an update throws.
    struct Restore
    {
        UpdatePass* outer;
        ~Restore() { runningPasses = outer; }
    } restore{pass.outer};
    updateAwake(pass.objects, pass, timeDelta);
    updateAwake(pass.animators, pass, timeDelta);
    // Reads the local pass, not a member, because this node may already be deleted.
    return pass.owner != nullptr;
}

// The field changes before the event, so handlers read the new value. An equal value sends
// nothing, so a handler that sets the same value again does not start a loop.
void BaseObject::setEnabled(bool value)
{
    if (enabled != value)
    {
        enabled = value;
        notifyEvent(Event::EnabledChanged, nullptr);
    }
}

void BaseObject::setAwake(bool value)
{
    if (awake != value)
    {
        awake = value;
        notifyEvent(Event::AwakeChanged, nullptr);
    }
}

harray<PropertyDescription> BaseObject::getPropertyDescriptions() const
{
    static harray<PropertyDescription> own;
    // Filled on the first call and shared by later ones; callers receive a copy.
    if (own.empty())
    {
        own += PropertyDescription("name", PropertyDescription::STRING);
        own += PropertyDescription("full_name", PropertyDescription::STRING);
        own += PropertyDescription("tag", PropertyDescription::STRING);
        own += PropertyDescription("enabled", PropertyDescription::BOOL);
        own += PropertyDescription("awake", PropertyDescription::BOOL);
        own += PropertyDescription("zorder", PropertyDescription::INT);
    }
    return own;
}

bool BaseObject::hasProperty(const stratum::String& name) const
{
    // The call is virtual, so names added by derived classes count as well.
    for (const PropertyDescription& description : getPropertyDescriptions())
    {
        if (description.name == name)
        {
            return true;
        }
    }
    return false;
}

stratum::String BaseObject::getProperty(const stratum::String& name)
{
    if (name == "name")
    {
        return getName();
    }
    if (name == "full_name")
    {
        return getFullName();
    }
    if (name == "tag")
    {
        return getTag();
    }
    if (name == "enabled")
    {
        return boolText(enabled);
    }
    if (name == "awake")
    {
        return boolText(awake);
    }
    if (name == "zorder")
    {
        return stratum::String(zOrder);
    }
    // Reached by names not handled above. Known ones, and "type", give the empty text quietly;
    // only an undeclared name is logged.
    if (name != "type" && !hasProperty(name))
    {
        stratum::Log::errorFormatted(logTag, "Could not get property '%s' in '%s'!", name.c_str(),
                                     this->name.c_str());
    }
    return "";
}

bool BaseObject::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "name")
    {
        // A registered node keeps its name, and the write says so.
        const bool renamed = dataset == nullptr;
        // Called even when registered, since setName logs the refusal; the false returned then
        // tells the caller the same.
        setName(value);
        return renamed;
    }
    if (name == "tag")
    {
        setTag(value);
        return true;
    }
    if (name == "enabled")
    {
        setEnabled(value.toBool());
        return true;
    }
    if (name == "awake")
    {
        setAwake(value.toBool());
        return true;
    }
    if (name == "zorder")
    {
        setZOrder(value.toInt());
        return true;
    }
    // "full_name" ends here: it is declared but cannot be written, so the result is false with no
    // error line.
    if (name != "type" && !hasProperty(name))
    {
        stratum::Log::errorFormatted(logTag, "Could not set property '%s' to '%s' in '%s'!", name.c_str(),
                                     value.c_str(), this->name.c_str());
    }
    return false;
}

} // namespace lumenui
