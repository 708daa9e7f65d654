// Reading a particle file into a system through the particle library's cache, on the recording device, then
// copying it, running it for a few steps and drawing it. A 2 x 2 picture "t.png" lets texture definitions load.
#include <cstdlib>
#include <memory>

#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hrand.h"
#include "base/hresource.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/RecordingStage.h"
#include "particles/Space.h"
#include "particles/System.h"
#include "particles/lumenparticle.h"
#include "platform/lumen.h"

using tarn::fuzz::makeRenderSystem;
using tarn::fuzz::picture;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    makeRenderSystem();
    const std::string path = tarn::fuzz::writeInput(data, size, "input.xml");
    tarn::fuzz::writeInput(picture, sizeof(picture), "t.png");
    stratum::Resource::setWorkingDirectory(stratum::Path::directoryOf(path.c_str()));
    stratum::seedRand15(1);
    lumenparticle::init();
    try
    {
        std::unique_ptr<lumenparticle::System> loaded(lumenparticle::loadSystem("input.xml"));
        std::unique_ptr<lumenparticle::System> copy(new lumenparticle::System(*loaded));
        for (int i = 0; i < 4; ++i)
        {
            for (lumenparticle::Space* space : copy->getSpaces())
            {
                space->update(0.1f);
            }
            copy->draw(lumen::Color(255, 255, 255, 200), planar::Vector2(10.0f, 10.0f));
        }
    }
    catch (const stratum::_Exception&)
    {
        // Malformed particle files are refused with an exception; that is the expected outcome.
    }
    lumenparticle::destroy();
    lumen::RenderSystem::waitForAsyncTextures();
    return 0;
}
