// Drives a running game from a file of timed steps, so that end-to-end tests can play it without a display or a
// person: the environment variable TARN_TEST_SCRIPT names the file. One step per line, "<frame> <command> ...":
//   <frame> click <x> <y>         a left click at window pixel (x, y), through the window's input queue: pressed
//                                 at the frame, released at the next, as a player's quick click
//   <frame> click-from <file> <n> a left click at the window pixel "x y" on line n of the file, which the test writes
//                                 while the game holds (a move read from an earlier screenshot)
//   <frame> press <x> <y>         the left button pressed at window pixel (x, y); "release <x> <y>" lets it go there,
//                                 so that frames pass while it is held, as under a finger
//   <frame> tap <x> <y>           the pointer moved to window pixel (x, y), pressed and released there, all in one
//                                 frame, as the window system's messages (a touchpad's tap-to-click)
//   <frame> jump-click <x> <y>    the pointer moved to (x, y) and pressed in one frame, released at the next, as the
//                                 window system's messages (a touch screen's tap from far away)
//   <frame> focus-lost            the window loses the focus, as the window system says it
//   <frame> focus-click <x> <y>   the click that gives the focus back: the activation, the move and the press in
//                                 one frame, the release at the next, as the window system's messages
//   <frame> move <x> <y> <n>      the pointer moved from where it rests to (x, y) in n equal steps, one a frame from
//                                 this one: between a press and its release, a drag
//   <frame> swipe <x1> <y1> <x2> <y2> <n>
//                                 a finger put down at (x1, y1), moved in n steps, one a frame from the next, to
//                                 (x2, y2) and lifted the frame after, through the window's touch queue (which also
//                                 makes the emulated mouse press, moves and release): a pan of a zoomed scene
//   <frame> pinch <x> <y> <d1> <d2> <n>
//                                 two fingers on a level line centred on (x, y), d1 pixels apart, moved in n steps
//                                 until d2 apart, and lifted the frame after
//   <frame> key <code>            a press and release of the key with that virtual key code, through the same queue
//   <frame> type <text>           the rest of the line (from its first non-blank) as typed characters, through the
//                                 same queue: what a text field (the debug console's input line) receives
//   <frame> screenshot <file>     the frame just drawn, as a PNG image (complete once the file exists); one that
//                                 cannot be written makes the run exit with SCREENSHOT_EXIT_CODE
//   <frame> hold <file>           the game waits (up to 20 s) until the file exists, so that a test can act meanwhile;
//                                 a file that never comes, or anything there but a regular file (a named pipe, a
//                                 folder), ends the run with HOLD_TIMEOUT_EXIT_CODE
//   <frame> quit                  a close request, as the window's close button makes; a run in which a script error
//                                 reached the error screen then exits with code 4 (see exitCode)
//   <frame> stamp                 once the frame is presented and drawn through (one pixel read back),
//                                 "FRAME_EPOCH_S <seconds since 1970>" on standard output (the start-up
//                                 benchmark's first-frame time)
// Frames count the window's updates from 1; each advances the game by FRAME_TIME whatever time really passed, and
// the random generators start from one seed (DEFAULT_SEED, or TARN_TEST_SEED), so a script sees the same game at the
// same frame on any machine (TARN_TEST_CLIP_CLOCK=real, for the checks of a clip's clock with sound, also keeps each
// frame to at least FRAME_TIME of real time). A script that ends without quit quits the frame after its last step (a
// click's release, a gesture's last move or lift), with a warning.
// Lines starting with "#" and empty lines are skipped. Steps of the pointer (click, click-from, press, release, tap,
// jump-click, focus-click, move, swipe, pinch) each take frames (a click, jump-click or focus-click two, a tap one, a
// move of n steps n, a swipe or pinch n + 2): two whose frames meet
// are refused when the script is read, since the window would deliver the one's press among the other's events.
// A frame the window updates inside a driven frame (a redraw while the window is resized) is no driven frame: it
// runs no step and advances the game by the time the window gives (none).
// docs/authoring.md gives authors this list as a table, which a test checks against commands().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/UpdateDelegate.h"

namespace tarnplayer
{

class TestDriver : public lumen::UpdateDelegate
{
public:
    static constexpr float FRAME_TIME = 1.0f / 30.0f;

    struct Step
    {
        int frame = 0;
        std::string command;
        std::vector<std::string> arguments;
        // The script's line, for what is said about the step.
        int line = 0;
    };

    // A command a script may use: its word, how many arguments it takes, and from which one on they are whole
    // numbers (arguments when none is).
    struct Command
    {
        const char* name;
        std::size_t arguments;
        std::size_t firstNumber;
    };
    // Every command parse accepts.
    static std::span<const Command> commands();
    // Frames and the steps of a gesture stay below this bound.
    static constexpr int FRAME_LIMIT = 1000000;

    // Reads the steps; a line it cannot read (an unknown command, a wrong count of arguments, a gesture of no steps)
    // is an error with its line number, and so are two pointer steps whose frames meet (both lines named).
    static std::vector<Step> parse(const std::string& text, std::string& error);

    // The exit codes of a driven run besides 0 (README.md and docs/authoring.md list them in one table; a failed
    // start exits with 1 whether driven or not).
    // The script, or TARN_TEST_SEED, cannot be read: before the engine starts.
    static constexpr int UNREADABLE_EXIT_CODE = 2;
    // Another tarn runs (of any game: the lock is one for all), so the script did not.
    static constexpr int ALREADY_RUNNING_EXIT_CODE = 3;
    // A script error reached the error screen (exitCode).
    static constexpr int SCRIPT_ERROR_EXIT_CODE = 4;
    // A hold's file did not come within HOLD_LIMIT_MS, or something not a regular file is there: the run ends there.
    static constexpr int HOLD_TIMEOUT_EXIT_CODE = 5;
    static constexpr int HOLD_LIMIT_MS = 20000;
    // A screenshot could not be written (anything but a regular file at its temporary, a full disk): the run goes
    // on and exits with this code, said on standard error when it happened.
    static constexpr int SCREENSHOT_EXIT_CODE = 6;

    // The driver reads its own files (the script, a click-from's points) through the engine's file layer: regular
    // files only, so that a named pipe never blocks the game, and whole up to these bounds, past which a file is
    // refused, so that one that never ends (a link to /dev/zero) cannot exhaust memory.
    static constexpr std::size_t SCRIPT_LIMIT_BYTES = std::size_t(1) << 20;
    static constexpr std::size_t POINT_FILE_LIMIT_BYTES = 65536;
    // The file's bytes, at most limit of them; false with the reason in error ("not a regular file", "longer than
    // <limit> bytes", the system's reason).
    static bool readDriverFile(const std::string& path, std::size_t limit, std::string& text, std::string& error);
    // The point "x y" on a line (from 1) of a click-from file's text; false when the line holds none.
    static bool pointOnLine(const std::string& text, int line, float& x, float& y);

    // The seed of a driven run's random generators unless TARN_TEST_SEED gives one (a whole number below 2^32).
    static constexpr std::uint32_t DEFAULT_SEED = 1;
    // The seed a driven run takes from the variable's value (absent: DEFAULT_SEED); false for anything but a whole
    // number from 0 to 4294967295.
    static bool readSeed(const std::optional<std::string>& value, std::uint32_t& seed);

    // With TARN_TEST_SCRIPT set, before the engine starts: reads the script and the seed and gives the engine the
    // seed. A script or a seed that cannot be read ends the process with UNREADABLE_EXIT_CODE, saying why on
    // standard error.
    static void prepareFromEnvironment();
    // After the engine started, with a script prepared: wraps the main window's update delegate.
    static void installFromEnvironment();
    // Gives the main window its own update delegate back.
    static void uninstall();
    // The exit code of a run that ended with applicationResult: after a driven run whose hold failed,
    // HOLD_TIMEOUT_EXIT_CODE (said on standard error when it happened); after one in which a script error reached
    // the error screen, SCRIPT_ERROR_EXIT_CODE, with the count and the first error on standard error, so that a
    // test cannot pass over a failing script; after one whose screenshot could not be written, SCREENSHOT_EXIT_CODE;
    // otherwise applicationResult (a player's run is never changed).
    static int exitCode(int applicationResult);

    TestDriver(lumen::UpdateDelegate* inner, std::vector<Step> steps);

    bool onUpdate(float timeDelta) override;
    void onPresent() override;

private:
    // A gesture under way: the pointer's (or the fingers') path from its first frame.
    struct Gesture
    {
        std::string command;
        int firstMove = 0;
        int steps = 1;
        // The points (x, y) of one finger or the pointer, or of two fingers.
        std::array<float, 4> from{};
        std::array<float, 4> to{};
    };


    void run(const Step& step);
    // Feeds the gesture's events of this frame.
    void moveGesture();
    // Ends the main loop as a close that cannot be cancelled does.
    void stop();

    lumen::UpdateDelegate* inner;
    std::vector<Step> steps;
    int frame = 0;
    // A click's release, queued at the frame after its press.
    bool pendingRelease = false;
    // The release goes through the window's system messages, as its press did.
    bool releaseBySystem = false;
    float releaseX = 0.0f;
    float releaseY = 0.0f;
    std::optional<Gesture> gesture;
    int lastFrame = 0;
    // No step runs once the run is ending.
    bool stopped = false;
    // A driven frame is being updated or presented: an update meanwhile is the window's own.
    bool busy = false;
};

} // namespace tarnplayer
