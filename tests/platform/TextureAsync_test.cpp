// The background texture loader: many textures, failures on the worker threads, waits, discards, priorities.
#include "HeldTexture.h"
#include "RenderFixture.h"

#include "platform/TextureAsync.h"
#include "platform/rendersystems/DirectX/9/DirectX9_Texture.h"

#include <atomic>
#include <fstream>
#include <thread>

using lumen::Texture;
using lumen::TextureAsync;
using lumen_test::HeldTexture;
using lumen_test::RenderFixture;

namespace
{

class AsyncFixture : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        host::sys::setClock(nullptr); // the loader's threads work in real time
    }

    void TearDown() override
    {
        lumen::RenderSystem::waitForAsyncTextures(0.0f);
        RenderFixture::TearDown();
    }
};

// Holds a decoder where it hands a texture back until the test lets it go. Relaxed atomics, so that the hold orders
// nothing between the threads: the sanitizers see what the decoder touches afterwards as it would be without it.
std::atomic<int> handBacks{0};
std::atomic<bool> letGo{false};

void holdHandBack()
{
    handBacks.fetch_add(1, std::memory_order_relaxed);
    while (!letGo.load(std::memory_order_relaxed))
        std::this_thread::yield();
}

class HandBackFixture : public AsyncFixture
{
protected:
    void SetUp() override
    {
        AsyncFixture::SetUp();
        handBacks.store(0);
        letGo.store(false);
        TextureAsync::setHandBackHook(&holdHandBack);
    }

    void TearDown() override
    {
        letGo.store(true);
        AsyncFixture::TearDown();
        TextureAsync::setHandBackHook(nullptr);
    }

    static void awaitHandBack()
    {
        while (handBacks.load(std::memory_order_relaxed) == 0)
            std::this_thread::yield();
    }
};

} // namespace

// The main thread frees a texture as soon as its queued flag clears (a script destroying a preloaded picture): the
// decoder must not touch it after handing it back, whether the picture decoded or not.
TEST_F(HandBackFixture, ATextureMayBeDeletedTheMomentItsDecoderHandsItBack)
{
    for (const bool cut : {true, false})
    {
        SCOPED_TRACE(cut ? "a picture cut short" : "a whole picture");
        handBacks.store(0);
        letGo.store(false);
        const std::string name = cut ? "cut.png" : "whole.png";
        const stratum::String file = copyPng("basn6a08.png", name);
        if (cut)
            std::filesystem::resize_file(folder / name, std::filesystem::file_size(folder / name) * 85 / 100);
        Texture* texture = rs->createTexture(false, file, Texture::LOAD_ASYNC);
        ASSERT_NE(texture, nullptr);
        awaitHandBack();
        // The sizes the memory budget reads are the ones the decoder wrote.
        EXPECT_EQ(texture->getCurrentVRamSize(), 0);
        EXPECT_EQ(texture->getCurrentAsyncRamSize(), cut ? 0 : 32 * 32 * 4);
        delete texture;
        letGo.store(true);
        lumen::RenderSystem::waitForAsyncTextures(0.0f);
        const std::string failure = "Failed to load async texture: '" + std::string(file.c_str()) + "'";
        EXPECT_EQ(log.count("lumen", failure.c_str()), cut ? 1 : 0) << log.all();
    }
}

TEST_F(AsyncFixture, TwoHundredTexturesLoadAndFailuresStayOnTheirTexture)
{
    const int count = 200;
    std::vector<Texture*> textures;
    for (int i = 0; i < count; ++i)
    {
        stratum::String file = copyPng(i % 2 ? "basn6a08.png" : "basn2c08.png", "t" + std::to_string(i) + ".png");
        Texture* texture = rs->createTexture(false, file, Texture::LOAD_ON_DEMAND);
        ASSERT_NE(texture, nullptr);
        textures.push_back(texture);
    }
    // One file vanishes after its texture was made, one holds bytes that are no picture.
    std::filesystem::remove(folder / "t17.png");
    std::ofstream(folder / "t42.png", std::ios::trunc) << "not a png at all";
    for (Texture* texture : textures)
        EXPECT_TRUE(texture->loadAsync());

    lumen::RenderSystem::waitForAsyncTextures(10.0f);
    EXPECT_FALSE(TextureAsync::isRunning());
    TextureAsync::update();
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FALSE(textures[i]->isAsyncLoadQueued());
        if (i == 17 || i == 42)
        {
            EXPECT_FALSE(textures[i]->isLoaded());
            EXPECT_TRUE(textures[i]->isAsyncLoadFailed());
        }
        else
        {
            EXPECT_TRUE(textures[i]->isLoaded());
            EXPECT_EQ(textures[i]->getWidth(), 32);
        }
    }
    EXPECT_EQ(log.count("lumen", "Failed to load async texture: '"), 2) << log.all();
    // The loader told both failures: while the files stay as they were, later loads do not read them again.
    EXPECT_FALSE(textures[17]->load());
    EXPECT_FALSE(textures[42]->load());
    EXPECT_FALSE(textures[42]->loadAsync());
    EXPECT_FALSE(textures[42]->isAsyncLoadQueued());
    EXPECT_FALSE(log.contains("lumen", "Failed to load texture: '")) << log.all();
    EXPECT_EQ(log.count("lumen", "Failed to load async texture: '"), 2) << log.all();
    // The vanished file is back: it loads.
    copyPng("basn6a08.png", "t17.png");
    EXPECT_TRUE(textures[17]->load());
    EXPECT_EQ(textures[17]->getWidth(), 32);
}

TEST_F(AsyncFixture, LoadOfAQueuedTextureWhoseDecodeFailsReportsFailure)
{
    std::ofstream(folder / "broken.png") << "garbage bytes";
    stratum::String file = (folder / "broken.png").string().c_str();
    Texture* texture = rs->createTexture(false, file, Texture::LOAD_ASYNC);
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->load());
    EXPECT_FALSE(texture->isLoaded());
    EXPECT_FALSE(texture->isAsyncLoadQueued());
}

TEST_F(AsyncFixture, LoadOfAQueuedTextureWaitsAndUploads)
{
    stratum::String file = copyPng("basn6a08.png", "wait.png");
    Texture* texture = rs->createTexture(false, file, Texture::LOAD_ASYNC_ON_DEMAND);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->load());
    EXPECT_TRUE(texture->isLoaded());
    EXPECT_EQ(texture->getWidth(), 32);
}

TEST_F(AsyncFixture, OnDemandTexturesDecodeButUploadOnFirstUse)
{
    stratum::String file = copyPng("basn6a08.png", "demand.png");
    Texture* texture = rs->createTexture(false, file, Texture::LOAD_ASYNC_ON_DEMAND);
    ASSERT_NE(texture, nullptr);
    lumen::RenderSystem::waitForAsyncTextures(10.0f);
    TextureAsync::update();
    EXPECT_FALSE(texture->isLoaded());
    EXPECT_TRUE(texture->isLoadedAsync());
    EXPECT_GT(texture->getCurrentAsyncRamSize(), 0);
    rs->setTexture(texture);
    EXPECT_TRUE(texture->isLoaded());
    EXPECT_EQ(texture->getCurrentAsyncRamSize(), 0);
}

TEST_F(AsyncFixture, UnloadingAQueuedTextureDiscardsItsLoad)
{
    HeldTexture* texture = new HeldTexture();
    ASSERT_TRUE(texture->create(copyPng("basn6a08.png", "discard.png"), Texture::TYPE_IMMUTABLE, Texture::LOAD_ASYNC));
    ASSERT_TRUE(texture->loadAsync());
    texture->unload(); // marks the queued load discarded
    lumen::RenderSystem::waitForAsyncTextures(10.0f);
    TextureAsync::update();
    EXPECT_FALSE(texture->isLoaded());
    EXPECT_FALSE(texture->isLoadedAsync());
    EXPECT_FALSE(texture->isAsyncLoadQueued());
    EXPECT_EQ(TextureAsync::getQueueSize(), 0);
}

TEST_F(AsyncFixture, WaitLimitIsWallClockTime)
{
    // A texture the render system does not know, whose lock the test holds: the loader blocks on it.
    lumen::RenderSystem* saved = lumen::mainRenderSystem;
    lumen::mainRenderSystem = nullptr;
    HeldTexture* blocker = new HeldTexture();
    lumen::mainRenderSystem = saved;
    ASSERT_TRUE(blocker->create(copyPng("basn6a08.png", "blocker.png"), Texture::TYPE_IMMUTABLE, Texture::LOAD_ASYNC));
    blocker->textureMutex().lock();
    ASSERT_TRUE(TextureAsync::queueLoad(blocker));

    host::sys::setClock(&clock);
    const double start = clock.milliseconds();
    lumen::RenderSystem::waitForAsyncTextures(2.0f);
    EXPECT_NEAR(clock.milliseconds() - start, 2000.0, 1.0) << "two seconds, not 20000 passes";
    EXPECT_TRUE(TextureAsync::isRunning());
    host::sys::setClock(nullptr);

    blocker->textureMutex().unlock(); // not queued on the texture itself, so the loader drops it
    lumen::RenderSystem::waitForAsyncTextures(10.0f);
    EXPECT_FALSE(TextureAsync::isRunning());
    lumen::mainRenderSystem = nullptr;
    delete blocker;
    lumen::mainRenderSystem = saved;
}
