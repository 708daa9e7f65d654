/*
 * Lists the textures in memory by owner and adds up what they take. A Collector starts with the
 * render system's whole list; the passes over datasets, fonts, videos and particles claim their
 * textures from it, and the last pass names what is left. TextureReport::collect then measures
 * each entry, fills the totals in bytes and writes the rows by size. formatStats turns the totals
 * into text and takes the RAM figure's colour from ramColor.
 */
#include "debug/TextureReport.h"

#include "base/hlog.h"
#include "debug/DebugShared.h"
#include "engine/tarnUtil.h"
#include "engine/ui/UI.h"
#include "particles/System.h"
#include "particles/lumenparticle.h"
#include "particles/ui/ParticleObjects.h"
#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/lumen.h"
#include "text/Font.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "ui/Dataset.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"
#include "video/ui/VideoObject.h"
#include "video/ui/lumenvideo.h"

namespace
{

// One future row. The passes leave size at zero and listed false; collect fills in the bytes once
// all passes are done, and sets listed when the row has been written.
struct TextureEntry
{
    stratum::String text;
    lumen::Texture* texture;
    float size;
    bool listed;
};

// Loaded on the device, or decoded and waiting for upload.
bool isResident(lumen::Texture* texture)
{
    return texture->isLoaded() || texture->isLoadedAsync();
}

class Collector
{
public:
    explicit Collector(harray<lumen::Texture*> unclaimed) : unclaimed(std::move(unclaimed)) {}

    // The texture belongs to an owner: the rest of the list does not show it again.
    void claim(const stratum::String& text, lumen::Texture* texture)
    {
        entries.add(TextureEntry{text, texture, 0.0f, false});
        // A texture may be absent here, because another owner claimed it before or the render
        // system's list never held it; the entry above is added all the same.
        const int index = unclaimed.indexOf(texture);
        if (index >= 0)
        {
            unclaimed.removeAt(index);
        }
    }

    harray<TextureEntry> entries;
    harray<lumen::Texture*> unclaimed;
};

stratum::String datasetTextureName(lumenui::Texture* texture)
{
    stratum::String name = texture->getRequestedFilename();
    // The name falls back from the requested file to the loaded one and then to a fixed word, so a
    // row is never nameless. Only the part after the folder is shown: "data/button" becomes
    // "button".
    if (name == "")
    {
        name = texture->getFilename();
    }
    if (name == "")
    {
        name = "userTexture";
    }
    stratum::String folder;
    stratum::String file;
    if (name.rsplit("/", folder, file))
    {
        name = file;
    }
    return name;
}

void collectDatasetTextures(Collector& collector, harray<stratum::String>& queued)
{
    const stratum::Map<stratum::String, lumenui::Dataset*> datasets = lumenui::datasets;
    for (const auto& [datasetName, dataset] : datasets)
    {
        for (const auto& [key, texture] : dataset->getTextures())
        {
            stratum::String text = datasetName + "/" + datasetTextureName(texture);
            // The idle counter appears only for managed textures that have been unused for at
            // least 1 second, so textures in current use keep a short row.
            if (texture->isManaged() && texture->getIdleTime() >= 1.0f)
            {
                text += stratum::format(" (%d / %d s)", static_cast<int>(texture->getIdleTime()),
                                        static_cast<int>(lumenui::textureIdleUnloadTime));
            }
            lumen::Texture* platform = texture->getTexture();
            // Without a platform texture there is nothing to measure or claim.
            if (platform == nullptr)
            {
                continue;
            }
            if (isResident(platform))
            {
                collector.claim(text, platform);
            }
            else if (platform->isAsyncLoadQueued())
            {
                // A queued texture has no data to measure yet, so only its name is kept. It stays
                // unclaimed, and collectOtherTextures passes over it for as long as it is not
                // resident.
                queued.add(text);
            }
        }
    }
}

void collectFontTextures(Collector& collector)
{
    if (scrib::mainRenderer == nullptr)
    {
        return;
    }
    for (const auto& [fontName, font] : scrib::mainRenderer->getFonts())
    {
        const harray<scrib::TextureContainer*> containers = font->getTextureContainers();
        for (int k = 0; k < containers.size(); ++k)
        {
            if (containers[k]->texture == nullptr)
            {
                continue;
            }
            // The number is the container's position counted from 1, and a font with a single
            // container gets none. Skipped containers still count: if the first of two has no
            // texture, the other is still "texture 2".
            const stratum::String number = containers.size() > 1 ? stratum::format(" texture %d", k + 1) : "";
            collector.claim("[c:00FFFF]scrib/" + fontName + number + "[/c]", containers[k]->texture);
        }
    }
}

// The textures of the particle systems under the UI root, each listed once under the first name met.
void collectParticleTextures(Collector& collector)
{
    if (tarn::ui == nullptr)
    {
        return;
    }
    harray<lumenuiparticle::Base*> objects;
    tarn::collectParticleObjects(tarn::ui->getRootObject(), objects);
    // Several systems can share a texture, and claim adds an entry on every call, so this list is
    // what keeps a shared texture from being counted once per system.
    harray<lumen::Texture*> seen;
    for (lumenuiparticle::Base* object : objects)
    {
        if (object->getSystem() == nullptr)
        {
            continue;
        }
        for (const auto& [key, record] : object->getSystem()->getTextures())
        {
            if (record == nullptr || record->getTexture() == nullptr || seen.contains(record->getTexture()))
            {
                continue;
            }
            collector.claim("[c:FF7FFF]lumenparticle/" + key + "[/c]", record->getTexture());
            seen.add(record->getTexture());
        }
    }
}

void collectVideoTextures(Collector& collector)
{
    for (lumenvideo::VideoObject* object : lumenvideo::getVideoObjects())
    {
        const harray<lumenui::Texture*>& textures = object->getTextures();
        for (int i = 0; i < textures.size(); ++i)
        {
            if (textures[i] != nullptr && textures[i]->getTexture() != nullptr)
            {
                collector.claim("[c:00FF00]lumenvideo/" + object->getName() + "_tex" + stratum::String(i + 1) +
                                    "[/c]",
                                textures[i]->getTexture());
            }
        }
    }
}

// What no owner claimed and is in memory.
void collectOtherTextures(Collector& collector)
{
    const harray<lumen::Texture*> rest = collector.unclaimed;
    for (lumen::Texture* texture : rest)
    {
        if (isResident(texture))
        {
            const stratum::String name = texture->getFilename() != "" ? texture->getFilename() : "userTexture";
            collector.entries.add(TextureEntry{"[c:AFAFAF]lumen/" + name + "[/c]", texture, 0.0f, false});
        }
    }
}

} // namespace

TextureReport TextureReport::collect()
{
    TextureReport report;
    // Without a render system the unclaimed list starts empty; the owner passes can still add
    // entries.
    Collector collector(lumen::mainRenderSystem != nullptr ? lumen::mainRenderSystem->getTextures()
                                                           : harray<lumen::Texture*>());
    collectDatasetTextures(collector, report.queued);
    collectFontTextures(collector);
    collectVideoTextures(collector);
    collectParticleTextures(collector);
    // Must run after the owner passes: it takes everything still unclaimed, so an earlier call
    // would list owned textures a second time under the generic name.
    collectOtherTextures(collector);

    harray<TextureEntry>& entries = collector.entries;
    for (TextureEntry& entry : entries)
    {
        entry.size = static_cast<float>(entry.texture->getCurrentVRamSize());
        // Decoded but not yet uploaded: the device size is still 0, so the size of the decoded
        // data in RAM is used and left out of the VRAM total. Textures on the device count towards
        // both totals.
        if (entry.size == 0.0f && entry.texture->isLoadedAsync())
        {
            entry.size = static_cast<float>(entry.texture->getCurrentAsyncRamSize());
            entry.text += " (RAM)";
            report.ramUsage += entry.size;
        }
        else
        {
            report.ramUsage += entry.size;
            report.vram += entry.size;
        }
    }
    // Largest first; of equal sizes the later one comes first.
    for (int n = 0; n < entries.size(); ++n)
    {
        TextureEntry* best = nullptr;
        float bestSize = 0.0f;
        for (TextureEntry& entry : entries)
        {
            // Each pass picks the largest entry not yet listed. Starting from 0 with >= lets
            // entries of size 0 be picked as well, and sizes 5, 9, 9 come out as the third, the
            // second, then the first.
            if (!entry.listed && entry.size >= bestSize)
            {
                best = &entry;
                bestSize = entry.size;
            }
        }
        if (best == nullptr)
        {
            stratum::Log::error("tarn", "DebugUI-textures: pinfo is NULL and this shouldn't ever happen! Please "
                                        "investigate this portion of the code!");
            continue;
        }
        best->listed = true;
        report.rows.add(best->text + stratum::format(" (%.1f MB)", best->size * BYTES_TO_MB));
    }
    return report;
}

lumen::Color TextureReport::ramColor(float ramUsage, int& blinkCounter)
{
    const float r = ramUsage / RAM_BUDGET;
    if (r < 0.6666667f)
    {
        return lumen::Color(0, 255, 0, 255);
    }
    if (r < 0.85f)
    {
        // Red rises from 0 to 255 across a band 0.18333334 wide while green stays full. At 96 MB
        // of the 128 MB budget r is 0.75, which gives a red of 115.
        return lumen::Color(static_cast<unsigned char>((r - 0.6666667f) * 255.0f / 0.18333334f), 255, 0, 255);
    }
    if (r <= 1.0f)
    {
        // Green falls from 255 to 0 across the last 0.15 below the budget; r = 0.925 gives a green
        // of 127, an orange.
        return lumen::Color(255, static_cast<unsigned char>(255.0f - (r - 0.85f) * 255.0f / 0.15f), 0, 255);
    }
    ++blinkCounter;
    // Integer division makes blocks of ten calls: counts 1 to 9 are red, 10 to 19 yellow, 20 to 29
    // red again. The counter belongs to the caller and has to persist between calls for the
    // blinking to work.
    return (blinkCounter / 10) % 2 == 1 ? lumen::Color(255, 255, 0, 255) : lumen::Color(255, 0, 0, 255);
}

stratum::String TextureReport::formatStats(int& blinkCounter) const
{
    // Over the budget this advances blinkCounter, so the blinking speed follows how often the text
    // is built.
    const lumen::Color color = ramColor(ramUsage, blinkCounter);
    return stratum::format("RAM usage: [c:%s]%.1f MB[/c]\n", color.hex().c_str(), ramUsage * BYTES_TO_MB) +
           stratum::format("RAM budget: [c:FFCC00]%.1f MB[/c]\n", RAM_BUDGET * BYTES_TO_MB) +
           stratum::format("VRAM: [c:FFCC00]%.1f MB[/c]\n", vram * BYTES_TO_MB) +
           stratum::format("Count: [c:FFCC00]%d[/c]\n", rows.size());
}
