// Laid-out text: words and lines with their rectangles, and the text alignments.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "base/planar/Rectangle.h"

namespace scrib
{

enum class Horizontal
{
    Center = 1,
    Left = 3,
    Right = 4,
    LeftWrapped = 5,
    RightWrapped = 6,
    CenterWrapped = 7,
    Justified = 8
};

enum class Vertical
{
    Top = 0,
    Center = 1,
    Bottom = 2
};

// Text forms used by labels and scripts ("left_wrapped", ...). False for an unknown word.
bool horizontalFromName(const stratum::String& name, Horizontal& result);
bool verticalFromName(const stratum::String& name, Vertical& result);
stratum::String horizontalName(Horizontal value);
stratum::String verticalName(Vertical value);
// LeftWrapped, RightWrapped, CenterWrapped and Justified.
bool isWrapped(Horizontal value);

class RenderWord
{
public:
    stratum::String text;
    // Position as created (moved by alignment); w is the sum of the advances, h is 0.
    planar::Rectangle rect;
    int start = 0;
    int count = 0;
    // Byte length for a run of spaces, else 0.
    int spaces = 0;
    // Visible width: pen before the last character plus that character's width.
    float fullWidth = 0.0f;
    harray<float> charWidths;
};

class RenderLine
{
public:
    stratum::String text;
    planar::Rectangle rect;
    int start = 0;
    int count = 0;
    int spaces = 0;
    // The line ended with a line break.
    bool terminated = false;
    harray<RenderWord> words;
};

} // namespace scrib
