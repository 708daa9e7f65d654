// A started game with the recording render system and an overlay panel "debugui_root" of a chosen size in the
// UI dataset, for building the overlay's tabs the way the controller does.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "debug/DebugTab.h"
#include "engine/Session.h"
#include "engine/TransitionManager.h"
#include "engine/lua/LuaInterface.h"
#include "engine/ui/UI.h"
#include "tests/engine/GameFixture.h"
#include "tests/engine/RecordingRenderer.h"
#include "ui/Dataset.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"
#include "ui/widgets/TextImageButton.h"

namespace tarn::test
{

// The UI controller with the Lua time statistic under the test's control.
class StatUI : public UI
{
public:
    void setAvgLuaUpdateTime(float value) { avgLuaUpdateTime = value; }
};

class DebugTabFixture : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        lumenui::init();
        LuaInterface::init();
        tarn::createTransitions();
        tarn::resetSessionFrame();
        tarn::config["scene"] = "intro.hall";
        statUI = new StatUI();
        ui.reset(statUI);
        ui->init();
        ui->update(0.1f);
        makeOverlay(900.0f, 700.0f);
    }

    void TearDown() override
    {
        lumen::RenderSystem::waitForAsyncTextures(0.0f);
        GameFixture::TearDown();
    }

    // Replaces the overlay panel by one of the given size.
    void makeOverlay(float width, float height)
    {
        if (overlay != nullptr)
        {
            ui->getChapter()->destroyObjects(overlay);
        }
        overlay = new lumenui::ImageBox("debugui_root");
        overlay->setRect(0.0f, 0.0f, width, height);
        ui->getChapter()->registerObjects(overlay);
        ui->getRootObject()->addChild(overlay);
    }

    // What the controller's activation does: the tab's button highlighted (the record of the active tab), then
    // its contents built under the overlay.
    lumenui::Object* show(DebugTab& tab)
    {
        auto* button = dynamic_cast<lumenui::TextImageButton*>(tab.createButton(5.0f, 5.0f, 35.0f, overlay));
        EXPECT_NE(button, nullptr);
        if (button != nullptr)
        {
            button->setTextColor(lumen::Color(255, 204, 0, 255));
        }
        return tab.build(overlay);
    }

    template <typename T> T* find(const stratum::String& name) { return ui->getChapter()->getObject<T*>(name); }

    // Runs the Click handler the object registered, as a press and release on it would.
    void click(const stratum::String& name)
    {
        ASSERT_TRUE(find<lumenui::Object>(name)->triggerEvent("Click"));
        ui->getChapter()->processEvents();
    }

    bool logged(const char* text) const
    {
        for (const stratum::String& line : LogCapture::lines())
        {
            if (line.contains(text))
            {
                return true;
            }
        }
        return false;
    }

    RecordingRenderer renderer;
    StatUI* statUI = nullptr;
    lumenui::ImageBox* overlay = nullptr;
};

} // namespace tarn::test
