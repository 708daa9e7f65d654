// Translation of SDL events into window messages.
#include "host/window/Translate.h"

#include "host/window/Keys.h"

#include <SDL.h>

#include <cmath>

namespace host::window
{
namespace
{

// Longest press and largest summed finger travel that still count as a two-finger tap.
constexpr std::uint32_t TapMaxTicks = 300;
// Finger positions are fractions of the window's width and height, so 0.03 is about three percent
// of it. All fingers share the allowance: two fingers that each slide 0.02 add up to 0.04 and are
// no tap.
constexpr float TapMaxTravel = 0.03f;

struct KeyMapping
{
    SDL_Keycode sym;
    int key;
};

// Searched from the top after the letter, digit, function key and keypad digit ranges have been
// tried. Left and right modifiers share one code, as do both Enter keys, so the receiver cannot
// tell them apart.
constexpr KeyMapping keyTable[] = {
    {SDLK_BACKSPACE, key::Back},
    {SDLK_TAB, key::Tab},
    {SDLK_CLEAR, key::Clear},
    {SDLK_RETURN, key::Return},
    {SDLK_KP_ENTER, key::Return},
    {SDLK_LSHIFT, key::Shift},
    {SDLK_RSHIFT, key::Shift},
    {SDLK_LCTRL, key::Control},
    {SDLK_RCTRL, key::Control},
    {SDLK_LALT, key::Menu},
    {SDLK_RALT, key::Menu},
    {SDLK_PAUSE, key::Pause},
    {SDLK_CAPSLOCK, key::Capital},
    {SDLK_ESCAPE, key::Escape},
    {SDLK_SPACE, key::Space},
    {SDLK_PAGEUP, key::Prior},
    {SDLK_PAGEDOWN, key::Next},
    {SDLK_END, key::End},
    {SDLK_HOME, key::Home},
    {SDLK_LEFT, key::Left},
    {SDLK_UP, key::Up},
    {SDLK_RIGHT, key::Right},
    {SDLK_DOWN, key::Down},
    {SDLK_PRINTSCREEN, key::Snapshot},
    {SDLK_INSERT, key::Insert},
    {SDLK_DELETE, key::Delete},
    {SDLK_LGUI, key::LWin},
    {SDLK_RGUI, key::RWin},
    {SDLK_APPLICATION, key::Apps},
    {SDLK_KP_MULTIPLY, key::Multiply},
    {SDLK_KP_PLUS, key::Add},
    {SDLK_KP_MINUS, key::Subtract},
    {SDLK_KP_PERIOD, key::Decimal},
    {SDLK_KP_DIVIDE, key::Divide},
    {SDLK_NUMLOCKCLEAR, key::NumLock},
    {SDLK_SCROLLLOCK, key::Scroll},
    {SDLK_SEMICOLON, key::Semicolon},
    {SDLK_EQUALS, key::Plus},
    {SDLK_COMMA, key::Comma},
    {SDLK_MINUS, key::Minus},
    {SDLK_PERIOD, key::Period},
    {SDLK_SLASH, key::Slash},
    {SDLK_BACKQUOTE, key::Grave},
    {SDLK_LEFTBRACKET, key::LeftBracket},
    {SDLK_BACKSLASH, key::Backslash},
    {SDLK_RIGHTBRACKET, key::RightBracket},
    {SDLK_QUOTE, key::Quote},
};

// Goes by the key's place on the board, not by what it types: on a Cyrillic layout the key at
// SDL_SCANCODE_A has a symbol outside the tables, yet still becomes key::A.
int virtualKeyForScancode(int sc)
{
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return key::A + (sc - SDL_SCANCODE_A);
    // SDL numbers the digit scancodes 1 to 9 and then 0, so zero needs its own test below.
    // SDL_SCANCODE_3 gives Digit0 + 1 + 2.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return key::Digit0 + 1 + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0)
        return key::Digit0;
    return 0;
}

// Characters that key presses produce without a text event (the control characters of editing keys).
std::uint16_t controlCharFor(int vk)
{
    switch (vk)
    {
    case key::Back:
        return 8;
    case key::Tab:
        return 9;
    case key::Return:
        return 13;
    case key::Escape:
        return 27;
    default:
        return 0;
    }
}

// Decodes zero-terminated UTF-8 and appends one Char message per UTF-16 unit. A malformed sequence
// is dropped without a replacement character, and the text around it still comes through.
void appendUtf16(const char* text, std::vector<Message>& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0)
    {
        std::uint32_t cp = 0;
        int extra = 0;
        if (*p < 0x80)
        {
            cp = *p;
        }
        else if ((*p & 0xE0) == 0xC0)
        {
            // The mask strips the length marker and leaves the top bits of the character. For the
            // bytes C3 A9 this gives 3, and the loop below makes (3 << 6) | 0x29 = 0xE9.
            cp = *p & 0x1F;
            extra = 1;
        }
        else if ((*p & 0xF0) == 0xE0)
        {
            cp = *p & 0x0F;
            extra = 2;
        }
        else if ((*p & 0xF8) == 0xF0)
        {
            cp = *p & 0x07;
            extra = 3;
        }
        else
        {
            ++p; // stray continuation or invalid lead byte
            continue;
        }
        ++p;
        bool valid = true;
        for (int i = 0; i < extra; ++i)
        {
            // The terminating zero fails this test too, so a sequence cut short does not read past
            // the end of the text. The pointer stays on the offending byte, which is then tried as
            // the start of a new character.
            if ((*p & 0xC0) != 0x80)
            {
                valid = false;
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
            ++p;
        }
        // Surrogate values and anything above 0x10FFFF are no characters and have no UTF-16 form.
        // The pointer has already moved past their bytes, so the loop still advances.
        if (!valid || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            continue;
        Message m;
        m.kind = MessageKind::Char;
        if (cp >= 0x10000)
        {
            // Above 0xFFFF a character takes two messages, high surrogate first. U+1F600 leaves
            // 0xF600 here: the upper bits 0x3D give D83D, the lower ten bits 0x200 give DE00.
            cp -= 0x10000;
            m.unit = static_cast<std::uint16_t>(0xD800 + (cp >> 10));
            out.push_back(m);
            m.unit = static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF));
            out.push_back(m);
        }
        else
        {
            m.unit = static_cast<std::uint16_t>(cp);
            out.push_back(m);
        }
    }
}

// A key without a virtual key code yields nothing. Printable characters do not come from here but
// from SDL's text events; only the editing keys add their own Char.
void translateKey(const SDL_KeyboardEvent& e, std::vector<Message>& out)
{
    const int vk = virtualKeyFor(e.keysym.sym, e.keysym.scancode);
    if (vk == 0)
        return;
    const bool down = e.type == SDL_KEYDOWN;
    // The Alt key itself is tested as well, since its own release may no longer carry the Alt
    // modifier; otherwise a SysKeyDown could be followed by a plain KeyUp.
    const bool alt = (e.keysym.mod & KMOD_ALT) != 0 || vk == key::Menu;
    Message m;
    m.key = vk;
    if (down)
        m.kind = alt ? MessageKind::SysKeyDown : MessageKind::KeyDown;
    else
        m.kind = alt ? MessageKind::SysKeyUp : MessageKind::KeyUp;
    out.push_back(m);
    // The character follows its KeyDown, and Alt or Ctrl suppresses it: Ctrl+Tab is a key press
    // only. Repeats are not filtered, so a held Backspace keeps producing both messages.
    if (down && !alt && (e.keysym.mod & KMOD_CTRL) == 0)
    {
        if (const std::uint16_t c = controlCharFor(vk))
        {
            Message ch;
            ch.kind = MessageKind::Char;
            ch.unit = c;
            out.push_back(ch);
        }
    }
}

void translateWindowEvent(const SDL_WindowEvent& e, const TranslateContext& context, std::vector<Message>& out)
{
    Message m;
    switch (e.event)
    {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        m.kind = MessageKind::Size;
        m.size = SizeKind::Restored;
        m.x = e.data1;
        m.y = e.data2;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        m.kind = MessageKind::Size;
        m.size = SizeKind::Minimized;
        break;
    // These events carry no size of their own, so the client size read by the caller for this
    // event fills it in.
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        m.kind = MessageKind::Size;
        m.size = e.event == SDL_WINDOWEVENT_MAXIMIZED ? SizeKind::Maximized : SizeKind::Restored;
        m.x = context.clientWidth;
        m.y = context.clientHeight;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        m.kind = MessageKind::Activate;
        m.activation = Active;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        m.kind = MessageKind::Activate;
        m.activation = Inactive;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        m.kind = MessageKind::Close;
        break;
    // Among the events dropped here is SDL_WINDOWEVENT_RESIZED, which SDL sends after SIZE_CHANGED
    // for a resize from outside; handling both would report one resize twice.
    default:
        return;
    }
    out.push_back(m);
}

Message gestureMessage(Gesture g)
{
    Message m;
    m.kind = MessageKind::Gesture;
    m.gesture = g;
    return m;
}

// A gesture lasts from the first finger down to the last finger up. Its state lives in touch
// between calls, so one window's events must keep coming with the same TouchState, in order.
void translateFinger(const SDL_TouchFingerEvent& e, TouchState& touch, std::vector<Message>& out)
{
    auto it = touch.fingers.begin();
    while (it != touch.fingers.end() && it->id != e.fingerId)
        ++it;
    switch (e.type)
    {
    case SDL_FINGERDOWN:
        // A finger already down is not added again, since a second entry would outlive its release
        // and the gesture would never end.
        if (it != touch.fingers.end())
            return;
        // The counters are reset only here, so fingers that join later extend the same gesture and
        // its clock keeps running from the first touch.
        if (touch.fingers.empty())
        {
            Message notify;
            notify.kind = MessageKind::GestureNotify;
            out.push_back(notify);
            out.push_back(gestureMessage(Gesture::Begin));
            touch.maxFingers = 0;
            touch.travel = 0.0f;
            touch.startTicks = e.timestamp;
        }
        touch.fingers.push_back({e.fingerId, e.x, e.y});
        // The peak is kept because the list is already empty when the tap is judged.
        if (static_cast<int>(touch.fingers.size()) > touch.maxFingers)
            touch.maxFingers = static_cast<int>(touch.fingers.size());
        break;
    case SDL_FINGERMOTION:
        if (it == touch.fingers.end())
            return;
        // Path length, not distance from the start: moving 0.01 away and back counts as 0.02.
        touch.travel += std::fabs(e.x - it->x) + std::fabs(e.y - it->y);
        it->x = e.x;
        it->y = e.y;
        break;
    case SDL_FINGERUP:
        if (it == touch.fingers.end())
            return;
        touch.fingers.erase(it);
        if (touch.fingers.empty())
        {
            // Exactly two fingers at the peak; a third one rules the tap out. Down at tick 1000
            // and all up at 1250 is 250 ticks, short enough. The unsigned subtraction stays right
            // when the tick counter wraps. The tap comes before End.
            if (touch.maxFingers == 2 && e.timestamp - touch.startTicks <= TapMaxTicks && touch.travel <= TapMaxTravel)
                out.push_back(gestureMessage(Gesture::TwoFingerTap));
            out.push_back(gestureMessage(Gesture::End));
        }
        break;
    default:
        break;
    }
}

} // namespace

int virtualKeyFor(int sym, int scancode)
{
    if (sym >= 'a' && sym <= 'z')
        return key::A + (sym - 'a');
    if (sym >= '0' && sym <= '9')
        return key::Digit0 + (sym - '0');
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return key::F1 + (sym - SDLK_F1);
    // SDL's codes for F13 to F24 do not follow on from F12, hence a second range: F13 becomes F1 +
    // 12.
    if (sym >= SDLK_F13 && sym <= SDLK_F24)
        return key::F1 + 12 + (sym - SDLK_F13);
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return key::Numpad0 + 1 + (sym - SDLK_KP_1);
    if (sym == SDLK_KP_0)
        return key::Numpad0;
    for (const KeyMapping& m : keyTable)
    {
        if (m.sym == sym)
            return m.key;
    }
    return virtualKeyForScancode(scancode);
}

// pollEvents hands an event with id 0 to each window, so a window-bound event type that gets a
// translation needs its case here too.
std::uint32_t eventWindowId(const SDL_Event& e)
{
    switch (e.type)
    {
    case SDL_WINDOWEVENT:
        return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return e.key.windowID;
    case SDL_TEXTINPUT:
        return e.text.windowID;
    case SDL_MOUSEMOTION:
        return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return e.button.windowID;
    case SDL_MOUSEWHEEL:
        return e.wheel.windowID;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        return e.tfinger.windowID;
    default:
        return 0;
    }
}

void translateEvent(const SDL_Event& e, const TranslateContext& context, TouchState& touch, std::vector<Message>& out)
{
    Message m;
    switch (e.type)
    {
    case SDL_QUIT:
        m.kind = MessageKind::Close;
        out.push_back(m);
        break;
    case SDL_WINDOWEVENT:
        translateWindowEvent(e.window, context, out);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        translateKey(e.key, out);
        break;
    case SDL_TEXTINPUT:
        appendUtf16(e.text.text, out);
        break;
    case SDL_MOUSEMOTION:
        m.kind = MessageKind::MouseMove;
        m.x = e.motion.x;
        m.y = e.motion.y;
        m.shift = (context.keymod & KMOD_SHIFT) != 0;
        out.push_back(m);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // Other buttons leave the switch without a message.
        if (e.button.button == SDL_BUTTON_LEFT)
            m.kind = down ? MessageKind::LButtonDown : MessageKind::LButtonUp;
        else if (e.button.button == SDL_BUTTON_RIGHT)
            m.kind = down ? MessageKind::RButtonDown : MessageKind::RButtonUp;
        else
            break;
        m.x = e.button.x;
        m.y = e.button.y;
        m.shift = (context.keymod & KMOD_SHIFT) != 0;
        out.push_back(m);
        break;
    }
    case SDL_MOUSEWHEEL:
    {
        // A flipped wheel reports its amounts reversed; the sign turns them back, so both settings
        // give the same direction.
        const float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        // Fine-grained wheels report fractions of a notch; keep them in 120ths.
        const float preciseX = e.wheel.preciseX != 0.0f ? e.wheel.preciseX : static_cast<float>(e.wheel.x);
        // A precise value of zero falls back to the whole notches.
        const float preciseY = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
        m.x = e.wheel.mouseX;
        m.y = e.wheel.mouseY;
        m.shift = (context.keymod & KMOD_SHIFT) != 0;
        // A quarter notch becomes 30, or -30 when flipped. Amounts that round to zero send
        // nothing.
        const int dy = static_cast<int>(std::lround(sign * preciseY * WheelDelta));
        const int dx = static_cast<int>(std::lround(sign * preciseX * WheelDelta));
        // A diagonal scroll gives two messages, vertical first, with the same position and shift
        // state.
        if (dy != 0)
        {
            m.kind = MessageKind::MouseWheel;
            m.wheel = dy;
            out.push_back(m);
        }
        if (dx != 0)
        {
            m.kind = MessageKind::MouseHWheel;
            m.wheel = dx;
            out.push_back(m);
        }
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        translateFinger(e.tfinger, touch, out);
        break;
    default:
        break;
    }
}

} // namespace host::window
