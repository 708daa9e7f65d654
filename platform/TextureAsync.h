// lumen::TextureAsync: the background texture loader (one reader thread, decoders per core, uploads per frame).
#pragma once

namespace lumen
{

class Texture;

class TextureAsync
{
public:
    // Appends the texture to the queue and starts the loader when needed; false when it is queued already.
    static bool queueLoad(Texture* texture);
    // Makes the texture the next one read or decoded; false when it is not queued.
    static bool prioritize(Texture* texture);
    static bool isRunning();
    // Per frame on the main thread: restarts or joins the loader and uploads decoded textures.
    static void update();
    // Textures queued and not yet handed to a decoder (for tests and reports).
    static int getQueueSize();

    // Called on a decoder thread right after it handed a texture back, which may be gone by then; lets tests
    // delete the texture at that point. Null for none.
    using HandBackHook = void (*)();
    static void setHandBackHook(HandBackHook hook);
    // The decoder's call at that point.
    static void _handedBack();
};

} // namespace lumen
