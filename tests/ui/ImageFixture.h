// Images on the recording device: dataset textures of chosen sizes and readers for the recorded draws.
#pragma once

#include "base/hresource.h"
#include "tests/TestPaths.h"
#include "tests/platform/RenderFixture.h"
#include "ui/Texture.h"

#include <cstring>
#include <memory>
#include <vector>

namespace lumenui_test
{

// One recorded vertex: position, texture coordinates and (for coloured draws) the native colour 0xAARRGGBB.
struct RecordedVertex
{
    float x, y, u, v;
    unsigned int color;
};

class ImageFixture : public lumen_test::RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        previousResources = stratum::Resource::getWorkingDirectory();
        stratum::Resource::setWorkingDirectory(testpaths::fixtures());
        setup->log.clear();
    }

    void TearDown() override
    {
        textures.clear();
        lumenui::textureIdleUnloadTime = 0.0f;
        stratum::Resource::setWorkingDirectory(previousResources);
        RenderFixture::TearDown();
    }

    // A dataset texture over a white platform texture of w x h pixels; the name decides the extension scale.
    lumenui::Texture* makeTexture(int w, int h, const char* name = "tex", bool managed = false)
    {
        lumen::Texture* platform = rs->newTexture(false);
        platform->create(w, h, lumen::Color::White, lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_MANAGED);
        textures.push_back(std::make_unique<lumenui::Texture>(name, platform, managed));
        return textures.back().get();
    }

    // A dataset texture over the 8 x 4 fixture picture "halves" (left half red, right half blue), found as a
    // game-data resource and loaded in the given mode.
    lumenui::Texture* makeFileTexture(lumen::Texture::LoadMode mode, bool managed = false)
    {
        lumen::Texture* platform = rs->createTexture(true, "halves", mode);
        EXPECT_NE(platform, nullptr);
        textures.push_back(std::make_unique<lumenui::Texture>("halves", platform, managed));
        return textures.back().get();
    }

    // The draws recorded since the last call.
    std::vector<host::gfx::CallLog::Draw> takeDraws()
    {
        std::vector<host::gfx::CallLog::Draw> draws = std::move(setup->log.draws);
        setup->log.clear();
        return draws;
    }

    // The vertices of the one draw recorded since the last call (fails when there is not exactly one).
    std::vector<RecordedVertex> drawnVertices()
    {
        std::vector<host::gfx::CallLog::Draw> draws = takeDraws();
        EXPECT_EQ(draws.size(), 1u);
        return draws.size() == 1 ? vertices(draws[0]) : std::vector<RecordedVertex>();
    }

    // 20-byte textured vertices, or 24-byte ones with the colour between position and texture coordinates.
    static std::vector<RecordedVertex> vertices(const host::gfx::CallLog::Draw& draw)
    {
        std::vector<RecordedVertex> result;
        const bool colored = draw.stride == 24;
        for (std::size_t offset = 0; offset + draw.stride <= draw.vertices.size(); offset += draw.stride)
        {
            const std::uint8_t* p = draw.vertices.data() + offset;
            RecordedVertex v{};
            std::memcpy(&v.x, p, 4);
            std::memcpy(&v.y, p + 4, 4);
            if (colored)
                std::memcpy(&v.color, p + 12, 4);
            std::memcpy(&v.u, p + (colored ? 16 : 12), 4);
            std::memcpy(&v.v, p + (colored ? 20 : 16), 4);
            result.push_back(v);
        }
        return result;
    }

    std::vector<std::unique_ptr<lumenui::Texture>> textures;
    stratum::String previousResources;
};

} // namespace lumenui_test
