// A font with fixed metrics and no textures, for layout tests: every listed character advances by its
// own width and has no bearing unless a test sets one.
#pragma once

#include "text/Font.h"

class TestFont : public scrib::Font
{
public:
    // height 20, line height 24, line offset 4, descender 5 unless changed.
    explicit TestFont(const stratum::String& name, float scale = 1.0f) : scrib::Font(name)
    {
        height = 20.0f;
        lineHeight = 24.0f;
        lineOffset = 4.0f;
        descender = 5.0f;
        this->scale = scale;
        baseScale = scale;
        loaded = true;
    }

    void addCharacter(unsigned int code, float width, float bearingX = 0.0f, float advance = -1.0f)
    {
        scrib::CharacterDefinition definition;
        definition.rect = planar::Rectangle(0.0f, 0.0f, width, 20.0f);
        definition.bearingX = bearingX;
        definition.advance = advance < 0.0f ? width : advance;
        characters[code] = definition;
    }

    // Printable ASCII at 10 pixels each, plus the given extra code points.
    void addAscii(float width = 10.0f)
    {
        for (unsigned int code = 32; code < 127; ++code)
        {
            addCharacter(code, width);
        }
    }

    // Blank texels around a character's cell: margin always left out of its quad, filterMargin left out only
    // on whole pixels at scale 1.
    void setMargins(unsigned int code, float margin, float filterMargin)
    {
        characters[code].margin = margin;
        characters[code].filterMargin = filterMargin;
    }

    int hasCharCalls = 0;
    bool hasChar(unsigned int code) override
    {
        ++hasCharCalls;
        return scrib::Font::hasChar(code);
    }
};
