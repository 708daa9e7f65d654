// One window message, shaped like the messages the window code was written against.
#pragma once

#include <cstdint>

namespace host::window
{

enum class MessageKind : std::uint8_t
{
    Destroy,    // the window is going away (delivered during destroy)
    Activate,   // activation changed; see Message::activation
    Close,      // the user asked to close the window
    SetCursor,  // sent before each mouse move; the handler sets the cursor shape
    KeyDown,    // key pressed without Alt
    KeyUp,      // key released without Alt
    SysKeyDown, // Alt itself or a key pressed while Alt is held
    SysKeyUp,   // Alt itself or a key released while Alt is held
    Char,       // one UTF-16 unit of typed text
    MouseMove,  // pointer moved; x, y in client pixels
    LButtonDown,
    LButtonUp,
    RButtonDown,
    RButtonUp,
    MouseWheel,    // vertical wheel; wheel > 0 when turned away from the user
    MouseHWheel,   // horizontal wheel; wheel > 0 when tilted to the right
    Size,          // client size changed; see Message::size, x (width), y (height)
    EnterSizeMove, // the user started dragging the frame
    ExitSizeMove,  // the user stopped dragging the frame
    GestureNotify, // a touch gesture is about to start
    Gesture,       // gesture step; see Message::gesture
    Fullscreen,    // the window manager put the window in (x = 1) or out of (x = 0) its fullscreen state unasked
};

// Activation values.
constexpr int Inactive = 0;
constexpr int Active = 1;
constexpr int ClickActive = 2;

// One wheel notch.
constexpr int WheelDelta = 120;

enum class SizeKind : std::uint8_t
{
    Restored = 0,
    Minimized = 1,
    Maximized = 2,
};

// Gesture identifiers.
enum class Gesture : std::uint8_t
{
    Begin = 1,
    End = 2,
    TwoFingerTap = 6,
};

struct Message
{
    MessageKind kind = MessageKind::Destroy;
    int key = 0;            // virtual key code (key messages)
    std::uint16_t unit = 0; // UTF-16 unit (Char)
    int x = 0;              // client pixels (mouse messages) or new client width (Size)
    int y = 0;              // client pixels (mouse messages) or new client height (Size)
    int wheel = 0;          // signed amount in 120ths of a notch (wheel messages)
    bool shift = false;     // Shift held (mouse and wheel messages)
    SizeKind size = SizeKind::Restored;
    int activation = Inactive;
    Gesture gesture = Gesture::Begin;
    bool inClient = true; // SetCursor: the pointer is over the client area
};

} // namespace host::window
