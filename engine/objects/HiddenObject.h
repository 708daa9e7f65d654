// HiddenObject: a picture the player has to find in a hidden-object scene. A click without an item in hand writes
// its state variable once, raises "Found" and queues a reset of the scene; a click while an item is held drops
// the item and reports a failed use.
#pragma once

#include "engine/objects/TarnImageBox.h"

namespace lumenui
{
class EventArgs;
}

class HiddenObject : public TarnImageBox
{
public:
    explicit HiddenObject(const stratum::String& name);
    // Copies var and value; the copy's item is empty and it has its own "_ItemUseFail" handler.
    HiddenObject(const HiddenObject& other);
    ~HiddenObject() override;

    HiddenObject* clone() const override;
    stratum::String getClassName() const override;
    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    // The object test with the scale grown by hitScale around the pivot; the picture keeps its size.
    bool isPointInside(const planar::Vector2& point) override;

    // Writes the state variable, raises "Found" and queues the scene's reset, unless the variable holds the
    // value already. A var that names no state variable, or a value it refuses, is a script error: the object
    // stays unfound.
    void onFound();
    // Also recorded for the developer overlay's scene tab while the scene script runs.
    void setItem(const stratum::String& name);
    const stratum::String& getItem() const { return item; }

    // Makes the object and, for the factory, sets hitScale from the UI idiom: 1.5 on a tablet, 2 on a phone.
    static lumenui::Object* createInstance(const stratum::String& name);
    // How far the hit area of every hidden object grows on touch devices.
    static float hitScale;

protected:
    void _draw() override;
    bool _onMouseDown(int keyCode) override;
    bool _onMouseUp(int keyCode) override;

private:
    stratum::String item;
    stratum::String var;
    stratum::String value = "0";

    void onItemUseFail(lumenui::EventArgs* args);
    // The error screen's report, or the log's without a UI.
    void reportScriptError(const stratum::String& message);
};
