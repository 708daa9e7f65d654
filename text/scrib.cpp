// Creation and destruction of the process's text renderer.
#include "text/scrib.h"

#include "text/Renderer.h"
#include "text/scribLog.h"

namespace scrib
{

Renderer* mainRenderer = nullptr;

void init()
{
    logPlain("scrib", "Initializing Scrib.");
    mainRenderer = new Renderer();
}

void destroy()
{
    if (mainRenderer != nullptr)
    {
        logPlain("scrib", "Destroying Scrib.");
        delete mainRenderer;
        mainRenderer = nullptr;
    }
}

} // namespace scrib
