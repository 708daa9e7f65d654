// lumenui::BaseObject: a named node of a UI tree with its child objects and animators.
#pragma once

#include <cstddef>
#include <new>

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "ui/EventReceiver.h"
#include "ui/PropertyDescription.h"

namespace lumenui
{
class Animator;
class Object;

// Child lists borrow their nodes: the dataset that owns a node detaches it before deleting it.
class BaseObject : public EventReceiver
{
public:
    explicit BaseObject(const stratum::String& name);
    // Copies name, tag, enabled, awake, z-order and clones of the handlers; no parent, children or dataset.
    BaseObject(const BaseObject& other);
    // Deletes the handlers (purging their queued calls); leaves the children and the parent untouched.
    ~BaseObject() override;

    // Nodes live in a block heap of their own: a frame that makes and destroys thousands frees them all at its end
    // (destroyed nodes wait for it), and the next frame's nodes take that memory again instead of the C heap handing
    // it back to the system and faulting it in anew. The sanitizer builds keep the C heap's, whose quarantine
    // catches a late read of a freed node.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
    // The heap's blocks are aligned for the fundamental types only: a node class aligned past that does not compile,
    // in any build (the sanitizer builds, which bypass the heap, would otherwise hide it).
    static void* operator new(std::size_t size, std::align_val_t alignment) = delete;
    static void operator delete(void* block, std::size_t size, std::align_val_t alignment) noexcept = delete;

    BaseObject* clone() const override;
    virtual stratum::String getClassName() const;
    virtual Dataset* getDataset() const;
    // The node as a visual object or as an animator, or null: what a dynamic_cast gives, at the cost of a call,
    // for the paths every new node takes (registration, attaching).
    virtual Object* asObject();
    virtual Animator* asAnimator();
    virtual bool isAnimated() const;
    virtual bool isWaitingAnimation() const;
    // The base class's descriptions followed by the class's own.
    virtual harray<PropertyDescription> getPropertyDescriptions() const;
    virtual stratum::String getProperty(const stratum::String& name);
    // False when no class handles the key.
    virtual bool setProperty(const stratum::String& name, const stratum::String& value);
    // Updates every awake child object, then every awake child animator, over copies of the two lists.
    virtual void update(float timeDelta);

    const stratum::String& getName() const { return name; }
    // Refused with an error line while the node is registered in a dataset.
    void setName(const stratum::String& value);
    const stratum::String& getTag() const { return tag; }
    void setTag(const stratum::String& value) { tag = value; }
    // "<dataset>.<name>" while registered, else the name.
    stratum::String getFullName() const;
    Object* getParent() const { return parent; }
    bool isEnabled() const { return enabled; }
    bool isAwake() const { return awake; }
    // Both notify EnabledChanged / AwakeChanged when the value changes.
    void setEnabled(bool value);
    void setAwake(bool value);
    int getZOrder() const { return zOrder; }
    // A new value re-sorts the parent's child objects.
    void setZOrder(int value);
    bool isDerivedEnabled() const;
    bool hasProperty(const stratum::String& name) const;

    const harray<Object*>& getChildObjects() const { return childObjects; }
    const harray<Animator*>& getChildAnimators() const { return childAnimators; }
    // Child objects in list order, then child animators.
    harray<BaseObject*> getChildren() const;
    // The children, then each child object's descendants in list order.
    harray<BaseObject*> getDescendants() const;
    BaseObject* findChildByName(const stratum::String& name) const;
    // A direct child (object or animator) wins over any deeper node of the same name.
    BaseObject* findDescendantByName(const stratum::String& name) const;
    // Whether ancestor is on the parent chain above this node (a node is not its own descendant).
    bool isDescendantOf(const BaseObject* ancestor) const;
    // Stable sort of the child objects by z-order.
    void sortChildren();
    // Marks a node its dataset destroyed: no running update pass visits it or, when it runs the pass, its children;
    // then _onRetired.
    void _retire();
    // A node its dataset destroyed lets go of the owners outside it here (a list forgets its row), as its destructor
    // does later; both may run, so it is idempotent.
    virtual void _onRetired();

protected:
    // Updates the awake nodes of the two lists in order, skipping any deleted while the pass runs, and
    // stops when this node itself is deleted by one of them: false then, and the caller must not touch
    // this node again.
    bool _updatePass(harray<BaseObject*> objects, harray<BaseObject*> animators, float timeDelta);

    stratum::String name;
    stratum::String tag;
    Object* parent = nullptr;
    harray<Object*> childObjects;
    harray<Animator*> childAnimators;
    bool enabled = true;
    bool awake = true;
    int zOrder = 0;

    friend class Object;
};

} // namespace lumenui
