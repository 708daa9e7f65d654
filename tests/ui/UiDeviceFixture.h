// The render system on the recording device over a display-less 1024 x 768 window, for drawing tests without
// a GPU.
#pragma once

#include "tests/platform/RenderFixture.h"

namespace tarn::test
{

class UiDeviceFixture : public lumen_test::RenderFixture
{
protected:
    UiDeviceFixture()
    {
        width = 1024;
        height = 768;
    }
};

} // namespace tarn::test
