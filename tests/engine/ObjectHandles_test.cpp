/*
 * Checks what scripts get when they look objects up by name, and the exact text of the errors when
 * that fails. One test runs with no active scene. The other registers the door with the scene,
 * goes through tables of script snippets that succeed and calls that fail, and last destroys the
 * door while a script still holds a handle to it. That step has to stay at the end, since the
 * cases before it need the door alive.
 */
#include <gtest/gtest.h>

#include "tests/engine/GameFixture.h"
#include "ui/Animator.h"
#include "ui/objects/ImageBox.h"

namespace tarn::test
{
namespace
{

using ObjectHandlesTest = GameFixture;

// A short name such as 'door' needs an active scene to say which dataset it belongs to; a full
// name such as 'ui.root' carries its dataset and resolves without one.
TEST_F(ObjectHandlesTest, LookUpWithoutAnActiveScene)
{
    // The empty scene name leaves no scene active.
    start("");
    EXPECT_EQ(errorOf("object.getObject", "'door'"), "Unable to get scene object 'door', there's no active scene.");
    EXPECT_EQ(errorOf("object.exists", "'door'"),
              "Unable to verify existance of scene object 'door', chapter dataset not initialised. Did you forget to "
              "add a dataset prefix to the object name argument?");
    EXPECT_EQ(run("return object.getObject('ui.root').__name"), "ui.root");
    EXPECT_EQ(run("return tarn.viewport.__name"), "ui.tarn");
    EXPECT_EQ(run("return ui.root_object.__name"), "ui.root");
}

TEST_F(ObjectHandlesTest, HandlesResolveAndMissingObjectsReportExactly)
{
    start();
    Chapter* intro = chapter("intro");
    // Kept for the whole test: the same pointer is used to destroy the door at the end.
    lumenui::Object* door = intro->getObject("door");
    Scene::attachObject(door);

    struct Case
    {
        const char* code;
        const char* result;
    };
    // With 'intro.hall' active, 'door' and 'intro.door' give the same handle name. An unknown
    // field reads as nil instead of failing, and a key of the object namespace is found through
    // the handle. Fields come back typed, so x is the number 10, while ___serialize gives the
    // width 30 as the text 30.000000.
    const Case cases[] = {
        {"return object.getObject('door').__name", "intro.door"},
        {"return object.getObject('intro.door').__name", "intro.door"},
        {"return getmetatable(object.getObject('door')) == __object__metatable", "true"},
        {"return object.getObject('slide').__name", "intro.slide"},
        {"return object.getObject('ui.tarn').__name", "ui.tarn"},
        {"return object.exists('door')", "true"},
        {"return object.exists({__name = 'intro.slide'})", "true"},
        {"return object.exists(12)", "true"},
        {"return object.exists('cellar')", "false"},
        {"return object.exists('ui.cellar')", "false"},
        {"return object.getObject('door').x", "10"},
        {"return type(object.getObject('door').x)", "number"},
        {"return object.getObject('door').nothing", "nil"},
        {"return object.getObject('door').getObject == object.getObject", "true"},
        {"local s = object.___serialize('door'); return s.name .. ',' .. s.w .. ',' .. s.h",
         "door,30.000000,40.000000"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(run(c.code), c.result) << c.code;
    }
    // A table of the right shape is enough, and a number names an object of the active scene.
    run("intro.hall.byNumber = object.___serialize({__name = 12}).name");
    EXPECT_EQ(run("return intro.hall.byNumber"), "12");

    struct Failure
    {
        const char* function;
        const char* arguments;
        const char* message;
    };
    // The wording follows the form of the name: 'cellar' is reported as a scene object,
    // 'ui.cellar' as missing from its dataset. For object.exists a missing object is just false,
    // but a value that cannot name an object, such as a table without __name, is an error.
    const Failure failures[] = {
        {"object.getObject", "'cellar'", "Scene object 'cellar' not found."},
        {"object.getObject", "'ui.cellar'", "Object 'cellar' not found in 'ui' dataset."},
        {"object.___serialize", "{}",
         "C++ interface: Unable to convert table to Object instance at stack index 1. The provided object table is "
         "invalid."},
        {"object.___serialize", "true",
         "C++ interface: Unable to convert boolean to Object instance at stack index 1. Objects should be referenced "
         "as "
         "strings or object tables"},
        {"object.exists", "{}",
         "object.exists(): can't verify object existance, argument given as table, but table is not a valid object "
         "table."},
        {"object.exists", "true",
         "Wrong argument given to object.exists(), string or object table expected, got boolean"},
    };
    for (const Failure& f : failures)
    {
        EXPECT_EQ(errorOf(f.function, f.arguments), f.message) << f.function << "(" << f.arguments << ")";
    }
    // An unknown dataset is an error even for object.exists, unlike an unknown object in a known
    // dataset. Only the start and end of the messages are compared, so the text between may vary.
    const stratum::String missingDataset = errorOf("object.getObject", "'attic.door'");
    EXPECT_TRUE(missingDataset.startsWith("Unable to get scene object 'attic.door', ")) << missingDataset;
    EXPECT_TRUE(missingDataset.endsWith("Dataset 'attic' doesn't exist!")) << missingDataset;
    const stratum::String missingForExists = errorOf("object.exists", "'attic.door'");
    EXPECT_TRUE(missingForExists.startsWith("Unable to verify object 'door' existance: ")) << missingForExists;
    EXPECT_TRUE(missingForExists.endsWith("Dataset 'attic' doesn't exist!")) << missingForExists;

    // A handle looks its object up at every use: once the object is gone it reports it missing.
    run("intro.hall.door = object.getObject('door')");
    // After this the C++ pointer dangles and must not be used; the script's handle still has its
    // name.
    intro->destroyObjects(door);
    // The pcall turns the error into a returned string. It begins with the chunk's name and line,
    // so only the ending is checked.
    const stratum::String stale = run("local ok, e = pcall(function() return intro.hall.door.x end); return e");
    EXPECT_TRUE(stale.endsWith(":1: Object 'door' not found in 'intro' dataset.")) << stale;
}

} // namespace
} // namespace tarn::test
