// scribttf::FontTtf: a TrueType/OpenType face whose glyphs are rendered on demand into 1024 x 1024 textures.
#pragma once

#include <map>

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

    lumen::Texture* getTexture(unsigned int code) override;
    bool hasChar(unsigned int code) override;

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
    // The texture each placed glyph was written to, so drawing finds it without scanning the containers.
    std::map<unsigned int, lumen::Texture*> glyphTextures;

    void load();
    void createFirstTexture();
    // batch: the current texture stays locked while many glyphs are written.
    bool loadGlyph(unsigned int code, bool batch);

private:
    void initialize(const stratum::String& name, float height, float scale, float lineHeight);
};

} // namespace scribttf
