// The overlay controller: time scaling, the status line, the overlay panel with its tabs, the font, the fps counter
// and the local variables file, driven through the engine UI.
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "base/hlog.h"
#include "debug/DebugUI_Console.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/VariableDictionary.h"
#include "engine/lua/LuaInterface.h"
#include "tests/debug/DebugFixture.h"
#include "tests/engine/RecordingRenderer.h"
#include "text/Font.h"
#include "text/Renderer.h"
#include "ui/Event.h"
#include "ui/EventArgs.h"
#include "ui/objects/ImageBox.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/ScrollArea.h"
#include "ui/widgets/TextImageButton.h"

namespace tarn::test
{
namespace
{

class DebugUITest : public DebugFixture
{
protected:
    // The step ui.update sees in a frame of the given length.
    float scriptStep(float frame)
    {
        LuaInterface::execute(LuaInterface::mainState, "function ui.update(dt) lastDt = dt end");
        ui->update(frame);
        return std::stof(run("return lastDt").c_str());
    }
};

TEST_F(DebugUITest, ModifierKeysScaleTheFrameTime)
{
    struct Case
    {
        const char* keys;
        bool space, ctrl;
        float factor;
    };
    for (const Case& c : {Case{"none", false, false, 1.0f}, Case{"Space", true, false, 5.0f},
                          Case{"Ctrl+Space", true, true, 0.2f}, Case{"Ctrl", false, true, 1.0f}})
    {
        SCOPED_TRACE(c.keys);
        startDebug();
        if (c.ctrl)
        {
            ui->onKeyDown(CTRL);
        }
        if (c.space)
        {
            ui->onKeyDown(SPACE);
        }
        EXPECT_FLOAT_EQ(debugUI->getTimeFactor(), c.factor);
        EXPECT_NEAR(scriptStep(0.1f), 0.1f * c.factor, 1e-6f);
        TearDown();
        SetUp();
    }
}

TEST_F(DebugUITest, OutsideDebugModeTimeAndTitleStayAsTheyAre)
{
    startDebug(false);
    debugWindow.setTitle("Game");
    EXPECT_TRUE(ui->onKeyDown(SPACE));
    EXPECT_FALSE(debugUI->spaceHeld);
    EXPECT_NEAR(scriptStep(0.1f), 0.1f, 1e-6f);
    float step = 0.5f;
    debugUI->spaceHeld = true;
    debugUI->update(step);
    EXPECT_EQ(step, 0.5f);
    EXPECT_EQ(debugWindow.getTitle(), "Game");
}

TEST_F(DebugUITest, LosingFocusEndsTheFastForward)
{
    startDebug();
    ui->onKeyDown(SPACE);
    ui->onKeyDown(CTRL);
    debugUI->shiftHeld = debugUI->altHeld = true;
    debugWindow.setFocused(false);
    EXPECT_NEAR(scriptStep(0.1f), 0.1f, 1e-6f);
    EXPECT_FALSE(debugUI->spaceHeld || debugUI->ctrlHeld || debugUI->shiftHeld || debugUI->altHeld);
}

TEST_F(DebugUITest, StatusLineShowsSceneCursorAndStateEveryFifthOfASecondOfGameTime)
{
    startDebug();
    debugWindow.setTitle("Sample");
    // A step longer than the refresh period refreshes whatever the countdown was.
    float step = 0.25f;
    debugUI->update(step);
    const stratum::String first = debugWindow.getTitle();
    const std::size_t split = first.find(": intro.hall [ ");
    ASSERT_NE(split, std::string::npos) << first.c_str();
    EXPECT_TRUE(first.endsWith(" ]")) << first.c_str();
    const stratum::String base = first.substr(0, split + 2);

    tarn::sceneLocked = true;
    tarn::paused = true;
    debugWindow.setTitle("Renamed");
    step = 0.1f;
    debugUI->update(step);
    EXPECT_EQ(debugWindow.getTitle(), "Renamed") << "0.1 s after a refresh the line stands";
    step = 0.11f;
    debugUI->update(step);
    EXPECT_EQ(debugWindow.getTitle(), base + "intro.hall [ 0 x 0 ] - SCENE LOCKED - PAUSED")
        << "the game's title is captured once";

    // With Space held the game time runs five times as fast, so 0.05 s of real time is past the refresh.
    tarn::paused = false;
    debugUI->spaceHeld = true;
    step = 0.05f;
    debugUI->update(step);
    EXPECT_FLOAT_EQ(step, 0.25f);
    EXPECT_EQ(debugWindow.getTitle(), base + "intro.hall [ 0 x 0 ] - SCENE LOCKED");
}

TEST_F(DebugUITest, StatusLineWithoutSceneShowsOnlyTheCursor)
{
    startDebug(true, "");
    float step = 0.25f;
    debugUI->update(step);
    EXPECT_TRUE(debugWindow.getTitle().endsWith(":  [ 0 x 0 ]")) << debugWindow.getTitle().c_str();
}

TEST_F(DebugUITest, OverlayPanelButtonsAndLineStandWhereTheyShould)
{
    startDebug();
    addTabs();
    EXPECT_FALSE(debugUI->isOverlayOpen());
    EXPECT_FALSE(press(F1)) << "F1 goes no further";
    ASSERT_TRUE(debugUI->isOverlayOpen());
    lumenui::Object* root = object("debugui_root");
    EXPECT_EQ(root, debugUI->root);
    EXPECT_EQ(root->getParent(), ui->getRootObject());
    EXPECT_EQ(root->getZOrder(), 10000);
    EXPECT_TRUE(root->isAnchorLeft() && root->isAnchorRight() && root->isAnchorTop() && root->isAnchorBottom());
    // At 96 DPI the overlay is drawn at 1.125, but an 800 x 600 root then holds a panel narrower than the 800 units
    // the tabs lay out for: the panel is drawn at 1, filling the window.
    EXPECT_FLOAT_EQ(getDebugOverlayScale().x, 1.125f);
    EXPECT_FLOAT_EQ(root->getScale().x, 1.0f);
    EXPECT_FLOAT_EQ(root->getWidth(), 800.0f);
    EXPECT_FLOAT_EQ(root->getHeight(), 600.0f);

    lumenui::Object* line = object("debugui_line");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getParent(), root);
    EXPECT_EQ(line->getY(), 44.0f);
    EXPECT_EQ(line->getHeight(), 3.0f);
    EXPECT_FLOAT_EQ(line->getWidth(), root->getWidth());
    EXPECT_FALSE(line->isAnchorBottom());

    const float xs[] = {5.0f, 115.0f, 225.0f, 335.0f, 445.0f};
    for (int i = 0; i < tabs.size(); ++i)
    {
        lumenui::Object* button = object("debugui_btn_" + tabs[i]->getName());
        ASSERT_NE(button, nullptr) << tabs[i]->getName().c_str();
        EXPECT_EQ(button->getParent(), root);
        EXPECT_EQ(button->getX(), xs[i]);
        EXPECT_EQ(button->getY(), 5.0f);
        EXPECT_EQ(button->getWidth(), 105.0f);
        EXPECT_EQ(button->getHeight(), 35.0f);
    }
}

// Every tab of the overlay, opened in a desktop game's window of a size games use, lies inside the window: nothing
// is cut off at the right or the bottom. What a scroll area holds may reach beyond it (its contents scroll); the
// area may not. A label's text starts at its top: the statistics label keeps its column's height and is moved
// down until its text ends at the bottom, so only its top needs to lie inside. The overlay keeps its physical size
// (1.125 at 96 DPI) where the tabs' 800 units fit and is drawn smaller where they do not.
TEST_F(DebugUITest, EveryTabFitsTheWindowAtTheSizesGamesUse)
{
    struct Case
    {
        int width, height;
        float scale;
    };
    for (const Case& c : {Case{800, 600, 1.0f}, Case{1024, 768, 1.125f}, Case{1366, 768, 1.125f},
                          Case{1920, 1080, 1.125f}, Case{640, 480, 0.8f}})
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        debugWindow.width = c.width;
        debugWindow.height = c.height;
        // On the mobile idiom some tabs are dragged sideways over twice the window's width by design.
        tarn::config["target"] = "pc";
        startDebug();
        press(F1);
        ASSERT_TRUE(debugUI->isOverlayOpen());
        EXPECT_FLOAT_EQ(debugUI->root->getScale().x, c.scale);
        EXPECT_FLOAT_EQ(debugUI->root->getScale().y, c.scale);
        for (DebugTab* tab : debugUI->getTabs())
        {
            SCOPED_TRACE(tab->getName().c_str());
            debugUI->switchToTab(tab);
            ASSERT_TRUE(tab->isActive());
            harray<lumenui::Object*> pending;
            pending.add(debugUI->root);
            int checked = 0;
            while (pending.size() > 0)
            {
                lumenui::Object* object = pending.removeLast();
                if (!object->isDerivedVisible())
                {
                    continue;
                }
                const planar::Rectangle r = object->getBoundingRect();
                const float bottom = dynamic_cast<lumenui::Label*>(object) != nullptr ? r.y : r.y + r.h;
                EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= c.width + 0.5f && bottom <= c.height + 0.5f)
                    << object->getName().c_str() << " at " << r.x << ", " << r.y << " size " << r.w << " x " << r.h;
                ++checked;
                if (dynamic_cast<lumenui::ScrollArea*>(object) == nullptr)
                {
                    for (lumenui::Object* child : object->getChildObjects())
                    {
                        pending.add(child);
                    }
                }
            }
            EXPECT_GT(checked, 10) << "the tab's contents were walked";
        }
        TearDown();
        SetUp();
    }
}

// A game object holding the line's name costs the overlay its line only: the panel opens with every tab button, the
// game's object stays where it was, and the refusal is logged.
TEST_F(DebugUITest, AGameObjectHoldingTheLinesNameLeavesTheTabButtons)
{
    startDebug();
    addTabs();
    lumenui::ImageBox* game = ui->getRootObject()->adoptChild(std::make_unique<lumenui::ImageBox>("debugui_line"));
    const LogCapture recorder;
    EXPECT_FALSE(press(F1));
    ASSERT_TRUE(debugUI->isOverlayOpen());
    EXPECT_EQ(object("debugui_line"), game);
    EXPECT_EQ(game->getParent(), ui->getRootObject());
    for (DebugTab* tab : tabs)
    {
        lumenui::Object* button = object("debugui_btn_" + tab->getName());
        ASSERT_NE(button, nullptr) << tab->getName().c_str();
        EXPECT_EQ(button->getParent(), debugUI->root);
    }
    const harray<stratum::String>& lines = LogCapture::lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const stratum::String& line)
                            { return line.contains("goes without its line") && line.contains("debugui_line"); }))
        << lines.joined("\n");
}

// Whatever z-order a game gives what it puts in the UI root, before or after the overlay opens, the open overlay is
// drawn over it and takes the pointer first; its z-order stays 10000 while nothing of the game stands that high. The
// frame counter, whose corner the panel covers, is not drawn over the panel.
TEST_F(DebugUITest, TheOpenOverlayStaysAboveEverythingTheGamePutsInTheUIRoot)
{
    RecordingRenderer renderer;
    startDebug();
    addTabs();
    lumenui::Object* uiRoot = ui->getRootObject();
    const auto gameObject = [uiRoot](const char* name, int zOrder)
    {
        auto owned = std::make_unique<lumenui::ImageBox>(name);
        owned->setSize(uiRoot->getSize());
        owned->setZOrder(zOrder);
        return uiRoot->adoptChild(std::move(owned));
    };
    const auto inOverlay = [this](lumenui::Object* object)
    {
        while (object != nullptr && object != debugUI->root)
        {
            object = object->getParent();
        }
        return object != nullptr;
    };
    ASSERT_FALSE(press(F1));
    ASSERT_TRUE(debugUI->isOverlayOpen());
    ui->draw();
    EXPECT_EQ(debugUI->root->getZOrder(), 10000);

    const harray<lumenui::Object*> games = {gameObject("game_button", 20000), gameObject("game_video", 50000)};
    ui->draw();
    const harray<lumenui::Object*>& drawn = uiRoot->getChildObjects();
    const int overlayAt = drawn.indexOf(debugUI->root);
    for (lumenui::Object* game : games)
    {
        EXPECT_LT(drawn.indexOf(game), overlayAt) << game->getName().c_str();
    }
    EXPECT_EQ(debugUI->root->getZOrder(), 50001);
    EXPECT_TRUE(inOverlay(uiRoot->getChildUnderPoint(400.0f, 300.0f)));

    // Closed and opened again, it goes over them at once.
    ASSERT_FALSE(press(F1));
    ASSERT_FALSE(press(F1));
    ui->draw();
    EXPECT_GT(uiRoot->getChildObjects().indexOf(debugUI->root), uiRoot->getChildObjects().indexOf(games[1]));

    int draws[2] = {0, 0};
    for (int counter : {0, 1})
    {
        tarn::config["fps_counter"] = counter == 1 ? "1" : "0";
        renderer.setup->log.clear();
        ui->draw();
        draws[counter] = static_cast<int>(renderer.setup->log.draws.size());
    }
    EXPECT_EQ(draws[1], draws[0]);
    // The fonts' glyph textures go while their render system is still there.
    TearDown();
    SetUp();
}

// A game object at the highest z-order there is ties with the open panel, which is drawn after it; the overlay's
// pointer, which the panel passed, is lifted above it. A further frame changes nothing.
TEST_F(DebugUITest, TheOpenOverlayGoesAfterATieAtTheTopAndUnderThePointer)
{
    RecordingRenderer renderer;
    tarn::config["target"] = "pc";
    startDebug();
    addTabs();
    ASSERT_FALSE(press(F1));
    ui->updateCursor();
    lumenui::Object* cursor = ui->getCursorObject();
    ASSERT_NE(cursor, nullptr);
    lumenui::Object* uiRoot = ui->getRootObject();
    auto owned = std::make_unique<lumenui::ImageBox>("game_top");
    owned->setSize(uiRoot->getSize());
    owned->setZOrder(std::numeric_limits<int>::max());
    lumenui::Object* game = uiRoot->adoptChild(std::move(owned));
    ui->draw();
    const harray<lumenui::Object*> drawn = uiRoot->getChildObjects();
    EXPECT_LT(drawn.indexOf(game), drawn.indexOf(debugUI->root));
    EXPECT_LT(drawn.indexOf(debugUI->root), drawn.indexOf(cursor));
    EXPECT_EQ(debugUI->root->getZOrder(), std::numeric_limits<int>::max());
    ui->draw();
    EXPECT_EQ(uiRoot->getChildObjects(), drawn);
    TearDown();
    SetUp();
}

TEST_F(DebugUITest, OverlayBringsItsFiveTabsInButtonOrder)
{
    startDebug();
    harray<stratum::String> names;
    for (DebugTab* tab : debugUI->getTabs())
    {
        names.add(tab->getName());
    }
    EXPECT_EQ(names.joined(","), "Dashboard,Scene,Texture,Audio,Video");
    EXPECT_EQ(debugUI->getCurrentTab(), debugUI->getTabs()[1]);
}

TEST_F(DebugUITest, OverlayReopensOnTheTabLastShown)
{
    startDebug();
    addTabs();
    press(F1);
    EXPECT_EQ(debugUI->getActiveTab(), tabs[1]) << "the Scene tab comes first";
    EXPECT_EQ(tabs[1]->builds, 1);
    EXPECT_NE(object("panel_Scene"), nullptr);

    // A click on the Audio button goes through the controller's handler.
    lumenui::Object* audioButton = object("debugui_btn_Audio");
    lumenui::EventArgs click(audioButton);
    audioButton->getEvent(lumenui::Event::Click)->execute(&click);
    EXPECT_EQ(debugUI->getActiveTab(), tabs[3]);
    EXPECT_FALSE(tabs[1]->isActive());
    EXPECT_EQ(object("panel_Scene"), nullptr);

    press(F1);
    EXPECT_FALSE(debugUI->isOverlayOpen());
    EXPECT_EQ(debugUI->root, nullptr);
    EXPECT_EQ(object("debugui_root"), nullptr);
    EXPECT_EQ(object("panel_Audio"), nullptr);
    for (RecordingTab* tab : tabs)
    {
        EXPECT_EQ(tab->getButton(), nullptr);
        EXPECT_FALSE(tab->isActive());
    }

    press(F1);
    EXPECT_EQ(debugUI->getActiveTab(), tabs[3]);
    EXPECT_NE(object("panel_Audio"), nullptr);
}

TEST_F(DebugUITest, OnlyTheCurrentTabUpdatesWhileTheOverlayIsOpen)
{
    startDebug();
    addTabs();
    float step = 0.1f;
    debugUI->update(step);
    for (RecordingTab* tab : tabs)
    {
        EXPECT_EQ(tab->updates, 0);
        EXPECT_EQ(tab->inactiveUpdates, 1);
    }
    press(F1);
    step = 0.1f;
    debugUI->update(step);
    EXPECT_EQ(tabs[1]->updates, 1);
    EXPECT_FLOAT_EQ(tabs[1]->lastStep, 0.1f);
    EXPECT_EQ(tabs[1]->inactiveUpdates, 1);
    EXPECT_EQ(tabs[0]->inactiveUpdates, 2);
    EXPECT_EQ(tabs[4]->inactiveUpdates, 2);
}

TEST_F(DebugUITest, ResizedRootRebuildsTheActiveTabAtTheNewSize)
{
    startDebug();
    addTabs();
    press(F1);
    EXPECT_EQ(tabs[1]->builds, 1);
    float step = 0.0f;
    debugUI->update(step);
    EXPECT_EQ(tabs[1]->builds, 1) << "an unchanged size rebuilds nothing";

    ui->getRootObject()->setSize(1125.0f, 600.0f);
    debugUI->update(step);
    EXPECT_EQ(tabs[1]->builds, 2);
    EXPECT_FLOAT_EQ(tabs[1]->builtWidth, 1000.0f);
    EXPECT_TRUE(tabs[1]->isActive());
}

// The overlay's objects live in the UI dataset, where a console line may destroy any of them: the panel, a tab's
// button, a tab's contents or a part a tab keeps. The overlay goes on without it (the tab skips what is gone,
// nothing is destroyed twice), closes, and opens again whole.
TEST_F(DebugUITest, TheOverlayGoesOnWhenAScriptDestroysAnyOfItsObjects)
{
    startDebug();
    const auto descendants = [](lumenui::Object* top)
    {
        std::vector<stratum::String> names;
        std::vector<lumenui::Object*> open = {top};
        for (std::size_t i = 0; i < open.size(); ++i)
        {
            names.push_back(open[i]->getName());
            for (lumenui::Object* child : open[i]->getChildObjects())
            {
                open.push_back(child);
            }
        }
        return names;
    };
    int destroyed = 0;
    for (int t = 0; t < debugUI->getTabs().size(); ++t)
    {
        press(F1);
        ASSERT_TRUE(debugUI->isOverlayOpen());
        DebugTab* tab = debugUI->getTabs()[t];
        debugUI->switchToTab(tab);
        ASSERT_TRUE(tab->isActive()) << tab->getName();
        const std::vector<stratum::String> names = descendants(debugUI->root);
        // The panel, its line, the five buttons and the tab's contents.
        EXPECT_GT(names.size(), 8u) << tab->getName();
        press(F1);
        ASSERT_FALSE(debugUI->isOverlayOpen());
        for (const stratum::String& name : names)
        {
            SCOPED_TRACE((tab->getName() + ": " + name).c_str());
            press(F1);
            ASSERT_TRUE(debugUI->isOverlayOpen());
            debugUI->switchToTab(tab);
            if (object(name) == nullptr)
            {
                // Made only at some moments (a list's rows): nothing to destroy now.
                press(F1);
                continue;
            }
            ++destroyed;
            EXPECT_EQ(run("local ok, e = pcall(object.destroy, 'ui." + name + "') return ok and '' or e"), "");
            EXPECT_EQ(object(name), nullptr);
            // Past the tabs' one-second refreshes, with the panel lifted each frame.
            for (int frame = 0; frame < 12; ++frame)
            {
                ui->update(0.1f);
                debugUI->keepOnTop();
            }
            for (DebugTab* other : debugUI->getTabs())
            {
                debugUI->switchToTab(other);
                ui->update(0.1f);
            }
            debugUI->closeOverlay();
            EXPECT_FALSE(debugUI->isOverlayOpen());
            debugUI->openOverlay();
            ASSERT_TRUE(debugUI->isOverlayOpen());
            debugUI->switchToTab(tab);
            EXPECT_TRUE(tab->isActive());
            EXPECT_NE(object(name), nullptr);
            press(F1);
            EXPECT_FALSE(debugUI->isOverlayOpen());
        }
    }
    // Every part of every tab was destroyed in turn, not skipped.
    EXPECT_GT(destroyed, 40);
}

// A script's object holding a name the overlay gives one of its objects later (a copy of one keeps its name) is the
// script's error, never the end of the game: the tab shows nothing, the error screen says why, what the tab had built
// goes again, and the tab is built once the name is free. An object holding the panel's name keeps the overlay closed.
TEST_F(DebugUITest, AScriptObjectHoldingANameTheOverlayMakesLaterIsAScriptError)
{
    const struct
    {
        const char* tab;
        const char* taken;
    } cases[] = {
        {"Audio", "debugui_audio_root"},               // the tab's first object
        {"Audio", "debugui_audio_stats"},              // its last: the rest was built
        {"Scene", "debugui_scene_text"},               // deep in the tab, the default one
        {"Texture", "debugui_textures_queue_listbox"}, // a list
        {"Dashboard", "debugui_dashboard_root"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.taken);
        startDebug();
        DebugTab* tab = nullptr;
        for (DebugTab* candidate : debugUI->getTabs())
        {
            tab = candidate->getName() == c.tab ? candidate : tab;
        }
        ASSERT_NE(tab, nullptr);
        const stratum::String taken = c.taken;
        ASSERT_EQ(
            run("local ok, e = pcall(object.create, 'ImageBox', '" + taken + "', 'ui.root', {}) return ok and '' or e"),
            "");
        lumenui::Object* game = object(taken);
        ASSERT_NE(game, nullptr);
        const int errors = UI::getScriptErrorCount();
        // The overlay opens on the Scene tab.
        EXPECT_NO_THROW(press(F1));
        ASSERT_TRUE(debugUI->isOverlayOpen());
        EXPECT_NO_THROW(debugUI->switchToTab(tab));
        EXPECT_EQ(UI::getScriptErrorCount(), errors + 1);
        EXPECT_NE(ui->getScriptErrorMessage().find(taken), -1) << ui->getScriptErrorMessage().c_str();
        EXPECT_EQ(tab->getContent(), nullptr);
        EXPECT_EQ(debugUI->root->getChildObjects().size(), 1 + debugUI->getTabs().size())
            << "the line and the buttons: what the tab built went again";
        EXPECT_EQ(object(taken), game);
        EXPECT_EQ(game->getParent(), ui->getRootObject());
        ui->update(0.1f);
        ui->update(0.1f);
        // Another tab still shows, and the tab itself once the name is free.
        DebugTab* other = debugUI->getTabs()[tab == debugUI->getTabs()[0] ? 1 : 0];
        debugUI->switchToTab(other);
        EXPECT_NE(other->getContent(), nullptr);
        run("object.destroy('ui." + taken + "')");
        ui->update(0.1f);
        debugUI->switchToTab(tab);
        EXPECT_NE(tab->getContent(), nullptr);
        EXPECT_NE(object(taken), nullptr);
        press(F1);
        EXPECT_FALSE(debugUI->isOverlayOpen());
        TearDown();
        SetUp();
    }

    startDebug();
    run("object.create('ImageBox', 'debugui_root', 'ui.root', {})");
    EXPECT_NO_THROW(press(F1));
    EXPECT_FALSE(debugUI->isOverlayOpen());
    EXPECT_EQ(debugUI->root, nullptr);
    for (DebugTab* tab : debugUI->getTabs())
    {
        EXPECT_EQ(tab->getContent(), nullptr) << tab->getName().c_str();
    }
    EXPECT_NO_THROW(ui->update(0.1f));
}

TEST_F(DebugUITest, DebugFontIsMadeOnceFromTheBuiltInData)
{
    startDebug(false);
    DebugUI::createDebugFont();
    ASSERT_TRUE(scrib::mainRenderer->hasFont("debug"));
    scrib::Font* font = scrib::mainRenderer->getFont("debug");
    EXPECT_EQ(font->getHeight(), 44.0f);
    EXPECT_EQ(font->getBaseScale(), 0.5f);
    EXPECT_TRUE(font->hasChar('A'));
    DebugUI::createDebugFont();
    EXPECT_EQ(scrib::mainRenderer->getFont("debug"), font);
    // At 96 DPI the counter's lines are 24 pixels: 24 / (44 x 0.5).
    EXPECT_EQ(DebugUI::getFpsCounterFontName(), "debug:1.090909");
}

TEST_F(DebugUITest, FpsCounterIsDrawnInDebugModeWhenTheSettingAsksForIt)
{
    RecordingRenderer renderer;
    struct Case
    {
        bool debugMode;
        const char* setting;
        bool drawn;
    };
    int plainDraws = -1;
    for (const Case& c : {Case{true, "0", false}, Case{true, "1", true}, Case{false, "1", false}})
    {
        SCOPED_TRACE(stratum::format("debug %d, fps_counter %s", c.debugMode, c.setting));
        tarn::config["fps_counter"] = c.setting;
        startDebug(c.debugMode);
        renderer.setup->log.clear();
        ui->draw();
        const int draws = static_cast<int>(renderer.setup->log.draws.size());
        if (plainDraws < 0)
        {
            plainDraws = draws;
        }
        EXPECT_EQ(draws > plainDraws, c.drawn);
        TearDown();
        SetUp();
    }
}

TEST_F(DebugUITest, LocalVariablesFileIsAppliedAtStartWhenPresent)
{
    game.write("cfg/vars.local", "items: key\n");
    startDebug(false);
    EXPECT_EQ(tarn::variables.get("items").getValue(), "key");
    EXPECT_TRUE(consoleLogged("[tarn] Loading local variable diff from cfg/vars.local"));
}

TEST_F(DebugUITest, MissingLocalVariablesFileIsNoError)
{
    startDebug();
    EXPECT_TRUE(LogCapture::lines().contains("[tarn] Initializing DebugUI"));
    stratum::Log::writePlain("probe", "after start");
    EXPECT_TRUE(consoleLogged("[probe] after start"));
    EXPECT_FALSE(consoleLogged("vars.local"));
}

TEST_F(DebugUITest, ConsoleCapturesTheLogFromStartUntilTheOverlayGoes)
{
    startDebug();
    stratum::Log::writePlain("probe", "captured line");
    ASSERT_NE(DebugUI_Console::instance, nullptr);
    EXPECT_TRUE(consoleLogged("[probe] captured line"));
    ui.reset();
    EXPECT_EQ(DebugUI_Console::instance, nullptr);
    // The log no longer calls into the deleted console.
    stratum::Log::writePlain("probe", "after the overlay");
}

} // namespace
} // namespace tarn::test
