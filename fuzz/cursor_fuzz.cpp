// Decoding cursor, icon and animated cursor files; decoded frames must hold the pixels they claim.
#include "fuzz/FuzzSupport.h"
#include "host/window/Cursor.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    host::window::CursorImage image;
    std::string error;
    if (host::window::decodeCursor(data, size, image, error))
    {
        for (const host::window::CursorFrame& frame : image.frames)
        {
            if (frame.rgba.size() != static_cast<std::size_t>(frame.width) * frame.height * 4)
            {
                std::abort();
            }
        }
        for (const host::window::CursorImage::Step& step : image.steps)
        {
            if (step.frame < 0 || static_cast<std::size_t>(step.frame) >= image.frames.size())
            {
                std::abort();
            }
        }
    }
    else if (error.empty())
    {
        std::abort(); // a refusal always says why
    }
    return 0;
}
