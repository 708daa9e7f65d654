// Message delivery shared by every window backend.
#include "host/window/Window.h"

#include <cmath>

namespace host::window
{

Window::~Window() = default;

void Window::setProcedure(Procedure p)
{
    procedure = std::move(p);
}

int Window::pump(int maxMessages)
{
    // A destroyed window neither fetches nor delivers, so its procedure hears nothing more from
    // pump.
    if (destroyed)
        return 0;
    fetch();
    int delivered = 0;
    // The procedure may call destroy from inside deliver, so the flag is tested again before each
    // message.
    while (delivered < maxMessages && !queue.empty() && !destroyed)
    {
        // Copied and removed before delivery, because the procedure may post to or clear the
        // queue, which would leave a reference into it dangling.
        const Message m = queue.front();
        queue.pop_front();
        deliver(m);
        ++delivered;
    }
    return delivered;
}

std::size_t Window::pending()
{
    if (!destroyed)
        fetch();
    return queue.size();
}

void Window::deliver(const Message& m)
{
    // Updated before the procedure runs and even without one, so isActive() already gives the new
    // state while Activate is handled.
    if (m.kind == MessageKind::Activate)
        active = m.activation != Inactive;
    if (m.kind == MessageKind::Size)
    {
        if (m.size == SizeKind::Minimized)
        {
            lastSize = {-1, -1}; // the restore that follows must be told
        }
        else
        {
            // The system repeats sizes it has already been told about; one message per change is enough.
            if (m.x == lastSize.width && m.y == lastSize.height && m.size == SizeKind::Restored)
                return;
            // A maximized size is recorded too but is delivered even when it repeats; only a
            // repeated Restored size is dropped above.
            lastSize = {m.x, m.y};
        }
    }
    if (!procedure)
        return;
    if (m.kind == MessageKind::MouseMove)
    {
        Message setCursor;
        setCursor.kind = MessageKind::SetCursor;
        setCursor.x = m.x;
        setCursor.y = m.y;
        const Extent size = clientSize();
        // The right and bottom edges are exclusive: in a client 640 wide, x = 639 is inside and x
        // = 640 is not.
        setCursor.inClient = m.x >= 0 && m.y >= 0 && m.x < size.width && m.y < size.height;
        procedure(setCursor);
    }
    procedure(m);
}

Extent Window::drawableSize() const
{
    if (fakedScale > 0)
    {
        Extent client = clientSize();
        return {client.width * fakedScale, client.height * fakedScale};
    }
    Extent drawable = systemDrawableSize();
    return drawable.width > 0 && drawable.height > 0 ? drawable : clientSize();
}

Point Window::toDrawable(Point client) const
{
    Extent from = clientSize();
    Extent to = drawableSize();
    if (from.width <= 0 || from.height <= 0 || (from.width == to.width && from.height == to.height))
        return client;
    // Rounded down, so a position left of or above the client area stays outside it.
    auto scale = [](int v, int a, int b) { return static_cast<int>(std::floor(double(v) * b / a)); };
    // From 1500 to 1000 wide, x = -1 gives -0.67 and becomes -1; plain truncation would give 0,
    // which lies inside.
    Point result{scale(client.x, from.width, to.width), scale(client.y, from.height, to.height)};
    return result;
}

void Window::deliverSize(SizeKind kind, int width, int height)
{
    Message m;
    m.kind = MessageKind::Size;
    m.size = kind;
    m.x = width;
    m.y = height;
    deliver(m);
}

void Window::destroy()
{
    if (destroyed)
        return;
    // Activate precedes Destroy, and both reach the procedure while the system window still
    // exists; whatever is still queued is then dropped undelivered.
    if (active)
    {
        Message deactivate;
        deactivate.kind = MessageKind::Activate;
        deactivate.activation = Inactive;
        deliver(deactivate);
    }
    Message gone;
    gone.kind = MessageKind::Destroy;
    deliver(gone);
    destroyed = true;
    queue.clear();
    destroyNative();
}

} // namespace host::window
