// Loading a dataset file into a dataset of the UI framework, on the recording device. The input is also the object
// include file "inc.xml" and the dataset include "more.dts", so includes of any depth (and cycles) are reached; a
// 2 x 2 picture "t.png" lets textures load.
#include <fstream>
#include <memory>

#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hresource.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/RecordingStage.h"
#include "platform/lumen.h"
#include "ui/Dataset.h"
#include "ui/lumenui.h"

using tarn::fuzz::makeRenderSystem;
using tarn::fuzz::picture;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    makeRenderSystem();
    const std::string path = tarn::fuzz::writeInput(data, size, "input.dts");
    tarn::fuzz::writeInput(data, size, "inc.xml");
    tarn::fuzz::writeInput(data, size, "more.dts");
    tarn::fuzz::writeInput(picture, sizeof(picture), "t.png");
    stratum::Resource::setWorkingDirectory(stratum::Path::directoryOf(path.c_str()));
    lumenui::init();
    try
    {
        lumenui::Dataset* dataset = new lumenui::Dataset("input.dts");
        dataset->load();
        dataset->processEvents();
        dataset->update(0.1f);
    }
    catch (const stratum::_Exception&)
    {
        // Malformed datasets are refused with an exception; that is the expected outcome.
    }
    lumen::RenderSystem::waitForAsyncTextures();
    lumenui::destroy();
    return 0;
}
