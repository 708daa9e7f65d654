// What the end-to-end tests share: a folder to play a game in, the shell lines that start the executable there
// headless, and the screenshots it takes read back as pixels.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/base/TempFolder.h"

namespace tarn::test
{

// The text in single quotes for a POSIX shell.
std::string quoted(const std::string& text);

// In the sanitizer build each game has its leaks checked whatever the suite's own setting, with the GL driver kept
// loaded so that only tarn's leaks count: a leak makes the game exit non-zero with the report in its log. Empty in
// other builds; put it before the command that starts the game.
std::string leakChecked();

// A temporary folder to play a game in, holding the "home" and "run" that the game gets as its home and runtime
// folders.
class GameFolder : public TempFolder
{
public:
    GameFolder();

    // The folder's path and a slash, which the screenshots and marks of a test script are named after.
    const std::string at = path() + "/";
};

// Shell lines that go to the folder and set up its "home" and "run" as the home and runtime folders, with headless
// video and sound.
std::string inHeadlessFolder(const GameFolder& folder);

// Shell lines that copy the sample game into the folder as "game", change its settings with the given line and set
// up a home, a runtime folder and headless video and sound.
std::string copiedSampleGame(const GameFolder& folder, const std::string& changeSettings);

// Runs the shell lines with sh; true when the shell itself exited with 0.
bool runShell(const std::string& lines);

// A case's label as a GoogleTest parameter name: its spaces become underscores.
std::string caseName(const char* label);

struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c);

// A screenshot of the test driver (a PNG image) as RGB pixels; no pixels when the file is not one.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    explicit Picture(const std::string& path);

    // (-1, -1, -1) outside the picture.
    Rgb at(int x, int y) const;
};

// Waits (up to a minute) until the screenshot can be read whole, and reads it.
Picture awaitPicture(const std::string& path);
// Waits (up to a minute) until the folder has the file.
void awaitFile(const GameFolder& folder, const std::string& name);

// The colours at the centres of a match-3 board's cells in a screenshot, [column][row]; centre gives a cell's pixel.
using BoardColours = std::vector<std::vector<Rgb>>;
BoardColours readBoard(const Picture& picture, int columns, int rows,
                       const std::function<std::pair<int, int>(int column, int row)>& centre);
// Two neighbouring cells whose swap makes a run of three or more of one of the wanted colours.
struct Swap
{
    int column1 = -1, row1 = -1, column2 = -1, row2 = -1;
    bool found() const { return column1 >= 0; }
    bool operator==(const Swap&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Swap& s);
// The first such swap in column order, or none.
Swap findSwap(const BoardColours& kinds, const std::vector<Rgb>& wanted);
// Writes the two points of a move for the driver's "click-from" step, renamed into place whole: the game's "hold"
// step goes on as soon as the name exists, and would read a file still being written as having no points.
void writeMove(const GameFolder& folder, const std::string& name, std::pair<int, int> first,
               std::pair<int, int> second);

// The sample's match-3 board as the player sees it: 6 x 5 cells 70 pixels apart from (190, 110), each holding a
// 64-pixel tile whose kind shows in the colour at its centre (read from the kind's own picture).
namespace sampleboard
{
constexpr int COLUMNS = 6;
constexpr int ROWS = 5;
// The kinds the rules name, those that hurt the guardian first: ruby, leaf, sun, then stone and skull.
constexpr const char* KINDS[] = {"ruby", "leaf", "sun", "stone", "skull"};
constexpr int HURTING_KINDS = 3;
// The window pixel at the centre of a cell's tile.
std::pair<int, int> centre(int column, int row);
// The colour at the centre of each kind's picture, in the order of KINDS.
const std::vector<Rgb>& kindColours();
// Each cell's kind colour; a cell showing none of them (a tile on its way, a message over it) reads (-1, -1, -1).
BoardColours read(const Picture& shot);
// Whether every cell shows a tile at rest.
bool settled(const BoardColours& cells);
// The cells row by row from the top, each row's kinds from the left as letters (r ruby, l leaf, s sun, t stone,
// k skull, ? none) and a "/" after each row: "sttrss/lrttrt/...".
std::string letters(const BoardColours& cells);
// The cell the selection's pale square marks, at the clear top-left corner of its tile; (-1, -1) for none.
std::pair<int, int> selected(const Picture& shot);

// What the test did with one turn's screenshot.
enum class Turn
{
    Swap,     // clicked two tiles whose swap makes a run
    Deselect, // clicked the selected tile to let it go, and next to the board
    Wait,     // clicked next to the board: the tiles were still moving, or the board was covered
};
// The frames one turn takes: a screenshot, a hold for the move, its two clicks and, once the matched tiles have
// gone and new ones fall in, a screenshot "<prefix><turn>-fall.png".
constexpr int TURN_FRAMES = 70;
// Driver steps for the turns, from the frame on; screenshots "<prefix><turn>.png", moves "<prefix><turn>.txt".
std::string turnSteps(const GameFolder& folder, const std::string& prefix, int from, int turns);
// Plays the turns as their screenshots come, each time the swap of a run that hurts the guardian if there is
// one, else of stones, else of skulls.
std::vector<Turn> playTurns(const GameFolder& folder, const std::string& prefix, int turns);
} // namespace sampleboard

// How many pixels of the screenshot's rectangle are within 16 per channel of the picture's pixel (dx, dy) away: a
// painted scene or panel shown where it belongs, whatever it looks like. Pixels outside either count as unlike.
int pixelsLike(const Picture& shot, const Picture& picture, int left, int top, int width, int height, int dx = 0,
               int dy = 0);

// How many pixels of the screenshot's rectangle are within 40 per channel of the colour: an item told by the colour
// it is mostly painted in.
int pixelsNear(const Picture& shot, int left, int top, int width, int height, Rgb colour);

// The sample shore's hidden objects, on the rectangles its scene script places them on.
struct ShoreFind
{
    const char* name;
    int left, top, width, height;
};
extern const ShoreFind SHORE_FINDS[3];

// The share in percent of the find's rectangle in which a screenshot of the shore shows the painted shore itself
// (its picture file): below 80 while the find is drawn there, above 90 once it is gone.
int paintedShare(const Picture& shot, const ShoreFind& find);

// One pixel of a screenshot; (-1, -1, -1) when the file is not one or the point lies outside.
Rgb pixelAt(const std::string& path, int x, int y);

// How many pixels of a screenshot inside the rectangle are near white; -1 when it does not lie inside.
int whitePixelsIn(const std::string& path, int left, int top, int width, int height);

// Plays the game folder twice, one run after the other, driven by the folder's "first.txt" and then "second.txt",
// with each run's output in "first.log" / "second.log" and its exit code in "first.rc" / "second.rc". Both runs share
// the folder's "home" (so the second finds the first's profile) and "run", headless.
void playTwice(const GameFolder& folder, const std::string& gameFolder);

// Shell lines that start the game in the background with its output in game.log, write its process id to
// game.pid and, when it ends, its exit code to game.rc.
std::string inBackground(const std::string& command);

// Kills a game started in the background that is still running when the test ends early (a failed ASSERT), so
// that it does not go on in a removed folder; waits for its exit code before the folder goes.
class BackgroundGame
{
public:
    explicit BackgroundGame(const TempFolder& folder) : folder(folder) {}
    BackgroundGame(const BackgroundGame&) = delete;
    BackgroundGame& operator=(const BackgroundGame&) = delete;
    ~BackgroundGame();

private:
    const TempFolder& folder;
};

} // namespace tarn::test
