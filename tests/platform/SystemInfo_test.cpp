// Platform front: system facts, texture extensions, the globals' creation and shut-down.
#include "WindowFixture.h"

#include "base/hexception.h"
#include "host/sys/SystemFacts.h"

using lumen_test::WindowFixture;

// Checks the platform's free functions and globals on a fixture whose display size is set through
// null. The system facts are read once and kept, so the display has to be set before the first
// getSystemInfo call. The tests for the extension list and the window work on shared globals, and
// clear or restore them before they end.
TEST_F(WindowFixture, SystemInfoNamesThisMachine)
{
    null->display = {1280, 720};
    const lumen::SystemInfo info = lumen::getSystemInfo();
    EXPECT_EQ("Linux", info.name);
    EXPECT_EQ(host::sys::architecture(), std::string(info.architecture));
    EXPECT_EQ(static_cast<int>(sizeof(void*) * 8), info.architectureBits);
    EXPECT_GE(info.cpuCores, 1);
    EXPECT_GT(info.ram, 0);
    EXPECT_EQ(1280.0f, info.displayResolution.x);
    EXPECT_EQ(720.0f, info.displayResolution.y);
    EXPECT_EQ(96.0f, info.displayDpi);
    EXPECT_FALSE(info.locale.empty());
    // The locale depends on the machine, so only its letter case is checked: lowering it again
    // must change nothing.
    EXPECT_EQ(info.locale.lowerCase(), info.locale);
    EXPECT_EQ(info.localeVariant.upperCase(), info.localeVariant);
    // Read once: a later display change is not seen.
    null->display = {640, 480};
    EXPECT_EQ(1280.0f, lumen::getSystemInfo().displayResolution.x);
}

TEST_F(WindowFixture, InitListsTheTextureExtensions)
{
    lumen::textureExtensions.clear();
    lumen::init();
    const harray<stratum::String> extensions = lumen::getTextureExtensions();
    ASSERT_EQ(3, extensions.size());
    EXPECT_EQ(".jpt", extensions[0]);
    EXPECT_EQ(".png", extensions[1]);
    EXPECT_EQ(".jpg", extensions[2]);
    // Left empty on purpose for later tests: RenderFixture::SetUp fills the list again when it
    // finds it so.
    lumen::textureExtensions.clear();
}

TEST_F(WindowFixture, CreateWindowKeepsTheFirstAndDestroyDeletesIt)
{
    // The fixture's own window is set aside, because createWindow keeps a window that is already
    // there; the last line puts it back.
    lumen::mainWindow = nullptr;
    lumen::createWindow();
    lumen::Window* first = lumen::mainWindow;
    ASSERT_NE(nullptr, first);
    lumen::createWindow();
    EXPECT_EQ(first, lumen::mainWindow);
    EXPECT_EQ("Win32", lumen::getWindowSystemName());
    ASSERT_TRUE(first->create(320, 200, false, "Front", lumen::Window::Options()));
    lumen::destroy();
    EXPECT_EQ(nullptr, lumen::mainWindow);
    EXPECT_TRUE(null->windows().empty());
    lumen::destroy(); // nothing left: nothing happens
    lumen::mainWindow = window;
}

TEST_F(WindowFixture, PackageNameIsEmptyHere)
{
    EXPECT_EQ("", lumen::getPackageName());
}
