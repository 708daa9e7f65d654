// OgvVideoClip: one playing video; a decoder fills its frame queue ahead of its clock, the main thread takes the
// frames whose time has come.
#pragma once

#include "base/hmutex.h"
#include "base/hstring.h"

#include <atomic>
#include <cstdint>
#include <memory>

class OgvDataSource;
class OgvFrameQueue;
class OgvTimer;
class OgvVideoFrame;
class OgvVideoManager;
class OgvWorkerThread;

class OgvVideoClip
{
public:
    // Takes ownership of the source. TH_UNDEFINED throws _OgvGenericException.
    OgvVideoClip(std::unique_ptr<OgvDataSource> source, int outputMode, int numPrecachedFrames,
                 bool usePower2Stride);
    // Waits for a decoder still holding the clip.
    virtual ~OgvVideoClip();
    OgvVideoClip(const OgvVideoClip&) = delete;
    OgvVideoClip& operator=(const OgvVideoClip&) = delete;

    // The decoder's side, run by one worker at a time under the thread-access mutex.
    // Performs the pending seek (seekFrame).
    virtual void doSeek() = 0;
    // Feeds the next block of the source to the demultiplexer; false at the end of the data.
    virtual bool readData() = 0;
    // Opens the stream, reads the headers and the duration, creates the frame queue.
    virtual void load() = 0;
    // Back to the start of the stream, for looping; the clock is left to the main thread.
    virtual void rewind() = 0;
    virtual stratum::String getDecoderName() = 0;
    // Decodes one frame into a free queue slot; false when nothing could be attempted.
    virtual bool decodeNextFrame() = 0;

    // The main thread's side; it alone moves, pauses and seeks the clock. While a seek is pending the clock holds.
    // A looping clock wraps by whole periods, so any speed returns at once.
    void update(float timeDelta);
    // The frame to show now, or null; before the first frame was shown, the first ready one even when early.
    OgvVideoFrame* getNextFrame();
    void popFrame();
    bool isDone();
    // Sets the clock to the frame's time and leaves the decoding to a worker.
    void seek(float time);
    void stop();
    // Waits (polling every 10 ms, clock paused) until desiredFactor of the queue is decoded, the decoder has
    // reached the end of the clip (no more frames will come) or maxWaitSeconds passed, counted in whole
    // milliseconds; returns the ready fraction reached, 0 for a queue without frames.
    float waitForCache(float desiredFactor, float maxWaitSeconds);
    // Drops the ready frames (but the newest ready one) whose time is over; the caller holds the queue lock.
    int discardOutdatedFrames(float time);
    // Waits (polling every millisecond) until the decoder has the frame due at the clock's time and the one after
    // it, or has reached the end of the clip, so that what shows next does not depend on the decoder's speed; a
    // paused clock waits for nothing. False when maxWaitSeconds passed first, measured by the process clock.
    bool waitForDueFrame(float maxWaitSeconds);

    stratum::String getName() const { return name; }
    // For alpha clips, the width of the colour picture (half the coded width).
    int getWidth() const { return useAlpha ? width / 2 : width; }
    int getHeight() const { return height; }
    int getStride() const { return stride; }
    float getFps() const { return fps; }
    float getDuration() const { return duration.load(); }
    int getNumFrames() const { return numFrames.load(); }
    int getSubFrameWidth() const { return subFrameWidth; }
    int getSubFrameHeight() const { return subFrameHeight; }
    int getSubFrameX() const { return subFrameX; }
    int getSubFrameY() const { return subFrameY; }
    int getOutputMode() const { return outputMode; }
    bool getUseAlpha() const { return useAlpha; }
    int getNumPrecachedFrames() const { return numPrecachedFrames; }
    OgvFrameQueue* getFrameQueue() { return frameQueue.get(); }
    OgvDataSource* getDataSource() { return dataSource.get(); }
    OgvTimer* getTimer() { return timer.load(); }
    // Not owned; null restores the clip's own clock.
    void setTimer(OgvTimer* timer);
    bool getAutoRestart() const { return autoRestart.load(); }
    // Switching looping on also clears the end of the data, so the decoder goes on.
    void setAutoRestart(bool value);
    int getSeekFrame() const { return seekFrame.load(); }
    bool isEndOfFile() const { return endOfFile.load(); }
    int getIteration() const { return iteration.load(); }
    int getPlaybackIteration() const { return playbackIteration.load(); }
    stratum::Mutex& getThreadAccessMutex() { return threadAccessMutex; }
    // The manager whose workers are woken when this clip has work again (a frame taken, a seek, looping on).
    void setWorkSignal(OgvVideoManager* manager) { workSignal.store(manager); }

    // Bounds load checks before it allocates anything for the pictures: the largest width and height (a frame
    // must fit a texture) and the bytes of the frame ring, which is shortened to fit and refused below two frames.
    void setFrameLimits(int maxSide, int64_t maxRingBytes);
    int getMaxSide() const { return maxSide; }
    int64_t getMaxRingBytes() const { return maxRingBytes; }

    // The frame rates a clip may have; a header outside them is refused.
    static constexpr float minFps = 1.0f;
    static constexpr float maxFps = 1000.0f;
    // The default ring budget: sixteen 1920 x 1080 RGBA frames fit.
    static constexpr int64_t defaultMaxRingBytes = int64_t(256) << 20;

    // The scheduler's fields, guarded by the manager's work mutex.
    std::atomic<OgvWorkerThread*> assignedWorker{nullptr};
    int assignedCount = 0;
    std::atomic<bool> waitingForCache{false};

protected:
    std::unique_ptr<OgvFrameQueue> frameQueue;
    std::unique_ptr<OgvDataSource> dataSource;
    std::unique_ptr<OgvTimer> defaultTimer;
    // Replaced by the main thread while a worker may be decoding.
    std::atomic<OgvTimer*> timer;
    bool useAlpha;
    int numPrecachedFrames;
    std::atomic<int> seekFrame{-1};
    // -1 while unknown; the decoder learns it at the end of the data then.
    std::atomic<float> duration{-1.0f};
    float frameDuration = 0.0f;
    stratum::String name;
    int width = 0;
    int height = 0;
    bool usePower2Stride;
    int stride = 0;
    std::atomic<int> numFrames{-1};
    float fps = 1.0f;
    int subFrameWidth = 0;
    int subFrameHeight = 0;
    int subFrameX = 0;
    int subFrameY = 0;
    int outputMode;
    bool firstFrameDisplayed = false;
    std::atomic<bool> autoRestart{false};
    std::atomic<bool> endOfFile{false};
    std::atomic<bool> restarted{false};
    std::atomic<int> iteration{0};
    std::atomic<int> playbackIteration{0};
    stratum::Mutex threadAccessMutex;
    std::atomic<OgvVideoManager*> workSignal{nullptr};
    int maxSide = 16384;
    int64_t maxRingBytes = defaultMaxRingBytes;

    // Wakes the manager's waiting workers.
    void signalWork();

private:
    // The timeline position of a frame: its pass through the video plus its time within the pass.
    float frameTime(const OgvVideoFrame* frame) const;
    // The clock's time on the same timeline.
    float playbackTime();
    // waitForDueFrame's test, with the outdated frames dropped.
    bool hasDueFrame();
};
