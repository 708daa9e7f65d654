// The SDL event translator, on hand-built events.
#include "host/window/Keys.h"
#include "host/window/Translate.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

using namespace host::window;

namespace
{

// Hand-built SDL events go through translateEvent, and the messages that come out are compared
// field by field with a list of expected ones. One group of builders makes the events, with window
// id 3 in each, and another makes the messages; a message builder starts from a default Message
// and sets just the fields its kind carries, so a stray value in another compared field fails the
// case. Single events run with a fresh context and touch state per case. Touch cases keep one
// TouchState over a whole run of events, because a gesture is spread over several of them.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod, SDL_Scancode sc = SDL_SCANCODE_UNKNOWN)
{
    SDL_Event e{};
    e.type = type;
    e.key.windowID = 3;
    // The state follows the type, so a case cannot pair a key press with a released state.
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    // These modifiers travel in the event itself and are separate from the keymod of the context,
    // which the key cases leave at 0.
    e.key.keysym.mod = mod;
    return e;
}

// SDL puts the new width and height in the two data values of a size change. The other window
// events leave them at 0, so the 800 by 600 expected for maximised and restored has to come from
// the context.
SDL_Event windowEvent(Uint8 what, int a = 0, int b = 0)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = 3;
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

// Whole and precise amounts are given apart because they can differ: half a notch is 0 whole and
// 0.5 precise, and must still give a message.
SDL_Event wheelEvent(int x, int y, float px, float py, Uint32 direction)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = 3;
    e.wheel.x = x;
    e.wheel.y = y;
    e.wheel.preciseX = px;
    e.wheel.preciseY = py;
    e.wheel.direction = direction;
    // wheelMsg holds the same 10 and 20, so the wheel cases also check that the pointer position
    // is carried over.
    e.wheel.mouseX = 10;
    e.wheel.mouseY = 20;
    return e;
}

// The button's state field is not set here, so press and release are told apart by the event type.
SDL_Event buttonEvent(Uint32 type, Uint8 button, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    e.button.windowID = 3;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event textEvent(const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = 3;
    // The copy is cut to the event's fixed buffer and always ends in a zero byte. The texts used
    // here are at most four bytes long, so none is cut.
    SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
    return e;
}

// SDL gives finger positions as fractions of the window, not pixels, and timestamps in
// milliseconds. Passing the time in lets a long hold be tested without waiting.
SDL_Event fingerEvent(Uint32 type, SDL_FingerID id, float x, float y, Uint32 ticks)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.timestamp = ticks;
    e.tfinger.windowID = 3;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

Message msg(MessageKind kind)
{
    Message m;
    m.kind = kind;
    return m;
}

// Letters are expected as their capital whether shift is held or not: SDLK_a gives 'A', and the
// case of typed text shows up in the Char messages instead.
Message keyMsg(MessageKind kind, int key)
{
    Message m = msg(kind);
    m.key = key;
    return m;
}

// One message carries one 16-bit unit, so a character beyond that range needs two of them in the
// expected list.
Message charMsg(std::uint16_t unit)
{
    Message m = msg(MessageKind::Char);
    m.unit = unit;
    return m;
}

// A full notch counts 120 and the amount is signed: two notches towards the user give -240, half a
// notch away gives 60, and a flipped wheel turns 120 into -120.
Message wheelMsg(MessageKind kind, int amount, bool shift)
{
    Message m = msg(kind);
    m.wheel = amount;
    m.shift = shift;
    m.x = 10;
    m.y = 20;
    return m;
}

Message pointMsg(MessageKind kind, int x, int y)
{
    Message m = msg(kind);
    m.x = x;
    m.y = y;
    return m;
}

// A Size message carries the width in x and the height in y, the same fields that hold a position
// in mouse messages.
Message sizeMsg(SizeKind kind, int w, int h)
{
    Message m = msg(MessageKind::Size);
    m.size = kind;
    m.x = w;
    m.y = h;
    return m;
}

Message activateMsg(int value)
{
    Message m = msg(MessageKind::Activate);
    m.activation = value;
    return m;
}

Message gestureMsg(Gesture g)
{
    Message m = msg(MessageKind::Gesture);
    m.gesture = g;
    return m;
}

void expectSame(const std::vector<Message>& expected, const std::vector<Message>& actual, const std::string& what)
{
    // Unequal lengths end this helper at once, which keeps the index below valid in both lists.
    // The assertion returns from the helper alone, so the caller goes on with its next case.
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const Message& a = expected[i];
        const Message& b = actual[i];
        // Enum values are compared as integers so that a failure prints readable numbers. A field
        // added to Message needs its own line here, or no case will notice a wrong value in it.
        EXPECT_EQ(static_cast<int>(a.kind), static_cast<int>(b.kind)) << what << " #" << i;
        EXPECT_EQ(a.key, b.key) << what << " #" << i;
        EXPECT_EQ(a.unit, b.unit) << what << " #" << i;
        EXPECT_EQ(a.x, b.x) << what << " #" << i;
        EXPECT_EQ(a.y, b.y) << what << " #" << i;
        EXPECT_EQ(a.wheel, b.wheel) << what << " #" << i;
        EXPECT_EQ(a.shift, b.shift) << what << " #" << i;
        EXPECT_EQ(static_cast<int>(a.size), static_cast<int>(b.size)) << what << " #" << i;
        EXPECT_EQ(a.activation, b.activation) << what << " #" << i;
        EXPECT_EQ(static_cast<int>(a.gesture), static_cast<int>(b.gesture)) << what << " #" << i;
    }
}

struct Case
{
    const char* name;
    SDL_Event event;
    // Modifier state handed over through the context. A wheel event has no modifiers of its own,
    // so this is how the shift case makes its shift known.
    std::uint16_t keymod;
    // In order of delivery; an empty list means that the event must give no message at all.
    std::vector<Message> expected;
};

} // namespace

// Alt turns a key into its Sys form and holds back its character: plain enter gives KeyDown and
// Char 13, but under Alt only SysKeyDown. Alt itself is a Sys key too, even on release, when its
// modifier bit is already clear. Control holds back the character of backspace, but the key
// message stays.
TEST(Translate, EventsBecomeTheirMessages)
{
    // Text is decoded from UTF-8 into 16-bit units. C3 A9 gives 0xE9. F0 9F 98 80 is 0x1F600; less
    // 0x10000 that leaves 0xF600, whose upper ten bits 0x3D give 0xD83D and lower ten bits 0x200
    // give 0xDE00. A broken byte is dropped alone: the x after a cut-off C3 still arrives.
    const Case cases[] = {
        {"letter", keyEvent(SDL_KEYDOWN, SDLK_a, KMOD_NONE), 0, {keyMsg(MessageKind::KeyDown, 'A')}},
        {"letter with shift", keyEvent(SDL_KEYDOWN, SDLK_q, KMOD_LSHIFT), 0, {keyMsg(MessageKind::KeyDown, 'Q')}},
        {"letter up", keyEvent(SDL_KEYUP, SDLK_z, KMOD_NONE), 0, {keyMsg(MessageKind::KeyUp, 'Z')}},
        {"other layout falls back to the key position",
         keyEvent(SDL_KEYDOWN, 0xE9, KMOD_NONE, SDL_SCANCODE_2),
         0,
         {keyMsg(MessageKind::KeyDown, '2')}},
        {"alt itself", keyEvent(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT), 0, {keyMsg(MessageKind::SysKeyDown, key::Menu)}},
        {"alt released", keyEvent(SDL_KEYUP, SDLK_RALT, KMOD_NONE), 0, {keyMsg(MessageKind::SysKeyUp, key::Menu)}},
        {"F4 under alt", keyEvent(SDL_KEYDOWN, SDLK_F4, KMOD_LALT), 0, {keyMsg(MessageKind::SysKeyDown, key::F4)}},
        {"enter under alt gives no character",
         keyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_RALT),
         0,
         {keyMsg(MessageKind::SysKeyDown, key::Return)}},
        {"F4 released under alt", keyEvent(SDL_KEYUP, SDLK_F4, KMOD_LALT), 0, {keyMsg(MessageKind::SysKeyUp, key::F4)}},
        {"enter types a carriage return",
         keyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE),
         0,
         {keyMsg(MessageKind::KeyDown, key::Return), charMsg(13)}},
        {"keypad enter",
         keyEvent(SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_NONE),
         0,
         {keyMsg(MessageKind::KeyDown, key::Return), charMsg(13)}},
        {"backspace",
         keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, KMOD_NONE),
         0,
         {keyMsg(MessageKind::KeyDown, key::Back), charMsg(8)}},
        {"ctrl+backspace types nothing",
         keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, KMOD_LCTRL),
         0,
         {keyMsg(MessageKind::KeyDown, key::Back)}},
        {"escape",
         keyEvent(SDL_KEYDOWN, SDLK_ESCAPE, KMOD_NONE),
         0,
         {keyMsg(MessageKind::KeyDown, key::Escape), charMsg(27)}},
        {"shift key", keyEvent(SDL_KEYDOWN, SDLK_RSHIFT, KMOD_RSHIFT), 0, {keyMsg(MessageKind::KeyDown, key::Shift)}},
        {"F12", keyEvent(SDL_KEYDOWN, SDLK_F12, KMOD_NONE), 0, {keyMsg(MessageKind::KeyDown, key::F1 + 11)}},
        {"numpad 7", keyEvent(SDL_KEYDOWN, SDLK_KP_7, KMOD_NONE), 0, {keyMsg(MessageKind::KeyDown, key::Numpad0 + 7)}},
        {"unknown key", keyEvent(SDL_KEYDOWN, SDLK_AUDIONEXT, KMOD_NONE), 0, {}},
        {"ascii text", textEvent("aB"), 0, {charMsg('a'), charMsg('B')}},
        {"two-byte text", textEvent("\xC3\xA9"), 0, {charMsg(0xE9)}},
        {"text beyond 16 bits is a surrogate pair",
         textEvent("\xF0\x9F\x98\x80"),
         0,
         {charMsg(0xD83D), charMsg(0xDE00)}},
        {"broken text is skipped", textEvent("\xC3x\xFFy"), 0, {charMsg('x'), charMsg('y')}},
        {"wheel away from the user",
         wheelEvent(0, 1, 0.0f, 1.0f, SDL_MOUSEWHEEL_NORMAL),
         0,
         {wheelMsg(MessageKind::MouseWheel, 120, false)}},
        {"wheel towards the user",
         wheelEvent(0, -2, 0.0f, -2.0f, SDL_MOUSEWHEEL_NORMAL),
         0,
         {wheelMsg(MessageKind::MouseWheel, -240, false)}},
        {"flipped wheel",
         wheelEvent(0, 1, 0.0f, 1.0f, SDL_MOUSEWHEEL_FLIPPED),
         0,
         {wheelMsg(MessageKind::MouseWheel, -120, false)}},
        {"half a notch",
         wheelEvent(0, 0, 0.0f, 0.5f, SDL_MOUSEWHEEL_NORMAL),
         0,
         {wheelMsg(MessageKind::MouseWheel, 60, false)}},
        {"tilt right",
         wheelEvent(1, 0, 1.0f, 0.0f, SDL_MOUSEWHEEL_NORMAL),
         0,
         {wheelMsg(MessageKind::MouseHWheel, 120, false)}},
        {"wheel with shift held",
         wheelEvent(0, 1, 0.0f, 1.0f, SDL_MOUSEWHEEL_NORMAL),
         KMOD_LSHIFT,
         {wheelMsg(MessageKind::MouseWheel, 120, true)}},
        {"left press",
         buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6),
         0,
         {pointMsg(MessageKind::LButtonDown, 5, 6)}},
        {"right release",
         buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 7, 8),
         0,
         {pointMsg(MessageKind::RButtonUp, 7, 8)}},
        {"middle button is not handled", buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 7, 8), 0, {}},
        {"size change",
         windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480),
         0,
         {sizeMsg(SizeKind::Restored, 640, 480)}},
        {"minimised", windowEvent(SDL_WINDOWEVENT_MINIMIZED), 0, {sizeMsg(SizeKind::Minimized, 0, 0)}},
        {"maximised", windowEvent(SDL_WINDOWEVENT_MAXIMIZED), 0, {sizeMsg(SizeKind::Maximized, 800, 600)}},
        {"restored", windowEvent(SDL_WINDOWEVENT_RESTORED), 0, {sizeMsg(SizeKind::Restored, 800, 600)}},
        {"focus gained", windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), 0, {activateMsg(Active)}},
        {"focus lost", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), 0, {activateMsg(Inactive)}},
        {"close button", windowEvent(SDL_WINDOWEVENT_CLOSE), 0, {msg(MessageKind::Close)}},
        {"exposed is not handled", windowEvent(SDL_WINDOWEVENT_EXPOSED), 0, {}},
        {"quit signal", SDL_Event{SDL_QUIT}, 0, {msg(MessageKind::Close)}},
    };
    for (const Case& c : cases)
    {
        TranslateContext context;
        context.keymod = c.keymod;
        // Differs from the 640 by 480 of the size change case, so a size taken from the wrong
        // source shows up.
        context.clientWidth = 800;
        context.clientHeight = 600;
        // Made anew for each case, so that nothing carries over and the order of the table does
        // not matter.
        TouchState touch;
        std::vector<Message> out;
        translateEvent(c.event, context, touch, out);
        expectSame(c.expected, out, c.name);
    }
}

// Positions outside the client area, negative or past its edge, must come through unclamped.
TEST(Translate, MouseMoveKeepsClientPosition)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = 3;
    e.motion.x = -4;
    e.motion.y = 900;
    TouchState touch;
    std::vector<Message> out;
    translateEvent(e, TranslateContext{}, touch, out);
    expectSame({pointMsg(MessageKind::MouseMove, -4, 900)}, out, "move");
    EXPECT_EQ(3u, eventWindowId(e));
    // A quit event belongs to no window and reports 0, which SDL never uses as the id of a real
    // window.
    EXPECT_EQ(0u, eventWindowId(SDL_Event{SDL_QUIT}));
}

// All messages of a sequence are gathered in one list, so the cases fix their order but not which
// event produced which. Notify and Begin open a gesture, End closes it, and a recognised tap
// stands just before End.
TEST(Translate, TouchesBecomeGestures)
{
    struct TouchCase
    {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<Message> expected;
    };
    const Message notify = msg(MessageKind::GestureNotify);
    // The tap lasts 120 ms from first touch to last lift. The long hold keeps the same positions
    // but lasts 910 ms, so time alone rules it out; the drag ends within 110 ms but moves one
    // finger by 0.2, so movement alone does.
    const TouchCase cases[] = {
        {"two-finger tap",
         {fingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 1000), fingerEvent(SDL_FINGERDOWN, 2, 0.6f, 0.5f, 1020),
          fingerEvent(SDL_FINGERUP, 1, 0.5f, 0.5f, 1100), fingerEvent(SDL_FINGERUP, 2, 0.6f, 0.5f, 1120)},
         {notify, gestureMsg(Gesture::Begin), gestureMsg(Gesture::TwoFingerTap), gestureMsg(Gesture::End)}},
        {"one finger is no tap",
         {fingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 1000), fingerEvent(SDL_FINGERUP, 1, 0.5f, 0.5f, 1050)},
         {notify, gestureMsg(Gesture::Begin), gestureMsg(Gesture::End)}},
        {"held too long",
         {fingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 1000), fingerEvent(SDL_FINGERDOWN, 2, 0.6f, 0.5f, 1010),
          fingerEvent(SDL_FINGERUP, 1, 0.5f, 0.5f, 1900), fingerEvent(SDL_FINGERUP, 2, 0.6f, 0.5f, 1910)},
         {notify, gestureMsg(Gesture::Begin), gestureMsg(Gesture::End)}},
        {"two fingers that move are a drag",
         {fingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 1000), fingerEvent(SDL_FINGERDOWN, 2, 0.6f, 0.5f, 1010),
          fingerEvent(SDL_FINGERMOTION, 1, 0.7f, 0.5f, 1050), fingerEvent(SDL_FINGERUP, 1, 0.7f, 0.5f, 1100),
          fingerEvent(SDL_FINGERUP, 2, 0.6f, 0.5f, 1110)},
         {notify, gestureMsg(Gesture::Begin), gestureMsg(Gesture::End)}},
        {"unknown finger lifted", {fingerEvent(SDL_FINGERUP, 9, 0.5f, 0.5f, 1000)}, {}},
    };
    for (const TouchCase& c : cases)
    {
        // Must live through all events of the case, since it remembers which fingers are down
        // between calls.
        TouchState touch;
        std::vector<Message> out;
        for (const SDL_Event& e : c.events)
            translateEvent(e, TranslateContext{}, touch, out);
        expectSame(c.expected, out, c.name);
        // A finger left behind would be counted in the next gesture. This also covers the lift of
        // finger 9, which was never pressed and must not be added.
        EXPECT_TRUE(touch.fingers.empty()) << c.name;
    }
}
