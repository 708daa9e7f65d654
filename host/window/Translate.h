// Translation of SDL events into window messages: a pure function of the event, the context and the touch state.
#pragma once

#include "host/window/Message.h"

#include <cstdint>
#include <vector>

union SDL_Event;

namespace host::window
{

// What the translation needs to know about the window besides the event itself.
struct TranslateContext
{
    std::uint16_t keymod = 0; // SDL modifier state when the event is translated
    int clientWidth = 0;
    int clientHeight = 0;
};

// Fingers seen so far, used to turn touches into gesture messages.
struct TouchState
{
    struct Finger
    {
        std::int64_t id;
        float x, y;
    };
    std::vector<Finger> fingers;
    int maxFingers = 0;
    std::uint32_t startTicks = 0;
    float travel = 0.0f; // summed finger movement in normalised units
};

// Appends the messages for one event to out (none for events the window code does not handle).
void translateEvent(const SDL_Event& event, const TranslateContext& context, TouchState& touch,
                    std::vector<Message>& out);

// The SDL window id an event is meant for; 0 for events that concern every window (quit).
std::uint32_t eventWindowId(const SDL_Event& event);

// Virtual key code for an SDL key symbol, with the scancode as fallback for symbols of other layouts; 0 if none.
int virtualKeyFor(int sdlKeycode, int sdlScancode);

} // namespace host::window
