// The framework's exceptions: message texts with their locations, and type names.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ui/Exceptions.h"

using namespace lumenui;

namespace
{
// Each case holds a function that builds its exception, because the types take different
// constructor arguments and the loop needs them all as the base class.
struct ExceptionCase
{
    std::function<stratum::_Exception*()> make;
    const char* message;
    const char* type;
};

TEST(LumenuiExceptions, MessagesAndTypes)
{
    // A location given as a path is cut to its file name, so "/src/ui/Dataset.cpp" with 12 becomes
    // "[Dataset.cpp:12]", while a bare "Dataset" stays as it is. The exceptions built without a
    // location bring a fixed one, such as "[Object:324]". Type names come without the leading
    // underscore of the class.
    const ExceptionCase cases[] = {
        {[] { return new _ObjectExistsException("Object", "Foo", "menu", "/src/ui/Dataset.cpp", 12); },
         "[Dataset.cpp:12] Object already exists: Foo in menu", "ObjectExistsException"},
        {[] { return new _ObjectNotExistsException("Texture", "bg", "ui", "Dataset", 40); },
         "[Dataset:40] Texture doesn't exist: bg in ui", "ObjectNotExistsException"},
        {[] { return new _InvalidObjectTypeCast("Object", "x", "ui"); },
         "[Dataset:1778] Object 'x' found in dataset 'ui' but dynamic cast failed.", "InvalidObjectTypeCast"},
        {[] { return new _ObjectHasParentException("child", "root"); },
         "[Object:324] Cannot attach object 'child' to object 'root', object already attached to another parent.",
         "ObjectHasParentException"},
        {[] { return new _ObjectNotChildException("child", "root"); },
         "[Object:348] Cannot detach object 'child' from object 'root', object is not a child.",
         "ObjectNotChildException"},
        {[] { return new _ObjectFactoryExistsException("Animator", "MoverX"); },
         "[lumenui:312] Animator factory named 'MoverX' already exists.", "ObjectFactoryExistsException"},
        {[] { return new _ObjectFactoryNotExistsException("Object", "Bar", "lumenui", 330); },
         "[lumenui:330] Object factory named 'Bar' doesn't exists.", "ObjectFactoryNotExistsException"},
    };
    for (const ExceptionCase& test : cases)
    {
        // The function returns a new object, which is owned here and deleted at the end of each
        // round.
        std::unique_ptr<stratum::_Exception> exception(test.make());
        EXPECT_EQ(exception->getMessage(), test.message);
        EXPECT_EQ(exception->getType(), test.type);
    }
}

TEST(LumenuiExceptions, CaughtAsTheBaseException)
{
    try
    {
        throw _ObjectHasParentException("a", "b");
    }
    catch (const stratum::_Exception& caught)
    {
        // Caught by reference, so nothing is sliced off, and the handler for the base class can
        // still tell which exception it received.
        EXPECT_EQ(caught.getType(), "ObjectHasParentException");
        return;
    }
    FAIL() << "not caught as stratum::_Exception";
}
} // namespace
