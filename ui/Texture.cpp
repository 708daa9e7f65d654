// Dataset textures: logical scale by file extension, loading with link prefetch, idle unloading and reload.
#include "ui/Texture.h"

#include "base/hexception.h"
#include "base/hlog.h"
#include "base/hmap.h"
#include "platform/RenderSystem.h"
#include "platform/lumen.h"
#include "ui/lumenui.h"

namespace lumenui
{

// Wraps a platform texture so that it can be loaded on demand, dropped when idle and swapped for
// another file. load and loadAsync reset the idle time and queue linked textures, while update
// adds to it and unloads a managed texture at the limit set here. Filter, address mode and load
// mode are remembered outside the platform texture, so reload can carry them over. The extension
// scales are shared by all textures and read when a file is adopted, so they must be set before
// textures are created.
float textureIdleUnloadTime = 0.0f;

namespace
{

stratum::Map<stratum::String, float>& extensionScales()
{
    static stratum::Map<stratum::String, float> scales;
    return scales;
}

// Queues a texture that is neither loaded, nor waiting for upload, nor queued already.
bool queueIfIdle(lumen::Texture* texture)
{
    if (texture == nullptr || texture->isLoaded() || texture->isLoadedAsync() || texture->isAsyncLoadQueued())
        return false;
    return texture->loadAsync();
}

} // namespace

void setTextureExtensionScales(const harray<stratum::String>& extensions, const harray<float>& scales)
{
    stratum::Map<stratum::String, float>& table = extensionScales();
    // Clearing first keeps an extension that left the list from retaining its old scale.
    table.clear();
    for (int i = 0; i < extensions.size(); ++i)
        table[extensions[i]] = i < scales.size() ? scales[i] : 1.0f;
    lumen::textureExtensions = extensions;
}

float getTextureExtensionScale(const stratum::String& filename)
{
    for (const stratum::String& extension : lumen::textureExtensions)
    {
        if (filename.endsWith(extension))
        {
            // The first matching extension decides, even without a scale of its own.
            const stratum::Map<stratum::String, float>& table = extensionScales();
            auto found = table.find(extension);
            return found != table.end() ? found->second : 1.0f;
        }
    }
    return 1.0f;
}

Texture::Texture(const stratum::String& requestedFilename, lumen::Texture* texture, bool managed)
    : requestedFilename(requestedFilename), texture(texture), managed(managed)
{
    if (texture != nullptr)
    {
        loadMode = texture->getLoadMode();
        filter = texture->getFilter();
        addressMode = texture->getAddressMode();
    }
    adoptFilename();
}

Texture::~Texture()
{
    delete texture;
    // Partners hold plain pointers to this object, so it removes itself from their lists. One
    // removal is enough because addLink never adds a link twice.
    for (Texture* link : links)
    {
        int index = link->links.indexOf(this);
        if (index >= 0)
            link->links.removeAt(index);
    }
}

void Texture::adoptFilename()
{
    filename = texture != nullptr ? texture->getFilename() : stratum::String();
    if (filename == "")
        filename = requestedFilename;
    // The scale follows the file really in use, which may end in another extension than the
    // requested name.
    scaleX = scaleY = getTextureExtensionScale(filename);
}

bool Texture::hasTexture()
{
    if (texture != nullptr)
        return true;
    if (!missingLogged)
    {
        stratum::Log::errorFormatted(logTag, "Texture '%s' has no platform texture (its last reload failed)!",
                                     requestedFilename.c_str());
        missingLogged = true;
    }
    return false;
}

bool Texture::load(bool ignoreLinks)
{
    idleTime = 0.0f;
    bool result = false;
    if (hasTexture())
        result = texture->isLoaded() || texture->load();
    if (!ignoreLinks)
    {
        // Links count as used as well, or update could unload them before they are needed. Only
        // direct links are queued, not the links of links.
        for (Texture* link : links)
        {
            link->idleTime = 0.0f;
            queueIfIdle(link->texture);
        }
    }
    return result;
}

bool Texture::loadAsync(bool ignoreLinks)
{
    idleTime = 0.0f;
    bool result = false;
    // False also for a texture that is already loaded, awaiting upload or queued.
    if (hasTexture())
        result = queueIfIdle(texture);
    if (!ignoreLinks)
    {
        for (Texture* link : links)
        {
            link->idleTime = 0.0f;
            queueIfIdle(link->texture);
        }
    }
    return result;
}

void Texture::unload()
{
    if (hasTexture())
        texture->unload();
}

void Texture::reload(const stratum::String& newFilename)
{
    if (newFilename == filename)
        return;
    // The old texture goes before the new one is made, so a failure leaves a null pointer rather
    // than the old picture.
    delete texture;
    texture = nullptr;
    idleTime = 0.0f;
    if (lumen::mainRenderSystem != nullptr)
        texture = lumen::mainRenderSystem->createTexture(true, newFilename, loadMode);
    if (texture == nullptr)
    {
        // Lets hasTexture log once more for this new failure.
        missingLogged = false;
        throw stratum::_FileCouldNotOpenException(newFilename, true, __FILE__, __LINE__);
    }
    texture->setFilter(filter);
    texture->setAddressMode(addressMode);
    missingLogged = false;
    adoptFilename();
}

void Texture::update(float timeDelta)
{
    if (!managed || texture == nullptr)
        return;
    if (!texture->isLoaded() && !texture->isLoadedAsync())
        return;
    // Time adds up even while the limit is 0, so setting a limit later may unload a long unused
    // texture at the next update. With a limit of 10 and steps of 0.5, the twentieth step unloads.
    idleTime += timeDelta;
    if (textureIdleUnloadTime > 0.0f && idleTime >= textureIdleUnloadTime)
    {
        texture->unload();
        idleTime = 0.0f;
    }
}

void Texture::addLink(Texture* other)
{
    if (other == nullptr || other == this)
        return;
    Texture* from = this;
    Texture* to = other;
    // The first pass adds the link here, the second adds the reverse one after the swap. A link
    // already present ends the loop at once, as links are made in pairs.
    for (int side = 0; side < 2; ++side, std::swap(from, to))
    {
        if (from->links.contains(to))
            break;
        from->links.add(to);
    }
}

int Texture::getWidth()
{
    return hasTexture() ? static_cast<int>(texture->getWidth() * scaleX) : 0;
}

int Texture::getHeight()
{
    return hasTexture() ? static_cast<int>(texture->getHeight() * scaleY) : 0;
}

void Texture::setFilter(lumen::Texture::Filter value)
{
    // Kept even without a platform texture, so that a later successful reload applies it.
    filter = value;
    if (texture != nullptr)
        texture->setFilter(value);
}

void Texture::setAddressMode(lumen::Texture::AddressMode value)
{
    addressMode = value;
    if (texture != nullptr)
        texture->setAddressMode(value);
}

} // namespace lumenui
