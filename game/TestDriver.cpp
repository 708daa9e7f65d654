// The end-to-end tests' driver of a running game.
#include "game/TestDriver.h"

#include "base/hlog.h"
#include "base/hstring.h"
#include "engine/tarn.h"
#include "engine/ui/UI.h"
#include "host/sys/Clock.h"
#include "host/sys/Environment.h"
#include "host/sys/Files.h"
#include "host/window/Message.h"
#include "host/window/Window.h"
#include "platform/Image.h"
#include "platform/RenderSystem.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "video/ui/lumenvideo.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace tarnplayer
{

namespace
{

const char* const LOG_TAG = "tarnplayer";
std::unique_ptr<TestDriver> installed;
// The script read before the engine started, for the window made meanwhile.
std::optional<std::vector<TestDriver::Step>> prepared;
std::string preparedPath;
// A test script drove this process.
bool drove = false;
// A hold's file never came, or something other than a regular file was there.
bool holdFailed = false;
// Driven frames keep real time (TARN_TEST_CLIP_CLOCK=real): the next may not start before this.
bool realTime = false;
std::chrono::steady_clock::time_point nextFrameDue;
// A screenshot could not be written.
bool screenshotFailed = false;

// The image as a PNG file. It is written beside the target under a temporary name and renamed over it, so a test
// waiting for the file never reads half of one. The temporary is made anew: what a run before left there is
// removed if it is a regular file, and anything else (a named pipe, a link, a folder) is refused, never opened or
// followed. False with the reason.
bool writePng(const std::string& path, const lumen::Image& image, std::string& error)
{
    const std::string temporary = path + ".part";
    using host::sys::PathKind;
    const PathKind kind = host::sys::pathKind(temporary);
    if (host::sys::isLink(temporary) || (kind != PathKind::Missing && kind != PathKind::RegularFile))
    {
        error = temporary + ": not a regular file";
        return false;
    }
    std::unique_ptr<host::sys::File> file;
    if ((kind == PathKind::RegularFile && !host::sys::removeFile(temporary)) ||
        (file = host::sys::File::create(temporary)) == nullptr)
    {
        error = temporary + ": " + std::strerror(errno);
        return false;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    std::vector<unsigned char> bytes;
    bool written = png_image_write_to_memory(&png, nullptr, &size, 0, image.data, 0, nullptr) != 0;
    if (written)
    {
        bytes.resize(size);
        written = png_image_write_to_memory(&png, bytes.data(), &size, 0, image.data, 0, nullptr) != 0;
    }
    if (!written)
    {
        error = temporary + ": " + png.message;
    }
    else if (file->write(bytes.data(), size) != size || !file->flush())
    {
        written = false;
        error = temporary + ": " + std::strerror(errno);
    }
    file.reset();
    if (written && !host::sys::moveFile(temporary, path))
    {
        written = false;
        error = "cannot rename " + temporary + ": " + std::strerror(errno);
    }
    if (!written)
    {
        host::sys::removeFile(temporary);
    }
    return written;
}

// The frame last drawn, read back from the renderer; nullptr without one.
std::unique_ptr<lumen::Image> takeFrame()
{
    return std::unique_ptr<lumen::Image>(
        lumen::mainRenderSystem != nullptr ? lumen::mainRenderSystem->takeScreenshot(lumen::Image::FORMAT_RGB) : nullptr);
}

const TestDriver::Command COMMANDS[] = {
    {"click", 2, 0},      {"click-from", 2, 1},  {"press", 2, 0},         {"release", 2, 0}, {"key", 1, 0},
    {"screenshot", 1, 1}, {"hold", 1, 1},        {"quit", 0, 0},          {"stamp", 0, 0},   {"type", 1, 1},
    {"move", 3, 0},       {"swipe", 5, 0},       {"pinch", 5, 0},         {"tap", 2, 0},     {"jump-click", 2, 0},
    {"focus-lost", 0, 0}, {"focus-click", 2, 0}, {"wm-fullscreen", 1, 0},
};

// Marks a driven frame's update or present while it lasts.
class Busy
{
public:
    explicit Busy(bool& flag) : flag(flag), was(flag) { flag = true; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    ~Busy() { flag = was; }

private:
    bool& flag;
    const bool was;
};

// The one command whose argument is the rest of its line, blanks included.
bool takesRestOfLine(const std::string& command)
{
    return command == "type";
}

const TestDriver::Command* findCommand(const std::string& name)
{
    for (const TestDriver::Command& command : COMMANDS)
    {
        if (name == command.name)
        {
            return &command;
        }
    }
    return nullptr;
}

// A press or a release of the left button on its own, with frames between them.
bool isPointerStep(const std::string& command)
{
    return command == "press" || command == "release";
}

// A click the window's system delivers with the pointer's jump to it in the same frame, released at the next.
bool isSystemClick(const std::string& command)
{
    return command == "jump-click" || command == "focus-click";
}

// The host window under the main window, through which the system's messages come.
host::window::Window* systemWindow()
{
    return lumen::mainWindow != nullptr ? static_cast<host::window::Window*>(lumen::mainWindow->getBackendId())
                                        : nullptr;
}

// Posts a mouse message at a window pixel, turned into the client pixels the system gives (fewer than the drawable
// has under a scaled desktop).
void postMouse(host::window::MessageKind kind, float x, float y)
{
    host::window::Window* window = systemWindow();
    if (window == nullptr)
    {
        return;
    }
    const host::window::Extent client = window->clientSize();
    const host::window::Extent drawable = window->drawableSize();
    host::window::Message m;
    m.kind = kind;
    m.x = drawable.width > 0 ? static_cast<int>(x * static_cast<float>(client.width) / drawable.width) : 0;
    m.y = drawable.height > 0 ? static_cast<int>(y * static_cast<float>(client.height) / drawable.height) : 0;
    window->post(m);
}

void postActivation(int activation)
{
    if (host::window::Window* window = systemWindow())
    {
        host::window::Message m;
        m.kind = host::window::MessageKind::Activate;
        m.activation = activation;
        window->post(m);
    }
}

// A path of moves, one a frame, as many as its last argument says: the pointer's alone, or fingers' put down the
// frame before the first move and lifted the frame after the last.
bool isGesture(const std::string& command)
{
    return command == "move" || command == "swipe" || command == "pinch";
}

// The frames in which a step feeds the pointer or the fingers, first and last; none (last below first) for a step
// of another kind.
std::pair<int, int> pointerFrames(const TestDriver::Step& step)
{
    if (step.command == "click" || step.command == "click-from" || isSystemClick(step.command))
    {
        return {step.frame, step.frame + 1};
    }
    if (isPointerStep(step.command) || step.command == "tap")
    {
        return {step.frame, step.frame};
    }
    if (isGesture(step.command))
    {
        const int moves = std::stoi(step.arguments.back());
        return {step.frame, step.command == "move" ? step.frame + moves - 1 : step.frame + moves + 1};
    }
    return {step.frame, step.frame - 1};
}

// Two pointer steps whose frames meet, the one further down the script second; nullptr when none do. Sorted by
// their first frames, a step meets an earlier one only if it starts before the latest end so far.
std::pair<const TestDriver::Step*, const TestDriver::Step*> overlap(const std::vector<TestDriver::Step>& steps)
{
    std::vector<const TestDriver::Step*> pointer;
    for (const TestDriver::Step& step : steps)
    {
        const std::pair<int, int> frames = pointerFrames(step);
        if (frames.second >= frames.first)
        {
            pointer.push_back(&step);
        }
    }
    std::stable_sort(pointer.begin(), pointer.end(),
                     [](const TestDriver::Step* a, const TestDriver::Step* b) { return a->frame < b->frame; });
    const TestDriver::Step* reaching = nullptr;
    for (const TestDriver::Step* step : pointer)
    {
        if (reaching != nullptr && step->frame <= pointerFrames(*reaching).second)
        {
            return reaching->line < step->line ? std::make_pair(reaching, step) : std::make_pair(step, reaching);
        }
        if (reaching == nullptr || pointerFrames(*step).second > pointerFrames(*reaching).second)
        {
            reaching = step;
        }
    }
    return {nullptr, nullptr};
}

} // namespace

bool TestDriver::readDriverFile(const std::string& path, std::size_t limit, std::string& text, std::string& error)
{
    const std::unique_ptr<host::sys::File> file = host::sys::File::open(path, "rb");
    if (file == nullptr)
    {
        error = errno == host::sys::kNotRegularFile ? std::string("not a regular file") : std::strerror(errno);
        return false;
    }
    // One byte past the bound tells a file that is too long from one that just fits.
    text.assign(limit + 1, '\0');
    text.resize(file->read(text.data(), text.size()));
    if (text.size() > limit)
    {
        error = "longer than " + std::to_string(limit) + " bytes";
        text.clear();
        return false;
    }
    return true;
}

bool TestDriver::pointOnLine(const std::string& text, int line, float& x, float& y)
{
    std::istringstream lines(text);
    std::string wanted;
    int number = 0;
    while (number < line && std::getline(lines, wanted))
    {
        ++number;
    }
    std::istringstream words(wanted);
    return line > 0 && number == line && static_cast<bool>(words >> x >> y);
}

std::vector<TestDriver::Step> TestDriver::parse(const std::string& text, std::string& error)
{
    std::vector<Step> steps;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#')
        {
            continue;
        }
        Step step;
        char* end = nullptr;
        const long frame = std::strtol(first.c_str(), &end, 10);
        const Command* command = nullptr;
        if (*end == '\0' && frame > 0 && frame < FRAME_LIMIT && (words >> step.command))
        {
            step.frame = static_cast<int>(frame);
            if (takesRestOfLine(step.command))
            {
                std::string rest;
                std::getline(words, rest);
                const std::size_t start = rest.find_first_not_of(" \t");
                const std::size_t end = rest.find_last_not_of(" \t\r");
                if (start != std::string::npos)
                {
                    step.arguments.push_back(rest.substr(start, end + 1 - start));
                }
            }
            else
            {
                for (std::string word; words >> word;)
                {
                    step.arguments.push_back(word);
                }
            }
            command = findCommand(step.command);
        }
        bool readable = command != nullptr && step.arguments.size() == command->arguments;
        for (std::size_t i = readable ? command->firstNumber : step.arguments.size(); i < step.arguments.size(); ++i)
        {
            const std::string& word = step.arguments[i];
            readable = readable && word.find_first_not_of("0123456789") == std::string::npos && word.size() < 7;
        }
        if (readable && isGesture(step.command))
        {
            // A gesture moves at least once and ends, its release included, within the frames a script may use.
            const int moves = std::stoi(step.arguments.back());
            readable = moves > 0 && step.frame + moves + 1 < FRAME_LIMIT;
        }
        if (!readable)
        {
            error = "line " + std::to_string(number) + ": cannot read '" + line + "'";
            return {};
        }
        step.line = number;
        steps.push_back(step);
    }
    // The window would hand the one's press over among the other's events, and the game would hear neither.
    if (const auto [first, second] = overlap(steps); first != nullptr)
    {
        const std::pair<int, int> a = pointerFrames(*first);
        const std::pair<int, int> b = pointerFrames(*second);
        error = stratum::format("lines %d and %d: the %s at frames %d to %d and the %s at frames %d to %d both feed "
                                "the pointer at frame %d",
                                first->line, second->line, first->command.c_str(), a.first, a.second,
                                second->command.c_str(), b.first, b.second, std::max(a.first, b.first));
        return {};
    }
    return steps;
}

std::span<const TestDriver::Command> TestDriver::commands()
{
    return COMMANDS;
}

bool TestDriver::readSeed(const std::optional<std::string>& value, std::uint32_t& seed)
{
    if (!value)
    {
        seed = DEFAULT_SEED;
        return true;
    }
    const std::string& text = *value;
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
    {
        return false;
    }
    const unsigned long long number = std::stoull(text);
    if (number > 0xFFFFFFFFull)
    {
        return false;
    }
    seed = static_cast<std::uint32_t>(number);
    return true;
}

void TestDriver::prepareFromEnvironment()
{
    const std::optional<std::string> path = host::sys::environmentVariable("TARN_TEST_SCRIPT");
    if (!path)
    {
        return;
    }
    std::string text;
    std::string error;
    if (!readDriverFile(*path, SCRIPT_LIMIT_BYTES, text, error))
    {
        error = host::sys::pathKind(*path) == host::sys::PathKind::Missing ? std::string("cannot open the file")
                                                                          : "cannot read the file: " + error;
    }
    std::vector<Step> steps = error.empty() ? parse(text, error) : std::vector<Step>();
    if (!error.empty())
    {
        std::fprintf(stderr, "TARN_TEST_SCRIPT %s: %s\n", path->c_str(), error.c_str());
        std::exit(UNREADABLE_EXIT_CODE);
    }
    const std::optional<std::string> seedText = host::sys::environmentVariable("TARN_TEST_SEED");
    std::uint32_t seed = DEFAULT_SEED;
    if (!readSeed(seedText, seed))
    {
        std::fprintf(stderr, "TARN_TEST_SEED '%s': not a whole number from 0 to 4294967295\n", seedText->c_str());
        std::exit(UNREADABLE_EXIT_CODE);
    }
    tarn::startSeed = seed;
    // Clips follow the driven frames, not the sound device's clock; the checks of that clock itself ask for it.
    // With "real" the frames also keep real time, as a player's do: a clip's sound then lasts as many frames as
    // its picture, where racing frames pass hundreds while the sound plays a second.
    const std::optional<std::string> clipClock = host::sys::environmentVariable("TARN_TEST_CLIP_CLOCK");
    realTime = clipClock && *clipClock == "real";
    lumenvideo::setLockstep(!clipClock || (*clipClock != "own" && !realTime));
    prepared = std::move(steps);
    preparedPath = *path;
}

void TestDriver::installFromEnvironment()
{
    if (!prepared || lumen::mainWindow == nullptr)
    {
        return;
    }
    stratum::Log::writePlain(LOG_TAG, stratum::format("Test script '%s' drives the game (%d steps).",
                                                      preparedPath.c_str(), static_cast<int>(prepared->size())));
    installed = std::make_unique<TestDriver>(lumen::mainWindow->getUpdateDelegate(), std::move(*prepared));
    prepared.reset();
    drove = true;
    lumen::mainWindow->setUpdateDelegate(installed.get());
    // The driven pointer stays where the last step put it, as a player's mouse does between clicks.
    lumen::mainWindow->setSystemPointerFollowed(false);
}

int TestDriver::exitCode(int applicationResult)
{
    if (drove && applicationResult == 0 && holdFailed)
    {
        return HOLD_TIMEOUT_EXIT_CODE;
    }
    const int errors = UI::getScriptErrorCount();
    if (!drove || applicationResult != 0)
    {
        return applicationResult;
    }
    if (errors == 0)
    {
        return screenshotFailed ? SCREENSHOT_EXIT_CODE : 0;
    }
    std::fprintf(stderr,
                 "TARN_TEST_SCRIPT: exit code %d: %d script error%s reached the error screen; the first:\n%s\n",
                 SCRIPT_ERROR_EXIT_CODE, errors, errors == 1 ? "" : "s", UI::getFirstScriptError().c_str());
    return SCRIPT_ERROR_EXIT_CODE;
}

void TestDriver::uninstall()
{
    if (installed != nullptr && lumen::mainWindow != nullptr &&
        lumen::mainWindow->getUpdateDelegate() == installed.get())
    {
        lumen::mainWindow->setUpdateDelegate(installed->inner);
        lumen::mainWindow->setSystemPointerFollowed(true);
    }
    installed.reset();
}

TestDriver::TestDriver(lumen::UpdateDelegate* inner, std::vector<Step> steps)
    : inner(inner), steps(std::move(steps))
{
    // The script ends once its last step is done: a click's release, a gesture's last move or lift included.
    for (const Step& step : this->steps)
    {
        lastFrame = std::max({lastFrame, step.frame, pointerFrames(step).second});
    }
}

bool TestDriver::onUpdate(float timeDelta)
{
    if (busy)
    {
        // The window redraws inside a driven frame (it follows a size change at once): that is no frame of the
        // script, which would otherwise pass the steps of the frame it counted over.
        return inner != nullptr ? inner->onUpdate(timeDelta) : true;
    }
    const Busy driven(busy);
    if (realTime)
    {
        // A frame that came late (a hold, a loaded machine) moves the ones after it, rather than letting them race
        // to catch up.
        const auto now = std::chrono::steady_clock::now();
        if (frame > 0 && now < nextFrameDue)
        {
            std::this_thread::sleep_until(nextFrameDue);
        }
        else
        {
            nextFrameDue = now;
        }
        nextFrameDue +=
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(FRAME_TIME));
    }
    ++frame;
    // A click's release goes in a frame after its press, as a player's quick click does: the press has been heard
    // on its own first (an item taken into the hand, which the release then drops onto another).
    if (pendingRelease)
    {
        pendingRelease = false;
        if (releaseBySystem)
        {
            postMouse(host::window::MessageKind::LButtonUp, releaseX, releaseY);
        }
        else if (lumen::mainWindow != nullptr)
        {
            lumen::mainWindow->queueMouseEvent(lumen::MouseEventType::MOUSE_UP, releaseX, releaseY, 1);
        }
    }
    moveGesture();
    if (!stopped && frame > lastFrame)
    {
        // Left running, the game would go on until something killed it.
        const std::string said =
            stratum::format("the script ended at frame %d without quit: the game quits", lastFrame);
        std::fprintf(stderr, "TARN_TEST_SCRIPT: warning: %s\n", said.c_str());
        stratum::Log::warning(LOG_TAG, "Test script: " + said);
        stop();
    }
    // Input goes in before the frame's update; pictures are taken once it has drawn.
    for (const Step& step : steps)
    {
        if (!stopped && step.frame == frame && step.command != "screenshot" && step.command != "stamp")
        {
            run(step);
        }
    }
    const bool result = inner != nullptr ? inner->onUpdate(FRAME_TIME) : true;
    for (const Step& step : steps)
    {
        if (!stopped && step.frame == frame && step.command == "screenshot")
        {
            run(step);
        }
    }
    return result;
}

void TestDriver::moveGesture()
{
    lumen::Window* window = lumen::mainWindow;
    if (!gesture || window == nullptr || frame < gesture->firstMove)
    {
        return;
    }
    const int moved = frame - gesture->firstMove + 1;
    const bool mouse = gesture->command == "move";
    const int fingers = gesture->command == "pinch" ? 2 : 1;
    if (moved > gesture->steps)
    {
        // Lifted a frame after the last move, so that the game hears the fingers at their end before they go (the
        // touch queue delivers only the latest fingers of a frame); the second finger first, since lifting the
        // first would move the second to its index.
        for (int finger = mouse ? 0 : fingers; finger-- > 0;)
        {
            window->queueTouchEvent(lumen::TouchEventType::TOUCH_UP, gesture->to[2 * finger],
                                    gesture->to[2 * finger + 1], finger);
        }
        gesture.reset();
        return;
    }
    const float share = static_cast<float>(moved) / static_cast<float>(gesture->steps);
    for (int finger = 0; finger < fingers; ++finger)
    {
        const float* from = gesture->from.data() + 2 * finger;
        const float* to = gesture->to.data() + 2 * finger;
        const float x = from[0] + (to[0] - from[0]) * share;
        const float y = from[1] + (to[1] - from[1]) * share;
        if (mouse)
        {
            window->queueMouseEvent(lumen::MouseEventType::MOUSE_MOVE, x, y, 0);
        }
        else
        {
            window->queueTouchEvent(lumen::TouchEventType::TOUCH_MOVE, x, y, finger);
        }
    }
    if (mouse && moved == gesture->steps)
    {
        gesture.reset();
    }
}

void TestDriver::stop()
{
    stopped = true;
    lumen::Window* window = lumen::mainWindow;
    window->handleQuitRequest(false);
    window->terminateMainLoop();
}

void TestDriver::onPresent()
{
    if (inner != nullptr)
    {
        // A redraw the renderer asks for while presenting (after it got its device back) is the window's own too.
        const Busy presenting(busy);
        inner->onPresent();
    }
    for (const Step& step : steps)
    {
        if (!stopped && step.frame == frame && step.command == "stamp")
        {
            run(step);
        }
    }
}

void TestDriver::run(const Step& step)
{
    stratum::Log::writePlain(LOG_TAG, stratum::format("Test step at frame %d: %s", frame, step.command.c_str()));
    lumen::Window* window = lumen::mainWindow;
    if (step.command == "click" || step.command == "click-from")
    {
        float x = 0.0f;
        float y = 0.0f;
        if (step.command == "click")
        {
            x = std::stof(step.arguments[0]);
            y = std::stof(step.arguments[1]);
        }
        else
        {
            const std::string& file = step.arguments[0];
            std::string text;
            std::string error;
            if (!readDriverFile(file, POINT_FILE_LIMIT_BYTES, text, error) ||
                !pointOnLine(text, std::stoi(step.arguments[1]), x, y))
            {
                // The click is left out and the run goes on; the test that wrote the file sees why.
                const std::string said = "Test step found no point at line " + step.arguments[1] + " of " + file +
                                         (error.empty() ? "" : ": " + error);
                std::fprintf(stderr, "TARN_TEST_SCRIPT: %s\n", said.c_str());
                stratum::Log::error(LOG_TAG, said);
                return;
            }
        }
        window->queueMouseEvent(lumen::MouseEventType::MOUSE_MOVE, x, y, 0);
        window->queueMouseEvent(lumen::MouseEventType::MOUSE_DOWN, x, y, 1);
        pendingRelease = true;
        releaseBySystem = false;
        releaseX = x;
        releaseY = y;
    }
    else if (step.command == "tap" || isSystemClick(step.command))
    {
        // As the system delivers them: the window's procedure makes the input events of these messages.
        const float x = std::stof(step.arguments[0]);
        const float y = std::stof(step.arguments[1]);
        if (step.command == "focus-click")
        {
            postActivation(host::window::ClickActive);
        }
        postMouse(host::window::MessageKind::MouseMove, x, y);
        postMouse(host::window::MessageKind::LButtonDown, x, y);
        if (step.command == "tap")
        {
            postMouse(host::window::MessageKind::LButtonUp, x, y);
        }
        else
        {
            pendingRelease = true;
            releaseBySystem = true;
            releaseX = x;
            releaseY = y;
        }
    }
    else if (step.command == "focus-lost")
    {
        postActivation(host::window::Inactive);
    }
    else if (isPointerStep(step.command))
    {
        const float x = std::stof(step.arguments[0]);
        const float y = std::stof(step.arguments[1]);
        window->queueMouseEvent(lumen::MouseEventType::MOUSE_MOVE, x, y, 0);
        window->queueMouseEvent(step.command == "press" ? lumen::MouseEventType::MOUSE_DOWN
                                                        : lumen::MouseEventType::MOUSE_UP,
                                x, y, 1);
    }
    else if (isGesture(step.command))
    {
        Gesture started;
        started.command = step.command;
        started.steps = std::stoi(step.arguments.back());
        float v[4] = {};
        for (std::size_t i = 0; i + 1 < step.arguments.size(); ++i)
        {
            v[i] = std::stof(step.arguments[i]);
        }
        const int fingers = step.command == "pinch" ? 2 : 1;
        if (step.command == "move")
        {
            // From where the pointer rests; held or not, as the steps before left the button.
            const planar::Vector2 at = window->getCursorPosition();
            started.from = {at.x, at.y, 0.0f, 0.0f};
            started.to = {v[0], v[1], 0.0f, 0.0f};
            started.firstMove = frame;
        }
        else
        {
            // A pinch's two fingers lie on a level line through the centre, the distance between them changing.
            started.from = fingers == 2 ? std::array<float, 4>{v[0] - v[2] / 2, v[1], v[0] + v[2] / 2, v[1]}
                                        : std::array<float, 4>{v[0], v[1], 0.0f, 0.0f};
            started.to = fingers == 2 ? std::array<float, 4>{v[0] - v[3] / 2, v[1], v[0] + v[3] / 2, v[1]}
                                      : std::array<float, 4>{v[2], v[3], 0.0f, 0.0f};
            started.firstMove = frame + 1;
            // The window's touch queue makes the emulated mouse press of the first finger, and the cancel of it that
            // a second finger brings, as a touch screen's fingers do.
            for (int finger = 0; finger < fingers; ++finger)
            {
                window->queueTouchEvent(lumen::TouchEventType::TOUCH_DOWN, started.from[2 * finger],
                                        started.from[2 * finger + 1], finger);
            }
        }
        gesture = started;
        moveGesture();
    }
    else if (step.command == "key")
    {
        const int key = std::stoi(step.arguments[0]);
        window->queueKeyEvent(lumen::KeyEventType::KEY_DOWN, key, 0);
        window->queueKeyEvent(lumen::KeyEventType::KEY_UP, key, 0);
    }
    else if (step.command == "type")
    {
        // Characters only, as a keyboard's text input delivers them: no key code, so no key handler hears them.
        for (const unsigned int character : stratum::String(step.arguments[0]).toUtf32())
        {
            window->queueKeyEvent(lumen::KeyEventType::KEY_DOWN, 0, character);
            window->queueKeyEvent(lumen::KeyEventType::KEY_UP, 0, 0);
        }
    }
    else if (step.command == "screenshot")
    {
        const std::unique_ptr<lumen::Image> image = takeFrame();
        std::string error = "the frame could not be read back";
        if (image == nullptr || !writePng(step.arguments[0], *image, error))
        {
            // The run goes on, for the steps and pictures after it, and fails at its end.
            screenshotFailed = true;
            const std::string said =
                stratum::format("exit code %d: the screenshot at frame %d could not be written to %s: %s",
                                SCREENSHOT_EXIT_CODE, frame, step.arguments[0].c_str(), error.c_str());
            std::fprintf(stderr, "TARN_TEST_SCRIPT: %s\n", said.c_str());
            stratum::Log::error(LOG_TAG, "Test script: " + said);
        }
    }
    else if (step.command == "hold")
    {
        const std::string& file = step.arguments[0];
        constexpr int pause = 10;
        // A status query, never an open: a named pipe there would block the game until someone wrote to it.
        host::sys::PathKind kind = host::sys::pathKind(file);
        for (int waited = 0; waited < HOLD_LIMIT_MS && kind == host::sys::PathKind::Missing; waited += pause)
        {
            host::sys::sleep(pause);
            kind = host::sys::pathKind(file);
        }
        if (kind != host::sys::PathKind::RegularFile)
        {
            // The test that should have written the file went wrong, or the run went another way: going on would
            // play a game the test no longer follows.
            holdFailed = true;
            const std::string said =
                kind == host::sys::PathKind::Missing
                    ? stratum::format("exit code %d: the hold at frame %d waited %d s for %s, which never came",
                                      HOLD_TIMEOUT_EXIT_CODE, frame, HOLD_LIMIT_MS / 1000, file.c_str())
                    : stratum::format("exit code %d: the hold at frame %d found %s, which is not a regular file",
                                      HOLD_TIMEOUT_EXIT_CODE, frame, file.c_str());
            std::fprintf(stderr, "TARN_TEST_SCRIPT: %s\n", said.c_str());
            stratum::Log::error(LOG_TAG, "Test script: " + said);
            stop();
        }
    }
    else if (step.command == "stamp")
    {
        // Reading one pixel back waits until the renderer has really drawn the presented frame, at the cost of
        // that pixel only (a whole frame's read-back would add its own time to what is measured).
        lumen::Color pixel;
        if (lumen::mainRenderSystem == nullptr || !lumen::mainRenderSystem->readPixel(0, 0, pixel))
        {
            stratum::Log::error(LOG_TAG, "Test step could not read the presented frame back");
        }
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
        std::printf("FRAME_EPOCH_S %lld.%06lld\n", micros / 1000000, micros % 1000000);
        std::fflush(stdout);
    }
    else if (step.command == "wm-fullscreen")
    {
        // What a window manager does on its own (a desktop's key, wmctrl): the window's state changes unasked.
        if (host::window::Window* system = systemWindow())
        {
            host::window::Message m;
            m.kind = host::window::MessageKind::Fullscreen;
            m.x = step.arguments[0] != "0" ? 1 : 0;
            system->post(m);
        }
    }
    else if (step.command == "quit")
    {
        if (window->handleQuitRequest(true))
        {
            stopped = true;
            window->terminateMainLoop();
        }
    }
}

} // namespace tarnplayer
