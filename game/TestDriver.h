// Drives a running game from a file of timed steps, so that end-to-end tests can play it without a display or a
// person: the environment variable TARN_TEST_SCRIPT names the file. One step per line, "<frame> <command> ...":
//   <frame> click <x> <y>         a left click at window pixel (x, y), through the window's input queue: pressed
//                                 at the frame, released at the next, as a player's quick click
//   <frame> click-from <file> <n> a left click at the window pixel "x y" on line n of the file, which the test writes
//                                 while the game holds (a move read from an earlier screenshot)
//   <frame> press <x> <y>         the left button pressed at window pixel (x, y); "release <x> <y>" lets it go there,
//                                 so that frames pass while it is held, as under a finger
//   <frame> key <code>            a press and release of the key with that virtual key code, through the same queue
//   <frame> type <text>           the rest of the line (from its first non-blank) as typed characters, through the
//                                 same queue: what a text field (the debug console's input line) receives
//   <frame> screenshot <file>     the frame just drawn, as a PNG image (complete once the file exists)
//   <frame> hold <file>           the game waits (up to 20 s) until the file exists, so that a test can act meanwhile
//   <frame> quit                  a close request, as the window's close button makes; a run in which a script error
//                                 reached the error screen then exits with code 4 (see exitCode)
//   <frame> stamp                 once the frame is presented and drawn through (one pixel read back),
//                                 "FRAME_EPOCH_S <seconds since 1970>" on standard output (the start-up
//                                 benchmark's first-frame time)
// Frames count the window's updates from 1; each advances the game by FRAME_TIME whatever time really passed, so
// a script sees the same game at the same frame on any machine. Lines starting with "#" and empty lines are skipped.
// docs/authoring.md gives authors this list as a table, which a test checks against commands().
#pragma once

#include <cstddef>
#include <memory>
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

    // Reads the steps; a line it cannot read (an unknown command, a wrong count of arguments) is an error with its
    // line number.
    static std::vector<Step> parse(const std::string& text, std::string& error);

    // With TARN_TEST_SCRIPT set, wraps the main window's update delegate; a script that cannot be read ends the
    // process with exit code 2.
    static void installFromEnvironment();
    // Gives the main window its own update delegate back.
    static void uninstall();
    // The exit code of a run that ended with applicationResult: after a driven run in which a script error reached
    // the error screen, SCRIPT_ERROR_EXIT_CODE, with the count and the first error on standard error, so that a
    // test cannot pass over a failing script; otherwise applicationResult (a player's run is never changed).
    static int exitCode(int applicationResult);
    static constexpr int SCRIPT_ERROR_EXIT_CODE = 4;

    TestDriver(lumen::UpdateDelegate* inner, std::vector<Step> steps);

    bool onUpdate(float timeDelta) override;
    void onPresent() override;

private:
    void run(const Step& step);

    lumen::UpdateDelegate* inner;
    std::vector<Step> steps;
    int frame = 0;
    // A click's release, queued at the frame after its press.
    bool pendingRelease = false;
    float releaseX = 0.0f;
    float releaseY = 0.0f;
};

} // namespace tarnplayer
