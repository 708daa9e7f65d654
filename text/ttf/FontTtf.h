// scribttf::FontTtf: a TrueType/OpenType face whose glyphs are rendered on demand into 1024 x 1024 textures.
#pragma once

#include <map>
#include <set>

#include "base/hstream.h"
#include "base/hstring.h"
#include "text/Font.h"

namespace scribttf
{

class FontTtf : public scrib::Font
{
public:
    // A lineHeight of 0 stands for the font's height. An empty file name looks the name up among the
    // system's fonts.
    FontTtf(const stratum::String& fontFile, const stratum::String& name, float height, float scale, float lineHeight);
    FontTtf(const stratum::String& fontFile, const stratum::String& name, float height, float scale, float lineHeight,
            float lineOffset);
    // Copies the bytes of data from its position to its end.
    FontTtf(stratum::Stream& data, const stratum::String& name, float height, float scale, float lineHeight,
            float lineOffset);
    ~FontTtf() override;

    scrib::TextureContainer* getPage(unsigned int code) override;
    bool hasChar(unsigned int code) override;
    void dropPage(scrib::TextureContainer* page) override;

    const stratum::String& getFontFile() const { return fontFile; }
    // The file was read as a font (its face opened), even when the font then failed to load.
    bool isReadAsFont() const { return readAsFont; }

protected:
    bool lineOffsetGiven = false;
    int penX = 0;
    int penY = 0;
    int rowHeight = 0;
    stratum::String fontFile;
    stratum::Stream fontData;
    bool preloadAscii = true;
    bool readAsFont = false;
    // The page glyphs are written to now; null before the first and after it was dropped.
    scrib::TextureContainer* currentPage = nullptr;
    // The page each placed glyph is on, so drawing finds it without scanning the containers. A glyph without
    // pixels has none, nor one not drawn yet, whose page was dropped or that found no room.
    std::map<unsigned int, scrib::TextureContainer*> glyphPages;
    bool refusalTold = false;
    // The characters the face lacks whose absence the log told.
    std::set<unsigned int> absentTold;

    void load();
    // The metrics of the printable ASCII characters, known before any text asks.
    void preloadAsciiMetrics();
    // The character's metrics, from its outline: nothing is rendered nor placed in a page. quiet: a character the
    // face lacks is not logged.
    bool loadGlyph(unsigned int code, bool quiet);
    // The pixels of a known character in a page, rendered there when not yet; false when it has pixels and the glyph
    // page budget has no room.
    bool placeGlyph(unsigned int code);

private:
    void initialize(const stratum::String& name, float height, float scale, float lineHeight);
    // A fresh current page within the glyph page budget; false (told once) when the budget has no room.
    bool startPage(unsigned int code);
    // Where a cell of the size goes in the current page, a new one when it is full; false when none has room.
    bool reserveCell(unsigned int code, int width, int height);
    void tellRefused(unsigned int code);
};

} // namespace scribttf
