// The registration of the "object" namespace and its creating functions: create, clone, attachFromFile.
#include <gtest/gtest.h>

#include "engine/lua/bindings/lua_object.h"
#include "platform/lumenUtil.h"
#include "tests/base/LogCapture.h"
#include "tests/engine/BindingFixture.h"
#include "ui/Animator.h"
#include "ui/CallbackEvent.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/ImageButton.h"

namespace tarn::test
{
namespace
{

using ObjectNamespaceTest = BindingFixture;

// Pins two things: the exact order of lua_object::getFunctions(), and that __object__metatable
// holds the function values taken at registration. A function added to the namespace has to be
// added to the expected list at the same position, or the comparison of the whole array fails.
TEST_F(ObjectNamespaceTest, FunctionsRegisterInTheirOrderAndTheMetatableKeepsTheRegisteredOnes)
{
    start();
    // Registration order of the plain functions; each file of the namespace adds its entries at their place.
    const harray<stratum::String> expected = {
        "create",           "assignEvent",       "destroy",          "destroyChildren",   "isAnimated",
        "setProperty",      "getProperty",       "getProperties",    "getBoundingRect",   "getDerivedScale",
        "getDerivedAlpha",  "moveX",             "moveY",            "move",              "fade",
        "getFocusedObject", "setFocus",          "triggerEvent",     "rotate",            "resizeX",
        "resizeY",          "resize",            "scaleX",           "scaleY",            "scale",
        "exists",           "getObject",         "children",         "childrenObjects",   "childrenAnimators",
        "isAncestor",       "getChildUnderPoint", "___index",        "___serialize",
    };
    // Collected in the order getFunctions() returns them, because the comparison after the loop
    // checks order as well as content.
    harray<stratum::String> names;
    for (const lua_object::Function& function : lua_object::getFunctions())
    {
        names.add(function.name);
        // Asks the script side too: an entry in the list does not by itself prove that the name is
        // reachable in the object table.
        EXPECT_EQ(run(stratum::String("return type(object.") + function.name + ")"), "function") << function.name;
    }
    EXPECT_EQ(names, expected);
    // These two are not in the expected list, yet scripts must find them in the same table, so
    // they are checked apart from the loop.
    EXPECT_EQ(run("return type(object.clone) .. type(object.attachFromFile)"), "functionfunction");
    EXPECT_EQ(run("return type(__object__metatable)"), "table");
    // In Lua == on functions compares identity, so this proves the metatable shares the very
    // functions of the object table, not equivalents.
    EXPECT_EQ(run("return __object__metatable.__index == object.___index and "
                  "__object__metatable.__newindex == object.setProperty and "
                  "__object__metatable.__serialize == object.___serialize"),
              "true");
    // A script replacing a function later does not change what the handles do.
    run("object.___index = function() return 'replaced' end object.setProperty = function() end");
    Scene::attachObject(chapter("intro")->getObject("door"));
    // Had the metatable looked up object.___index at each access, this would give 'replaced'
    // instead of the door's own x of 10.
    EXPECT_EQ(run("return object.getObject('door').x"), "10");
    // The replaced setProperty does nothing, so x would stay 10 if the assignment went through it;
    // 70 on the C++ side shows that the registered setter ran.
    run("object.getObject('door').x = 70");
    EXPECT_FLOAT_EQ(chapter("intro")->getObject("door")->getX(), 70.0f);
}


// One refused call: the Lua code to run and the full text failureOf() must return for it. The
// texts are compared whole, so a reworded engine message has to be changed here as well.
struct Failure
{
    const char* code;
    const char* message;
};

// The value a custom animator's function gives, which must leave the animator in place.
float customValue(lumenui::Animator* animator, float time)
{
    // Starts from zero so that a function which writes nothing gives a defined value instead of an
    // uninitialized one.
    float value = 0.0f;
    EXPECT_TRUE(lua_object::customAnimatorFunction(animator, time, value));
    return value;
}

// Covers the defaults of create: with nil or an empty string as parent the object goes under the
// active scene's root and into the scene's chapter, and an empty name is replaced by the short
// type name plus a number.
TEST_F(ObjectNamespaceTest, CreateDefaultsToTheSceneRootAndGeneratesTheName)
{
    start();
    const stratum::String name = run("return object.create('ImageBox', '', nil, {}).__name");
    ASSERT_TRUE(name.startsWith("intro.ImageBox")) << name;
    // "intro.ImageBox" is 14 characters, so the rest is the running number: "intro.ImageBox7"
    // leaves "7". The ASSERT above has to come first, since the cut relies on that prefix.
    EXPECT_GT(name.substring(14, name.size() - 14).toInt(), 0) << name;
    // A script sees the name with its dataset in front, while the dataset's own lookup takes it
    // without; dropping the 6 characters of "intro." converts between the two.
    lumenui::Object* created = chapter("intro")->tryGetObject(name.substring(6, name.size() - 6));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(run("return object.create('ImageBox', '', '', {}).__name").startsWith("intro.ImageBox"));
    EXPECT_EQ(created->getParent(), tarn::activeScene->getRoot());
    EXPECT_EQ(created->getClassName(), "ImageBox");
    // With an empty property table nothing sets a rectangle, so all four values stay at zero.
    EXPECT_EQ(text(created->getRect()), "0,0,0,0");
    // A dotted type names its objects after the part behind the last dot.
    lumenui::registerObjectFactory("tarn.Lamp", [](const stratum::String& name) -> lumenui::Object*
                                   { return new lumenui::ImageBox(name); });
    // The prefix "tarn." is gone from the generated name, so a dot in a type name cannot be
    // mistaken for the one that separates the dataset.
    EXPECT_TRUE(run("return object.create('tarn.Lamp', '', nil, {}).__name").startsWith("intro.Lamp"));
}

// Follows create with an explicit parent: the parent decides the dataset, the table's entries
// become properties, and an animator is attached to its parent within the same call.
TEST_F(ObjectNamespaceTest, CreateInTheUiWithRectanglePropertiesAndAnimators)
{
    start();
    // The y given as text is converted like a number. The entries under 1, 2 and '3' do not make
    // the call fail, although an unknown named key such as k is refused with "Invalid object
    // property".
    run("panel = object.create('ImageBox', 'panel', 'ui.root', {x = 10, y = '20', w = 30, h = 40, visible = false, "
        "[1] = 'a', [2] = 'b', ['3'] = 'c'})");
    // Looked up in "ui" and not in the scene's chapter: the object belongs to the dataset of its
    // parent 'ui.root'.
    lumenui::Object* panel = lumenui::getDatasetByName("ui")->tryGetObject("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(run("return panel.__name"), "ui.panel");
    EXPECT_EQ(text(panel->getRect()), "10,20,30,40");
    EXPECT_FALSE(panel->isVisible());

    // An animator needs an explicit parent and takes its value from it at once.
    run("object.create('MoverX', 'glide', panel, {speed = 2})");
    lumenui::Animator* glide = lumenui::getDatasetByName("ui")->tryGetAnimator("glide");
    ASSERT_NE(glide, nullptr);
    EXPECT_EQ(glide->getParent(), panel);
    EXPECT_FLOAT_EQ(glide->getSpeed(), 2.0f);
    // No offset was passed; the 10 is the panel's x, taken over when the animator was attached.
    EXPECT_FLOAT_EQ(glide->getOffset(), 10.0f);

    // "id" replaces the name, skipping generated names the dataset already holds.
    Chapter* intro = chapter("intro");
    // Draws one number from the "star" counter to learn where it stands. If this gives star5,
    // star6 is occupied below by hand, and create must pass over it and return star7.
    const stratum::String next = lumen::generateName("star");
    // "star" is 4 characters long, so what follows it is the number.
    const int number = next.substring(4, next.size() - 4).toInt();
    intro->registerObjects(new lumenui::ImageBox("star" + stratum::String(number + 1)));
    // The name argument loses to the id, and the id itself is not used as it stands but as the
    // stem of a generated name.
    EXPECT_EQ(run("return object.create('ImageBox', 'ignored', nil, {id = 'star'}).__name"),
              "intro.star" + stratum::String(number + 2));
}

// Runs a table of refused calls and then compares the chapter with its state before them. Each row
// must fail for the reason its text names, so its other arguments are valid ones.
TEST_F(ObjectNamespaceTest, CreateRefusesWithItsTextsAndLeavesNothingBehind)
{
    start();
    Scene::attachObject(chapter("intro")->getObject("door"));
    // The name 'bad' occurs in several rows on purpose. If a refused call left its object
    // registered, a later row with that name in the same dataset would fail with "already exists"
    // instead of its own text. In the last row, stack index 6 lies beyond the four arguments: the
    // value inside the property table is what cannot be converted, not the table itself.
    const Failure failures[] = {
        {"object.create('MoverX', '', nil, {})", "Unable to create an object of type 'MoverX', parent must be set"},
        {"object.create('Nope', '', 'door', {})", "object.create(): unable to create object of type 'Nope', type not "
                                                  "found."},
        {"object.create('ImageBox', 'x1', 'slide', {})",
         "Unable to attach ImageBox object to parent, incompatible parent class: MoverX"},
        {"object.create('ImageBox', 'bad', 'ui.root', {k = 'v'})", "Invalid object property: k( v )"},
        {"object.create('ImageBox', 'bad', nil, {custom_func = 'f'})", "Invalid object property: custom_func( f )"},
        {"object.create('ImageBox', 'door', nil, {})",
         "Unable to create object 'door', object with the same name already exists!"},
        {"object.create('ImageBox', 'bad', nil, {k = {}})",
         "C++ interface: Unable to convert table to string at stack index 6"},
    };
    // Taken after the door is attached and before the first refused call, so the difference can
    // come from the failures alone.
    const int objects = static_cast<int>(chapter("intro")->getObjects().size());
    for (const Failure& failure : failures)
    {
        EXPECT_EQ(failureOf(failure.code), failure.message) << failure.code;
    }
    EXPECT_EQ(static_cast<int>(chapter("intro")->getObjects().size()), objects);
    // Both datasets are asked, because the rows try the name 'bad' under 'ui.root' as well as
    // under the scene's root.
    EXPECT_EQ(run("return object.exists('bad') or object.exists('ui.bad')"), "false");
    // The refused create that reused the name 'door' must not have reset or replaced the door that
    // already held it.
    EXPECT_EQ(text(chapter("intro")->getObject("door")->getRect()), "10,20,30,40");
}

// Generated names count on per short type (the part behind the last dot, or the "id" property) in the order of the
// creates, past one digit, and each object is registered under its name.
TEST_F(ObjectNamespaceTest, GeneratedNamesCountOnInCreateOrder)
{
    start();
    // One factory serves three type names, so the names differ through the registered type alone
    // and not through the class built.
    const auto gadget = [](const stratum::String& name) -> lumenui::Object* { return new lumenui::ImageBox(name); };
    lumenui::registerObjectFactory("tarn.Gadget", gadget);
    lumenui::registerObjectFactory("a.b.Gadget", gadget);
    lumenui::registerObjectFactory("Gadget", gadget);
    // Four ways to arrive at the stem "Gadget": the plain type, one dotted prefix, two dotted
    // prefixes, and the id of an ImageBox. They must all draw from one counter.
    const char* const creates[] = {"object.create('Gadget', '', nil, {})", "object.create('tarn.Gadget', '', nil, {})",
                                   "object.create('a.b.Gadget', '', nil, {})",
                                   "object.create('ImageBox', 'ignored', nil, {id = 'Gadget'})"};
    int first = 0;
    // Twelve creates use each of the four forms three times. As the first number is at least 1,
    // the last is at least 12, so the run gets past one digit wherever the counter started.
    for (int i = 0; i < 12; ++i)
    {
        const char* code = creates[i % 4];
        const stratum::String name = run(stratum::String("return ") + code + ".__name");
        ASSERT_TRUE(name.startsWith("intro.Gadget")) << code << ": " << name;
        // "intro.Gadget" is 12 characters; the rest is the number.
        const int number = name.substring(12, name.size() - 12).toInt();
        // Other code in the process may have advanced the counter, so the first number is taken as
        // found and the later ones are measured from it: with a first number of 3, i = 4 must give
        // intro.Gadget7.
        first = i == 0 ? number : first;
        EXPECT_EQ(name, "intro.Gadget" + stratum::String(first + i)) << code;
        // Checks the registration besides the returned text, so that a name handed to the script
        // also finds an object in the chapter.
        EXPECT_NE(chapter("intro")->tryGetObject(name.substring(6, name.size() - 6)), nullptr) << name;
    }
}

// Objects and animators share one name space: a name either kind holds refuses a new object or animator, which
// leaves nothing behind, and the holder stays registered under it.
TEST_F(ObjectNamespaceTest, CreateRefusesANameAnObjectOrAnimatorHolds)
{
    start();
    Chapter* intro = chapter("intro");
    Scene::attachObject(intro->getObject("door"));
    lumenui::Object* door = intro->getObject("door");
    lumenui::Animator* slide = intro->getAnimator("slide");
    // The three mixed cases: an object wanting an animator's name, an animator wanting an
    // object's, and an animator wanting another animator's. An object wanting an object's name is
    // covered with the other refusals of create.
    const Failure failures[] = {
        {"object.create('ImageBox', 'slide', 'door', {})",
         "Unable to create object 'slide', object with the same name already exists!"},
        {"object.create('MoverX', 'door', 'door', {})",
         "Unable to create object 'door', object with the same name already exists!"},
        {"object.create('MoverX', 'slide', 'door', {})",
         "Unable to create object 'slide', object with the same name already exists!"},
    };
    // Objects and animators are counted apart, since a failed create could leave a trace in either
    // collection.
    const size_t objects = intro->getObjects().size();
    const size_t animators = intro->getAnimators().size();
    for (const Failure& failure : failures)
    {
        EXPECT_EQ(failureOf(failure.code), failure.message) << failure.code;
        EXPECT_EQ(intro->getObjects().size(), objects) << failure.code;
        EXPECT_EQ(intro->getAnimators().size(), animators) << failure.code;
        // Compared by pointer: finding something under the name would not show that it is still
        // the same holder.
        EXPECT_EQ(intro->tryGetObject("door"), door);
        EXPECT_EQ(intro->tryGetAnimator("slide"), slide);
        // The name must not have crossed over either: 'slide' stays unknown as an object, and
        // 'door' below as an animator.
        EXPECT_EQ(intro->tryGetObject("slide"), nullptr);
        EXPECT_EQ(intro->tryGetAnimator("door"), nullptr);
    }
}

// Without an active scene the default parent is missing, so create fails for a nil parent but
// still works when the script names one.
TEST_F(ObjectNamespaceTest, CreateWithoutAnActiveScene)
{
    // The empty argument starts the engine without a scene, which is what both calls below depend
    // on.
    start("");
    EXPECT_EQ(failureOf("object.create('ImageBox', '', nil, {})"),
              "Unable to attach ImageBox object to Scene, no active scene set!");
    // No properties: nil passes the table letter and makes the object as an empty table does.
    EXPECT_EQ(run("return object.create('ImageBox', 'free', 'ui.root', nil).__name"), "ui.free");
}

// Objects whose names end in __retain survive a scene reset as the same instances with their
// current values. The test changes those values after the scene script has run, so that an object
// rebuilt from the script would show.
TEST_F(ObjectNamespaceTest, RetainedObjectsComeBackUnchangedAfterASceneReset)
{
    // Written before start(), because the scene script runs during it and the objects are looked
    // up right afterwards.
    game.write("data/chapters/intro/scenes/hall.scene",
               "lamp = object.create('ImageBox', 'lamp__retain', nil, {x = 5, w = 8})\n"
               "bob = object.create('MoverX', 'bob__retain', root_object, {})\n");
    start();
    lumenui::Object* lamp = chapter("intro")->tryGetObject("lamp__retain");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(text(lamp->getRect()), "5,0,8,0");
    // The script gives x = 5. With 50 set here, a lamp created anew or given its script properties
    // again would be noticed after the reset.
    lamp->setX(50.0f);
    lumenui::Animator* bob = chapter("intro")->tryGetAnimator("bob__retain");
    ASSERT_NE(bob, nullptr);
    // Attaching again would take the offset from the parent; a retained animator keeps where it was.
    bob->setOffset(33.0f);
    bob->setAmplitude(7.0f);
    // The raw pointers taken above are used again after this call; that works because retained
    // objects are kept and not destroyed with the rest of the scene.
    tarn::activeScene->reset();
    EXPECT_EQ(chapter("intro")->tryGetAnimator("bob__retain"), bob);
    // Being kept is not enough: the animator has to hang under the scene's current root again.
    EXPECT_EQ(bob->getParent(), tarn::activeScene->getRoot());
    EXPECT_FLOAT_EQ(bob->getOffset(), 33.0f);
    EXPECT_FLOAT_EQ(bob->getAmplitude(), 7.0f);
    EXPECT_EQ(chapter("intro")->tryGetObject("lamp__retain"), lamp);
    EXPECT_EQ(lamp->getParent(), tarn::activeScene->getRoot());
    EXPECT_FLOAT_EQ(lamp->getX(), 50.0f);
    // The list of retained objects must be used up, since each of them has found its place again.
    EXPECT_TRUE(tarn::activeScene->getRetained().empty());
}

// Shows how custom_func works: its value is registered as an event name on the animator, and the
// animator calls the Lua function of that name with its full name and the time, taking the single
// return value.
TEST_F(ObjectNamespaceTest, CustomAnimatorsCallTheirScriptFunction)
{
    start();
    Scene::attachObject(chapter("intro")->getObject("door"));
    // shake records its calls in a global and returns its number as text, to cover the conversion;
    // twice breaks the rule of one return value; AnimationExpired carries an event's name to
    // compete with shake later.
    run("function shake(name, t) calls = (calls or '') .. name .. '@' .. t .. ';' return '2.5' end "
        "function twice() return 1, 2 end "
        "function AnimationExpired() return 7 end");
    {
        // The function is no property of the class: nothing is refused on the way.
        LogCapture log;
        run("object.create('MoverX', 'wobble', 'door', {custom_func = 'shake'})");
        for (const stratum::String& line : LogCapture::lines())
        {
            EXPECT_FALSE(line.contains("custom_func")) << line;
        }
    }
    lumenui::Animator* wobble = chapter("intro")->tryGetAnimator("wobble");
    ASSERT_NE(wobble, nullptr);
    EXPECT_EQ(wobble->getProperty("func"), "custom");
    // Creating the animator already calls the function once, at time 0. Code that attaches a
    // custom animator must therefore expect the script function to run within create.
    EXPECT_EQ(run("return calls"), "intro.wobble@0;");
    EXPECT_FLOAT_EQ(customValue(wobble, 0.5f), 2.5f);
    EXPECT_EQ(run("return calls"), "intro.wobble@0;intro.wobble@0.5;");
    // The first event name in byte order is the function.
    wobble->registerEvent("AnimationExpired", new lumenui::CallbackEvent(nullptr));
    // Upper case 'A' sorts before lower case 's' in byte order, so the newly registered event
    // takes over from shake and the value changes from 2.5 to 7.
    EXPECT_FLOAT_EQ(customValue(wobble, 0.5f), 7.0f);

    // The failure surfaces in create itself, through the call at time 0. Only the end of the text
    // is compared, because a source position stands in front of it.
    const stratum::String failure = failureOf("object.create('MoverX', 'twin', 'door', {custom_func = 'twice'})");
    EXPECT_TRUE(failure.endsWith("] Custom animator function must return exactly one value!, animator: twin"))
        << failure;
    // The animator was already under way when its function failed, so create has to take it back
    // out.
    EXPECT_EQ(run("return object.exists('twin')"), "false");
}

// The function's name is looked up, never run as code, and the time reaches it unrounded.
TEST_F(ObjectNamespaceTest, ACustomAnimatorsFunctionNameIsLookedUpAndGetsTheExactTime)
{
    start();
    Scene::attachObject(chapter("intro")->getObject("door"));
    // A dotted name reaches a function inside a table. The time is stored in a global so that the
    // test can read it after the call.
    run("anim = {} function anim.keep(name, t) kept = t return 1 end");
    run("object.create('MoverX', 'keeper', 'door', {custom_func = 'anim.keep'})");
    lumenui::Animator* keeper = chapter("intro")->tryGetAnimator("keeper");
    ASSERT_NE(keeper, nullptr);
    // One third has no exact binary form, so rounding on the way would show: as a float it is
    // about 0.33333334, while text written with "%f" would carry 0.333333.
    const float third = 1.0f / 3.0f;
    EXPECT_FLOAT_EQ(customValue(keeper, third), 1.0f);
    // The text is prefixed: a numeric text would come back through "%f".
    EXPECT_EQ(run("return 't=' .. string.format('%.17g', kept)"),
              "t=" + stratum::format("%.17g", static_cast<double>(third)));

    // Evaluated as code, this text would give a perfectly good function and set injected on the
    // way. Looked up as a name it finds nothing, so create fails and injected stays nil.
    const stratum::String failure = failureOf(
        "object.create('MoverX', 'sneaky', 'door', "
        "{custom_func = '(function() injected = true return function() return 0 end end)()'})");
    EXPECT_NE(failure.find("is not a function"), -1) << failure;
    EXPECT_EQ(run("return injected"), "nil");
}

// An error in a custom function during an update must not leave the update as an exception. It
// ends up on the error screen, the animator stops, and other scripts go on running.
TEST_F(ObjectNamespaceTest, AFailingCustomAnimatorShowsTheErrorScreenAndStopsWhileTheGameGoesOn)
{
    start();
    Scene::attachObject(chapter("intro")->getObject("door"));
    // The function succeeds at time 0, so the call made by create passes, and it fails at the
    // first later time. That moves the error out of create and into the update.
    run("function flaky(name, t) flakyCalls = (flakyCalls or 0) + 1 if t > 0 then error('kaboom') end return 0 end");
    run("object.create('MoverX', 'jitter', 'door', {custom_func = 'flaky', periods = -1})");
    lumenui::Animator* jitter = chapter("intro")->tryGetAnimator("jitter");
    ASSERT_NE(jitter, nullptr);
    // Guards the setup: if the screen were shown already, the check after the update would prove
    // nothing.
    ASSERT_FALSE(ui->isScriptErrorScreenShown());
    EXPECT_NO_THROW(lumenui::update(0.1f));
    EXPECT_TRUE(ui->isScriptErrorScreenShown());
    EXPECT_NE(ui->getScriptErrorMessage().find("kaboom"), -1) << ui->getScriptErrorMessage();
    EXPECT_FALSE(jitter->isAnimated());
    // Taken after the failing update. An unchanged count after the next one shows that the stopped
    // animator no longer calls its function.
    const stratum::String calls = run("return flakyCalls");
    EXPECT_NO_THROW(lumenui::update(0.1f));
    EXPECT_EQ(run("return flakyCalls"), calls);
    EXPECT_EQ(run("return object.exists('door')"), "true");
}

// Reaches a state create does not produce: the custom function is set from C++, and no event
// supplies the name of a Lua function. The animator gets 0, is disabled, and the error is shown.
TEST_F(ObjectNamespaceTest, CustomAnimatorWithoutAFunctionNameStops)
{
    start();
    Scene::attachObject(chapter("intro")->getObject("door"));
    lumenui::Animator* slide = chapter("intro")->getAnimator("slide");
    slide->setCustomFunction(lua_object::customAnimatorFunction);
    // Deliberately not 0, so that the 0 expected below must have been written by the function.
    float value = 1.0f;
    EXPECT_TRUE(lua_object::customAnimatorFunction(slide, 0.0f, value));
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_FALSE(slide->isEnabled());
    EXPECT_NE(ui->getScriptErrorMessage().find("Animator with custom Lua function needs to have one event assigned: "
                                               "slide"),
              -1)
        << ui->getScriptErrorMessage();
}

// Covers the optional arguments of clone: without a parent the copy becomes a sibling of its
// source, without a name it gets a generated one from its class, and a parent in another dataset
// moves the copy there.
TEST_F(ObjectNamespaceTest, CloneCopiesAnObjectWithoutItsChildren)
{
    start();
    lumenui::Object* door = chapter("intro")->getObject("door");
    Scene::attachObject(door);
    const stratum::String name = run("return object.clone('door').__name");
    ASSERT_TRUE(name.startsWith("intro.ImageBox")) << name;
    lumenui::Object* copy = chapter("intro")->tryGetObject(name.substring(6, name.size() - 6));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), door->getParent());
    EXPECT_EQ(text(copy->getRect()), text(door->getRect()));
    EXPECT_TRUE(copy->getChildren().empty());

    // nil skips the parent and keeps the default, so a name can be given without repeating the
    // source's parent.
    EXPECT_EQ(run("return object.clone('door', nil, 'door2').__name"), "intro.door2");
    // The same call again: the first one has taken the name, and clone refuses it instead of
    // numbering it on.
    EXPECT_NE(failureOf("object.clone('door', nil, 'door2')").find("already exists"), -1);
    EXPECT_EQ(run("return object.clone(object.getObject('door'), 'ui.root', 'uidoor').__name"), "ui.uidoor");
    EXPECT_EQ(lumenui::getDatasetByName("ui")->getObject("uidoor")->getParent(),
              lumenui::getDatasetByName("ui")->getRoot());

    // A precondition of the last row: '12' exists but hangs under nothing, so there is no parent
    // the copy could fall back on.
    ASSERT_EQ(chapter("intro")->getObject("12")->getParent(), nullptr);
    // Calling clone without arguments passes the count check of 0 to 3 and fails later, at
    // converting the object; four arguments fail at the count itself.
    const Failure failures[] = {
        {"object.clone('slide')", "object.clone() supports only object types, 'slide' is of class 'MoverX'"},
        {"object.clone('door', 'slide')", "LuaCppFunction: Class mismatch, object class is 'MoverX'"},
        {"object.clone()", "C++ interface: Unable to convert no value to Object instance at stack index 1. Objects "
                           "should be referenced as strings or object tables"},
        {"object.clone('door', nil, 'a', 'b')",
         "Error calling clone(object, ?, string) with 4 arguments, function expects 0 to 3 arguments."},
        {"object.clone('12')", "object.clone(): '12' has no parent, the copy needs a parent argument."},
    };
    for (const Failure& failure : failures)
    {
        EXPECT_EQ(failureOf(failure.code), failure.message) << failure.code;
    }
}

TEST_F(ObjectNamespaceTest, AttachFromFileWrapsNamesAndOffsetsOnlyWithBothCoordinates)
{
    // Two nested objects, so that the tests of prefix and suffix can see whether descendants are
    // renamed along with the root.
    const char* part = "<R><Object type=\"ImageBox\" name=\"part\" rect=\"1,2,3,4\">"
                       "<Object type=\"ImageBox\" name=\"knob\"/></Object></R>";
    game.write("data/ui/part.xml", part);
    // The same content in two folders: a bare file name is read from the parent's dataset,
    // "intro:" in front selects the other one.
    game.write("data/chapters/intro/part.xml", part);
    start();
    run("panel = object.create('ImageBox', 'panel', 'ui.root', {})");
    lumenui::Dataset* uiDataset = lumenui::getDatasetByName("ui");
    lumenui::Object* panel = uiDataset->getObject("panel");

    // Without a prefix the names go under the parent's name and a running number.
    run("local root, prefix = object.attachFromFile(panel, 'part.xml') first, firstPrefix = root.__name, prefix");
    const stratum::String prefix = run("return firstPrefix");
    ASSERT_TRUE(prefix.startsWith("ui.panel") && prefix.endsWith("/")) << prefix;
    EXPECT_EQ(run("return first"), prefix + "part");
    // Drops the 3 characters of "ui." for the dataset lookup, as the returned prefix includes the
    // dataset's name.
    lumenui::Object* root = uiDataset->tryGetObject(prefix.substring(3, prefix.size() - 3) + "part");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getParent(), panel);
    EXPECT_EQ(run("return object.exists(firstPrefix .. 'knob')"), "true");

    // Another dataset's folder with its name in front, prefix, suffix and offset.
    EXPECT_EQ(run("local root, prefix = object.attachFromFile('ui.panel', 'intro:part.xml', 'pre_', '_suf', 10, 20) "
                  "return root.__name .. ' ' .. prefix"),
              "intro.pre_part_suf intro.pre_");
    lumenui::Object* moved = chapter("intro")->getObject("pre_part_suf");
    // Dataset and parent may differ: the object is registered in "intro", whose file was read, yet
    // hangs under a panel of "ui".
    EXPECT_EQ(moved->getParent(), panel);
    // The offset is added to the position in the file and leaves the size alone: 1 + 10 = 11 and 2
    // + 20 = 22.
    EXPECT_EQ(text(moved->getRect()), "11,22,3,4");
    EXPECT_NE(chapter("intro")->tryGetObject("pre_knob_suf"), nullptr);

    // A lone x is ignored.
    run("object.attachFromFile('ui.panel', 'part.xml', 'five_', '', 10)");
    // With the lone x applied, this would read 11,2,3,4.
    EXPECT_EQ(text(uiDataset->getObject("five_part")->getRect()), "1,2,3,4");

    Scene::attachObject(chapter("intro")->getObject("door"));
    EXPECT_EQ(failureOf("object.attachFromFile('slide', 'part.xml')"),
              "LuaCppFunction: Class mismatch, object class is 'MoverX'");
    EXPECT_NE(failureOf("object.attachFromFile('ui.panel', 'missing.xml', 'm_')").find("missing.xml"), -1);
    EXPECT_EQ(uiDataset->tryGetObject("m_part"), nullptr);
}

// The objects one attach builds are counted over all the includes it reads: a file that includes another of 64
// objects 1025 times is refused whole, and the next attach counts afresh.
TEST_F(ObjectNamespaceTest, AttachFromFileStopsAtTheObjectsOneReadMayBuild)
{
    std::string many = "<R><Object type=\"Container\">";
    // The outer Container counts too: starting at 1 gives 63 children and so 64 objects per
    // include.
    for (int child = 1; child < 64; ++child)
    {
        many += "<Object type=\"Container\"/>";
    }
    game.write("data/ui/many.xml", many + "</Object></R>");
    std::string wide = "<R><Object type=\"Container\" name=\"wide\">";
    // 1025 includes of 64 objects are 65600, above the 65536 allowed, while each file taken alone
    // describes few objects. Only a count carried across the includes can catch this.
    for (int copy = 0; copy < 1025; ++copy)
    {
        wide += "<Include path=\"many.xml\"/>";
    }
    game.write("data/ui/wide.xml", wide + "</Object></R>");
    game.write("data/ui/part.xml", "<R><Object type=\"ImageBox\" name=\"part\"/></R>");
    start();
    run("panel = object.create('ImageBox', 'panel', 'ui.root', {})");
    lumenui::Dataset* uiDataset = lumenui::getDatasetByName("ui");
    lumenui::Object* panel = uiDataset->getObject("panel");
    const int objectsBefore = uiDataset->getObjects().size();

    const stratum::String failure = failureOf("object.attachFromFile(panel, 'wide.xml', 'w_')");
    EXPECT_TRUE(failure.contains("Dataset 'ui' builds more than 65536 objects and animators in one load (includes "
                                 "repeated?): data/ui/wide.xml -> data/ui/many.xml"))
        << failure;
    // Neither the panel nor the dataset may keep any of the many objects built before the limit
    // was met.
    EXPECT_TRUE(panel->getChildren().empty());
    EXPECT_EQ(uiDataset->getObjects().size(), objectsBefore);
    // An empty text from failureOf() means the call succeeded. It would fail here if the count of
    // the refused attach were carried over.
    EXPECT_EQ(failureOf("object.attachFromFile(panel, 'part.xml', 'p_')"), "");
    EXPECT_NE(uiDataset->tryGetObject("p_part"), nullptr);
}

// The engine names its own objects (the error screen's parts, the cursor containers) with one prefix, which scripts
// may not give theirs: a game object under such a name would stop the engine making its own. A refused call leaves
// nothing behind, and the error screen still shows.
TEST_F(ObjectNamespaceTest, CreateCloneAndAttachRefuseTheEnginesNamePrefix)
{
    // The dataset file itself uses a reserved name for an inner object and loads; it is the
    // script's attempt to copy that object which has to be refused.
    game.write("data/ui/ui.dts", "<Dataset>\n"
                                 "  <Object type=\"ImageBox\" name=\"holder\">\n"
                                 "    <Object type=\"ImageBox\" name=\"tarn_inner\"/>\n"
                                 "  </Object>\n"
                                 "</Dataset>\n");
    game.write("data/ui/part.xml", "<R><Object type=\"ImageBox\" name=\"_part\">"
                                   "<Object type=\"ImageBox\" name=\"knob\"/></Object></R>");
    start();
    run("panel = object.create('ImageBox', 'panel', 'ui.root', {})");
    // Starts with the quote that closes the prefix, so appended to "starts with 'tarn_" it
    // completes the sentence shared by all rows.
    const stratum::String kept = "', which the engine keeps for its own objects.";
    // The name is checked wherever it comes from: the argument, the id, a descendant of the
    // source, or the attach prefix. In the last row the prefix 'tarn' alone is allowed, but joined
    // to "_part" it gives 'tarn_part', which is refused.
    const struct
    {
        const char* code;
        // A String and not a char pointer as in Failure, because these messages are joined at run
        // time.
        stratum::String message;
    } cases[] = {
        {"object.create('ImageBox', 'tarn_ui_error_bg/title', 'ui.root', {})",
         "object.create: the name 'tarn_ui_error_bg/title' starts with 'tarn_" + kept},
        {"object.create('Container', 'tarn_cursor2', 'ui.root', {})",
         "object.create: the name 'tarn_cursor2' starts with 'tarn_" + kept},
        {"object.create('ImageBox', '', 'ui.root', {id = 'tarn_cursor'})",
         "object.create: the name 'tarn_cursor' starts with 'tarn_" + kept},
        {"object.clone(panel, 'ui.root', 'tarn_ui_error_bg')",
         "object.clone: the name 'tarn_ui_error_bg' starts with 'tarn_" + kept},
        // The copy's descendants keep their names, in the scene's chapter too.
        {"object.clone('ui.holder', 'intro.hall_sceneRootObject', 'copy')",
         "object.clone: the name 'tarn_inner' starts with 'tarn_" + kept},
        {"object.attachFromFile(panel, 'part.xml', 'tarn_')",
         "object.attachFromFile: the name 'tarn_' starts with 'tarn_" + kept},
        {"object.attachFromFile(panel, 'part.xml', 'tarn')",
         "object.attachFromFile: the name 'tarn_part' starts with 'tarn_" + kept},
    };
    lumenui::Dataset* uiDataset = lumenui::getDatasetByName("ui");
    // Both datasets are counted, since one of the clones aims at the scene's chapter.
    const std::size_t uiObjects = uiDataset->getObjects().size();
    const std::size_t introObjects = chapter("intro")->getObjects().size();
    for (const auto& c : cases)
    {
        EXPECT_EQ(failureOf(c.code), c.message) << c.code;
        EXPECT_EQ(uiDataset->getObjects().size(), uiObjects) << c.code;
        EXPECT_EQ(chapter("intro")->getObjects().size(), introObjects) << c.code;
        EXPECT_TRUE(uiDataset->getObject("panel")->getChildren().empty()) << c.code;
    }
    // The engine builds its error screen after the refused attempts on its names, which shows that
    // none of them stayed occupied.
    ui->showScriptError("broken");
    EXPECT_TRUE(ui->isScriptErrorScreenShown());
    // Names that only hold the prefix further in are the game's.
    EXPECT_EQ(failureOf("object.create('ImageBox', 'my_tarn_box', 'ui.root', {})"), "");
}

// A scene whose chapter has no objects of its own: an included tree attached under the scene's root does not
// become the chapter's root, from whose tree the chapter's buttons learn they are under the pointer; an animator
// in an object drives that object; a file without an object is refused with its name.
TEST_F(ObjectNamespaceTest, AttachedTreesKeepTheScenesButtonsAndAnimatorsTheirOwn)
{
    game.write("data/chapters/my-chapter/sign.inc",
               "<Dataset><Object type=\"ImageBox\" name=\"sign\" rect=\"10,10,40,20\"/></Dataset>");
    game.write("data/chapters/my-chapter/slider.inc",
               "<Dataset><Object type=\"ImageBox\" name=\"slider\" rect=\"5,6,40,20\">"
               "<Animator type=\"MoverX\" name=\"slide\" speed=\"0\" offset=\"380\"/></Object></Dataset>");
    game.write("data/chapters/my-chapter/empty.inc", "<Dataset><Texture filename=\"none\"/></Dataset>");
    // The files are in place before the start, and the scene belongs to a chapter without objects
    // of its own, as the next assertion confirms.
    start("my-chapter.room");
    // The local variable hides the fixture's method of the same name, even inside its own
    // initializer, so this-> is needed to call it.
    Chapter* chapter = this->chapter("my-chapter");
    ASSERT_EQ(chapter->getRoot(), nullptr);
    run("button = object.create('ImageButton', 'button', nil, { x = 300, y = 300, w = 50, h = 50, "
        "image = '0xFF0000' })");
    run("root_object = object.getObject('my-chapter.room_sceneRootObject') "
        "sign, signPrefix = object.attachFromFile(root_object, 'sign.inc', 's_')");
    EXPECT_EQ(run("return sign.__name .. ' ' .. signPrefix"), "my-chapter.s_sign my-chapter.s_");
    // An attached tree must not fill the empty place of the chapter's root: the button is not
    // inside the sign's tree and would then not be found under the pointer.
    EXPECT_EQ(chapter->getRoot(), nullptr);
    auto* button = dynamic_cast<lumenui::ImageButton*>(chapter->getObject("button"));
    ASSERT_NE(button, nullptr);
    // The middle of the button, which starts at 300 and is 50 wide and high: 300 + 25 = 325.
    lumenui::setCursorPosition(planar::Vector2(325.0f, 325.0f));
    tarn::activeScene->getRoot()->getParent()->clearChildUnderCursor();
    EXPECT_EQ(button->getHoverObject(), button);

    // The handle returned is the object's; its animator moves it, not the scene's root.
    const float rootX = tarn::activeScene->getRoot()->getX();
    EXPECT_EQ(run("local slider = object.attachFromFile(root_object, 'slider.inc', 'm_') return slider.__name"),
              "my-chapter.m_slider");
    lumenui::Object* slider = chapter->getObject("m_slider");
    EXPECT_EQ(chapter->getAnimator("m_slide")->getParent(), slider);
    ui->update(0.1f);
    // With speed 0 the animator holds its parent at the offset, so x goes from the 5 in the file
    // to 380.
    EXPECT_FLOAT_EQ(slider->getX(), 380.0f);
    EXPECT_FLOAT_EQ(tarn::activeScene->getRoot()->getX(), rootX);

    EXPECT_EQ(failureOf("object.attachFromFile(root_object, 'empty.inc')"),
              "object.attachFromFile(): 'empty.inc' holds no object: the root element of an include file, of any "
              "name, holds one <Object> (or <Animator>) element.");
}

// Drawing, updating and destroying walk a tree recursively: no script-made tree gets deeper than a dataset file's,
// through any of the functions that attach objects, and a refused attachment leaves nothing behind.
TEST_F(ObjectNamespaceTest, TreesStopAtTheDepthADatasetCanHave)
{
    game.write("data/ui/part.xml",
               "<R><Object type=\"ImageBox\" name=\"part\"><Object type=\"ImageBox\" name=\"knob\"/></Object></R>");
    start();
    // Chains objects until one is refused; 300 tries are more than the 256 levels allowed. made is
    // set after a successful create, so it names the deepest object, and the pcall hands back the
    // error of the next one.
    const stratum::String error = run("local parent = 'ui.root' "
                                      "local ok, e = pcall(function() for i = 1, 300 do "
                                      "  parent = object.create('ImageBox', 'level' .. i, parent, {}) made = i end end) "
                                      "return tostring(e)");
    // Read back instead of written as a number, because the levels from 'ui.root' upwards count
    // towards the limit as well.
    const int made = run("return made").toInt();
    EXPECT_TRUE(error.contains(stratum::format("An exception occurred while attaching a new object 'level%d' to "
                                               "parent: ",
                                               made + 1)))
        << error;
    EXPECT_TRUE(error.endsWith(stratum::format("Cannot attach object 'level%d' to object 'level%d', the tree would be "
                                               "deeper than 256 levels.",
                                               made + 1, made)))
        << error;
    lumenui::Dataset* uiDataset = lumenui::getDatasetByName("ui");
    int levels = 0;
    // Walks from the deepest object up to the top, so the count includes whatever lies above
    // level1 and must come to exactly the limit.
    for (lumenui::Object* node = uiDataset->getObject("level" + stratum::String(made)); node != nullptr;
         node = node->getParent())
    {
        ++levels;
    }
    EXPECT_EQ(levels, lumenui::Object::MAX_TREE_LEVELS);
    EXPECT_EQ(uiDataset->tryGetObject("level" + stratum::String(made + 1)), nullptr);

    // A leaf under the deepest level, and a file's two levels under the level above it.
    const auto level = [&](int back) { return "'ui.level" + stratum::String(made - back) + "'"; };
    run("object.create('ImageBox', 'leaf', 'ui.root', {})");
    // Both miss by one level: the leaf under level 256 would be at 257, and the file's part and
    // knob under level 255 at 256 and 257.
    for (const stratum::String& code : {
             "object.clone('ui.leaf', " + level(0) + ", 'leaf_copy')",
             "object.attachFromFile(" + level(1) + ", 'part.xml', 'deep_')",
         })
    {
        SCOPED_TRACE(code);
        EXPECT_TRUE(failureOf(code).contains("the tree would be deeper than 256 levels.")) << failureOf(code);
    }
    for (const char* name : {"leaf_copy", "deep_part", "deep_knob"})
    {
        // deep_part alone would have fitted. It must be missing too, since the attachment is
        // refused as a whole.
        EXPECT_EQ(uiDataset->tryGetObject(name), nullptr) << name;
    }
    // A level higher, the same fit.
    EXPECT_EQ(failureOf("object.clone('ui.leaf', " + level(1) + ", 'leaf_copy')"), "");
    // Under level 254 the file's two objects take levels 255 and 256, the last ones allowed.
    EXPECT_EQ(failureOf("object.attachFromFile(" + level(2) + ", 'part.xml', 'fits_')"), "");
    EXPECT_NE(uiDataset->tryGetObject("fits_knob"), nullptr);
    // Updates a tree of full depth, one of the recursive walks the limit exists for; destroying it
    // from level1 follows.
    ui->update(0.1f);
    EXPECT_EQ(failureOf("object.destroy('ui.level1')"), "");
    // The knob is at the very bottom of the chain, so its absence shows that the destruction went
    // all the way down.
    EXPECT_EQ(uiDataset->tryGetObject("fits_knob"), nullptr);
}

} // namespace
} // namespace tarn::test
