// lumen::RenderSystem: the abstract render system with the texture registry, matrices and the draw calls.
#pragma once

#include <cstdint>

#include "base/hcontainer.h"
#include "base/hmutex.h"
#include "base/hstring.h"
#include "base/planar/Matrix4x4.h"
#include "base/planar/Rectangle.h"
#include "platform/Color.h"
#include "platform/Image.h"
#include "platform/Texture.h"

namespace lumen
{

class PixelShader;
class VertexShader;
class Window;

struct PlainVertex
{
    float x, y, z;
};

struct ColoredVertex
{
    float x, y, z;
    unsigned int color; // the device's native colour (getNativeColorUInt)
};

struct TexturedVertex
{
    float x, y, z;
    float u, v;
};

struct ColoredTexturedVertex
{
    float x, y, z;
    unsigned int color;
    float u, v;
};

enum class RenderOperation
{
    TriangleList = 1,
    TriangleStrip = 2,
    TriangleFan = 3,
    LineList = 4,
    LineStrip = 5,
    PointList = 6
};

// Primitives that count vertices make with an operation; 0 for an unknown operation.
int primitiveCount(RenderOperation operation, int count);

enum class BlendMode
{
    Default = 0,
    Alpha = 1,
    Add = 2,
    Subtract = 3,
    Overwrite = 4
};

enum class ColorMode
{
    Default = 0,
    Multiply = 1,
    Lerp = 2,
    AlphaMap = 3
};

// A draw-state record: created, reset and deleted by the render system; nothing reads it.
class RenderState
{
public:
    RenderState();
    virtual ~RenderState();
    virtual void reset();

    bool textureEnabled = false;
    bool colorEnabled = false;
    Texture* texture = nullptr;
    int blendMode = 2147483647;
    int colorMode = 2147483647;
    Color systemColor = Color(0, 0, 0, 255);
    bool depthEnabled = false;
    bool depthWriteEnabled = false;
    planar::Matrix4x4 modelviewMatrix;
    planar::Matrix4x4 projectionMatrix;
    int textureFilter = 2147483647;
    int textureAddressMode = 2147483647;
    float colorModeFactor = 1.0f;
    bool modelviewChanged = false;
    bool projectionChanged = false;
};

class RenderSystem
{
public:
    struct Caps
    {
        Caps();
        int maxTextureSize = 0;
        bool npotTexturesLimited = false;
        bool npotTextures = false;
        harray<Image::Format> textureFormats;
    };

    struct Options
    {
        bool depthBuffer = false;
        stratum::String toString() const;
    };

    struct DisplayMode
    {
        int width = 0;
        int height = 0;
        int refreshRate = 0;
    };

    RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;
    virtual ~RenderSystem();

    virtual bool create(Options options);
    virtual bool destroy();
    virtual void assignWindow(Window* window) = 0;
    virtual void reset();
    virtual float getPixelOffset() = 0;
    virtual int getVRam() = 0;
    virtual harray<DisplayMode> getSupportedDisplayModes();
    virtual Caps getCaps();
    virtual void setViewport(const planar::Rectangle& rect);
    virtual void setTextureBlendMode(BlendMode mode) = 0;
    virtual void setTextureColorMode(ColorMode mode, float factor = 1.0f) = 0;
    virtual void setTextureFilter(Texture::Filter filter) = 0;
    virtual void setTextureAddressMode(Texture::AddressMode mode) = 0;
    virtual void setTexture(Texture* texture) = 0;
    virtual Texture* getRenderTarget();
    virtual void setRenderTarget(Texture* texture);
    virtual void setVertexShader(VertexShader* shader);
    virtual void setPixelShader(PixelShader* shader);
    virtual void setDepthBuffer(bool enabled, bool writeEnabled = true);
    virtual PixelShader* createPixelShader(const stratum::String& filename);
    virtual PixelShader* createPixelShader();
    virtual VertexShader* createVertexShader(const stratum::String& filename);
    virtual VertexShader* createVertexShader();
    virtual void clear(bool depth, const planar::Rectangle& rect, const Color& color) = 0;
    virtual void clear(bool color = true, bool depth = false) = 0;
    virtual void render(RenderOperation operation, ColoredTexturedVertex* vertices, int count) = 0;
    virtual void render(RenderOperation operation, ColoredVertex* vertices, int count) = 0;
    virtual void render(RenderOperation operation, TexturedVertex* vertices, int count, const Color& color) = 0;
    virtual void render(RenderOperation operation, TexturedVertex* vertices, int count) = 0;
    virtual void render(RenderOperation operation, PlainVertex* vertices, int count, const Color& color) = 0;
    virtual void render(RenderOperation operation, PlainVertex* vertices, int count) = 0;
    virtual Image::Format getNativeTextureFormat(Image::Format format) = 0;
    virtual unsigned int getNativeColorUInt(const Color& color) = 0;
    virtual Image* takeScreenshot(Image::Format format);
    // Waits until the renderer has drawn everything given to it so far and reads the colour of the window's pixel
    // (x, y); false (colour unchanged) without a frame to read or outside it. Much cheaper than a screenshot when
    // only "the frame is really drawn" matters.
    virtual bool readPixel(int x, int y, Color& color);
    // Every override counts the frame with countPresentedFrame.
    virtual void presentFrame();
    // Frames presented by any render system since the process started: what a cache keeping what the last frames
    // drew calls the current frame.
    static uint64_t getPresentedFrames();
    virtual Texture* newTexture(bool fromResource) = 0;
    virtual void setModelviewMatrix(const planar::Matrix4x4& matrix) = 0;
    virtual void setProjectionMatrix(const planar::Matrix4x4& matrix) = 0;
    virtual void setupCaps() = 0;
    virtual void setResolution(int width, int height, bool fullscreen);

    harray<Texture*> getTextures();
    void setOrthoProjection(const planar::Rectangle& rect);
    const stratum::String& getName() const { return name; }
    // What it really draws with here, for the log; its name unless the system says otherwise.
    virtual stratum::String getBackendName() const;
    bool isCreated() const { return created; }
    planar::Rectangle getViewport() const { return viewport; }
    planar::Rectangle getOrthoProjection() const { return orthoProjection; }
    // Whether one unit is one pixel and whole coordinates lie on pixel edges, so that a texture drawn unscaled
    // at whole coordinates maps texel for pixel: the projection is still the one setOrthoProjection made for a
    // rectangle at whole coordinates of the viewport's and the window's size, and the modelview matrix moves by
    // whole units at most.
    bool mapsUnitsToPixels() const;
    planar::Matrix4x4 getModelviewMatrix() const { return modelviewMatrix; }
    planar::Matrix4x4 getProjectionMatrix() const { return projectionMatrix; }
    bool isDepthEnabled() const { return depthEnabled; }
    bool isDepthWriteEnabled() const { return depthWriteEnabled; }

    // Resolves the name to a file and makes a texture of it; null when no file exists or the texture fails.
    Texture* createTexture(bool fromResource, const stratum::String& filename,
                           Texture::LoadMode loadMode = Texture::LOAD_IMMEDIATE);
    stratum::String findTextureResource(const stratum::String& name);
    stratum::String findTextureFile(const stratum::String& name);

    static void drawRect(const planar::Rectangle& rect, const Color& color);
    static void drawFilledRect(const planar::Rectangle& rect, const Color& color);
    static void drawTexturedRect(const planar::Rectangle& rect, const planar::Rectangle& src);
    // Blocks until the background loader is idle, uploading finished textures; limit in seconds of wall-clock
    // time, <= 0 for no limit.
    static void waitForAsyncTextures(float limit = 0.0f);

    // Texture registration, done by each texture's constructor and destructor.
    void _addTexture(Texture* texture);
    void _removeTexture(Texture* texture);

protected:
    static void countPresentedFrame();
    stratum::String name = "Generic";
    bool created = false;
    bool depthBufferOption = false;
    harray<Texture*> textures;
    planar::Rectangle viewport;
    bool depthEnabled = false;
    bool depthWriteEnabled = false;
    RenderState* state = nullptr;
    int textureFilter = 2147483647;
    int textureAddressMode = 2147483647;
    planar::Matrix4x4 modelviewMatrix;
    planar::Matrix4x4 projectionMatrix;
    planar::Rectangle orthoProjection;
    // The matrix setOrthoProjection made, and whether its rectangle met mapsUnitsToPixels' conditions.
    planar::Matrix4x4 orthoMatrix;
    bool orthoOnPixels = false;
    Caps caps;
    stratum::Mutex texturesMutex;

    stratum::String findTexture(const stratum::String& name, bool (*exists)(const stratum::String&));
};

} // namespace lumen
