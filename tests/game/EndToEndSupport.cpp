// What the end-to-end tests share: game folders, shell lines and screenshots read back.
#include "tests/game/EndToEndSupport.h"
#include "tests/TestPaths.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include <png.h>
#include <signal.h>

namespace tarn::test
{

// Builds the shell text that plays the game headless in a temporary folder, and turns its PNG
// screenshots back into numbers a test can compare. The shell helpers return pieces of one script
// that callers join and hand to runShell. The board code plays through files: turnSteps schedules
// a screenshot and a hold, playTurns waits for that picture, reads its cells, picks a swap and
// writes the move file that ends the hold. Both need the same folder, prefix and number of turns.
// A colour of (-1, -1, -1) stands for a pixel outside a picture or a cell with no known tile.
std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (char c : text)
    {
        // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped one
        // and opens them again: it's becomes 'it'\''s'. Newlines pass unchanged, which lets
        // runShell quote a whole script.
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

// The caller's own ASAN_OPTIONS come first and the ones here last, since a later setting overrides
// an earlier one. The link order check is off because the preloaded library comes before the
// sanitizer's runtime.
std::string leakChecked()
{
    if (*testpaths::keepLibrariesLoaded == '\0')
        return "";
    // Dynamic TLS goes untracked: the runtime misreads the driver's blocks and its leak check crashes.
    return "LD_PRELOAD=" + quoted(testpaths::keepLibrariesLoaded) +
           " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}"
           "detect_leaks=1:verify_asan_link_order=0:intercept_tls_get_addr=0\" ";
}

GameFolder::GameFolder()
{
    makeFolder("home");
    makeFolder("run");
}

// The exports hold for every later command of the same shell. If the folder cannot be entered the
// script ends with 9, so nothing after it runs in the wrong place.
std::string inHeadlessFolder(const GameFolder& folder)
{
    const std::string& at = folder.at;
    return "cd " + quoted(folder.path()) +
           " || exit 9\n"
           "export HOME=" +
           quoted(at + "home") + " XDG_DATA_HOME=" + quoted(at + "home/data") +
           " XDG_RUNTIME_DIR=" + quoted(at + "run") + " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy\n";
}

// Copying with -L turns links into real files, so a change to the copy cannot reach the sample.
// The settings line runs beside "game", not in it, so its paths start with "game/". Its "|| exit
// 7" covers a chain joined with &&, but only the last of commands joined with semicolons.
std::string copiedSampleGame(const GameFolder& folder, const std::string& changeSettings)
{
    return inHeadlessFolder(folder) + "cp -RL " + quoted(testpaths::sampleGame) + " game || exit 8\n" + changeSettings +
           " || exit 7\n";
}

// The result is the status of the last command: a script that ends in an echo succeeds even when
// the game failed, which is why the scripts save the game's exit code to a file.
bool runShell(const std::string& lines)
{
    return std::system(("sh -c " + quoted(lines)).c_str()) == 0;
}

std::string caseName(const char* label)
{
    std::string name = label;
    for (char& ch : name)
    {
        ch = ch == ' ' ? '_' : ch;
    }
    return name;
}

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// The size is set last, so every early return leaves a width of 0, the sign of an unreadable
// picture that awaitPicture and playTurns test for.
Picture::Picture(const std::string& path)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0)
    {
        return;
    }
    // Asks libpng to convert whatever the file holds to three bytes a pixel without row padding,
    // the layout that at() indexes.
    png.format = PNG_FORMAT_RGB;
    // The cap keeps the buffer to 8192 * 8192 * 3 bytes, about 201 MB. The read has begun here, so
    // leaving early must free what libpng holds.
    if (png.width == 0 || png.height == 0 || png.width > 8192 || png.height > 8192)
    {
        png_image_free(&png);
        return;
    }
    rgb.resize(PNG_IMAGE_SIZE(png));
    // A screenshot still being written can fail here with some rows filled; they are dropped so
    // that the picture counts as empty.
    if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0)
    {
        rgb.clear();
        return;
    }
    width = static_cast<int>(png.width);
    height = static_cast<int>(png.height);
}

Rgb Picture::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
    {
        return {-1, -1, -1};
    }
    // Rows follow each other from the top: in a picture 800 wide, (2, 1) starts at byte (800 + 2)
    // * 3 = 2406.
    const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
}

int pixelsLike(const Picture& shot, const Picture& picture, int left, int top, int width, int height, int dx, int dy)
{
    int count = 0;
    for (int y = top; y < top + height; ++y)
    {
        for (int x = left; x < left + width; ++x)
        {
            // The offset leads from the screenshot to the picture: for a panel drawn at (100, 50)
            // it is (-100, -50), and pixel (110, 60) is compared with (10, 10).
            const Rgb a = shot.at(x, y);
            const Rgb b = picture.at(x + dx, y + dy);
            // Two points that are both outside would have equal colours, so they have to be ruled
            // out by themselves.
            const bool inside = a.r >= 0 && b.r >= 0;
            count += inside && std::abs(a.r - b.r) <= 16 && std::abs(a.g - b.g) <= 16 && std::abs(a.b - b.b) <= 16;
        }
    }
    return count;
}

int pixelsNear(const Picture& shot, int left, int top, int width, int height, Rgb colour)
{
    int count = 0;
    for (int y = top; y < top + height; ++y)
    {
        for (int x = left; x < left + width; ++x)
        {
            const Rgb p = shot.at(x, y);
            count += std::abs(p.r - colour.r) <= 40 && std::abs(p.g - colour.g) <= 40 && std::abs(p.b - colour.b) <= 40;
        }
    }
    return count;
}

const ShoreFind SHORE_FINDS[3] = {
    {"shell", 462, 448, 40, 28},
    {"bottle", 124, 352, 22, 50},
    {"kite", 604, 98, 44, 56},
};

int paintedShare(const Picture& shot, const ShoreFind& find)
{
    // Read once, at the first call. If it cannot be read, no pixel counts as like and every share
    // is 0.
    static const Picture painted(std::string(testpaths::sampleGame) + "/data/chapters/lake/shore.png");
    const int like = pixelsLike(shot, painted, find.left, find.top, find.width, find.height);
    // The division rounds down: 989 of the bottle's 22 * 50 = 1100 pixels give 89.
    return like * 100 / (find.width * find.height);
}

// Each try decodes the file anew. After the last one an empty picture may come back, so the caller
// has to look at its width.
Picture awaitPicture(const std::string& path)
{
    for (int i = 0; i < 600 && Picture(path).width == 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return Picture(path);
}

// Running out of time is not reported; the caller finds out when it uses the file.
void awaitFile(const GameFolder& folder, const std::string& name)
{
    for (int i = 0; i < 600 && !folder.exists(name); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

BoardColours readBoard(const Picture& picture, int columns, int rows,
                       const std::function<std::pair<int, int>(int column, int row)>& centre)
{
    BoardColours kinds(columns, std::vector<Rgb>(rows));
    for (int i = 0; i < columns; ++i)
    {
        for (int j = 0; j < rows; ++j)
        {
            kinds[i][j] = picture.at(centre(i, j).first, centre(i, j).second);
        }
    }
    return kinds;
}

namespace
{

// Whether the cell's colour is wanted and in a run of three through the cell.
bool runAt(const BoardColours& kinds, int i, int j, const std::vector<Rgb>& wanted)
{
    const int columns = static_cast<int>(kinds.size());
    const int rows = static_cast<int>(kinds[0].size());
    const Rgb kind = kinds[i][j];
    // This also keeps cells without a known tile from forming a run, as long as (-1, -1, -1) is
    // not among the wanted colours.
    if (std::find(wanted.begin(), wanted.end(), kind) == wanted.end())
    {
        return false;
    }
    auto same = [&](int c, int r) { return c >= 0 && c < columns && r >= 0 && r < rows && kinds[c][r] == kind; };
    // Tries the three windows of three that contain the cell: for column 3 these are 1 to 3, 2 to
    // 4 and 3 to 5. A longer run contains one of them, and same() turns down places over the edge.
    for (int d = -2; d <= 0; ++d)
    {
        if ((same(i + d, j) && same(i + d + 1, j) && same(i + d + 2, j)) ||
            (same(i, j + d) && same(i, j + d + 1) && same(i, j + d + 2)))
        {
            return true;
        }
    }
    return false;
}

} // namespace

std::ostream& operator<<(std::ostream& out, const Swap& s)
{
    return out << "(" << s.column1 << ", " << s.row1 << ") with (" << s.column2 << ", " << s.row2 << ")";
}

Swap findSwap(const BoardColours& board, const std::vector<Rgb>& wanted)
{
    BoardColours kinds = board;
    const int columns = static_cast<int>(kinds.size());
    const int rows = columns > 0 ? static_cast<int>(kinds[0].size()) : 0;
    for (int i = 0; i < columns; ++i)
    {
        for (int j = 0; j < rows; ++j)
        {
            // Only the right and lower neighbours are tried, which meets each pair once.
            for (const auto& step : {std::pair<int, int>{1, 0}, std::pair<int, int>{0, 1}})
            {
                const int c = i + step.first;
                const int r = j + step.second;
                // Swapping equal tiles changes nothing, and would pass off a run already on the
                // board as a find.
                if (c >= columns || r >= rows || kinds[i][j] == kinds[c][r])
                {
                    continue;
                }
                std::swap(kinds[i][j], kinds[c][r]);
                // Either moved tile may complete the run, so both places are checked. In a row of
                // ruby, ruby, leaf, ruby the swap of columns 2 and 3 puts a ruby in column 2 and
                // is found there.
                const bool match = runAt(kinds, i, j, wanted) || runAt(kinds, c, r, wanted);
                // Undone before the result is used, so that each trial starts from the board as
                // given.
                std::swap(kinds[i][j], kinds[c][r]);
                if (match)
                {
                    return Swap{i, j, c, r};
                }
            }
        }
    }
    return Swap();
}

void writeMove(const GameFolder& folder, const std::string& name, std::pair<int, int> first, std::pair<int, int> second)
{
    // One point a line, x before y: swapping the sample's first two tiles gives "222 142" and "292
    // 142".
    folder.write(name + ".tmp", std::to_string(first.first) + " " + std::to_string(first.second) + "\n" +
                                    std::to_string(second.first) + " " + std::to_string(second.second) + "\n");
    std::filesystem::rename(folder.path(name + ".tmp"), folder.path(name));
}

namespace sampleboard
{

std::pair<int, int> centre(int column, int row)
{
    // Half of a 64-pixel tile is 32, so cell (5, 4) has its centre at (190 + 350 + 32, 110 + 280 +
    // 32) = (572, 422).
    return {190 + 70 * column + 32, 110 + 70 * row + 32};
}

const std::vector<Rgb>& kindColours()
{
    static const std::vector<Rgb> colours = []
    {
        std::vector<Rgb> read;
        for (const char* kind : KINDS)
        {
            read.push_back(
                Picture(std::string(testpaths::sampleGame) + "/data/chapters/puzzle/gem_" + kind + ".png").at(32, 32));
        }
        return read;
    }();
    return colours;
}

BoardColours read(const Picture& shot)
{
    BoardColours cells = readBoard(shot, COLUMNS, ROWS, centre);
    for (auto& column : cells)
    {
        for (Rgb& cell : column)
        {
            Rgb kind{-1, -1, -1};
            for (const Rgb& colour : kindColours())
            {
                // The match is loose, but the cell then gets the kind's exact colour, because
                // findSwap and letters compare with ==.
                if (std::abs(cell.r - colour.r) <= 24 && std::abs(cell.g - colour.g) <= 24 &&
                    std::abs(cell.b - colour.b) <= 24)
                {
                    kind = colour;
                }
            }
            cell = kind;
        }
    }
    return cells;
}

bool settled(const BoardColours& cells)
{
    for (const auto& column : cells)
    {
        for (const Rgb& cell : column)
        {
            if (cell.r < 0)
            {
                return false;
            }
        }
    }
    // A board without cells does not count as settled.
    return !cells.empty();
}

std::string letters(const BoardColours& cells)
{
    const std::vector<Rgb>& colours = kindColours();
    std::string text;
    for (int j = 0; j < ROWS; ++j)
    {
        for (int i = 0; i < COLUMNS && i < static_cast<int>(cells.size()); ++i)
        {
            // A colour that is no kind's gives the index 5, the question mark.
            const std::size_t kind = std::find(colours.begin(), colours.end(), cells[i][j]) - colours.begin();
            text += "rlstk?"[std::min<std::size_t>(kind, 5)];
        }
        text += "/";
    }
    return text;
}

std::pair<int, int> selected(const Picture& shot)
{
    for (int i = 0; i < COLUMNS; ++i)
    {
        for (int j = 0; j < ROWS; ++j)
        {
            // One pixel in from the tile's corner, (331, 181) for cell (2, 1), and compared
            // exactly.
            if (shot.at(190 + 70 * i + 1, 110 + 70 * j + 1) == Rgb{240, 224, 160})
            {
                return {i, j};
            }
        }
    }
    return {-1, -1};
}

std::string turnSteps(const GameFolder& folder, const std::string& prefix, int from, int turns)
{
    std::string steps;
    for (int turn = 0; turn < turns; ++turn)
    {
        // With from = 100, turn 0 takes its screenshot at frame 100, holds at 101, clicks at 102
        // and 110 and takes the fall at 152; turn 1 starts at 170.
        const int frame = from + turn * TURN_FRAMES;
        const std::string name = folder.at + prefix + std::to_string(turn);
        steps += std::to_string(frame) + " screenshot " + name + ".png\n" + std::to_string(frame + 1) + " hold " +
                 name + ".txt\n" + std::to_string(frame + 2) + " click-from " + name + ".txt 1\n" +
                 std::to_string(frame + 10) + " click-from " + name + ".txt 2\n" +
                 // The swap takes a quarter of a second and the matched tiles a second to go: new ones fall in then.
                 std::to_string(frame + 52) + " screenshot " + name + "-fall.png\n";
    }
    return steps;
}

std::vector<Turn> playTurns(const GameFolder& folder, const std::string& prefix, int turns)
{
    // Below the read-outs, clear of the board, the buttons and any message box.
    const std::pair<int, int> nowhere{400, 590};
    const std::vector<Rgb>& colours = kindColours();
    const std::vector<Rgb> hurting(colours.begin(), colours.begin() + HURTING_KINDS);
    std::vector<Turn> played;
    for (int turn = 0; turn < turns; ++turn)
    {
        const std::string name = prefix + std::to_string(turn);
        const Picture shot = awaitPicture(folder.at + name + ".png");
        if (shot.width == 0)
        {
            // The game went before this turn: the test says why.
            break;
        }
        const BoardColours cells = read(shot);
        const std::pair<int, int> chosen = selected(shot);
        Swap swap;
        // A selection is cleared first, at the cost of the turn, so that the two clicks of a swap
        // start with nothing selected.
        if (chosen.first >= 0)
        {
            writeMove(folder, name + ".txt", centre(chosen.first, chosen.second), nowhere);
            played.push_back(Turn::Deselect);
            continue;
        }
        if (settled(cells))
        {
            // Stones before skulls, which cost time.
            swap = findSwap(cells, hurting);
            swap = swap.found() ? swap : findSwap(cells, {colours[HURTING_KINDS]});
            swap = swap.found() ? swap : findSwap(cells, colours);
        }
        if (!swap.found())
        {
            // A move is written even when there is nothing to do, because the game holds until the
            // file exists.
            writeMove(folder, name + ".txt", nowhere, nowhere);
            played.push_back(Turn::Wait);
            continue;
        }
        writeMove(folder, name + ".txt", centre(swap.column1, swap.row1), centre(swap.column2, swap.row2));
        played.push_back(Turn::Swap);
    }
    return played;
}

} // namespace sampleboard

Rgb pixelAt(const std::string& path, int x, int y)
{
    return Picture(path).at(x, y);
}

int whitePixelsIn(const std::string& path, int left, int top, int width, int height)
{
    const Picture picture(path);
    int count = 0;
    for (int y = top; y < top + height; ++y)
    {
        for (int x = left; x < left + width; ++x)
        {
            const Rgb c = picture.at(x, y);
            // One point outside gives up the whole count, so a missing screenshot reads as -1 and
            // not as 0 white pixels.
            if (c.r < 0)
            {
                return -1;
            }
            count += c.r > 200 && c.g > 200 && c.b > 200 ? 1 : 0;
        }
    }
    return count;
}

void playTwice(const GameFolder& folder, const std::string& gameFolder)
{
    const std::string game = leakChecked() + quoted(testpaths::game) + " " + quoted(gameFolder);
    // Each echo must directly follow its game, or $? would be another command's. The semicolons
    // let the second run start even if the first failed.
    const std::string script = inHeadlessFolder(folder) + "TARN_TEST_SCRIPT=first.txt " + game +
                               " >first.log 2>&1; echo $? >first.rc\n"
                               "TARN_TEST_SCRIPT=second.txt " +
                               game + " >second.log 2>&1; echo $? >second.rc\n";
    // A failed ASSERT returns from this function only; the calling test goes on.
    ASSERT_TRUE(runShell(script));
}

std::string inBackground(const std::string& command)
{
    // The group waits for the game and writes game.rc last, so that file's existence means the
    // game has ended.
    return "{ " + command + " >game.log 2>&1 & echo $! >game.pid; wait $!; echo $? >game.rc; } &\n";
}

BackgroundGame::~BackgroundGame()
{
    // Once game.rc exists the process id may belong to another process, so it must not be
    // signalled; without game.pid there is none to signal.
    if (folder.exists("game.rc") || !folder.exists("game.pid"))
    {
        return;
    }
    const long pid = std::strtol(folder.read("game.pid").c_str(), nullptr, 10);
    // Empty or garbled text gives 0, and kill would take 0 or a negative number as a whole group
    // of processes.
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGKILL) != 0)
    {
        return;
    }
    // Waits at most two seconds. The folder is held by reference, so it must be declared before
    // this object to outlive it.
    for (int i = 0; i < 200 && !folder.exists("game.rc"); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace tarn::test
