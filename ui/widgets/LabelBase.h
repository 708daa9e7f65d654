// lumenui::LabelBase: the text carried by labels and text buttons: the text and the key it came from, the font,
// alignment, effect and colours, the text properties, and drawing the background and text.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "base/planar/Rectangle.h"
#include "base/planar/Vector2.h"
#include "platform/Color.h"
#include "text/RenderLine.h"
#include "ui/PropertyDescription.h"

namespace lumenui
{

class Dataset;
class EventArgs;

// Mixed into an Object subclass as a further base. The carrying class supplies the dataset and the event
// triggers by forwarding the pure operations to its object part, and calls the drawing steps from its _draw.
class LabelBase
{
public:
    LabelBase();
    LabelBase(const LabelBase& other) = default;
    LabelBase& operator=(const LabelBase&) = delete;
    virtual ~LabelBase();

    virtual LabelBase* clone() const = 0;
    // Forgets the key; fires TextChanged when the text differs byte-wise.
    virtual void setText(const stratum::String& value);
    virtual Dataset* getDataset() const = 0;
    virtual harray<PropertyDescription> getPropertyDescriptions() const;
    // Re-reads a keyed text when the localisation changes.
    virtual void notifyEvent(const stratum::String& type, EventArgs* args);
    virtual bool triggerEvent(const stratum::String& type, void* userData = nullptr) = 0;

    const stratum::String& getText() const { return text; }
    const stratum::String& getTextKey() const { return textKey; }
    const stratum::String& getFont() const { return font; }
    void setFont(const stratum::String& value) { font = value; }
    // The text of the key in the dataset (its error text for a missing key); the key is kept after the text is
    // set. Without a dataset the key is only stored. TextKeyChanged fires for a new key.
    void setTextKey(const stratum::String& key);
    // False, doing nothing, for the key already set.
    bool trySetTextKey(const stratum::String& key);
    lumen::Color getTextColor() const { return textColor; }
    void setTextColor(const lumen::Color& value) { textColor = value; }
    planar::Vector2 getTextOffset() const { return textOffset; }
    void setTextOffset(const planar::Vector2& value) { textOffset = value; }
    int getEffect() const { return effect; }
    void setEffect(int value) { effect = value; }
    lumen::Color getBackgroundColor() const { return backgroundColor; }
    scrib::Horizontal getHorzFormatting() const { return horzFormatting; }
    scrib::Vertical getVertFormatting() const { return vertFormatting; }
    bool isTextFormatting() const { return textFormatting; }
    void setTextFormatting(bool value) { textFormatting = value; }

    // "" for a name not listed here; false for such a name and for a refused value. Malformed colours and
    // vectors throw.
    stratum::String getProperty(const stratum::String& name);
    bool setProperty(const stratum::String& name, const stratum::String& value);

protected:
    // The background colour with its alpha scaled by the draw colour's.
    lumen::Color _getBackgroundDrawColor(const lumen::Color& drawColor) const;
    void _drawLabelBackground(const planar::Rectangle& rect, const lumen::Color& drawColor,
                              const lumen::Color& backgroundDrawColor);
    void _drawLabel(const planar::Rectangle& rect, const lumen::Color& drawColor);

    stratum::String text;
    stratum::String textKey;
    stratum::String font;
    bool textFormatting = true;
    lumen::Color textColor = lumen::Color(255, 255, 255, 255);
    planar::Vector2 textOffset;
    scrib::Horizontal horzFormatting = scrib::Horizontal::CenterWrapped;
    scrib::Vertical vertFormatting = scrib::Vertical::Center;
    int effect = 0;
    bool useEffectColor = false;
    lumen::Color effectColor = lumen::Color(0, 0, 0, 255);
    lumen::Color backgroundColor = lumen::Color(0, 0, 0, 0);
    bool backgroundBorder = true;

private:
    bool setEffectText(const stratum::String& value);
};

} // namespace lumenui
