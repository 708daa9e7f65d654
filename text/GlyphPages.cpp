// The glyph page budget: pages counted by their texture, dropped least recently used first.
#include "text/GlyphPages.h"

#include "platform/Texture.h"

namespace scrib
{

GlyphPages& GlyphPages::instance()
{
    static GlyphPages pages;
    return pages;
}

bool GlyphPages::makeRoom(int64_t bytes, const TextureContainer* keep)
{
    while (heldBytes + bytes > kMaxGlyphPageBytes)
    {
        auto oldest = pages.end();
        for (auto each = pages.begin(); each != pages.end(); ++each)
        {
            const TextureContainer* page = each->second.page;
            const bool inDraw = drawDepth > 0 && page->lastUse >= drawStart;
            if (page != keep && !inDraw && (oldest == pages.end() || page->lastUse < oldest->second.page->lastUse))
            {
                oldest = each;
            }
        }
        if (oldest == pages.end())
        {
            return false;
        }
        const Page victim = oldest->second;
        pages.erase(oldest);
        heldBytes -= victim.bytes;
        ++dropped;
        victim.owner->dropPage(victim.page);
    }
    return true;
}

void GlyphPages::add(Font* owner, TextureContainer* page)
{
    if (page->texture == nullptr)
    {
        return;
    }
    Page& entry = pages[page->texture];
    heldBytes -= entry.bytes;
    entry.owner = owner;
    entry.page = page;
    entry.bytes = page->texture->getByteSize();
    heldBytes += entry.bytes;
    touch(page);
}

void GlyphPages::remove(TextureContainer* page)
{
    auto found = page->texture != nullptr ? pages.find(page->texture) : pages.end();
    if (found != pages.end() && found->second.page == page)
    {
        heldBytes -= found->second.bytes;
        pages.erase(found);
    }
}

void GlyphPages::touch(const lumen::Texture* texture)
{
    auto found = pages.find(texture);
    if (found != pages.end())
    {
        touch(found->second.page);
    }
}

GlyphPages::Draw::Draw()
{
    GlyphPages& pages = instance();
    if (pages.drawDepth++ == 0)
    {
        pages.drawStart = pages.clock + 1;
    }
}

GlyphPages::Draw::~Draw()
{
    --instance().drawDepth;
}

} // namespace scrib
