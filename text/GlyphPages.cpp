// The glyph page budget: pages counted by their texture, dropped least recently used first, never those the
// current or the last frame drew.
#include "text/GlyphPages.h"

#include "platform/RenderSystem.h"
#include "platform/Texture.h"

namespace scrib
{

// Keeps count of the glyph pages of all fonts and drops old ones when a new page would exceed the
// budget. add and remove keep heldBytes equal to the sum of the recorded sizes, and touch stamps a
// page with a use clock and a frame number. makeRoom reads those stamps to pick a victim, then has
// the owning font delete it.
GlyphPages& GlyphPages::instance()
{
    static GlyphPages pages;
    return pages;
}

bool GlyphPages::makeRoom(int64_t bytes, const TextureContainer* keep)
{
    const uint64_t frame = lumen::RenderSystem::getPresentedFrames();
    while (heldBytes + bytes > kMaxGlyphPageBytes)
    {
        auto oldest = pages.end();
        for (auto each = pages.begin(); each != pages.end(); ++each)
        {
            const TextureContainer* page = each->second.page;
            // In frame 10, pages last used in frame 9 or 10 are kept and one from frame 8 may go.
            const bool shownLately = page->lastFrame + 1 >= frame;
            if (page != keep && !shownLately &&
                (oldest == pages.end() || page->lastUse < oldest->second.page->lastUse))
            {
                oldest = each;
            }
        }
        if (oldest == pages.end())
        {
            // Pages dropped in earlier rounds of the loop stay dropped even when the request is
            // refused.
            ++refused;
            return false;
        }
        // The record is copied and erased before dropPage, which calls back into remove: finding
        // no record there, it does not subtract the bytes a second time.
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
    // A new record holds 0 bytes, while adding a known texture again replaces its old size instead
    // of counting it twice.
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

void GlyphPages::touch(TextureContainer* page)
{
    page->lastUse = ++clock;
    page->lastFrame = lumen::RenderSystem::getPresentedFrames();
}

void GlyphPages::touch(const lumen::Texture* texture)
{
    auto found = pages.find(texture);
    if (found != pages.end())
    {
        touch(found->second.page);
    }
}

} // namespace scrib
