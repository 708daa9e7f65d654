// An offscreen window on the GL device as the main window and render system, with the UI framework started over
// it; the GL tests of widgets draw into it and read it back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/Win32_Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"
#include "ui/lumenui.h"

namespace lumenui_test
{

struct UiGLWindow
{
    // Call from SetUp under ASSERT_NO_FATAL_FAILURE; the window and render system are null until it succeeds.
    void create(int width, int height, const char* title)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window = std::make_unique<lumen::Win32_Window>();
        lumen::mainWindow = window.get();
        ASSERT_TRUE(window->create(width, height, false, title, lumen::Window::Options()));
        rs = std::make_unique<lumen::DirectX9_RenderSystem>();
        lumen::mainRenderSystem = rs.get();
        ASSERT_TRUE(rs->create(lumen::RenderSystem::Options()));
        rs->assignWindow(window.get());
        rs->setOrthoProjection(planar::Rectangle(0, 0, static_cast<float>(width), static_cast<float>(height)));
        lumenui::init();
        lumenui::setViewport(planar::Rectangle(0, 0, static_cast<float>(width), static_cast<float>(height)));
    }

    ~UiGLWindow() { destroy(); }

    // Stops the framework and releases the render system and the window; create may follow again.
    void destroy()
    {
        if (window == nullptr)
        {
            return;
        }
        lumenui::destroy();
        lumenui::setCursorPosition(planar::Vector2());
        rs.reset();
        lumen::mainRenderSystem = nullptr;
        window->destroy();
        window.reset();
        lumen::mainWindow = nullptr;
    }

    std::unique_ptr<lumen::Win32_Window> window;
    std::unique_ptr<lumen::DirectX9_RenderSystem> rs;
};

} // namespace lumenui_test
