// The engine image box on the recording device: its blend mode override while drawing a shared image, and the
// property that sets it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/TarnImageBox.h"
#include "host/gfx/Types.h"
#include "tests/ui/ImageFixture.h"
#include "ui/Image.h"
#include "ui/PropertyDescription.h"

namespace tarn::test
{
namespace
{

using host::gfx::Blend;
using host::gfx::BlendOp;
using host::gfx::RenderState;

class TarnImageBoxDraw : public lumenui_test::ImageFixture
{
protected:
    // What the render state held at the one draw recorded since the last call: the last change logged before
    // the draw, or else the value it had all along.
    std::uint32_t stateAtDraw(RenderState state) const
    {
        const std::string prefix = std::string("SetRenderState ") + host::gfx::toString(state) + " ";
        std::uint32_t value = renderState(state);
        for (const std::string& call : setup->log.calls)
        {
            if (call.rfind("DrawPrimitiveUP", 0) == 0)
            {
                return value;
            }
            if (call.rfind(prefix, 0) == 0)
            {
                value = static_cast<std::uint32_t>(std::stoul(call.substr(prefix.size())));
            }
        }
        ADD_FAILURE() << "nothing was drawn";
        return 0;
    }

    struct Blending
    {
        BlendOp op;
        Blend src;
        Blend dest;
    };

    // Draws the object alone and tells the blending its draw used.
    Blending drawnBlending(lumenui::Object& object)
    {
        setup->log.clear();
        object.draw();
        return {static_cast<BlendOp>(stateAtDraw(RenderState::BlendOp)),
                static_cast<Blend>(stateAtDraw(RenderState::SrcBlend)),
                static_cast<Blend>(stateAtDraw(RenderState::DestBlend))};
    }

    static void expectBlending(const Blending& drawn, const Blending& expected, const char* label)
    {
        EXPECT_EQ(static_cast<int>(drawn.op), static_cast<int>(expected.op)) << label;
        EXPECT_EQ(static_cast<int>(drawn.src), static_cast<int>(expected.src)) << label;
        EXPECT_EQ(static_cast<int>(drawn.dest), static_cast<int>(expected.dest)) << label;
    }
};

TEST_F(TarnImageBoxDraw, TheOverrideBlendsTheDrawAndTheSharedImageKeepsItsOwnMode)
{
    struct Case
    {
        const char* label;
        lumen::BlendMode own;
        const char* override;
        Blending drawn;
    };
    const Blending alpha{BlendOp::Add, Blend::SrcAlpha, Blend::InvSrcAlpha};
    const Blending add{BlendOp::Add, Blend::SrcAlpha, Blend::One};
    const Blending subtract{BlendOp::RevSubtract, Blend::SrcAlpha, Blend::One};
    const Blending overwrite{BlendOp::Add, Blend::One, Blend::Zero};
    const Case cases[] = {
        {"no override keeps the image's subtract", lumen::BlendMode::Subtract, "default", subtract},
        {"add over the image's subtract", lumen::BlendMode::Subtract, "add", add},
        {"alpha over the image's add", lumen::BlendMode::Add, "alpha", alpha},
        {"subtract over the default", lumen::BlendMode::Default, "subtract", subtract},
        {"overwrite over the default", lumen::BlendMode::Default, "overwrite", overwrite},
    };
    const std::uint32_t destBefore = renderState(RenderState::DestBlend);
    for (const Case& c : cases)
    {
        lumenui::Image image(makeTexture(32, 32), "shared", planar::Rectangle(0, 0, 32, 32));
        image.setBlendMode(c.own);
        TarnImageBox overridden("overridden");
        TarnImageBox plain("plain");
        overridden.setImage(&image);
        plain.setImage(&image);
        ASSERT_TRUE(overridden.setProperty("blendModeOverride", c.override)) << c.label;

        expectBlending(drawnBlending(overridden), c.drawn, c.label);
        EXPECT_EQ(image.getBlendMode(), c.own) << c.label;
        // Another box showing the same image draws it with the image's own mode after the override's draw.
        const Blending own = c.own == lumen::BlendMode::Subtract ? subtract
                             : c.own == lumen::BlendMode::Add    ? add
                                                                 : alpha;
        expectBlending(drawnBlending(plain), own, c.label);
        // A copy draws with the override too.
        const std::unique_ptr<TarnImageBox> copy(overridden.clone());
        EXPECT_EQ(copy->getProperty("blendModeOverride"), c.override) << c.label;
        expectBlending(drawnBlending(*copy), c.drawn, c.label);
    }
    EXPECT_EQ(renderState(RenderState::DestBlend), destBefore);
}

TEST_F(TarnImageBoxDraw, TheOverrideTakesTheFiveWordsAndKeepsItsModeOnAnUnknownOne)
{
    TarnImageBox box("pond");
    EXPECT_EQ(box.getProperty("blendModeOverride"), "default");
    for (const char* word : {"alpha", "add", "subtract", "overwrite", "default"})
    {
        EXPECT_TRUE(box.setProperty("blendModeOverride", word));
        EXPECT_EQ(box.getProperty("blendModeOverride"), word);
    }
    ASSERT_TRUE(box.setProperty("blendModeOverride", "add"));
    EXPECT_EQ(box.getBlendModeOverride(), 2);

    // An unknown word is answered (no second warning from the framework) but changes nothing.
    EXPECT_TRUE(box.setProperty("blendModeOverride", "screen"));
    EXPECT_EQ(box.getProperty("blendModeOverride"), "add");
    EXPECT_TRUE(log.contains("tarn", "Value 'screen' does not exist for property 'blendModeOverride' in 'pond'!"));
    EXPECT_FALSE(log.all().contains("Could not set property")) << log.all();

    // The image box's own properties still reach it; the class keeps the framework's name.
    EXPECT_TRUE(box.setProperty("visible", "0"));
    EXPECT_FALSE(box.isVisible());
    EXPECT_FALSE(box.setProperty("no_such_property", "1"));
    EXPECT_EQ(box.getClassName(), "ImageBox");
    const harray<lumenui::PropertyDescription> descriptions = box.getPropertyDescriptions();
    EXPECT_TRUE(descriptions.contains(
        lumenui::PropertyDescription("blendModeOverride", lumenui::PropertyDescription::ENUM)));
    EXPECT_TRUE(descriptions.contains(lumenui::PropertyDescription("image", lumenui::PropertyDescription::STRING)));
}

} // namespace
} // namespace tarn::test
