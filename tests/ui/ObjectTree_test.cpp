// The object tree: attach and detach with their exceptions, z-order, look-ups, the update pass, copies and
// the base properties.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../base/LogCapture.h"
#include "StandIn.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/Exceptions.h"

using namespace lumenui;
using tarn::test::LogCapture;
using tarn::test::ValueAnimator;

namespace
{
// Exercises the parent and child links of the object tree: attaching, detaching, sorting,
// searching, updating, copying and the base properties. Probe and JournalAnimator write their
// updates to the shared journal, and Probe its notifications too, so a test can compare the exact
// order of a pass; the fixture empties the journal before each test. Their onUpdate actions change
// the tree in the middle of a pass, which is how additions and deletions during an update are
// tested. Nodes live on the stack unless a test deletes them, and in this file the tests, not the
// parents, delete heap nodes and copies.
harray<stratum::String> treeJournal;

// Journals its updates and notifications; runs an action inside its update.
class Probe : public Object
{
public:
    // The z-order is written directly to the field, before the probe has a parent whose list would
    // need sorting.
    explicit Probe(const stratum::String& name, int z = 0) : Object(name) { zOrder = z; }
    Probe* clone() const override { return new Probe(*this); }
    // The journal line comes first, then the action, then the base pass over the children. An
    // action can therefore change the children before they are visited. It must not delete this
    // very probe, because Object::update still runs on it afterwards.
    void update(float timeDelta) override
    {
        treeJournal.add("update " + name);
        if (onUpdate)
        {
            onUpdate();
        }
        Object::update(timeDelta);
    }
    // Records whether the parent was set at the moment of the call, which shows on which side of
    // the link change a notification is sent.
    void notifyEvent(const stratum::String& type, EventArgs* args) override
    {
        treeJournal.add(type + " " + name + (parent != nullptr ? " attached" : " loose"));
        Object::notifyEvent(type, args);
    }
    // Sets only the pointer; the dataset is not told about the probe. Tests pass null to undo it.
    void registerIn(Dataset* owner) { dataset = owner; }

    std::function<void()> onUpdate;
};

class JournalAnimator : public ValueAnimator
{
public:
    using ValueAnimator::ValueAnimator;
    // The action runs after the base update here, the other way round from Probe.
    void update(float timeDelta) override
    {
        treeJournal.add("update " + name);
        ValueAnimator::update(timeDelta);
        if (onUpdate)
        {
            onUpdate();
        }
    }

    std::function<void()> onUpdate;
};

// Keeps only the update lines. Attaching or detaching during a pass also writes notifications to
// the journal, and these would break the comparisons. The trailing space keeps the match to the
// whole word.
harray<stratum::String> updates()
{
    harray<stratum::String> result;
    for (const stratum::String& line : treeJournal)
    {
        if (line.startsWith("update "))
        {
            result.add(line);
        }
    }
    return result;
}

harray<stratum::String> names(const harray<BaseObject*>& nodes)
{
    return nodes.mapped([](BaseObject* node) { return node->getName(); });
}

// A list of Object pointers does not convert to a list of BaseObject pointers, hence the second
// overload.
harray<stratum::String> names(const harray<Object*>& nodes)
{
    return nodes.mapped([](Object* node) { return node->getName(); });
}

class ObjectTree : public ::testing::Test
{
protected:
    void SetUp() override { treeJournal.clear(); }
};

// Equal z-orders keep their attach order: "first" and "second" both have 1, and "zero" goes ahead
// of them although it was attached between them.
TEST_F(ObjectTree, ChildObjectsStaySortedByZOrderStably)
{
    Object root("root");
    Probe first("first", 1), zero("zero", 0), second("second", 1);
    root.addChild(&first);
    root.addChild(&zero);
    root.addChild(&second);
    EXPECT_EQ(names(root.getChildObjects()), harray<stratum::String>({"zero", "first", "second"}));
    // Setting the value it already has must not move "first" behind "second".
    first.setZOrder(1);
    EXPECT_EQ(names(root.getChildObjects()), harray<stratum::String>({"zero", "first", "second"}));
    zero.setZOrder(5);
    EXPECT_EQ(names(root.getChildObjects()), harray<stratum::String>({"first", "second", "zero"}));
    Object loose("loose");
    // Without a parent there is no list to re-sort, and the value is simply stored.
    loose.setZOrder(3);
    EXPECT_EQ(loose.getZOrder(), 3);
}

// Detaching any one of an odd or even number of siblings (first, last, either side of the middle) keeps the others
// in their order; each child is looked for from both ends of the list.
TEST_F(ObjectTree, DetachingAnyChildKeepsTheOthersInOrder)
{
    // Tries every position at each length, 14 removals in all. With 5 children and #2 removed, for
    // example, c0, c1, c3 and c4 must remain.
    for (const int count : {1, 2, 5, 6})
    {
        for (int removed = 0; removed < count; ++removed)
        {
            SCOPED_TRACE(std::to_string(count) + " children, removing #" + std::to_string(removed));
            Object root("root");
            std::vector<std::unique_ptr<Probe>> children;
            harray<stratum::String> expected;
            for (int i = 0; i < count; ++i)
            {
                children.push_back(std::make_unique<Probe>("c" + std::to_string(i)));
                root.addChild(children.back().get());
                if (i != removed)
                {
                    expected.add("c" + std::to_string(i));
                }
            }
            root.removeChild(children[removed].get());
            EXPECT_EQ(names(root.getChildObjects()), expected);
            EXPECT_EQ(children[removed]->getParent(), nullptr);
            // The first removal cleared the parent, so a second one is refused as not being a
            // child.
            EXPECT_THROW(root.removeChild(children[removed].get()), _ObjectNotChildException);
            for (int i = 0; i < count; ++i)
            {
                if (i != removed)
                {
                    root.removeChild(children[i].get());
                }
            }
        }
    }
}

// A parent whose list can lose a child that still names it as parent: the broken tree a removal must survive.
class Gutted : public Object
{
public:
    using Object::Object;
    Gutted* clone() const override { return new Gutted(*this); }
    // Takes the child out of the list but leaves its parent pointer set, which a normal removal
    // never does.
    void dropFromList(Gutted* child) { childObjects.remove(child); }
    // Takes a Gutted because C++ lets a derived class reach a protected member of another object
    // only through its own type.
    void forgetParent(Gutted* child) { child->parent = nullptr; }
};

// A child missing from the list is looked for from both ends until they meet, at an odd or even number of
// siblings, and the removal fails without touching the list.
TEST_F(ObjectTree, RemovingAChildMissingFromTheListFailsAtEveryLength)
{
    for (const int count : {1, 2, 3, 4})
    {
        SCOPED_TRACE(std::to_string(count) + " siblings");
        Gutted root("root");
        Gutted missing("missing");
        std::vector<std::unique_ptr<Probe>> siblings;
        harray<stratum::String> expected;
        // Attached normally first, so that its parent pointer is genuinely set to "root" before
        // the list entry is dropped.
        root.addChild(&missing);
        for (int i = 0; i < count; ++i)
        {
            siblings.push_back(std::make_unique<Probe>("c" + std::to_string(i)));
            root.addChild(siblings.back().get());
            expected.add("c" + std::to_string(i));
        }
        root.dropFromList(&missing);
        // The parent pointer still names "root", so the ownership check passes and the failure
        // comes from the list search. That is why the exception differs from the one for a
        // stranger.
        EXPECT_THROW(root.removeChild(&missing), stratum::_ContainerElementNotFoundException);
        EXPECT_EQ(names(root.getChildObjects()), expected);
        // Clears the stale pointer before both objects go out of scope.
        root.forgetParent(&missing);
        for (const auto& sibling : siblings)
        {
            root.removeChild(sibling.get());
        }
    }
}

// A node has at most one parent, even if the new parent is the same one, and can be placed neither
// under itself nor under its own descendant.
TEST_F(ObjectTree, AttachingRefusesNodesWithAParentAndCycles)
{
    Object root("root"), other("other"), child("child"), grandchild("grandchild");
    root.addChild(&child);
    child.addChild(&grandchild);
    EXPECT_THROW(root.addChild(&child), _ObjectHasParentException);
    EXPECT_THROW(other.addChild(&child), _ObjectHasParentException);
    EXPECT_THROW(root.addChild(&root), stratum::_Exception);
    EXPECT_THROW(grandchild.addChild(&root), stratum::_Exception);
    // The four refused calls must leave the tree as it was: one child, no loop and no parent for
    // "root".
    EXPECT_EQ(root.getChildObjects().size(), 1);
    EXPECT_EQ(grandchild.getChildObjects().size(), 0);
    EXPECT_EQ(root.getParent(), nullptr);
    EXPECT_TRUE(grandchild.isDescendantOf(&root));
    // An object is not its own descendant, and null is accepted and answered with false.
    EXPECT_FALSE(root.isDescendantOf(&root));
    EXPECT_FALSE(root.isDescendantOf(nullptr));
    root.removeChild(&child);
    child.removeChild(&grandchild);
}

TEST_F(ObjectTree, AttachAndDetachNotifyTheChild)
{
    Object root("root");
    Probe child("child");
    ValueAnimator animator("spin");
    root.addChild(&child);
    root.addChild(&animator);
    EXPECT_EQ(child.getParent(), &root);
    EXPECT_EQ(root.getChildAnimators().size(), 1);
    // Animators are kept in a list apart from the child objects but receive the same attach
    // notification.
    EXPECT_EQ(animator.notifications, harray<stratum::String>({Event::AttachedToObject}));
    Probe stranger("stranger");
    EXPECT_THROW(root.removeChild(&stranger), _ObjectNotChildException);
    root.removeChild(&child);
    root.removeChild(&animator);
    // Both lines say "attached": the parent is set before the attach notification and cleared only
    // after the detach one, so a handler can still reach the parent. The refused removal of the
    // stranger leaves no line.
    EXPECT_EQ(treeJournal,
              harray<stratum::String>({"AttachedToObject child attached", "DetachedFromObject child attached"}));
    EXPECT_EQ(child.getParent(), nullptr);
    EXPECT_TRUE(root.getChildren().empty());
}

TEST_F(ObjectTree, LookUpsAndNames)
{
    Object root("root"), a("A"), a1("A1"), b("B"), deepN("N");
    ValueAnimator n("N");
    root.addChild(&a);
    a.addChild(&a1);
    a1.addChild(&deepN);
    root.addChild(&b);
    root.addChild(&n);
    // Descendants come level by level, with objects before animators among the children of "root".
    // This makes the search return the shallow animator "N" rather than the deeper object of the
    // same name.
    EXPECT_EQ(names(root.getDescendants()), harray<stratum::String>({"A", "B", "N", "A1", "N"}));
    EXPECT_EQ(root.findDescendantByName("N"), &n);
    EXPECT_EQ(root.findDescendantByName("A1"), &a1);
    // This search covers direct children only, while the descendant search above finds "A1".
    EXPECT_EQ(root.findChildByName("A1"), nullptr);
    EXPECT_EQ(a.findDescendantByName("N"), &deepN);

    Dataset menu("menu.dts", "menu");
    Probe ok("ok");
    EXPECT_EQ(ok.getFullName(), "ok");
    ok.registerIn(&menu);
    EXPECT_EQ(ok.getFullName(), "menu.ok");
    LogCapture log;
    // Renaming a registered object is refused with a log line instead of an exception, and the old
    // name stays.
    ok.setName("renamed");
    EXPECT_EQ(ok.getName(), "ok");
    EXPECT_EQ(log.lines(),
              harray<stratum::String>(
                  {"[lumenui] ERROR: Cannot set name of object 'ok', it is already registered in a dataset!"}));
    ok.registerIn(nullptr);
    a1.removeChild(&deepN);
    a.removeChild(&a1);
    root.removeChild(&a);
    root.removeChild(&b);
    root.removeChild(&n);
}

// Attach order does not decide between the kinds: "spin" is attached first and still updated last.
// A sleeping object is skipped together with everything below it, so "below" is missing as well.
TEST_F(ObjectTree, UpdateVisitsAwakeObjectsBeforeAnimators)
{
    Probe root("root"), a("a"), b("b"), sleeper("sleeper"), below("below");
    JournalAnimator spin("spin");
    root.addChild(&spin);
    root.addChild(&a);
    root.addChild(&sleeper);
    root.addChild(&b);
    sleeper.addChild(&below);
    sleeper.setAwake(false);
    Probe late("late");
    // A child attached during the pass has to wait for the next one, where "late" runs after "b"
    // and before the animators.
    a.onUpdate = [&] { root.addChild(&late); };
    treeJournal.clear();
    root.update(0.1f);
    EXPECT_EQ(updates(), harray<stratum::String>({"update root", "update a", "update b", "update spin"}));
    // Without this, the second pass would attach "late" again and throw, since it already has a
    // parent.
    a.onUpdate = nullptr;
    treeJournal.clear();
    root.update(0.1f);
    EXPECT_EQ(updates(),
              harray<stratum::String>({"update root", "update a", "update b", "update late", "update spin"}));
    sleeper.removeChild(&below);
    for (BaseObject* child : root.getChildren())
    {
        root.removeChild(child);
    }
}

// Nodes are removed while their turn is still to come, so the pass must notice that they are gone
// instead of following pointers taken earlier. These nodes are on the heap because two of them are
// deleted midway.
TEST_F(ObjectTree, ANodeDeletedDuringTheUpdatePassIsNotVisited)
{
    Probe root("root");
    Probe* first = new Probe("first");
    Probe* middle = new Probe("middle");
    Probe* nested = new Probe("nested");
    Probe* doomed = new Probe("doomed");
    JournalAnimator* animator = new JournalAnimator("animator");
    root.addChild(first);
    root.addChild(middle);
    root.addChild(doomed);
    root.addChild(animator);
    // "animator" goes from the pass that is updating its sibling "first". "doomed" goes from
    // inside the update of "nested", two levels down, while the pass over the children of "root"
    // is still waiting to reach it.
    middle->addChild(nested);
    // As the dataset destroys nodes: detach, then delete. A sibling goes from the same pass, and a node of
    // the outer pass goes from inside a nested one.
    first->onUpdate = [&]
    {
        root.removeChild(animator);
        delete animator;
    };
    nested->onUpdate = [&]
    {
        root.removeChild(doomed);
        delete doomed;
    };
    root.update(0.1f);
    EXPECT_EQ(updates(), harray<stratum::String>({"update root", "update first", "update middle", "update nested"}));
    // Only the nodes that survived the pass are left to detach and delete.
    middle->removeChild(nested);
    root.removeChild(first);
    root.removeChild(middle);
    delete first;
    delete middle;
    delete nested;
}

TEST_F(ObjectTree, AnObjectDeletedByItsOwnChildDuringItsUpdateIsNotTouchedAgain)
{
    // The deleting child is a child object or a child animator; either way the doomed object's remaining
    // children and its own dynamic animator are not run, and the pass above goes on with the next sibling.
    struct Case
    {
        bool animatorDeletes;
        harray<stratum::String> expected;
    } cases[] = {
        {false, {"update root", "update doomed", "update deleter", "update sibling"}},
        {true, {"update root", "update doomed", "update child", "update deleter", "update sibling"}},
    };
    for (const Case& test : cases)
    {
        treeJournal.clear();
        Probe root("root");
        Probe* doomed = new Probe("doomed");
        // The name "deleter" goes to whichever node carries the action, so that the expected lists
        // show where the deletion happens.
        Probe* child = new Probe(test.animatorDeletes ? "child" : "deleter");
        JournalAnimator* animator = new JournalAnimator(test.animatorDeletes ? "deleter" : "animator");
        Probe sibling("sibling");
        root.addChild(doomed);
        root.addChild(&sibling);
        doomed->addChild(child);
        doomed->addChild(animator);
        // Gives "doomed" a dynamic animator of its own. It writes no journal line, unlike the
        // attached one.
        doomed->moveX(100.0f, 10.0f);
        // Shared by both cases. It captures by reference and runs inside root.update() below,
        // while the locals are still alive.
        const std::function<void()> deleteDoomed = [&]
        {
            root.removeChild(doomed);
            delete doomed;
        };
        if (test.animatorDeletes)
        {
            animator->onUpdate = deleteDoomed;
        }
        else
        {
            child->onUpdate = deleteDoomed;
        }
        root.update(0.1f);
        EXPECT_EQ(updates(), test.expected) << test.animatorDeletes;
        // A second pass shows that "root" kept no trace of the deleted object; "sibling" is its
        // only child left.
        root.update(0.1f);
        EXPECT_EQ(root.getChildObjects().size(), 1);
        // Deleting "doomed" did not delete its children, so the test still owns both.
        delete child;
        delete animator;
    }
}

// A class that cannot be copied anywhere in the trees refuses the whole call, naming it, before any copy is made.
TEST_F(ObjectTree, CloneChildrenRefusesAnUncopyableNodeBeforeCopyingAnything)
{
    Object source("source"), target("target"), first("first"), holder("holder");
    // Sits two levels below "source", so the check has to look through whole subtrees and not only
    // at the nodes passed in.
    tarn::test::Uncopyable deep("deep");
    source.addChild(&first);
    source.addChild(&holder);
    holder.addChild(&deep);
    try
    {
        target.cloneChildren(source.getChildObjects(), source.getChildAnimators());
        // Reached only if no exception came; without it, a call that wrongly succeeded would go
        // unnoticed here.
        ADD_FAILURE() << "copied a tree holding an Uncopyable";
    }
    catch (const stratum::_Exception& e)
    {
        EXPECT_NE(e.getMessage().find("'deep' is of class 'Uncopyable', which cannot be copied."), -1)
            << e.getMessage();
    }
    // "first" can be copied and comes before the offending branch, so an empty target proves that
    // the check finished before any copying began.
    EXPECT_TRUE(target.getChildren().empty());
    holder.removeChild(&deep);
    source.removeChild(&holder);
    source.removeChild(&first);
}

// Copying a node runs code that may add to the trees being copied (an attach runs a script): a node that cannot be
// copied and arrives after the first check is refused when its turn comes, never attached as a null copy.
TEST_F(ObjectTree, CloneChildrenRefusesAnUncopyableNodeAddedWhileItCopies)
{
    // Attaches another node to the source tree when it is copied, which makes the tree change
    // after the check at the start has passed.
    struct AddsWhenCopied : Object
    {
        using Object::Object;
        AddsWhenCopied* clone() const override
        {
            // Works for a single copy only: a second call would try to attach a node that already
            // has a parent, and throw.
            into->addChild(added);
            return new AddsWhenCopied(*this);
        }
        Object* into = nullptr;
        Object* added = nullptr;
    };
    Object source("source"), target("target"), holder("holder");
    AddsWhenCopied first("first");
    tarn::test::Uncopyable late("late");
    first.into = &holder;
    first.added = &late;
    // "first" must come ahead of "holder", so that "late" is in place by the time the children of
    // "holder" are copied.
    source.addChild(&first);
    source.addChild(&holder);
    try
    {
        target.cloneChildren(source.getChildObjects(), source.getChildAnimators());
        ADD_FAILURE() << "copied a tree holding an Uncopyable";
    }
    catch (const stratum::_Exception& e)
    {
        EXPECT_NE(e.getMessage().find("'late' is of class 'Uncopyable', which cannot be copied."), -1)
            << e.getMessage();
    }
    // Unlike a refusal by the first check, this one leaves the copies made so far on the target.
    // The test takes ownership of them here, before anything else can fail.
    std::vector<std::unique_ptr<BaseObject>> copies;
    for (BaseObject* node : target.getDescendants())
    {
        // A null copy in the tree would be dereferenced by names() below.
        ASSERT_NE(node, nullptr);
        copies.emplace_back(node);
    }
    EXPECT_EQ(names(target.getDescendants()), harray<stratum::String>({"first", "holder"}));
    // Detaches every copy while all of them still exist; the owners delete them only when the test
    // ends.
    for (auto& copy : copies)
    {
        if (copy->getParent() != nullptr)
        {
            copy->getParent()->asObject()->removeChild(copy.get());
        }
    }
    holder.removeChild(&late);
    source.removeChild(&holder);
    source.removeChild(&first);
}

// A copy keeps its name, tag, z-order, animator speed and whole subtree but not its dataset: the
// source is registered in "menu", and the copy reports null.
TEST_F(ObjectTree, CloneChildrenCopiesSubtreesUnregistered)
{
    Dataset menu("menu.dts", "menu");
    Object source("source"), target("target");
    Probe child("child", 2);
    Object grandchild("grandchild");
    ValueAnimator animator("fade");
    animator.setSpeed(3.0f);
    child.addChild(&grandchild);
    child.addChild(&animator);
    child.registerIn(&menu);
    child.setTag("t");
    source.addChild(&child);
    target.cloneChildren(source.getChildObjects(), source.getChildAnimators());
    // Asserted because the next line indexes the list.
    ASSERT_EQ(target.getChildObjects().size(), 1);
    Object* copy = target.getChildObjects()[0];
    EXPECT_NE(copy, &child);
    EXPECT_EQ(copy->getName(), "child");
    EXPECT_EQ(copy->getTag(), "t");
    EXPECT_EQ(copy->getZOrder(), 2);
    EXPECT_EQ(copy->getDataset(), nullptr);
    EXPECT_EQ(names(copy->getDescendants()), harray<stratum::String>({"grandchild", "fade"}));
    auto* animatorCopy = dynamic_cast<ValueAnimator*>(copy->getChildAnimators()[0]);
    ASSERT_NE(animatorCopy, nullptr);
    EXPECT_EQ(animatorCopy->getSpeed(), 3.0f);
    // The copies belong to the caller and are deleted here, children first. Calling removeChild on
    // "copy" works for each node because both descendants are its direct children.
    for (BaseObject* node : copy->getDescendants())
    {
        copy->removeChild(node);
        delete node;
    }
    target.removeChild(copy);
    delete copy;
    child.removeChild(&grandchild);
    child.removeChild(&animator);
    source.removeChild(&child);
    child.registerIn(nullptr);
}

TEST_F(ObjectTree, BaseProperties)
{
    Dataset menu("menu.dts", "menu");
    Probe node("node");
    node.registerIn(&menu);
    LogCapture log;
    EXPECT_EQ(node.getProperty("full_name"), "menu.node");
    EXPECT_EQ(node.getProperty("enabled"), "1");
    // Writing the value already held succeeds without a notification, so the journal stays empty.
    // The next write changes it and does notify.
    EXPECT_TRUE(node.setProperty("enabled", "1"));
    EXPECT_TRUE(treeJournal.empty());
    EXPECT_TRUE(node.setProperty("enabled", "FALSE"));
    EXPECT_EQ(node.getProperty("enabled"), "0");
    EXPECT_TRUE(node.setProperty("awake", "0"));
    // "loose" because the node never had a parent; a dataset alone does not count as one.
    EXPECT_EQ(treeJournal, harray<stratum::String>({"EnabledChanged node loose", "AwakeChanged node loose"}));
    EXPECT_TRUE(node.setProperty("zorder", "7"));
    EXPECT_EQ(node.getProperty("zorder"), "7");
    EXPECT_TRUE(node.setProperty("tag", "hero"));
    EXPECT_EQ(node.getProperty("tag"), "hero");
    EXPECT_TRUE(log.lines().empty());
    // Silent refusals: a key that is described but not writable, and "type".
    EXPECT_FALSE(node.setProperty("full_name", "x"));
    EXPECT_FALSE(node.setProperty("type", "x"));
    EXPECT_EQ(node.getProperty("type"), "");
    EXPECT_TRUE(log.lines().empty());
    // A registered node keeps its name, and the write reports it.
    EXPECT_FALSE(node.setProperty("name", "other"));
    EXPECT_EQ(node.getName(), "node");
    // The refused rename has just logged an error, which would spoil the exact comparison below.
    log.clear();
    EXPECT_FALSE(node.setProperty("bogus", "1"));
    EXPECT_EQ(node.getProperty("bogus"), "");
    EXPECT_EQ(log.lines(), harray<stratum::String>({"[lumenui] ERROR: Could not set property 'bogus' to '1' in 'node'!",
                                                    "[lumenui] ERROR: Could not get property 'bogus' in 'node'!"}));
    // The qualified call skips the override in Object and yields only the six base keys.
    const harray<PropertyDescription> descriptions = node.BaseObject::getPropertyDescriptions();
    EXPECT_EQ(descriptions.mapped([](const PropertyDescription& d) { return d.name; }),
              harray<stratum::String>({"name", "full_name", "tag", "enabled", "awake", "zorder"}));
    EXPECT_EQ(descriptions[3].type, PropertyDescription::BOOL);
    EXPECT_EQ(descriptions[5].type, PropertyDescription::INT);
    // Asking again must give an equal list, not a longer one.
    EXPECT_EQ(node.BaseObject::getPropertyDescriptions(), descriptions);
    node.registerIn(nullptr);
}
} // namespace
