// Creation and destruction of the process's text renderer.
#include "text/scrib.h"

#include "base/hlog.h"
#include "text/Renderer.h"

namespace scrib
{

Renderer* mainRenderer = nullptr;

void init()
{
    stratum::Log::writePlain("scrib", "Initializing Scrib.");
    mainRenderer = new Renderer();
}

void destroy()
{
    if (mainRenderer != nullptr)
    {
        stratum::Log::writePlain("scrib", "Destroying Scrib.");
        delete mainRenderer;
        mainRenderer = nullptr;
    }
}

} // namespace scrib
