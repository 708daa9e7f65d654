// A particle object in a dataset drawn into an offscreen window on the GL device and compared with a reference
// picture worked out by hand (fixtures/screen/reference.png).
#include "particles/lumenparticle.h"
#include "particles/ui/lumenuiparticle.h"
#include "tests/ui/OffscreenScreen.h"

namespace
{

class ParticleScreenGLTest : public tarn::test::OffscreenScreenTest
{
protected:
    void SetUp() override
    {
        OffscreenScreenTest::SetUp();
        lumenparticle::init();
        lumenuiparticle::init();
    }

    void TearDown() override
    {
        lumenparticle::destroy();
        OffscreenScreenTest::TearDown();
    }
};

TEST_F(ParticleScreenGLTest, DrawsLikeTheReferencePicture)
{
    std::unique_ptr<lumen::Image> picture = drawDataset("screen/screen.dts", 0.1f);
    ASSERT_NE(picture, nullptr);
    expectLikeReference(*picture, "screen/reference.png");
}

} // namespace
