// Tests for the exception family: message composition, exact texts and type names.
#include "base/hexception.h"
#include "base/hlog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

using stratum::String;

TEST(Exception, MessagesAndTypes)
{
    struct Case
    {
        // Held through the base so that one table can take the derived classes without slicing
        // them; getType() must still name the derived one.
        std::shared_ptr<stratum::_Exception> exception;
        const char* message;
        const char* type;
    };
    const Case cases[] = {
        {std::make_shared<stratum::_Exception>("plain text", "src/engine.cpp", 12), "[engine.cpp:12] plain text",
         "Exception"},
        {std::make_shared<stratum::_ContainerIndexException>(7, "x/y/container", 214),
         "[container:214] index '7' out of range", "ContainerIndexException"},
        {std::make_shared<stratum::_ContainerEmptyException>("random()", "hcontainer", 3),
         "[hcontainer:3] 'random()' cannot be used on a container with size = 0", "ContainerEmptyException"},
        {std::make_shared<stratum::_ContainerElementNotFoundException>("hcontainer", 4),
         "[hcontainer:4] element not found in container ", "ContainerElementNotFoundException"},
        {std::make_shared<stratum::_ContainerRangeException>(-1, 4, "hcontainer", 5),
         "[hcontainer:5] range 'at -1 for 4' out of range", "ContainerRangeException"},
        {std::make_shared<stratum::_ResourceNotExistsException>("Font", "Arial", "scrib", "Renderer", 88),
         "[Renderer:88] 'Arial' 'Font' does not exist in 'scrib'", "ResourceNotExistsException"},
        {std::make_shared<stratum::_FileNotOpenException>("save.dat", "..\\src\\hsbase", 40),
         "[hsbase:40] 'save.dat' is not open!", "FileNotOpenException"},
        {std::make_shared<stratum::_FileNotWriteableException>("data/a.xml", "C:\\x/y\\hresource", 9),
         "[hresource:9] 'data/a.xml' is not writeable!", "FileNotWriteableException"},
        {std::make_shared<stratum::_Exception>("", "a/b", 1), "[b:1] ", "Exception"},
        {std::make_shared<stratum::_Exception>("100% %s", "a", 2), "[a:2] 100% %s", "Exception"},
    };
    for (const Case& c : cases)
    {
        // A std::string on one side makes this a comparison of characters; two char pointers would
        // be compared by address.
        EXPECT_EQ(c.message, std::string(c.exception->getMessage()));
        EXPECT_EQ(c.type, std::string(c.exception->getType()));
    }
}

TEST(Exception, ThrownByValueCaughtAsBaseAndCopied)
{
    try
    {
        throw stratum::_ContainerIndexException(7, "/abs/path/hcontainer", 214);
    }
    catch (const stratum::_Exception& e)
    {
        // The cast can succeed because the catch is by reference; a catch by value would slice the
        // object down to its base.
        const stratum::_ContainerIndexException* derived = dynamic_cast<const stratum::_ContainerIndexException*>(&e);
        ASSERT_NE(nullptr, derived);
        const stratum::_ContainerIndexException copy(*derived);
        EXPECT_EQ(std::string(e.getMessage()), std::string(copy.getMessage()));
        EXPECT_EQ("ContainerIndexException", std::string(copy.getType()));
    }
}

TEST(Exception, LongTextIsKept)
{
    // Long enough to show a message composed in a small fixed buffer, since the whole text is
    // compared.
    const std::string text(40000, 'w');
    const stratum::_Exception e(text.c_str(), "f", 1);
    EXPECT_EQ("[f:1] " + text, std::string(e.getMessage()));
}

TEST(Exception, CouldNotOpenEndsWithTheSystemErrorOfItsCreation)
{
    // Set directly before the constructor, because the message takes the system error at creation
    // and a library call in between could change errno.
    errno = ENOENT;
    const stratum::_FileCouldNotOpenException e("data/Img/a.png", false, "hfile", 77);
    const std::string expectedStart = "[hfile:77] 'data/Img/a.png' could not be opened!";
    const std::string expectedEnd = std::string(" System error: ") + std::strerror(ENOENT);
    const std::string message = e.getMessage();
    // With 0 as the last position to try, rfind matches at the start only. Start and end are
    // checked apart, so a diagnosis may stand between them.
    EXPECT_EQ(0u, message.rfind(expectedStart, 0)) << message;
    // Stops here for a message shorter than the ending, where the unsigned subtraction below would
    // wrap and substr would throw.
    ASSERT_GE(message.size(), expectedEnd.size());
    EXPECT_EQ(expectedEnd, message.substr(message.size() - expectedEnd.size())) << message;
    EXPECT_EQ("FileCouldNotOpenException", std::string(e.getType()));
}

TEST(Exception, DebugModePrintsEachComposedMessageOnceUnderFatal)
{
    struct Cases
    {
        bool debug;
        const char* printed;
    };
    // Building the exceptions is enough to print; nothing is thrown. The derived constructor runs
    // the base one too, yet the index line must appear once, and the second exception adds no
    // line.
    for (const Cases& c : {Cases{false, ""}, Cases{true, "[FATAL] [stream:3] index '7' out of range\n"}})
    {
        stratum::Log::setDebugMode(c.debug);
        testing::internal::CaptureStdout();
        stratum::_ContainerIndexException e(7, "src/stream", 3);
        stratum::_Exception empty("", "src/stream", 4);
        const std::string out = testing::internal::GetCapturedStdout();
        // Debug mode is a static setting that outlasts this test, so it is switched off again for
        // the code that follows.
        stratum::Log::setDebugMode(false);
        EXPECT_EQ(c.printed, out) << "debug " << c.debug;
    }
}
