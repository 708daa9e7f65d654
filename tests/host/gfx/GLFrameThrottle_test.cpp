// The frame throttle over GL entry points the test stands in for: on a fenced surface one fence every few presents
// and a wait for the fence before it, never for the frame just presented; nothing at all where the swap bounds the
// frames; a wait that fails or runs out reported without stopping the game. And the pbuffer test over EGL entry
// points the test stands in for.
#include "host/gfx/GLFrameThrottle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host::gfx
{
namespace
{

// What the stand-in entry points were asked, in order ("fence 1", "flush", "wait 1", "delete 1"), and what they
// answer. Plain functions cannot capture, hence the one shared record.
struct Driver
{
    std::vector<std::string> calls;
    std::uintptr_t fences = 0;
    GLenum waitResult = GL_ALREADY_SIGNALED;
    std::vector<GLenum> errors;
};
Driver driver;

std::string fenceName(GLsync sync)
{
    return std::to_string(reinterpret_cast<std::uintptr_t>(sync));
}

GLsync APIENTRY fenceSync(GLenum, GLbitfield)
{
    driver.calls.push_back("fence " + std::to_string(++driver.fences));
    return reinterpret_cast<GLsync>(driver.fences);
}

void APIENTRY flush()
{
    driver.calls.push_back("flush");
}

GLenum APIENTRY clientWaitSync(GLsync sync, GLbitfield, GLuint64)
{
    driver.calls.push_back("wait " + fenceName(sync));
    return driver.waitResult;
}

void APIENTRY deleteSync(GLsync sync)
{
    driver.calls.push_back("delete " + fenceName(sync));
}

GLenum APIENTRY getError()
{
    if (driver.errors.empty())
        return GL_NO_ERROR;
    GLenum error = driver.errors.front();
    driver.errors.erase(driver.errors.begin());
    return error;
}

class GLFrameThrottleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver = Driver{};
        gl.FenceSync = fenceSync;
        gl.Flush = flush;
        gl.ClientWaitSync = clientWaitSync;
        gl.DeleteSync = deleteSync;
        gl.GetError = getError;
    }

    GLReport reporter()
    {
        return [this](Severity severity, const std::string& text) { reports.emplace_back(severity, text); };
    }

    GLFunctions gl;
    std::vector<std::pair<Severity, std::string>> reports;
};

constexpr GLFrameThrottle::Bound gpuPbuffer{true, 1, true};
constexpr GLFrameThrottle::Bound softwarePbuffer{true, 3, false};
constexpr GLFrameThrottle::Bound window{false, 1, true};

TEST_F(GLFrameThrottleTest, EveryFewPresentsAFenceAndAWaitForTheFenceBeforeItNeverForItself)
{
    struct Case
    {
        const char* what;
        GLFrameThrottle::Bound bound;
        int presents;
        std::vector<std::string> calls;
        std::vector<std::string> onDestruction;
    };
    const Case cases[] = {
        {"each present fenced and flushed",
         gpuPbuffer,
         3,
         {"fence 1", "flush",                       // nothing to wait for
          "fence 2", "flush", "wait 1", "delete 1", // frame 2 may run on
          "fence 3", "flush", "wait 2", "delete 2"},
         {"delete 3"}},
        // The fence alone hands a software rasteriser the frame.
        {"every third present fenced", softwarePbuffer, 9, {"fence 1", "fence 2", "wait 1", "delete 1", "fence 3",
                                                             "wait 2", "delete 2"}, {"delete 3"}},
        {"two presents short of a fence", softwarePbuffer, 2, {}, {}},
        {"a window", window, 3, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        {
            GLFrameThrottle throttle(gl, reporter(), c.bound);
            for (int frame = 0; frame < c.presents; ++frame)
                throttle.framePresented();
            EXPECT_EQ(driver.calls, c.calls);
            driver.calls.clear();
        }
        // The last fence goes with the throttle.
        EXPECT_EQ(driver.calls, c.onDestruction);
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(GLFrameThrottleTest, AClearedThrottleDeletesItsFenceAndStartsOver)
{
    GLFrameThrottle throttle(gl, reporter(), gpuPbuffer);
    throttle.framePresented();
    throttle.clear();
    throttle.framePresented();
    throttle.clear();
    throttle.clear();
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"fence 1", "flush", "delete 1", "fence 2", "flush", "delete 2"}));

    // The presents counted towards the next fence start over too.
    driver.calls.clear();
    GLFrameThrottle seldom(gl, reporter(), softwarePbuffer);
    seldom.framePresented();
    seldom.framePresented();
    seldom.clear();
    seldom.framePresented();
    seldom.framePresented();
    EXPECT_EQ(driver.calls, std::vector<std::string>{});
    seldom.framePresented();
    EXPECT_EQ(driver.calls, std::vector<std::string>{"fence 3"});
}

TEST_F(GLFrameThrottleTest, AWaitThatRunsOutOrFailsIsReportedAndPresentingGoesOn)
{
    struct Case
    {
        GLenum waitResult;
        std::vector<GLenum> errors;
        std::vector<std::pair<Severity, std::string>> expected; // text: what the report starts with
    };
    const Case cases[] = {
        {GL_ALREADY_SIGNALED, {}, {}},
        {GL_CONDITION_SATISFIED, {}, {}},
        {GL_TIMEOUT_EXPIRED,
         {},
         {{Severity::Warning, "The driver had not drawn an earlier frame after 5 s"}}},
        {GL_WAIT_FAILED,
         {GL_INVALID_VALUE},
         {{Severity::Error, "The driver could not wait for an earlier frame"},
          {Severity::Error, "GL_INVALID_VALUE (0x0501) after waiting for an earlier frame"}}},
        {GL_WAIT_FAILED, {}, {{Severity::Error, "The driver could not wait for an earlier frame"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.waitResult);
        SetUp();
        reports.clear();
        GLFrameThrottle throttle(gl, reporter(), gpuPbuffer);
        throttle.framePresented();
        driver.waitResult = c.waitResult;
        driver.errors = c.errors;
        throttle.framePresented();
        ASSERT_EQ(reports.size(), c.expected.size());
        for (std::size_t i = 0; i < reports.size(); ++i)
        {
            EXPECT_EQ(reports[i].first, c.expected[i].first);
            EXPECT_EQ(reports[i].second.rfind(c.expected[i].second, 0), 0u) << reports[i].second;
        }
        // The fence waited for is deleted whatever the wait said, and the next present waits for the newer one.
        throttle.framePresented();
        EXPECT_EQ(std::vector<std::string>(driver.calls.begin() + 2, driver.calls.end()),
                  (std::vector<std::string>{"fence 2", "flush", "wait 1", "delete 1", "fence 3", "flush", "wait 2",
                                            "delete 2"}));
    }
}

// What the stand-in EGL answers: the current display and draw surface, and what a surface query writes (nothing
// when unset, as EGL does for a window's EGL_LARGEST_PBUFFER).
struct EGLState
{
    int display = 0, surface = 0;
    bool queryAnswers = true;
    std::optional<int> written;
    std::vector<int> attributesAsked;
};
EGLState egl;

void* currentDisplay()
{
    return egl.display ? &egl.display : nullptr;
}

void* currentSurface(int readDraw)
{
    EXPECT_EQ(readDraw, 0x3059); // EGL_DRAW
    return egl.surface ? &egl.surface : nullptr;
}

unsigned querySurface(void* display, void* surface, int attribute, int* value)
{
    EXPECT_EQ(display, &egl.display);
    EXPECT_EQ(surface, &egl.surface);
    egl.attributesAsked.push_back(attribute);
    if (egl.written)
        *value = *egl.written;
    return egl.queryAnswers;
}

TEST(PbufferTest, OnlyASurfaceThatAnswersAsAPbufferIsOne)
{
    struct Case
    {
        const char* what;
        EGLState state;
        bool loaded, pbuffer;
    };
    const Case cases[] = {
        {"a pbuffer", {1, 1, true, 0, {}}, true, true},
        {"a pbuffer asked for the largest size", {1, 1, true, 1, {}}, true, true},
        {"a window surface", {1, 1, true, std::nullopt, {}}, true, false},
        {"a failed query", {1, 1, false, 0, {}}, true, false},
        {"no current surface", {1, 0, true, 0, {}}, true, false},
        {"no current display", {0, 1, true, 0, {}}, true, false},
        {"no EGL in the process (GLX)", {1, 1, true, 0, {}}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        egl = c.state;
        EGLSurfaceCalls calls;
        if (c.loaded)
        {
            calls = EGLSurfaceCalls{currentDisplay, currentSurface, querySurface};
        }
        EXPECT_EQ(drawsIntoPbuffer(calls), c.pbuffer);
        if (c.pbuffer)
        {
            EXPECT_EQ(egl.attributesAsked, std::vector<int>{0x3058}); // EGL_LARGEST_PBUFFER
        }
    }
}

} // namespace
} // namespace host::gfx
