// Helpers for tests of the framework level: a window of a chosen client size, the framework started and
// stopped around a test, and the message of a thrown exception.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "base/hexception.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "ui/lumenui.h"

namespace tarn::test
{

// A main window that has only a client size.
class SizedWindow : public lumen::Window
{
public:
    SizedWindow(int width, int height) : width(width), height(height) { lumen::mainWindow = this; }
    ~SizedWindow() override { lumen::mainWindow = nullptr; }
    int getWidth() override { return width; }
    int getHeight() override { return height; }
    void* getBackendId() override { return nullptr; }
    void presentFrame() override {}

    int width;
    int height;
};

// Starts the framework for the test and destroys it (with every dataset left) afterwards.
class UiFramework : public testing::Test
{
protected:
    void SetUp() override { lumenui::init(); }
    void TearDown() override
    {
        lumenui::destroy();
        lumenui::setLocalization("");
    }
};

// The message of the stratum::_Exception that action throws; "" when it throws nothing.
inline stratum::String thrownMessage(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const stratum::_Exception& e)
    {
        return e.getMessage();
    }
    return "";
}

} // namespace tarn::test
