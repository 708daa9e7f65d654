// lumen::RenderSystem: texture registry, file lookup, ortho projection, drawing helpers and the async wait.
#include "platform/RenderSystem.h"

#include "base/hdir.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hresource.h"
#include "host/sys/Clock.h"
#include "platform/TextureAsync.h"
#include "platform/Window.h"
#include "platform/lumen.h"

#include <cmath>
#include <cstring>

namespace lumen
{

// Integer division drops vertices that do not complete a primitive: 7 vertices as a TriangleList
// give 2. In strips and fans each vertex after the first ones adds a primitive, so a TriangleStrip
// of 4 gives 2 and a LineStrip of 5 gives 4.
int primitiveCount(RenderOperation operation, int count)
{
    switch (operation)
    {
    case RenderOperation::TriangleList:
        return count / 3;
    case RenderOperation::TriangleStrip:
    case RenderOperation::TriangleFan:
        return count - 2;
    case RenderOperation::LineList:
        return count / 2;
    case RenderOperation::LineStrip:
        return count - 1;
    case RenderOperation::PointList:
        return count;
    }
    return 0;
}

RenderState::RenderState() = default;

RenderState::~RenderState() = default;

// Puts back the values the members are initialised with. The two matrices keep their contents,
// only their changed flags are cleared, and the texture pointer is dropped without deleting the
// texture.
void RenderState::reset()
{
    textureEnabled = colorEnabled = false;
    texture = nullptr;
    blendMode = colorMode = 2147483647;
    systemColor = Color(0, 0, 0, 255);
    depthEnabled = depthWriteEnabled = false;
    textureFilter = textureAddressMode = 2147483647;
    colorModeFactor = 1.0f;
    modelviewChanged = projectionChanged = false;
}

RenderSystem::Caps::Caps()
{
    textureFormats.add(Image::FORMAT_ABGR);
    // Walks the enum by numeric value, so any format placed between FORMAT_RGBA and
    // FORMAT_PASSTHROUGH joins the default list.
    for (int format = Image::FORMAT_RGBA; format <= Image::FORMAT_PASSTHROUGH; ++format)
        textureFormats.add(static_cast<Image::Format>(format));
}

stratum::String RenderSystem::Options::toString() const
{
    harray<stratum::String> names;
    if (depthBuffer)
        names.add("depth-buffer");
    if (names.size() == 0)
        return "none";
    stratum::String result;
    for (int i = 0; i < names.size(); ++i)
        result += (i > 0 ? "," : "") + names[i];
    return result;
}

RenderSystem::RenderSystem() : texturesMutex("") {}

RenderSystem::~RenderSystem()
{
    if (TextureAsync::isRunning())
    {
        // Textures still queued are unloaded first, then the wait runs without a limit, so the
        // loader is idle before destroy() deletes the textures.
        for (Texture* texture : getTextures())
            if (texture->isAsyncLoadQueued())
                texture->unload();
        waitForAsyncTextures(0.0f);
    }
    // In a destructor this call reaches RenderSystem::destroy, not an override, because the
    // derived part is already gone. If the system was destroyed earlier, it just returns false.
    destroy();
    delete state;
    state = nullptr;
}

stratum::String RenderSystem::getBackendName() const
{
    return name;
}

// Succeeds once per lifetime between create and destroy. A call while already created keeps the
// old options, resets the state record if there is one and returns false.
bool RenderSystem::create(Options options)
{
    if (created)
    {
        if (state)
            state->reset();
        return false;
    }
    stratum::Log::writePlain(
        logTag, stratum::format("Creating rendersystem: '%s' (options: %s)", name.c_str(), options.toString().c_str()));
    // Only remembered here: depth testing starts switched off, and setDepthBuffer refuses to
    // change it unless this option was given.
    depthBufferOption = options.depthBuffer;
    created = true;
    depthEnabled = depthWriteEnabled = false;
    return true;
}

bool RenderSystem::destroy()
{
    if (!created)
        return false;
    stratum::Log::writePlain(logTag, stratum::format("Destroying rendersystem '%s'.", name.c_str()));
    // Each texture's destructor removes it from the registry through _removeTexture, so the loop
    // runs over the copy from getTextures. The mutex is not held here either, since _removeTexture
    // takes it itself.
    for (Texture* texture : getTextures())
        delete texture;
    created = false;
    depthEnabled = depthWriteEnabled = false;
    return true;
}

void RenderSystem::reset()
{
    stratum::Log::writePlain(logTag, "Resetting rendersystem.");
}

harray<RenderSystem::DisplayMode> RenderSystem::getSupportedDisplayModes()
{
    SystemInfo info = getSystemInfo();
    harray<DisplayMode> modes;
    // The current display resolution is the one mode offered by default, with a fixed refresh rate
    // of 60 instead of a queried one.
    modes.add(DisplayMode{static_cast<int>(info.displayResolution.x), static_cast<int>(info.displayResolution.y), 60});
    return modes;
}

RenderSystem::Caps RenderSystem::getCaps()
{
    // A maxTextureSize of 0 means the caps were not filled yet. A setupCaps that leaves it at 0 is
    // run again on the next call.
    if (caps.maxTextureSize == 0)
        setupCaps();
    return caps;
}

void RenderSystem::setViewport(const planar::Rectangle& rect)
{
    viewport = rect;
}

Texture* RenderSystem::getRenderTarget()
{
    stratum::Log::warningFormatted(logTag, "Render targets are not implemented in render system '%s'!", name.c_str());
    return nullptr;
}

void RenderSystem::setRenderTarget(Texture*)
{
    stratum::Log::warningFormatted(logTag, "Render targets are not implemented in render system '%s'!", name.c_str());
}

void RenderSystem::setVertexShader(VertexShader*)
{
    stratum::Log::warningFormatted(logTag, "Vertex shaders are not implemented in render system '%s'!", name.c_str());
}

void RenderSystem::setPixelShader(PixelShader*)
{
    stratum::Log::warningFormatted(logTag, "Pixel shaders are not implemented in render system '%s'!", name.c_str());
}

void RenderSystem::setDepthBuffer(bool enabled, bool writeEnabled)
{
    if (!depthBufferOption)
    {
        stratum::Log::error(logTag, "Cannot change depth-buffer state, RenderSystem was not created with this option!");
        return;
    }
    depthEnabled = enabled;
    depthWriteEnabled = writeEnabled;
}

PixelShader* RenderSystem::createPixelShader(const stratum::String&)
{
    stratum::Log::warningFormatted(logTag, "Pixel shaders are not implemented in render system '%s'!", name.c_str());
    return nullptr;
}

PixelShader* RenderSystem::createPixelShader()
{
    stratum::Log::warningFormatted(logTag, "Pixel shaders are not implemented in render system '%s'!", name.c_str());
    return nullptr;
}

VertexShader* RenderSystem::createVertexShader(const stratum::String&)
{
    stratum::Log::warningFormatted(logTag, "Vertex shaders are not implemented in render system '%s'!", name.c_str());
    return nullptr;
}

VertexShader* RenderSystem::createVertexShader()
{
    stratum::Log::warningFormatted(logTag, "Vertex shaders are not implemented in render system '%s'!", name.c_str());
    return nullptr;
}

Image* RenderSystem::takeScreenshot(Image::Format)
{
    stratum::Log::warningFormatted(logTag, "Screenshots are not implemented in render system '%s'!", name.c_str());
    return nullptr;
}

bool RenderSystem::readPixel(int, int, Color&)
{
    stratum::Log::warningFormatted(logTag, "Reading pixels is not implemented in render system '%s'!", name.c_str());
    return false;
}

namespace
{

// One counter for the whole process: destroying or recreating a render system does not set it
// back.
uint64_t presentedFrames = 0;

} // namespace

uint64_t RenderSystem::getPresentedFrames()
{
    return presentedFrames;
}

void RenderSystem::countPresentedFrame()
{
    ++presentedFrames;
}

void RenderSystem::presentFrame()
{
    // Counted before the window presents and also when there is no window, so code run by the
    // window's presentFrame already sees the new number.
    countPresentedFrame();
    if (mainWindow)
        mainWindow->presentFrame();
}

void RenderSystem::setResolution(int, int, bool)
{
    stratum::Log::warningFormatted(logTag, "Changing resolutions is not implemented in render system '%s'!",
                                   name.c_str());
}

// Returns a copy of the list made under the lock, so callers can loop while textures register or
// unregister. The copy does not keep the textures themselves alive.
harray<Texture*> RenderSystem::getTextures()
{
    stratum::Mutex::ScopeLock lock(&texturesMutex);
    return textures;
}

void RenderSystem::_addTexture(Texture* texture)
{
    stratum::Mutex::ScopeLock lock(&texturesMutex);
    textures.add(texture);
}

void RenderSystem::_removeTexture(Texture* texture)
{
    stratum::Mutex::ScopeLock lock(&texturesMutex);
    textures.remove(texture);
}

// Keeps the rectangle as given for getOrthoProjection, but builds the matrix from one shifted by
// the pixel offset, converted from pixels to units. With an offset of 0.5, a window 800 wide and
// rect.w of 400, x moves by 400 * 0.5 / 800 = 0.25 units, which is half a pixel.
void RenderSystem::setOrthoProjection(const planar::Rectangle& rect)
{
    orthoProjection = rect;
    planar::Rectangle moved = rect;
    if (mainWindow)
    {
        planar::Vector2 size = mainWindow->getSize();
        float offset = getPixelOffset();
        // A window without width or height would make the division below meaningless, so that axis
        // stays unshifted.
        if (size.x > 0.0f)
            moved.x -= rect.w * offset / size.x;
        if (size.y > 0.0f)
            moved.y -= rect.h * offset / size.y;
    }
    projectionMatrix.setOrthoProjection(moved);
    setProjectionMatrix(projectionMatrix);
    // Copied after the virtual call, so it matches whatever setProjectionMatrix left in the
    // member. mapsUnitsToPixels compares the two to notice a projection set by other means since.
    orthoMatrix = projectionMatrix;
    const planar::Vector2 size = mainWindow ? mainWindow->getSize() : planar::Vector2();
    orthoOnPixels = rect.w == size.x && rect.h == size.y && rect.x == std::floor(rect.x) && rect.y == std::floor(rect.y);
}

bool RenderSystem::mapsUnitsToPixels() const
{
    // The viewport is compared now, not in setOrthoProjection, because setViewport can change it
    // afterwards.
    if (!orthoOnPixels || viewport.w != orthoProjection.w || viewport.h != orthoProjection.h ||
        std::memcmp(projectionMatrix.m, orthoMatrix.m, sizeof(orthoMatrix.m)) != 0)
        return false;
    const planar::Matrix4x4 identity;
    // The first 12 elements hold the axes, so any scaling, rotation or skew fails here. Elements
    // 12 and 13 are the x and y translation checked below: (10, -3) passes, (10.5, 0) does not.
    // Element 14, the z translation, may be anything.
    for (int i = 0; i < 12; ++i)
        if (modelviewMatrix.m[i] != identity.m[i])
            return false;
    return modelviewMatrix.m[12] == std::floor(modelviewMatrix.m[12]) &&
           modelviewMatrix.m[13] == std::floor(modelviewMatrix.m[13]) && modelviewMatrix.m[15] == 1.0f;
}

Texture* RenderSystem::createTexture(bool fromResource, const stratum::String& filename, Texture::LoadMode loadMode)
{
    stratum::String resolved = fromResource ? findTextureResource(filename) : findTextureFile(filename);
    if (resolved == "")
        return nullptr;
    Texture* texture = newTexture(fromResource);
    // create only sets the texture up; the load mode decides what follows. Modes other than the
    // three tested below return a texture whose loading has not been started here.
    bool ok = texture->create(resolved, Texture::TYPE_IMMUTABLE, loadMode);
    if (ok)
    {
        if (loadMode == Texture::LOAD_IMMEDIATE)
            ok = texture->load();
        else if (loadMode == Texture::LOAD_ASYNC || loadMode == Texture::LOAD_ASYNC_ON_DEMAND)
            ok = texture->loadAsync();
    }
    if (!ok)
    {
        // Deleting also takes the failed texture out of the registry it joined on construction.
        delete texture;
        return nullptr;
    }
    return texture;
}

// Tries the exact name, then the name with each extension appended, then the name with its own
// extension replaced. With ".jpg" among the extensions, "hero.png" is looked for as "hero.png",
// "hero.png.jpg" and "hero.jpg". The first hit wins, so the order of getTextureExtensions sets the
// priority.
stratum::String RenderSystem::findTexture(const stratum::String& name, bool (*exists)(const stratum::String&))
{
    if (exists(name))
        return name;
    harray<stratum::String> extensions = getTextureExtensions();
    for (const stratum::String& extension : extensions)
        if (exists(name + extension))
            return name + extension;
    stratum::String base = stratum::Path::withoutExtension(name);
    // A name without an extension would only repeat the candidates already tried.
    if (base != name)
        for (const stratum::String& extension : extensions)
            if (exists(base + extension))
                return base + extension;
    return "";
}

stratum::String RenderSystem::findTextureResource(const stratum::String& name)
{
    // The full resource path serves only for the check; the returned name lacks it, so
    // createTexture passes fromResource on to newTexture as well.
    return findTexture(name, [](const stratum::String& candidate)
                       { return stratum::File::exists(stratum::Resource::makeFullPath(candidate)); });
}

stratum::String RenderSystem::findTextureFile(const stratum::String& name)
{
    return findTexture(name, [](const stratum::String& candidate) { return stratum::File::exists(candidate); });
}

void RenderSystem::drawRect(const planar::Rectangle& rect, const Color& color)
{
    // The static array is reused by every call, so its contents hold only until the next one. The
    // fifth vertex repeats the first, because a line strip does not close itself.
    static PlainVertex vertices[5];
    vertices[0] = {rect.x, rect.y, 0.0f};
    vertices[1] = {rect.x + rect.w, rect.y, 0.0f};
    vertices[2] = {rect.x + rect.w, rect.y + rect.h, 0.0f};
    vertices[3] = {rect.x, rect.y + rect.h, 0.0f};
    vertices[4] = {rect.x, rect.y, 0.0f};
    mainRenderSystem->render(RenderOperation::LineStrip, vertices, 5, color);
}

void RenderSystem::drawFilledRect(const planar::Rectangle& rect, const Color& color)
{
    static PlainVertex vertices[4];
    // Corners go in zigzag order, not around the edge as in drawRect: the strip's triangles 0-1-2
    // and 1-2-3 then share a diagonal and fill the rectangle.
    vertices[0] = {rect.x, rect.y, 0.0f};
    vertices[1] = {rect.x + rect.w, rect.y, 0.0f};
    vertices[2] = {rect.x, rect.y + rect.h, 0.0f};
    vertices[3] = {rect.x + rect.w, rect.y + rect.h, 0.0f};
    mainRenderSystem->render(RenderOperation::TriangleStrip, vertices, 4, color);
}

// src goes into u and v unchanged, without dividing by a texture size. The texture is not chosen
// here, so it has to be set before the call.
void RenderSystem::drawTexturedRect(const planar::Rectangle& rect, const planar::Rectangle& src)
{
    static TexturedVertex vertices[4];
    vertices[0] = {rect.x, rect.y, 0.0f, src.x, src.y};
    vertices[1] = {rect.x + rect.w, rect.y, 0.0f, src.x + src.w, src.y};
    vertices[2] = {rect.x, rect.y + rect.h, 0.0f, src.x, src.y + src.h};
    vertices[3] = {rect.x + rect.w, rect.y + rect.h, 0.0f, src.x + src.w, src.y + src.h};
    mainRenderSystem->render(RenderOperation::TriangleStrip, vertices, 4);
}

void RenderSystem::waitForAsyncTextures(float limit)
{
    // The limit is wall-clock time; each pass yields for a millisecond while the loader works.
    host::sys::Clock& clock = host::sys::clock();
    const double end = clock.milliseconds() + limit * 1000.0;
    // When the limit runs out the function returns with loading still under way and does not
    // report it. A limit of 1.5 ends the wait after about 1500 milliseconds.
    while ((limit <= 0.0f || clock.milliseconds() < end) && TextureAsync::isRunning())
    {
        clock.sleep(1);
        // Finished textures are handled on the waiting thread, so the wait does not depend on the
        // frame loop calling updateAsyncTextures.
        TextureAsync::update();
    }
}

} // namespace lumen
