// The display-less window system used by tests.
#include "host/window/NullPlatform.h"

#include "host/window/Cursor.h"

#include <algorithm>

namespace host::window
{

// Models windows as plain records in memory, with no display behind them. Window and platform
// refer to each other: the constructor enters the window in the platform's live list and
// destroyNative takes it out. The platform's destructor clears the pointer in windows that outlive
// it, so either side may go first.
NullWindow::NullWindow(NullPlatform& platform, const WindowParams& params)
    : owner(&platform), currentTitle(params.title),
      currentStyle(params.style), origin{params.x, params.y}, size{params.width, params.height}
{
    owner->live.push_back(this);
}

NullWindow::~NullWindow()
{
    // Dropping the object without destroy tells nobody.
    setProcedure(nullptr);
    destroy();
}

void NullWindow::setGeometry(int x, int y, int width, int height)
{
    origin = {x, y};
    size = {width, height};
    deliverSize(SizeKind::Restored, width, height);
}

void NullWindow::show()
{
    shown = true;
    deliverSize(SizeKind::Restored, size.width, size.height);
}

void NullWindow::destroyNative()
{
    shown = false;
    captured = false;
    // Null once the platform is gone or this has already run, and then there is no list to leave.
    if (owner)
    {
        auto& live = owner->live;
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
        owner = nullptr;
    }
}

NullPlatform::NullPlatform() : arrow(std::make_unique<Cursor>(CursorImage{})) {}

NullPlatform::~NullPlatform()
{
    for (NullWindow* w : live)
        w->owner = nullptr;
}

std::unique_ptr<Window> NullPlatform::createWindow(const WindowParams& params, std::string& error)
{
    if (failNextWindow)
    {
        // The refusal is used up by one call; the next creation succeeds again.
        failNextWindow = false;
        error = "window creation refused";
        return nullptr;
    }
    return std::make_unique<NullWindow>(*this, params);
}

std::unique_ptr<Cursor> NullPlatform::makeCursor(CursorImage image, std::string&)
{
    return std::make_unique<Cursor>(std::move(image));
}

} // namespace host::window
