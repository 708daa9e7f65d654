// The engine's start and stop over the display-less window system and the recording graphics device: the order of
// the start, what it leaves behind, the machine budgets, and starts that fail part-way.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/vox.h"
#include "base/hlog.h"
#include "engine/Config.h"
#include "engine/Profile.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/TarnLumenEventDelegate.h"
#include "engine/VariableDictionary.h"
#include "engine/lua/LuaInterface.h"
#include "engine/objects/TarnImageBox.h"
#include "engine/objects/TarnVideoObject.h"
#include "engine/tarn.h"
#include "engine/ui/UI.h"
#include "host/gfx/Device.h"
#include "host/gfx/Faults.h"
#include "host/gfx/RecordingDevice.h"
#include "host/sys/MessageBox.h"
#include "host/window/NullPlatform.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "tests/engine/EngineFolders.h"
#include "tests/base/LogCapture.h"
#include "tests/engine/VideoClips.h"
#include "ui/Dataset.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"
#include "video/ui/lumenvideo.h"

namespace tarn::test
{
namespace
{

class EngineStart : public ::testing::Test
{
protected:
    EngineStart()
    {
        folders.writeGame("cfg/tarn.cfg", "title: Lake\n"
                                          "display_title: Lake\n"
                                          "width: 320\n"
                                          "height: 200\n"
                                          "fullscreen: 0\n"
                                          "audio_mute: 1\n"
                                          "scene: shore.beach\n"
                                          "lumen.vsync: 0\n");
        folders.writeGame("data/ui/ui.dts", "<Dataset/>\n");
        folders.writeGame("data/chapters/shore/shore.datadef",
                          "<Dataset>\n"
                          "  <Object type=\"ImageBox\" name=\"pool\" blendModeOverride=\"add\"/>\n"
                          "</Dataset>\n");
        folders.writeGame("data/chapters/shore/scenes/beach.scene", "_G.arrived = 'yes'\n");
    }

    void SetUp() override
    {
        auto platform = std::make_unique<host::window::NullPlatform>();
        nullPlatform = platform.get();
        previousPlatform = host::window::installPlatform(std::move(platform));
        host::gfx::Adapter::setFactory(
            [](void* context)
            {
                return host::gfx::createRecordingAdapter(
                    *static_cast<std::shared_ptr<host::gfx::RecordingSetup>*>(context));
            },
            &device);
        tarn::variables = VariableDictionary();
    }

    void TearDown() override
    {
        host::gfx::Adapter::setFactory(nullptr, nullptr);
        host::window::installPlatform(std::move(previousPlatform));
        Scene::factories.clear();
        tarn::variables = VariableDictionary();
    }

    // The recorded lines that hold one of the texts, in the order they were logged.
    static std::vector<std::string> linesHolding(const std::vector<std::string>& texts)
    {
        std::vector<std::string> found;
        for (const stratum::String& line : LogCapture::lines())
        {
            for (const std::string& text : texts)
            {
                if (line.find(text) != std::string::npos)
                {
                    found.push_back(text);
                }
            }
        }
        return found;
    }

    EngineFolders folders;
    std::shared_ptr<host::gfx::RecordingSetup> device = std::make_shared<host::gfx::RecordingSetup>();
    host::window::NullPlatform* nullPlatform = nullptr;
    std::unique_ptr<host::window::Platform> previousPlatform;
};

TEST_F(EngineStart, BringsTheGameUpInOrderAndTakesItDownWithTheStopsLastLine)
{
    LogCapture log;
    ASSERT_TRUE(tarn::loadConfig(false));
    tarn::init();

    ASSERT_NE(tarn::activeScene, nullptr);
    EXPECT_EQ(tarn::activeScene->getFullName(), "shore.beach");
    EXPECT_EQ(LuaInterface::getGlobalString("arrived"), "yes");
    ASSERT_NE(lumen::mainWindow, nullptr);
    EXPECT_EQ(lumen::mainWindow->getWidth(), 320);
    EXPECT_EQ(lumen::mainWindow->getHeight(), 200);
    EXPECT_EQ(lumen::mainWindow->getMouseDelegate(), &tarn::eventDelegate);
    EXPECT_EQ(lumen::mainWindow->getKeyboardDelegate(), &tarn::eventDelegate);
    EXPECT_EQ(lumen::mainWindow->getTouchDelegate(), &tarn::eventDelegate);
    EXPECT_EQ(lumen::mainWindow->getSystemDelegate(), &tarn::eventDelegate);
    EXPECT_EQ(lumen::mainWindow->getUpdateDelegate(), &tarn::eventDelegate);
    ASSERT_NE(tarn::currentProfile, nullptr);
    EXPECT_TRUE(tarn::transitions.hasKey("fade"));
    EXPECT_EQ(tarn::config["screenshot"], "0");
    for (const char* name : {"items", "active_scene", "prev_scene", "profile_name", "profile_dir"})
    {
        EXPECT_TRUE(tarn::variables.variables.hasKey(name)) << name;
    }
    EXPECT_FALSE(lumenui::limitCursorToViewport);
    EXPECT_TRUE(lumenui::defaultManagedTextures);
    EXPECT_EQ(lumenui::defaultTextureLoadMode, lumen::Texture::LOAD_ON_DEMAND);
    EXPECT_EQ(lumenui::textureIdleUnloadTime, tarn::budgetFor(lumen::getSystemInfo().ram, 1).textureIdleUnloadTime);
    EXPECT_GE(tarn::memoryBudget, 256.0f);
    // Datasets name the engine's object types as their classes name themselves.
    for (const char* type : {"tarn.LineObject", "tarn.ItemReceiver", "tarn.DelayedCall", "tarn.ObjectDestructor"})
    {
        const std::unique_ptr<lumenui::Object> made(lumenui::createObject(type, "made"));
        EXPECT_STREQ(made != nullptr ? made->getClassName().c_str() : "no factory", type);
    }
    // Every "ImageBox" of a dataset is the engine's image box, under the framework's class name.
    lumenui::Dataset* shore = lumenui::findDataset("shore");
    TarnImageBox* pool = dynamic_cast<TarnImageBox*>(shore != nullptr ? shore->tryGetObject("pool") : nullptr);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->getClassName(), "ImageBox");
    EXPECT_EQ(pool->getProperty("blendModeOverride"), "add");
    const std::unique_ptr<lumenui::Object> box(lumenui::createObject("ImageBox", "box"));
    EXPECT_NE(dynamic_cast<TarnImageBox*>(box.get()), nullptr);

    tarn::destroy();
    EXPECT_EQ(tarn::ui, nullptr);
    EXPECT_EQ(tarn::activeScene, nullptr);
    EXPECT_EQ(lumen::mainWindow, nullptr);
    EXPECT_EQ(lumen::mainRenderSystem, nullptr);
    EXPECT_EQ(vox::mainAudioManager, nullptr);
    EXPECT_EQ(LuaInterface::mainState, nullptr);
    EXPECT_EQ(tarn::currentProfile, nullptr);

    const std::vector<std::string> order = {"Initializing TARN (v3.7.4, Lua 5.1.5)",
                                            "Initializing platform.",
                                            "Initializing LUMEN.",
                                            "Setting lumen window param vsync = 0",
                                            "Starting project 'Lake'",
                                            "\nSystem Info:\n------------\nname: ",
                                            "initializing Lua interpreter",
                                            "Initializing Scrib.",
                                            "Initializing LumenUI.",
                                            "Initializing LumenParticle.",
                                            "Initializing LumenUIParticle.",
                                            "Initializing VASK.",
                                            "Initializing VOX.",
                                            "switching to scene: shore.beach",
                                            "Destroying VASK.",
                                            "destroying LumenUIParticle.",
                                            "Destroying LumenParticle.",
                                            "Destroying LumenUI.",
                                            "Destroying Scrib.",
                                            "Destroying LUMEN.",
                                            "Destroying VOX.",
                                            "destroying Lua interpreter",
                                            "TARN destroyed"};
    EXPECT_EQ(linesHolding(order), order);
    EXPECT_EQ(LogCapture::lines().at(LogCapture::lines().size() - 1), "[tarn] TARN destroyed");
}

TEST_F(EngineStart, AStopAfterAStopReleasesNothingTwice)
{
    LogCapture log;
    ASSERT_TRUE(tarn::loadConfig(false));
    tarn::init();
    tarn::destroy();
    LogCapture::clear();
    tarn::destroy();
    EXPECT_EQ(linesHolding({"Destroying", "destroying"}), std::vector<std::string>());
    EXPECT_EQ(LogCapture::lines().at(LogCapture::lines().size() - 1), "[tarn] TARN destroyed");
}

TEST_F(EngineStart, StoppingWhileAVideoPlaysReleasesItsClipBeforeTheManager)
{
    folders.writeGame("data/chapters/shore/video/waves.ogv", greyClip(30));
    folders.writeGame("data/chapters/shore/shore.datadef",
                      "<Dataset>\n"
                      "  <Object type=\"tarn.VideoObject\" name=\"waves\" rect=\"0,0,64,48\" video=\"waves\"/>\n"
                      "</Dataset>\n");
    LogCapture log;
    ASSERT_TRUE(tarn::loadConfig(false));
    tarn::init();
    lumenui::Dataset* shore = lumenui::findDataset("shore");
    auto* waves = dynamic_cast<TarnVideoObject*>(shore != nullptr ? shore->tryGetObject("waves") : nullptr);
    ASSERT_NE(waves, nullptr);
    waves->updateFrame();
    ASSERT_NE(waves->getClip(), nullptr);
    ASSERT_TRUE(waves->isPlaying());

    LogCapture::clear();
    tarn::destroy();
    EXPECT_EQ(lumenvideo::manager, nullptr);
    const std::vector<std::string> order = {"Destroying video clip: MEM:", "Destroying LumenUI."};
    EXPECT_EQ(linesHolding(order), order) << "the clip goes while the manager is still there";
}

// A start failing part-way logs the exception, shows the fatal box, releases what it had started (and only that)
// and ends with exit code 1.
struct FailedStart
{
    const char* name;
    const char* cause; // in the exception block
    const char* stop;  // the stop's lines after the box, joined by " / "
};

class EngineStartFailure : public EngineStart, public ::testing::WithParamInterface<FailedStart>
{
protected:
    // The lines logged after the fatal box that tell what was taken down.
    static std::string& stopLines()
    {
        static std::string lines;
        return lines;
    }
    static bool& boxClosed()
    {
        static bool closed = false;
        return closed;
    }
};

TEST_P(EngineStartFailure, EndsWithTheFatalBoxAndExitCodeOneAfterReleasingWhatStarted)
{
    const FailedStart& c = GetParam();
    const std::string name = c.name;
    if (name == "no window")
    {
        nullPlatform->failNextWindow = true;
    }
    else if (name == "no render system")
    {
        device->faults->add(host::gfx::Op::CreateDevice, host::gfx::Result::NotAvailable, 2);
    }
    else
    {
        std::remove(folders.gamePath("data/ui/ui.dts").c_str());
    }
    const std::string expected = std::string("\\[tarn\\] ERROR: \n-+\nEXCEPTION: [^\n]*") + c.cause +
                                 "[^\n]*\n-+\n\n\\[box\\] TARN ERROR!\nstop: " + c.stop + "\n$";
    EXPECT_EXIT(
        {
            stratum::Log::setCallback(
                [](const stratum::String& tag, const stratum::String& text)
                {
                    if (text.find("EXCEPTION") != std::string::npos)
                    {
                        std::fprintf(stderr, "[%s] %s\n", tag.c_str(), text.c_str());
                    }
                    else if (boxClosed() && text.find("estroy") != std::string::npos)
                    {
                        stopLines() += (stopLines() == "" ? "" : " / ") + std::string(text.c_str());
                    }
                });
            host::sys::setMessageBoxHook(
                [](const host::sys::BoxRequest& request)
                {
                    std::fprintf(stderr, "[box] %s\n", request.title.c_str());
                    boxClosed() = true;
                    return host::sys::BoxAnswer::Ok;
                });
            tarn::exitHook = [] { std::fprintf(stderr, "stop: %s\n", stopLines().c_str()); };
            tarn::loadConfig(false);
            tarn::init();
            std::fprintf(stderr, "the start went on\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), expected);
}

INSTANTIATE_TEST_SUITE_P(
    PartWay, EngineStartFailure,
    ::testing::Values(FailedStart{"no window", "Could not create the main window",
                                  "Destroying LUMEN. / Destroying rendersystem 'DirectX9'. / TARN destroyed"},
                      FailedStart{"no render system", "Unable to create Direct3D Device!",
                                  "Destroying LUMEN. / Destroying rendersystem 'DirectX9'. / Destroying window 'Win32'. / "
                                  "TARN destroyed"},
                      FailedStart{"no ui chapter", "'data/ui/ui.dts' could not be opened",
                                  "Destroying Kudosys. / Destroying VASK. / destroying LumenUIParticle. / "
                                  "Destroying LumenParticle. / Destroying LumenUI. / Destroying ScribTTF / "
                                  "Destroying Scrib. / Destroying LUMEN. / Destroying rendersystem 'DirectX9'. / "
                                  "Destroying window 'Win32'. / Destroying VOX. / Destroying NoAudio. / "
                                  "destroying Lua interpreter / TARN destroyed"}),
    [](const ::testing::TestParamInfo<FailedStart>& info)
    {
        std::string name = info.param.name;
        for (char& c : name)
        {
            c = c == ' ' ? '_' : c;
        }
        return name;
    });

struct BudgetCase
{
    int ram;
    int cores;
    float budget;
    int textCache;
    float idleUnload;
    int workers;
};

TEST(MachineBudget, ScalesWithTheMachinesMemory)
{
    const BudgetCase cases[] = {{400, 4, 256.0f, 100, 30.0f, 4},
                                {511, 1, 256.0f, 100, 30.0f, 2},
                                {512, 2, 256.0f, 200, 600.0f, 2},
                                {800, 8, 264.0f, 200, 600.0f, 8},
                                {1024, 2, 337.92f, 1000, 600.0f, 2},
                                {2048, 4, 675.84f, 1000, 600.0f, 4}};
    for (const BudgetCase& c : cases)
    {
        const tarn::MachineBudget budget = tarn::budgetFor(c.ram, c.cores);
        EXPECT_NEAR(budget.memoryBudget, c.budget, 0.01f) << c.ram;
        EXPECT_EQ(budget.textCacheSize, c.textCache) << c.ram;
        EXPECT_EQ(budget.textureIdleUnloadTime, c.idleUnload) << c.ram;
        EXPECT_EQ(budget.videoWorkers, c.workers) << c.ram;
    }
}

TEST(MachineBudget, WindowSizeFromTheSettingsAndTheDisplay)
{
    struct Case
    {
        const char* width;
        const char* height;
        const char* fullscreen;
        const char* factor;
        float expectedWidth;
        float expectedHeight;
        bool expectedFullscreen;
    };
    const Case cases[] = {{"0", "", "0", "", 1632.0f, 918.0f, false},
                          {"0", "", "1", "", 1920.0f, 1080.0f, true},
                          {"0", "", nullptr, "", 1920.0f, 1080.0f, false},
                          {"0", "", "0", "0.5", 960.0f, 540.0f, false},
                          {"1024", "768", "1", "", 1024.0f, 768.0f, true},
                          {nullptr, nullptr, "0", "", 0.0f, 0.0f, false}};
    lumen::SystemInfo info;
    info.displayResolution.set(1920.0f, 1080.0f);
    for (const Case& c : cases)
    {
        tarn::config.clear();
        if (c.width != nullptr)
        {
            tarn::config["width"] = c.width;
            tarn::config["height"] = c.height;
        }
        if (c.fullscreen != nullptr)
        {
            tarn::config["fullscreen"] = c.fullscreen;
        }
        if (c.factor[0] != '\0')
        {
            tarn::config["windowModeResolutionFactor"] = c.factor;
        }
        const tarn::WindowSetup setup = tarn::windowSetupFor(info);
        EXPECT_FLOAT_EQ(setup.width, c.expectedWidth) << c.width << " " << c.factor;
        EXPECT_FLOAT_EQ(setup.height, c.expectedHeight) << c.width << " " << c.factor;
        EXPECT_EQ(setup.fullscreen, c.expectedFullscreen) << c.width;
    }
    tarn::config.clear();
}

} // namespace
} // namespace tarn::test
