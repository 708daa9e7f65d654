// A dataset read from the fixtures (a background, a tiled floor, a nine-patch panel, a composite badge and an image
// button) drawn into an offscreen window on the GL device and compared with its reference picture.
#include "tests/ui/OffscreenScreen.h"

#include <cstdio>
#include <cstdlib>

namespace
{

class DatasetScreenGLTest : public tarn::test::OffscreenScreenTest
{
};

TEST_F(DatasetScreenGLTest, DrawsLikeTheReferencePicture)
{
    std::unique_ptr<lumen::Image> picture = drawDataset("screen/screen.dts", 0.0f);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->width, WIDTH);
    ASSERT_EQ(picture->height, HEIGHT);
    // Writes the drawn pixels (raw RGBA rows) for making a new reference after a checked change.
    if (const char* dump = std::getenv("TARN_DATASET_SCREEN_DUMP"))
    {
        if (FILE* out = std::fopen(dump, "wb"))
        {
            std::fwrite(picture->data, 1, 80 * 60 * 4, out);
            std::fclose(out);
        }
    }
    expectLikeReference(*picture, "screen/reference.png");
}

} // namespace
