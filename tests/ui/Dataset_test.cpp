// The dataset registry: registration, plain and dotted look-ups with their exceptions, focus, update and
// unloading.
#include <memory>

#include <gtest/gtest.h>

#include "tests/base/LogCapture.h"
#include "platform/Image.h"
#include "platform/Texture.h"
#include "tests/ui/UiDeviceFixture.h"
#include "tests/ui/UiFramework.h"
#include "ui/Animator.h"
#include "ui/CallbackEvent.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/EventArgs.h"
#include "ui/Exceptions.h"
#include "ui/Image.h"
#include "ui/Texture.h"
#include "ui/objects/ImageBox.h"

using lumenui::Dataset;
using lumenui::Object;
using tarn::test::LogCapture;
using tarn::test::thrownMessage;

namespace
{

// Shared record of what datasets do to the nodes: each Node writes its notifications, updates and
// deletion here, and journalCall adds the callbacks that processEvents runs. Tests clear it just
// before the step they examine, so that entries from building the tree don't count, then compare
// the whole list where order matters or search it where only presence does. It is a global because
// nodes still write to it while their dataset is being deleted.
harray<stratum::String> journal;

// Journals notifications as "<event> <name>" and its deletion as "deleted <name>".
class Node : public Object
{
public:
    using Object::Object;
    // The base part, and the name with it, is still alive while this body runs, so the entry can
    // use it.
    ~Node() override { journal.add("deleted " + name); }
    Node* clone() const override { return new Node(*this); }
    // The entry is written before the base class runs, so a parent stands ahead of the children it
    // updates: "update root", then "update child".
    void update(float timeDelta) override
    {
        journal.add("update " + name);
        Object::update(timeDelta);
    }
    // The suffix appears only when the arguments carry a dataset: registration gives
    // "RegisteredInDataset root in game", detaching gives just "DetachedFromObject child". The
    // arguments may be null, so they are tested first.
    void notifyEvent(const stratum::String& type, lumenui::EventArgs* args) override
    {
        journal.add(type + " " + name + (args != nullptr && args->dataset != nullptr ? " in " + args->dataset->getName() : ""));
        Object::notifyEvent(type, args);
    }
};

// An animator that drives nothing.
class IdleAnimator : public lumenui::Animator
{
public:
    using Animator::Animator;
    IdleAnimator* clone() const override { return new IdleAnimator(*this); }

protected:
    // The two value hooks are stubs that make the class concrete; the tests need an animator only
    // for its name and its place in a tree. Unlike Node it writes nothing to the journal.
    float _getObjectValue() override { return 0.0f; }
    void _setObjectValue(float) override {}
};

// A dataset whose content is made by the test instead of a file.
class TestDataset : public Dataset
{
public:
    // No file is read, so the flag is set by hand; unload throws for a dataset that is not loaded.
    explicit TestDataset(const stratum::String& name) : Dataset("", name) { loaded = true; }
    // Only sets the pointer that update starts from. The node must be registered separately for
    // the dataset to own it.
    void setRoot(Object* object) { root = object; }
};

class Datasets : public tarn::test::UiFramework
{
protected:
    // The journal outlives each fixture, so it is emptied here to keep one test's entries out of
    // the next.
    void SetUp() override
    {
        UiFramework::SetUp();
        journal.clear();
    }
};

// Used as an event callback, so its entry appears when processEvents runs and not when the event
// is raised. Arguments without an object must carry a dataset, as those of DatasetUnloaded do;
// otherwise the fallback would read through null.
void journalCall(lumenui::EventArgs* args)
{
    journal.add("queued " + (args->object != nullptr ? args->object->getName() : args->dataset->getName()));
}

TEST_F(Datasets, NameComesFromTheFileWhenNotGiven)
{
    // The doubled slash and the "." step are there to be normalised away: "data//ui/./ui.dts"
    // becomes "data/ui/ui.dts", and the name is the file name without its extension.
    Dataset* ui = new Dataset("data//ui/./ui.dts");
    EXPECT_EQ(ui->getName(), "ui");
    EXPECT_EQ(ui->getFilename(), "data/ui/ui.dts");
    EXPECT_EQ(ui->getFilePath(), "data/ui");
    EXPECT_EQ(lumenui::getDatasetByName("ui"), ui);
    delete ui;
    // Deleting a dataset also takes it out of the global registry, so its name no longer resolves.
    EXPECT_EQ(lumenui::findDataset("ui"), nullptr);
}

// Adoption is all or nothing: a tree with a taken name, or with one name twice, registers nothing and is deleted
// with the pointer; a tree that fits is registered and owned by the dataset.
TEST_F(Datasets, AdoptionRegistersAWholeTreeOrDeletesIt)
{
    TestDataset* game = new TestDataset("game");
    // Occupies the name that the first case runs into.
    game->adopt(std::make_unique<Node>("taken"));
    struct Case
    {
        const char* name;
        const char* childName;
        const char* grandchildName;
        const char* thrown;
    };
    // In the first case "root" and "child" are free and only the deepest node clashes with the
    // registry. In the second nothing clashes with the registry, but the tree holds "twice" at two
    // levels.
    for (const Case& c : {Case{"a taken name deep in the tree", "child", "taken", "taken"},
                          Case{"one name twice", "twice", "twice", "twice"}})
    {
        SCOPED_TRACE(c.name);
        auto root = std::make_unique<Node>("root");
        Node* child = new Node(c.childName);
        root->addChild(child);
        child->addChild(new Node(c.grandchildName));
        journal.clear();
        // The tree moves into the call, so after the throw nobody here holds it; the "deleted"
        // entries below show that it was freed down to the grandchild.
        EXPECT_EQ(thrownMessage([&] { game->adopt(std::move(root)); }),
                  stratum::String("[Dataset:966] Object already exists: ") + c.thrown + " in game");
        EXPECT_EQ(game->tryGetObject("root"), nullptr);
        EXPECT_EQ(game->tryGetObject(c.childName), nullptr);
        // Not even the root, whose name is free, was notified: the clash is found before the first
        // node is registered.
        EXPECT_FALSE(journal.contains("RegisteredInDataset root in game")) << journal.joined(", ");
        EXPECT_TRUE(journal.contains("deleted root")) << journal.joined(", ");
        EXPECT_TRUE(journal.contains(stratum::String("deleted ") + c.grandchildName)) << journal.joined(", ");
    }
    auto fits = std::make_unique<Node>("fits");
    fits->addChild(new Node("inner"));
    Node* adopted = game->adopt(std::move(fits));
    EXPECT_EQ(game->tryGetObject("fits"), adopted);
    EXPECT_EQ(game->tryGetObject("inner")->getParent(), adopted);
    journal.clear();
    delete game;
    EXPECT_TRUE(journal.contains("deleted inner"));
    EXPECT_TRUE(journal.contains("deleted taken"));
}

TEST_F(Datasets, RegistersTreesInOneNameSpaceAndKeepsWhatCameBeforeAClash)
{
    TestDataset* game = new TestDataset("game");
    Node* root = new Node("root");
    Node* a = new Node("a");
    Node* a1 = new Node("a1");
    Node* b = new Node("b");
    // Objects and animators share one name space, so this animator later blocks a node called "n".
    auto* n = new IdleAnimator("n");
    root->addChild(a);
    root->addChild(b);
    root->addChild(n);
    a->addChild(a1);
    journal.clear();
    game->registerObjects(root);
    // Registration goes level by level: root, its children a and b, then a1 below a. The animator
    // is registered too but leaves no entry, since only Node journals.
    EXPECT_EQ(journal, harray<stratum::String>({"RegisteredInDataset root in game", "RegisteredInDataset a in game",
                                                "RegisteredInDataset b in game", "RegisteredInDataset a1 in game"}));
    EXPECT_EQ(game->getObject("a1"), a1);
    EXPECT_EQ(game->getAnimator("n"), n);
    EXPECT_EQ(a1->getFullName(), "game.a1");

    // The third node of the new tree clashes with the animator: the two before it stay registered.
    Node* other = new Node("other");
    Node* first = new Node("first");
    Node* clash = new Node("n");
    other->addChild(first);
    other->addChild(clash);
    EXPECT_EQ(thrownMessage([&] { game->registerObjects(other); }), "[Dataset:966] Object already exists: n in game");
    EXPECT_EQ(game->tryGetObject("other"), other);
    EXPECT_EQ(game->tryGetObject("first"), first);
    EXPECT_EQ(clash->getDataset(), nullptr);
    // The clashing node never got a dataset, so the test takes it out of the registered tree and
    // deletes it itself.
    other->removeChild(clash);
    delete clash;
    delete game;
    // Unloading deleted every registered node; each child was orphaned before its parent went.
    EXPECT_TRUE(journal.contains("deleted a1"));
    EXPECT_TRUE(journal.contains("deleted other"));
}

TEST_F(Datasets, DottedLookupsReachOtherDatasets)
{
    TestDataset* game = new TestDataset("game");
    TestDataset* menu = new TestDataset("menu");
    Node* play = new Node("play");
    menu->registerObjects(play);
    // The part before the dot names another dataset, found through the global registry;
    // constructing "menu" was enough to make it reachable.
    EXPECT_EQ(game->getObject("menu.play"), play);
    EXPECT_EQ(game->tryGetObject("menu.play"), play);
    EXPECT_EQ(game->getObject<Node*>("menu.play"), play);
    // With an unknown prefix the exception gives the whole key and the asking dataset. With a
    // known one, as in "menu.quit" next, the search has moved on, so it gives "quit" and "menu".
    EXPECT_EQ(thrownMessage([&] { game->getObject("shop.play"); }), "[Dataset:1121] Object doesn't exist: shop.play in game");
    EXPECT_EQ(thrownMessage([&] { game->getObject("menu.quit"); }), "[Dataset:1110] Object doesn't exist: quit in menu");
    EXPECT_EQ(thrownMessage([&] { game->getAnimator("menu.spin"); }), "[Dataset:1133] Animator doesn't exist: spin in menu");
    EXPECT_EQ(thrownMessage([&] { game->getAnimator("shop.spin"); }),
              "[Dataset:1144] Animator doesn't exist: shop.spin in game");
    // The try variants return null for an unknown dataset instead of throwing.
    EXPECT_EQ(game->tryGetObject("shop.play"), nullptr);
    EXPECT_EQ(game->tryGetAnimator("shop.spin"), nullptr);
    // The object exists, but a Node is no ImageBox: a failed cast has its own message, distinct
    // from a missing object.
    EXPECT_EQ(thrownMessage([&] { game->getObject<lumenui::ImageBox*>("menu.play"); }),
              "[Dataset:1778] Object 'menu.play' found in dataset 'game' but dynamic cast failed.");
    // Although "menu" exists, the failure names the whole key and the asking dataset, unlike the
    // object and animator look-ups above.
    EXPECT_EQ(thrownMessage([&] { game->getTexture("menu.bg.png"); }),
              "[Dataset:1211] Texture doesn't exist: menu.bg.png in game");
    delete game;
    delete menu;
}

TEST_F(Datasets, ImagesTryTheWholeNameLocallyFirst)
{
    TestDataset* ui = new TestDataset("ui");
    TestDataset* icons = new TestDataset("icons");
    auto* dotted = new lumenui::Image(nullptr, "icons.big", planar::Rectangle(0, 0, 4, 4));
    auto* big = new lumenui::Image(nullptr, "big", planar::Rectangle(0, 0, 8, 8));
    ui->registerImage(dotted);
    icons->registerImage(big);
    // Both readings of "icons.big" would succeed here: the image of that full name in ui, and
    // "big" in icons. The local one wins.
    EXPECT_EQ(ui->getImage("icons.big"), dotted);
    EXPECT_EQ(ui->getImage("icons.big") ->getFullName(), "ui.icons.big");
    EXPECT_TRUE(ui->hasImage("icons.big"));
    EXPECT_FALSE(ui->hasImage("big"));
    ui->unregisterImage(dotted);
    EXPECT_EQ(dotted->getDataset(), nullptr);
    // With the local image gone the same key is split at the dot and reaches "big" in icons.
    EXPECT_EQ(ui->getImage("icons.big"), big);
    EXPECT_EQ(thrownMessage([&] { ui->unregisterImage(dotted); }), "[Dataset:1039] Image doesn't exist: icons.big in ui");
    EXPECT_EQ(thrownMessage([&] { icons->registerImage(big); }), "[Dataset:1028] Image already exists: big in icons");
    EXPECT_EQ(thrownMessage([&] { ui->getImage(""); }), "[Dataset:1233] Image doesn't exist:  in ui");
    EXPECT_EQ(thrownMessage([&] { ui->getImage("fonts.big"); }), "[Dataset:1242] Image doesn't exist: fonts.big in ui");
    // Capturing starts only here, so the list holds just the deprecation warning. The name "null"
    // yields no image and no exception.
    LogCapture log;
    EXPECT_EQ(ui->getImage("null"), nullptr);
    EXPECT_EQ(log.lines(), harray<stratum::String>({"[lumenui] WARNING: The 'null' image name has been deprecated. Use "
                                                    "an empty string instead to define 'no image'."}));
    delete dotted;
    delete ui;
    delete icons;
}

TEST_F(Datasets, UnregisterAndDestroyHandNodesBackOrDeleteThem)
{
    TestDataset* a = new TestDataset("a");
    TestDataset* b = new TestDataset("b");
    Node* parent = new Node("parent");
    Node* child = new Node("child");
    Node* grandchild = new Node("grandchild");
    parent->addChild(child);
    child->addChild(grandchild);
    b->registerObjects(parent);
    {
        LogCapture log;
        // The request goes to a, but the node belongs to b: it is still unregistered there, and
        // the mismatch is only logged.
        a->unregisterObjects(child);
        EXPECT_EQ(log.lines(),
                  harray<stratum::String>({"[lumenui] Dataset 'a' unregistering object from another dataset: 'b.child'"}));
    }
    // The whole subtree leaves b, yet the link to the parent stays. Registration and parenthood
    // are separate relations.
    EXPECT_EQ(child->getDataset(), nullptr);
    EXPECT_EQ(grandchild->getDataset(), nullptr);
    EXPECT_EQ(b->tryGetObject("grandchild"), nullptr);
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(thrownMessage([&] { b->unregisterObjects(child); }), "[Dataset:1000] Object doesn't exist: child in b");
    EXPECT_EQ(thrownMessage([&] { b->destroyObjects(child); }), "[Dataset:178] Object doesn't exist: child in b");

    // Registered again and destroyed through the other dataset: detached and forgotten at once, deleted when the
    // owner frees what was destroyed.
    parent->removeChild(child);
    b->registerObjects(child);
    parent->addChild(child);
    journal.clear();
    a->destroyObjects(child);
    // Detaching is reported at once, while the missing "deleted" entries show that the memory is
    // still held.
    EXPECT_EQ(journal, harray<stratum::String>({"DetachedFromObject child"}));
    EXPECT_TRUE(parent->getChildObjects().empty());
    EXPECT_EQ(b->tryGetObject("child"), nullptr);
    EXPECT_EQ(b->tryGetObject("grandchild"), nullptr);
    // The destroyed nodes wait with their owner b, not with a, through which the call was made;
    // b's freeRetired is therefore the one that deletes them.
    EXPECT_FALSE(a->hasRetired());
    EXPECT_TRUE(b->hasRetired());
    b->freeRetired();
    EXPECT_EQ(journal, harray<stratum::String>({"DetachedFromObject child", "deleted child", "deleted grandchild"}));
    EXPECT_FALSE(b->hasRetired());
    delete a;
    delete b;
}

TEST_F(Datasets, ChildrenRegisteredUnregisteredAndDestroyedThroughTheParent)
{
    TestDataset* game = new TestDataset("game");
    Node* parent = new Node("parent");
    game->registerObjects(parent);
    Node* child = new Node("child");
    // Registers the child in the parent's dataset and attaches it in one step; unregisterChild
    // below undoes both.
    parent->registerChild(child);
    parent->registerChild(new IdleAnimator("spin"));
    EXPECT_EQ(game->getObject("child"), child);
    EXPECT_EQ(child->getParent(), parent);
    Node* taken = new Node("child");
    EXPECT_THROW(parent->registerChild(taken), lumenui::_ObjectExistsException);
    // Registration failed, so the node was not attached either and still belongs to the test,
    // which deletes it.
    EXPECT_EQ(taken->getParent(), nullptr);
    delete taken;
    parent->unregisterChild(child);
    EXPECT_EQ(game->tryGetObject("child"), nullptr);
    EXPECT_EQ(child->getParent(), nullptr);
    // Puts the child back so that destroyChildren has both a node and an animator to remove.
    parent->registerChild(child);
    journal.clear();
    parent->destroyChildren();
    EXPECT_FALSE(journal.contains("deleted child"));
    game->freeRetired();
    EXPECT_TRUE(journal.contains("deleted child"));
    EXPECT_EQ(game->tryGetAnimator("spin"), nullptr);
    EXPECT_TRUE(parent->getChildren().empty());
    delete game;
}

TEST_F(Datasets, FocusMovesWithQueuedEvents)
{
    TestDataset* game = new TestDataset("game");
    Node* x = new Node("x");
    Node* y = new Node("y");
    game->registerObjects(x);
    game->registerObjects(y);
    for (Node* node : {x, y})
    {
        node->registerEvent(lumenui::Event::FocusGained, new lumenui::CallbackEvent(journalCall));
        node->registerEvent(lumenui::Event::FocusLost, new lumenui::CallbackEvent(journalCall));
    }
    // Gives y the focus first and runs its events, so that the journal afterwards shows only the
    // move from y to x.
    y->setFocused(true);
    game->processEvents();
    journal.clear();
    x->setFocused(true);
    // The new holder is notified directly, while the registered callbacks wait in the queue.
    EXPECT_EQ(journal, harray<stratum::String>({"FocusGained x"}));
    game->processEvents();
    // "queued y" is the FocusLost callback of the old holder and "queued x" the FocusGained
    // callback of the new one: the loss is delivered before the gain.
    EXPECT_EQ(journal, harray<stratum::String>({"FocusGained x", "queued y", "queued x"}));
    EXPECT_TRUE(x->isFocused());
    EXPECT_FALSE(y->isFocused());
    // Unregistering the holder takes the focus away.
    game->unregisterObjects(x);
    EXPECT_EQ(game->getFocusedObject(), nullptr);
    // Unregistering gave the node back to the test, so deleting the dataset would not free it.
    delete x;
    delete game;
}

// The nodes and images go at once; their memory waits for freeRetired (the frame's end), as a destroyed node's does.
TEST_F(Datasets, UnloadDeletesEverythingOnceAndQueuesDatasetUnloaded)
{
    TestDataset* game = new TestDataset("game");
    Node* root = new Node("root");
    game->registerObjects(root);
    game->registerImage(new lumenui::Image(nullptr, "img", planar::Rectangle()));
    // Registered on the dataset itself, so the arguments hold no object and journalCall writes the
    // dataset's name.
    game->registerEvent(lumenui::Event::DatasetUnloaded, new lumenui::CallbackEvent(journalCall));
    journal.clear();
    game->unload();
    EXPECT_FALSE(game->isLoaded());
    EXPECT_TRUE(game->getObjects().empty());
    EXPECT_TRUE(game->getImages().empty());
    game->processEvents();
    // The queued event survives the unload and runs afterwards. No "deleted root" stands beside
    // it, as the node is only retired so far.
    EXPECT_EQ(journal, harray<stratum::String>({"queued game"}));
    EXPECT_TRUE(root->isRetired());
    EXPECT_TRUE(game->hasRetired());
    game->freeRetired();
    EXPECT_EQ(journal, harray<stratum::String>({"queued game", "deleted root"}));
    EXPECT_FALSE(game->hasRetired());
    EXPECT_EQ(thrownMessage([&] { game->unload(); }), "[Dataset:913] Unable to unload dataset 'game', data not loaded!");
    delete game;
}

TEST_F(Datasets, UpdateRunsTheRootAndForgetsCursorHits)
{
    TestDataset* game = new TestDataset("game");
    Node* root = new Node("root");
    root->setRect(0, 0, 10, 10);
    game->registerObjects(root);
    game->setRoot(root);
    Node* child = new Node("child");
    game->registerObjects(child);
    root->addChild(child);
    Node* loose = new Node("loose");
    loose->setRect(0, 0, 10, 10);
    game->registerObjects(loose);
    lumenui::setCursorPosition(planar::Vector2(5, 5));
    // The cursor at (5, 5) lies inside the 10 by 10 rectangle, so the node is hit and remembers
    // it. The update must clear that memory for the check further down to hold.
    EXPECT_EQ(loose->getChildUnderCursor(), loose);
    journal.clear();
    lumenui::update(0.5f);
    // "loose" is registered but not below the root, so it gets no update call of its own.
    EXPECT_EQ(journal, harray<stratum::String>({"update root", "update child"}));
    // Every registered object forgot its remembered hit, also one outside the root's tree.
    lumenui::setCursorPosition(planar::Vector2(50, 50));
    EXPECT_EQ(loose->getChildUnderCursor(), nullptr);
    // A sleeping root stops the update for its whole tree, child included.
    root->setAwake(false);
    journal.clear();
    lumenui::update(0.5f);
    EXPECT_TRUE(journal.empty());
    // The cursor position is global to the library, so it is put back for the tests that follow.
    lumenui::setCursorPosition(planar::Vector2());
    delete game;
}

} // namespace

namespace
{

// Textures need a render device, which this fixture's base supplies as rs.
class DatasetTextures : public tarn::test::UiDeviceFixture
{
protected:
    // The managed flag belongs to the lumenui texture; the platform texture below it is created
    // with TYPE_MANAGED either way. Its pixels come from a plain colour, so no file is needed.
    lumenui::Texture* makeTexture(const char* name, bool managed)
    {
        lumen::Texture* platform = rs->newTexture(false);
        platform->create(4, 4, lumen::Color::White, lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_MANAGED);
        return new lumenui::Texture(name, platform, managed);
    }
};

TEST_F(DatasetTextures, OnlyManagedTexturesIdleOverASecondAreUnloaded)
{
    TestDataset* ui = new TestDataset("ui");
    lumenui::Texture* stale = makeTexture("a/bg.png", true);
    lumenui::Texture* fresh = makeTexture("b/bg.png", true);
    lumenui::Texture* pinned = makeTexture("c/bg.png", false);
    for (lumenui::Texture* texture : {stale, fresh, pinned})
    {
        ui->registerTexture(texture);
    }
    // Same file name in another folder: its own key.
    EXPECT_EQ(ui->getTexture("b/bg.png"), fresh);
    EXPECT_EQ(thrownMessage([&] { ui->registerTexture(fresh); }), "[Dataset:1050] Texture already exists: b/bg.png in ui");
    // Idle times add up: this call brings the textures to 1.0 second, and the extra 0.5 given to
    // stale alone makes 1.5. Only that is over the limit; fresh, at exactly 1.0, stays loaded.
    ui->update(1.0f);
    stale->update(0.5f);
    ui->unloadUnusedTextures();
    EXPECT_FALSE(stale->getTexture()->isLoaded());
    EXPECT_TRUE(fresh->getTexture()->isLoaded());
    EXPECT_TRUE(pinned->getTexture()->isLoaded());
    // Takes the texture out of the dataset without deleting it, so the test must free it.
    ui->unregisterTexture(pinned);
    EXPECT_EQ(thrownMessage([&] { ui->unregisterTexture(pinned); }), "[Dataset:1060] Texture doesn't exist: c/bg.png in ui");
    delete pinned;
    delete ui;
}

} // namespace
