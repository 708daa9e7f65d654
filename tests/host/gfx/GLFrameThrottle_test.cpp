// The frame throttle over GL entry points the test stands in for: one presented frame in flight at most, a
// frame never waited for as it is presented, and a wait that fails or runs out reported without stopping the game.
#include "host/gfx/GLFrameThrottle.h"

#include <gtest/gtest.h>

#include <cstdint>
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

TEST_F(GLFrameThrottleTest, EachPresentWaitsForTheFrameBeforeItAndNeverForItself)
{
    {
        GLFrameThrottle throttle(gl, reporter());
        for (int frame = 0; frame < 3; ++frame)
            throttle.framePresented();
        EXPECT_EQ(driver.calls,
                  (std::vector<std::string>{"fence 1", "flush",                       // nothing to wait for
                                            "fence 2", "flush", "wait 1", "delete 1", // frame 2 may run on
                                            "fence 3", "flush", "wait 2", "delete 2"}));
        driver.calls.clear();
    }
    // The last frame's fence goes with the throttle.
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"delete 3"}));
    EXPECT_TRUE(reports.empty());
}

TEST_F(GLFrameThrottleTest, AClearedThrottleDeletesItsFenceAndStartsOver)
{
    GLFrameThrottle throttle(gl, reporter());
    throttle.framePresented();
    throttle.clear();
    throttle.framePresented();
    throttle.clear();
    throttle.clear();
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"fence 1", "flush", "delete 1", "fence 2", "flush", "delete 2"}));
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
         {{Severity::Warning, "The driver had not drawn the frame before the last one after 5 s"}}},
        {GL_WAIT_FAILED,
         {GL_INVALID_VALUE},
         {{Severity::Error, "The driver could not wait for the frame before the last one"},
          {Severity::Error, "GL_INVALID_VALUE (0x0501) after waiting for an earlier frame"}}},
        {GL_WAIT_FAILED, {}, {{Severity::Error, "The driver could not wait for the frame before the last one"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.waitResult);
        SetUp();
        reports.clear();
        GLFrameThrottle throttle(gl, reporter());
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

} // namespace
} // namespace host::gfx
