// ActionMapObject: the clickable area of a scene. It answers which colour region lies under a point, from a
// chapter's action map scaled to the object or from a rectangle or ellipse of one colour, and turns a click on a
// colour into that colour's script action, queued on its dataset. In select mode it lends its colour mask to its
// parent as the parent's hit area. It draws only while the developer view is switched on.
#pragma once

#include <cstdint>
#include <memory>

#include "base/planar/Rectangle.h"
#include "engine/objects/TarnObject.h"
#include "platform/Color.h"
#include "ui/objects/ButtonBase.h"

class ActionMap;

namespace lumen
{
class Texture;
}

namespace lumenui
{
class EventArgs;
}

class ActionMapObject : public TarnObject, public lumenui::ButtonBase
{
public:
    enum Shape
    {
        ShapeNone = 0,
        ShapeRect = 1,
        ShapeEllipse = 2,
    };

    explicit ActionMapObject(const stratum::String& name);
    // Copies the map, shape, colour, both modes and the button state; the copy starts with the active scene's
    // environment, no debug texture and no double-click time, and lends nothing to its parent until select mode
    // is set again.
    ActionMapObject(const ActionMapObject& other);
    ActionMapObject& operator=(const ActionMapObject&) = delete;
    // Gives the parent its own hit test back when select mode lent it this object's.
    ~ActionMapObject() override;

    static lumenui::Object* createInstance(const stratum::String& name);

    ActionMapObject* clone() const override;
    stratum::String getClassName() const override;
    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    // Forgets a press once the primary pointer is up, updates the tree and the hover state and runs the
    // double-click time down.
    void update(float timeDelta) override;
    // Leaving the parent in select mode gives the parent its own hit test back.
    void notifyEvent(const stratum::String& type, lumenui::EventArgs* args) override;
    // Inside only where the object has a colour.
    bool isPointInside(const planar::Vector2& point) override;
    // A map of the going chapter: the object has no map from now on (a shape still answers).
    stratum::String releaseResourcesOf(const lumenui::Dataset* going) override;

    // The colour word 0xRRGGBBAA at a point in cursor coordinates; 0 for none. From a map it is the region's
    // colour with alpha FF, from a shape the shape colour.
    std::uint32_t getColorAt(float x, float y);
    std::uint32_t getColorAt(const planar::Vector2& point) { return getColorAt(point.x, point.y); }
    // The colour as a click sees it: while a press that began on a colour is held, other colours answer 0,
    // unless an inventory item is held.
    std::uint32_t getActiveColorAt(float x, float y);
    // The parent's hit test in select mode: hit where one of its action map children has the wanted colour.
    static bool isPointInsideCallback(lumenui::Object* parent, const planar::Vector2& point);
    // Runs one action's code in the object's environment, or in the active scene's when it has none; a failure
    // goes to the script error screen.
    void executeAction(const stratum::String& code);

    ActionMap* getActionMap() const { return actionMap; }
    void setActionMap(ActionMap* value) { actionMap = value; }
    const stratum::String& getEnvironment() const { return environment; }
    void setEnvironment(const stratum::String& value) { environment = value; }
    Shape getShape() const { return shape; }
    void setShape(Shape value);
    // The shape's colour, and in select mode the colour the parent's hit test wants (0,0,0,0: any).
    lumen::Color getShapeColor() const { return shapeColor; }
    void setShapeColor(const lumen::Color& value);
    bool isSelectMode() const { return selectMode; }
    void setSelectMode(bool value);
    bool isSingleColorClick() const { return singleColorClick; }
    void setSingleColorClick(bool value) { singleColorClick = value; }

    // The developer view: the texture of the painted regions is built on the first debug draw that finds the
    // map loaded, and deleted when what it shows changes.
    void createDebugTexture(const planar::Rectangle& drawRect);
    void deleteDebugTexture();
    lumen::Texture* getDebugTexture() const { return debugTexture.get(); }
    // The part of the map, in map pixels, the debug texture shows.
    planar::Rectangle getDebugTextureRect() const { return debugTextureRect; }

    // The colour word under the pointer when a press on an action map object began; 0 for none.
    static std::uint32_t pressedColor;
    // Whether action map objects draw their developer view; the debug overlay toggles it.
    static bool debugDraw;
    // The same switch under the name the debug overlay uses.
    static bool& debugViewEnabled;

protected:
    void _draw() override;
    bool _onMouseDown(int keyCode) override;
    bool _onMouseUp(int keyCode) override;
    void _onMouseCancel(int keyCode) override;

    stratum::String environment;
    ActionMap* actionMap = nullptr;
    lumen::Color shapeColor = lumen::Color(0, 0, 0, 0);
    std::unique_ptr<lumen::Texture> debugTexture;
    planar::Rectangle debugTextureRect;
    bool selectMode = false;
    bool singleColorClick = false;
    std::uint32_t lastClickedColor = 0;
    float doubleClickTime = 0.0f;
    Shape shape = ShapeNone;

private:
    void releaseParentHitTest();
    static void onActionEvent(lumenui::EventArgs* args);
    // The map or shape text queries.
    stratum::String getColorRect(const stratum::String& colourText);
    stratum::String getColors();
    void setCenter(const stratum::String& colourText, const stratum::String& value);
    void setFile(const stratum::String& value);
    void drawMarker(float cx, float cy, const planar::Rectangle& drawRect, float size);
};
