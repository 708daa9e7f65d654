// lumenui::Texture: a dataset's handle on one platform texture, with its logical scale, idle unloading and links.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "platform/Texture.h"

namespace lumenui
{

// Seconds a managed texture may go unused before it unloads itself; 0 keeps textures loaded.
extern float textureIdleUnloadTime;

// Records one scale per extension (missing scales are 1.0) and makes the extensions the platform's
// texture extension list, in their order.
void setTextureExtensionScales(const harray<stratum::String>& extensions, const harray<float>& scales);
// The scale of the first platform texture extension the name ends with; 1.0 when none matches or it has no scale.
float getTextureExtensionScale(const stratum::String& filename);

class Texture
{
public:
    // Takes ownership of texture. The scale comes from the extension of the file the texture was made from.
    Texture(const stratum::String& requestedFilename, lumen::Texture* texture, bool managed);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    virtual ~Texture();

    // Makes the texture usable now and, unless ignoreLinks, queues the linked textures for background loading.
    virtual bool load(bool ignoreLinks = false);
    // Queues the texture (and unless ignoreLinks its links) for background loading; false when nothing was queued.
    virtual bool loadAsync(bool ignoreLinks = false);
    virtual void unload();
    // Replaces the platform texture by one made from filename, keeping filter and address mode; throws
    // stratum::_FileCouldNotOpenException (and stays without a platform texture) when it cannot be made.
    virtual void reload(const stratum::String& filename);

    // Counts idle time of a loaded managed texture and unloads it once textureIdleUnloadTime is reached.
    void update(float timeDelta);
    // Links both ways, each link once.
    void addLink(Texture* other);

    // Logical size: platform pixels times the scale, truncated; 0 without a platform texture.
    int getWidth();
    int getHeight();

    // The path the texture was created with.
    const stratum::String& getName() const { return requestedFilename; }
    const stratum::String& getRequestedFilename() const { return requestedFilename; }
    // The file the platform texture was made from.
    const stratum::String& getFilename() const { return filename; }
    // Null after a failed reload.
    lumen::Texture* getTexture() const { return texture; }
    lumen::Texture::LoadMode getLoadMode() const { return loadMode; }
    bool isManaged() const { return managed; }
    void setManaged(bool value) { managed = value; }
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }
    float getIdleTime() const { return idleTime; }
    // Counts the texture as just used, so idle unloading spares it for now.
    void resetIdleTime() { idleTime = 0.0f; }
    const harray<Texture*>& getLinks() const { return links; }
    lumen::Texture::Filter getFilter() const { return filter; }
    lumen::Texture::AddressMode getAddressMode() const { return addressMode; }
    // Also set on the platform texture.
    void setFilter(lumen::Texture::Filter value);
    void setAddressMode(lumen::Texture::AddressMode value);

    // False without a platform texture, after logging that once (until a reload brings one back).
    bool hasTexture();

protected:
    stratum::String requestedFilename;
    stratum::String filename;
    lumen::Texture* texture = nullptr;
    lumen::Texture::LoadMode loadMode = lumen::Texture::LOAD_IMMEDIATE;
    bool managed = false;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float idleTime = 0.0f;
    harray<Texture*> links;
    lumen::Texture::Filter filter = lumen::Texture::FILTER_LINEAR;
    lumen::Texture::AddressMode addressMode = lumen::Texture::ADDRESS_CLAMP;
    bool missingLogged = false;

    void adoptFilename();
};

} // namespace lumenui
